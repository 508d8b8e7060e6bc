// Publishes one message with QoS 1 through the Windows libmosquitto and exits 0
// once the broker has acknowledged it; any failure (connection, certificate,
// refusal, 30 s without an acknowledgement) exits 1 with the reason on stderr.
//   mqtt_publish HOST PORT TOPIC MESSAGE [CA_FILE]     (a CA file: over TLS)
#include <mosquitto.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace {

struct Lauf {
    std::mutex m;
    std::condition_variable cv;
    const char* thema = nullptr;
    const char* text = nullptr;
    int mid = -1;
    bool bestaetigt = false;
    bool beendet = false;
    std::string fehler;
};

void beenden(Lauf& lauf, std::string fehler) {
    std::lock_guard<std::mutex> lock(lauf.m);
    if (!lauf.bestaetigt && lauf.fehler.empty()) lauf.fehler = std::move(fehler);
    lauf.beendet = true;
    lauf.cv.notify_all();
}

// Publishing from the connect callback: before CONNACK the message would be queued only.
void verbunden(mosquitto* mosq, void* obj, int rc) {
    auto& lauf = *static_cast<Lauf*>(obj);
    if (rc != 0) return beenden(lauf, mosquitto_connack_string(rc));
    int mid = 0;
    rc = mosquitto_publish(mosq, &mid, lauf.thema, static_cast<int>(std::strlen(lauf.text)), lauf.text, 1, false);
    if (rc != MOSQ_ERR_SUCCESS) return beenden(lauf, mosquitto_strerror(rc));
    std::lock_guard<std::mutex> lock(lauf.m);
    lauf.mid = mid;
}

void veroeffentlicht(mosquitto*, void* obj, int mid) {
    auto& lauf = *static_cast<Lauf*>(obj);
    std::lock_guard<std::mutex> lock(lauf.m);
    if (mid != lauf.mid) return;
    lauf.bestaetigt = true;
    lauf.cv.notify_all();
}

void getrennt(mosquitto*, void* obj, int rc) {
    beenden(*static_cast<Lauf*>(obj), std::string("disconnected: ") + mosquitto_strerror(rc));
}

// A failed handshake on the network thread shows only here (OpenSSL's reason).
void protokoll(mosquitto*, void* obj, int stufe, const char* text) {
    if (stufe == MOSQ_LOG_ERR) beenden(*static_cast<Lauf*>(obj), text);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr, "usage: %s HOST PORT TOPIC MESSAGE [CA_FILE]\n", argv[0]);
        return 2;
    }
    Lauf lauf;
    lauf.thema = argv[3];
    lauf.text = argv[4];
    mosquitto_lib_init();
    mosquitto* mosq = mosquitto_new(nullptr, true, &lauf);
    if (!mosq) return 1;
    mosquitto_connect_callback_set(mosq, verbunden);
    mosquitto_publish_callback_set(mosq, veroeffentlicht);
    mosquitto_disconnect_callback_set(mosq, getrennt);
    mosquitto_log_callback_set(mosq, protokoll);
    int rc = MOSQ_ERR_SUCCESS;
    if (argc == 6) rc = mosquitto_tls_set(mosq, argv[5], nullptr, nullptr, nullptr, nullptr);
    // The network thread is the one the program runs: connect through it, too.
    if (rc == MOSQ_ERR_SUCCESS) rc = mosquitto_connect_async(mosq, argv[1], std::atoi(argv[2]), 30);
    if (rc == MOSQ_ERR_SUCCESS) rc = mosquitto_loop_start(mosq);
    if (rc != MOSQ_ERR_SUCCESS) {
        // A certificate the CA did not sign fails here: the handshake is part of connecting.
        std::fprintf(stderr, "not published: %s\n",
                     !lauf.fehler.empty()  ? lauf.fehler.c_str()
                     : rc == MOSQ_ERR_ERRNO ? std::strerror(errno)
                                            : mosquitto_strerror(rc));
        return 1;
    }
    {
        std::unique_lock<std::mutex> lock(lauf.m);
        if (!lauf.cv.wait_for(lock, std::chrono::seconds(30), [&] { return lauf.bestaetigt || lauf.beendet; }))
            lauf.fehler = "no acknowledgement within 30 s";
    }
    // The disconnection ends the network thread; cancelling it instead could leave
    // it inside the socket calls while the handle is destroyed, which crashed under wine.
    mosquitto_disconnect(mosq);
    mosquitto_loop_stop(mosq, false);
    mosquitto_destroy(mosq);
    mosquitto_lib_cleanup();
    if (!lauf.bestaetigt) std::fprintf(stderr, "not published: %s\n", lauf.fehler.c_str());
    return lauf.bestaetigt ? 0 : 1;
}
