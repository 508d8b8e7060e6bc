#include "broker/veroeffentlicher.h"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <mosquitto.h>
#include <mqtt_protocol.h>

#include "broker/ausgang.h"
#include "broker/empfang.h"
#include "broker/entdeckung.h"
#include "broker/nachricht.h"
#include "broker/protokoll.h"
#include "broker/vertrauen.h"
#include "common/programm.h"

namespace {

// Messages sent and not yet acknowledged, at most.
constexpr size_t FENSTER = 200;
// The pause before the next attempt grows from the first to the last.
constexpr std::chrono::milliseconds PAUSE_ERSTE{500}, PAUSE_LETZTE{30000};
// The acknowledged position reaches its file this often at most.
constexpr std::chrono::milliseconds ZEIGER_ABSTAND{1000};
// A new outbox (a first row, an earlier run's) is looked for this often.
constexpr std::chrono::milliseconds SUCHEN_ABSTAND{500};
constexpr int KEEPALIVE_S = 30;
// The outbox is looked at this often at most: acknowledgements come one by
// one, and a look per acknowledgement would cost more than the sending. Each
// look costs a handful of system calls besides the messages'; with the window
// above it still passes 8000 messages a second when a backlog goes out.
constexpr std::chrono::milliseconds PUMPEN_ABSTAND{25};
constexpr int QOS = 1;
// A broker closes a connection with our client id when another client comes
// with the same id, and each reconnection throws the other out in turn.
// Connections closed this soon after they were made, twice in a row, by a
// publisher none of whose connections ever lasted longer, mean another
// program with this Standort and Empfänger holds the id: this one, the
// newcomer, leaves it to that one and tries again much later.
constexpr std::chrono::seconds UEBERNAHME_FRIST{5};
constexpr int UEBERNAHME_MAL = 2;
constexpr std::chrono::minutes BELEGT_PAUSE{5};

using Uhr = std::chrono::steady_clock;

// A refusal the user must act on; none for a broker that is merely away.
std::string ablehnung(int rc, const std::string& meldung)
{
    if (rc == MOSQ_ERR_TLS || meldung.find("certificate verify failed") != std::string::npos
        || meldung.find("SSL") != std::string::npos)
        return "Zertifikat des Brokers nicht anerkannt (" + meldung + ")";
    return "";
}

} // namespace

struct Veroeffentlicher::Werk {
    Werk(BrokerEinstellungen e, BrokerAdresse a, Pfad o, std::function<Pfad()> f, std::function<void()> g,
         Nachricht n)
        : einst(std::move(e)), adresse(std::move(a)), ordner(std::move(o)), eigenes(std::move(f)),
          geaendert(std::move(g)), nachricht(std::move(n)), zeilen_vorne(teilnehmer_vorne(einst))
    {
    }

    void lauf();
    void verbinden();
    // Closes the connection after `grund` (the library's answer `rc`) and waits longer for the next.
    void trennen(const std::string& grund, int rc = MOSQ_ERR_SUCCESS);
    void senden();
    // The participants' rows that are due.
    void zeilen_senden();
    // Home Assistant's discovery of our receiver and every directory participant.
    void entdeckung_senden();
    // A participant's discovery, when its row `w` needs one it lacks; removed
    // when the participant is gone (`w` none) or left the directory.
    void entdeckung_zeile(uint32_t adresse, const TeilnehmerWerte* w);
    bool datei_waehlen();
    void zeiger_sichern(bool jetzt);
    void zustand_setzen(Zustand z, const std::string& text);
    bool alles_gesendet();
    bool ist_eigenes(const Pfad& p) const;
    void abmelden();
    // Waits until `bis` or until asked to end.
    void warten(Uhr::time_point bis);

    static void bei_connect(mosquitto*, void* obj, int rc);
    static void bei_publish(mosquitto*, void* obj, int mid);
    static void bei_log(mosquitto*, void* obj, int level, const char* text);
    static void bei_nachricht(mosquitto*, void* obj, const mosquitto_message* n);

    const BrokerEinstellungen einst;
    const BrokerAdresse adresse;
    const Pfad ordner;
    const std::function<Pfad()> eigenes;
    const std::function<void()> geaendert;
    const Nachricht nachricht;
    const std::string zeilen_vorne;  // the topic of the rows without the address

    mutable std::mutex mutex;
    std::condition_variable wecker;
    bool ende = false;
    Uhr::time_point frist;
    Zustand zustand = Zustand::VERBINDET;
    std::string text = "Broker: verbinde";
    // The participants' latest rows, and those not sent since they changed
    // (each once; the order they changed in).
    struct Zeile {
        TeilnehmerWerte werte;
        bool weg = false;  // to be removed
        bool neu = false;
        Uhr::time_point gesendet;
    };
    std::unordered_map<uint32_t, Zeile> zeilen;
    std::deque<uint32_t> neu;
    void vormerken(uint32_t adresse, Zeile& z);

    // The thread's alone.
    mosquitto* m = nullptr;
    bool verbunden = false;
    bool abgewiesen = false;  // the broker refused this attempt
    std::string id;  // the client id
    Uhr::time_point verbunden_seit;
    int kurz_verbunden = 0;  // connections in a row closed soon after they were made
    bool gehalten = false;   // a connection lasted longer
    std::string fehler;  // the library's last error line
    uint64_t gelesen = 0;  // followed receivers' messages read
    std::chrono::milliseconds pause = PAUSE_ERSTE;
    Uhr::time_point naechster_versuch, gesucht, gesichert, gepumpt;
    Uhr::time_point naechste_zeile;  // when the first row held back is due (under the lock)
    AusgangLeser leser;
    bool leser_eigen = false;  // it reads this run's outbox
    bool am_ende = false;  // the outbox holds no whole line beyond what was sent
    uint64_t zeiger = 0, zeiger_gesichert = 0;
    struct Gesendet {
        int mid;
        uint64_t ende;
        bool bestaetigt;
    };
    std::deque<Gesendet> unterwegs;
    // Removals sent and not yet acknowledged: their rows are kept meanwhile,
    // so that a connection lost before the broker had them sends them again.
    std::unordered_map<int, uint32_t> entfernt_unterwegs;
    // Home Assistant's discovery: due for all (on every connection and when
    // Home Assistant comes online), and the participants' sent since, with
    // the name each was sent with.
    bool entdeckung_faellig = false;
    std::unordered_map<uint32_t, std::string> entdeckt;
    int offline_mid = -1;
    bool offline_bestaetigt = false;
    std::string gemeldet;  // the last state said on stderr
};

Veroeffentlicher::Veroeffentlicher(BrokerEinstellungen e, BrokerAdresse a, Pfad ordner,
                                   std::function<Pfad()> eigenes, std::function<void()> geaendert,
                                   Nachricht nachricht)
    : werk_(std::make_unique<Werk>(std::move(e), std::move(a), std::move(ordner), std::move(eigenes),
                                   std::move(geaendert), std::move(nachricht)))
{
    static std::once_flag init;
    std::call_once(init, [] { mosquitto_lib_init(); });
    thread_ = std::thread([w = werk_.get()] { w->lauf(); });
}

Veroeffentlicher::~Veroeffentlicher()
{
    beenden(std::chrono::milliseconds(0));
}

void Veroeffentlicher::teilnehmer(TeilnehmerWerte w)
{
    std::lock_guard<std::mutex> lock(werk_->mutex);
    const uint32_t adresse = w.adresse;
    Werk::Zeile& z = werk_->zeilen[adresse];
    z.werte = std::move(w);
    z.weg = false;
    werk_->vormerken(adresse, z);
}

void Veroeffentlicher::teilnehmer_entfernen(uint32_t adresse)
{
    std::lock_guard<std::mutex> lock(werk_->mutex);
    const auto z = werk_->zeilen.find(adresse);
    if (z == werk_->zeilen.end() || z->second.weg)
        return;
    z->second.weg = true;
    z->second.werte = TeilnehmerWerte{};
    werk_->vormerken(adresse, z->second);
}

void Veroeffentlicher::teilnehmer_alle(std::vector<TeilnehmerWerte> alle)
{
    std::lock_guard<std::mutex> lock(werk_->mutex);
    for (auto& [adresse, z] : werk_->zeilen)
        z.weg = true;
    for (TeilnehmerWerte& w : alle) {
        Werk::Zeile& z = werk_->zeilen[w.adresse];
        z.werte = std::move(w);
        z.weg = false;
    }
    for (auto& [adresse, z] : werk_->zeilen) {
        if (z.weg)
            z.werte = TeilnehmerWerte{};
        werk_->vormerken(adresse, z);
    }
}

void Veroeffentlicher::Werk::vormerken(uint32_t adresse, Zeile& z)
{
    naechste_zeile = std::min(naechste_zeile, z.gesendet + Veroeffentlicher::TEILNEHMER_ABSTAND);
    if (z.neu)
        return;
    z.neu = true;
    neu.push_back(adresse);
}

void Veroeffentlicher::beenden(std::chrono::milliseconds grenze)
{
    if (!thread_.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(werk_->mutex);
        werk_->ende = true;
        werk_->frist = Uhr::now() + grenze;
    }
    werk_->wecker.notify_all();
    thread_.join();
}

Veroeffentlicher::Zustand Veroeffentlicher::zustand() const
{
    std::lock_guard<std::mutex> lock(werk_->mutex);
    return werk_->zustand;
}

std::string Veroeffentlicher::zustand_text() const
{
    std::lock_guard<std::mutex> lock(werk_->mutex);
    return werk_->text;
}

void Veroeffentlicher::Werk::zustand_setzen(Zustand z, const std::string& t)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        zustand = z;
        text = t;
    }
    // Each change once on stderr, not every attempt.
    if (t != gemeldet) {
        gemeldet = t;
        std::fprintf(stderr, ZEV_PROGRAMM ": %s:%d: %s\n", adresse.host.c_str(), adresse.port, t.c_str());
        if (geaendert)
            geaendert();
    }
}

void Veroeffentlicher::Werk::warten(Uhr::time_point bis)
{
    std::unique_lock<std::mutex> lock(mutex);
    wecker.wait_until(lock, bis, [&] { return ende; });
}

void Veroeffentlicher::Werk::lauf()
{
    for (;;) {
        bool schluss;
        Uhr::time_point bis;
        {
            std::lock_guard<std::mutex> lock(mutex);
            schluss = ende;
            bis = frist;
        }
        const auto jetzt = Uhr::now();
        if (schluss && jetzt >= bis)
            break;
        // The journal has ended: what the outbox holds now is all there is.
        if (schluss && verbunden) {
            senden();
            if (m && verbunden && alles_gesendet())
                break;
        }
        if (!m) {
            if (jetzt < naechster_versuch) {
                warten(schluss ? std::min(naechster_versuch, bis) : naechster_versuch);
                continue;
            }
            verbinden();
            continue;
        }
        const uint64_t vorher = gelesen;
        const int rc = mosquitto_loop(m, 20, 1);
        if (rc != MOSQ_ERR_SUCCESS) {
            trennen(fehler.empty() ? mosquitto_strerror(rc) : fehler, rc);
            continue;
        }
        if (!verbunden)
            continue;
        const auto seit = Uhr::now() - gepumpt;
        if (seit >= PUMPEN_ABSTAND) {
            gepumpt = Uhr::now();
            senden();
        } else if (gelesen == vorher) {
            // Acknowledgements gather meanwhile and are read together. A
            // followed receiver's messages are read as they come: the loop
            // reads one at a time, and the broker drops what waits too long.
            warten(gepumpt + PUMPEN_ABSTAND);
        }
    }
    if (m && verbunden)
        abmelden();
    if (m)
        mosquitto_destroy(m);
    m = nullptr;
    zeiger_sichern(true);
}

void Veroeffentlicher::Werk::verbinden()
{
    fehler.clear();
    id = "zev-" + thema_teil(einst.standort) + "-" + thema_teil(einst.empfaenger);
    m = mosquitto_new(id.c_str(), true, this);
    if (!m) {
        trennen("kein Speicher");
        return;
    }
    if (nachricht) {
        // A followed receiver's backlog may come faster than one loop reads
        // it: with MQTT 5 the broker keeps up to this many in flight to us
        // instead of in its queue, which drops beyond 1000 by default.
        mosquitto_int_option(m, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
        mosquitto_int_option(m, MOSQ_OPT_RECEIVE_MAXIMUM, 65535);
    } else {
        mosquitto_int_option(m, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    }
    mosquitto_connect_callback_set(m, bei_connect);
    mosquitto_publish_callback_set(m, bei_publish);
    mosquitto_log_callback_set(m, bei_log);
    mosquitto_message_callback_set(m, bei_nachricht);
    mosquitto_max_inflight_messages_set(m, FENSTER + 16);
    const std::string status = thema(einst, protokoll::STATUS);
    mosquitto_will_set(m, status.c_str(), 7, "offline", QOS, true);
    if (!einst.benutzer.empty())
        mosquitto_username_pw_set(m, einst.benutzer.c_str(), einst.passwort.c_str());
    if (adresse.tls) {
        const int rc = einst.ca_datei.empty() ? systemvertrauen_setzen(m, adresse.host)
                                              : mosquitto_tls_set(m, einst.ca_datei.c_str(), nullptr, nullptr,
                                                                  nullptr, nullptr);
        if (rc != MOSQ_ERR_SUCCESS) {
            trennen(einst.ca_datei.empty() ? "Zertifikatsspeicher des Systems nicht nutzbar"
                                           : "CA-Datei " + einst.ca_datei + " nicht lesbar");
            return;
        }
    }
    // Unencrypted to this machine alone: the name is resolved and checked
    // again now (its answer may have changed since the start), and the
    // connection goes to the loopback address checked, not to whatever the
    // library's own resolution of the name would give.
    std::string ziel = adresse.host;
    if (!adresse.ziel.empty()) {
        const std::optional<std::string> jetzt = loopback_ziel(adresse.host);
        if (!jetzt) {
            abgewiesen = true;
            zustand_setzen(Zustand::ABGELEHNT, "Unverschlüsselt (mqtt://) nur zu diesem Rechner: " + adresse.host
                                                   + " ist nicht nur dieser Rechner");
            trennen("");
            return;
        }
        ziel = *jetzt;
    }
    // Never waits for the network: the connection is made in the loop.
    const int rc = mosquitto_connect_async(m, ziel.c_str(), adresse.port, KEEPALIVE_S);
    if (rc != MOSQ_ERR_SUCCESS && rc != MOSQ_ERR_CONN_PENDING)
        trennen(fehler.empty() ? mosquitto_strerror(rc) : fehler, rc);
}

void Veroeffentlicher::Werk::trennen(const std::string& grund, int rc)
{
    if (verbunden) {
        const bool kurz = Uhr::now() - verbunden_seit < UEBERNAHME_FRIST;
        kurz_verbunden = kurz ? kurz_verbunden + 1 : 0;
        gehalten = gehalten || !kurz;
    }
    const bool belegt = verbunden && !gehalten && kurz_verbunden >= UEBERNAHME_MAL;
    const std::string abgelehnt = ablehnung(rc, grund);
    if (belegt)
        zustand_setzen(Zustand::ABGELEHNT, "Client-ID " + id + " ist schon belegt: ein anderes Programm mit "
                                           "demselben Standort und Empfänger ist verbunden");
    else if (!abgelehnt.empty())
        zustand_setzen(Zustand::ABGELEHNT, abgelehnt);
    else if (!abgewiesen)
        zustand_setzen(Zustand::GETRENNT, "Broker getrennt (" + grund + ")");
    abgewiesen = false;
    if (m)
        mosquitto_destroy(m);
    m = nullptr;
    verbunden = false;
    // What was not acknowledged goes again after the next connection.
    unterwegs.clear();
    entfernt_unterwegs.clear();
    if (leser.offen())
        leser.zurueck(zeiger);
    am_ende = false;
    zeiger_sichern(true);
    naechster_versuch = Uhr::now() + (belegt ? std::chrono::milliseconds(BELEGT_PAUSE) : pause);
    pause = std::min(pause * 2, PAUSE_LETZTE);
}

void Veroeffentlicher::Werk::bei_connect(mosquitto* m, void* obj, int rc)
{
    Werk& w = *static_cast<Werk*>(obj);
    if (rc != 0) {
        w.abgewiesen = true;
        // MQTT 3.1.1's codes, or MQTT 5's when following.
        const bool anmeldung = rc == 4 || rc == 5 || rc == MQTT_RC_BAD_USERNAME_OR_PASSWORD || rc == MQTT_RC_NOT_AUTHORIZED;
        w.zustand_setzen(Zustand::ABGELEHNT,
                         anmeldung ? "Broker lehnt die Anmeldung ab: Benutzername oder Passwort falsch, "
                                     "oder nicht berechtigt"
                                   : std::string("Broker lehnt ab: ") +
                                         (w.nachricht ? mosquitto_reason_string(rc) : mosquitto_connack_string(rc)));
        return;
    }
    w.verbunden = true;
    w.verbunden_seit = Uhr::now();
    w.pause = PAUSE_ERSTE;
    // With a log callback libmosquitto formats a line for every message sent
    // and every acknowledgement; the errors it is for come while connecting.
    mosquitto_log_callback_set(m, nullptr);
    w.zustand_setzen(Zustand::VERBUNDEN, "Broker verbunden");
    const std::string status = thema(w.einst, protokoll::STATUS);
    mosquitto_publish(m, nullptr, status.c_str(), 6, "online", QOS, true);
    // A clean session forgets the subscriptions: made again on every connection.
    if (w.nachricht)
        for (const std::string& t : gefolgte_themen(w.einst))
            mosquitto_subscribe(m, nullptr, t.c_str(), QOS);
    if (w.einst.homeassistant) {
        mosquitto_subscribe(m, nullptr, std::string(protokoll::HA_STATUS).c_str(), QOS);
        w.entdeckung_faellig = true;
    }
    // Every row goes again at once: the broker may have lost them, and what
    // changed while we were away goes as it is now.
    std::lock_guard<std::mutex> lock(w.mutex);
    for (auto& [adresse, zeile] : w.zeilen) {
        zeile.gesendet = {};
        w.vormerken(adresse, zeile);
    }
}

void Veroeffentlicher::Werk::bei_publish(mosquitto*, void* obj, int mid)
{
    Werk& w = *static_cast<Werk*>(obj);
    if (mid == w.offline_mid)
        w.offline_bestaetigt = true;
    if (!w.entfernt_unterwegs.empty()) {
        const auto e = w.entfernt_unterwegs.find(mid);
        if (e != w.entfernt_unterwegs.end()) {
            std::lock_guard<std::mutex> lock(w.mutex);
            const auto z = w.zeilen.find(e->second);
            // Unless it came back meanwhile.
            if (z != w.zeilen.end() && z->second.weg && !z->second.neu)
                w.zeilen.erase(z);
            w.entfernt_unterwegs.erase(e);
        }
    }
    // Acknowledgements come in order as a rule: the first is the one.
    for (Gesendet& g : w.unterwegs)
        if (g.mid == mid) {
            g.bestaetigt = true;
            break;
        }
    // The position moves over the acknowledged messages in order only.
    while (!w.unterwegs.empty() && w.unterwegs.front().bestaetigt) {
        w.zeiger = w.unterwegs.front().ende;
        w.unterwegs.pop_front();
    }
}

void Veroeffentlicher::Werk::bei_log(mosquitto*, void* obj, int level, const char* text)
{
    if (level & MOSQ_LOG_ERR)
        static_cast<Werk*>(obj)->fehler = text;
}

void Veroeffentlicher::Werk::bei_nachricht(mosquitto*, void* obj, const mosquitto_message* n)
{
    Werk& w = *static_cast<Werk*>(obj);
    ++w.gelesen;
    if (!n->topic)
        return;
    // An empty message has no payload at all.
    const std::string_view nutzlast = n->payload && n->payloadlen > 0
                                          ? std::string_view(static_cast<const char*>(n->payload), size_t(n->payloadlen))
                                          : std::string_view();
    // Home Assistant started anew and may have forgotten what it was told.
    if (w.einst.homeassistant && n->topic == protokoll::HA_STATUS) {
        if (nutzlast == protokoll::HA_ONLINE)
            w.entdeckung_faellig = true;
        return;
    }
    if (w.nachricht)
        w.nachricht(n->topic, nutzlast);
}

bool Veroeffentlicher::Werk::datei_waehlen()
{
    const auto jetzt = Uhr::now();
    if (jetzt - gesucht < SUCHEN_ABSTAND)
        return false;
    gesucht = jetzt;
    const std::vector<Pfad> offen = offene_ausgaenge(ordner, eigenes());
    if (offen.empty())
        return false;
    zeiger = zeiger_gesichert = zeiger_lesen(offen.front());
    am_ende = false;
    // This run's outbox is listed only once the journal names it.
    leser_eigen = ist_eigenes(offen.front());
    return leser.oeffnen(offen.front(), zeiger);
}

void Veroeffentlicher::Werk::senden()
{
    zeilen_senden();
    if (!leser.offen() && !datei_waehlen())
        return;
    // The status topic says "online" or "offline" alone, as availability
    // topics do; the events have a topic of their own.
    const std::string telegramm = thema(einst, protokoll::TELEGRAMM), ereignis = thema(einst, protokoll::EREIGNIS);
    AusgangNachricht n;
    while (unterwegs.size() < FENSTER) {
        if (!leser.naechste(n)) {
            am_ende = true;
            break;
        }
        am_ende = false;
        int mid = 0;
        const std::string& t = n.art == 'T' ? telegramm : ereignis;
        const int rc = mosquitto_publish(m, &mid, t.c_str(), int(n.json.size()), n.json.data(), QOS, false);
        if (rc != MOSQ_ERR_SUCCESS) {
            trennen(mosquitto_strerror(rc));
            return;
        }
        unterwegs.push_back({mid, n.ende, false});
    }
    zeiger_sichern(false);
    // An earlier run's outbox that is all acknowledged is done; this run's
    // grows for as long as it runs.
    if (am_ende && unterwegs.empty() && !leser_eigen) {
        // Whatever follows its last whole line was cut off when its run was
        // killed or its disk was full: never acknowledged, it is in the journal.
        std::error_code ec;
        const uint64_t groesse = std::filesystem::file_size(leser.pfad(), ec);
        if (!ec && groesse > leser.position())
            std::fprintf(stderr, ZEV_PROGRAMM ": %s: die letzten %llu Bytes sind keine ganze Zeile; nicht veröffentlicht\n",
                         leser.pfad().u8string().c_str(), static_cast<unsigned long long>(groesse - leser.position()));
        // Lines skipped at its end count as done too.
        if (!ec)
            zeiger = std::max(zeiger, groesse);
        zeiger_sichern(true);
        leser.schliessen();
        gesucht = {};
    }
}

void Veroeffentlicher::Werk::zeilen_senden()
{
    if (entdeckung_faellig)
        entdeckung_senden();
    // Taken out under the lock, made and published outside it: libmosquitto
    // calls back with its own locks held, and the callbacks take this one.
    const auto jetzt = Uhr::now();
    std::vector<std::pair<uint32_t, std::optional<TeilnehmerWerte>>> faellig;
    std::string t = zeilen_vorne;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // At the end what is left goes without waiting.
        const bool warten = !ende;
        if (neu.empty() || (warten && jetzt < naechste_zeile))
            return;
        naechste_zeile = Uhr::time_point::max();
        for (size_t n = neu.size(); n > 0; --n) {
            const uint32_t a = neu.front();
            neu.pop_front();
            Zeile& z = zeilen[a];
            const auto frei = z.gesendet + Veroeffentlicher::TEILNEHMER_ABSTAND;
            if (warten && jetzt < frei) {
                neu.push_back(a);
                naechste_zeile = std::min(naechste_zeile, frei);
                continue;
            }
            z.neu = false;
            z.gesendet = jetzt;
            faellig.emplace_back(a, z.weg ? std::nullopt : std::optional<TeilnehmerWerte>(z.werte));
        }
    }
    for (const auto& [a, w] : faellig) {
        t.resize(zeilen_vorne.size());
        t += std::to_string(a);
        if (einst.homeassistant)
            entdeckung_zeile(a, w ? &*w : nullptr);
        if (!w) {
            int mid = 0;
            if (mosquitto_publish(m, &mid, t.c_str(), 0, nullptr, QOS, true) == MOSQ_ERR_SUCCESS)
                entfernt_unterwegs[mid] = a;
            continue;
        }
        const std::string json = teilnehmer_json(*w, einst.empfaenger);
        mosquitto_publish(m, nullptr, t.c_str(), int(json.size()), json.data(), QOS, true);
    }
}

void Veroeffentlicher::Werk::entdeckung_senden()
{
    entdeckung_faellig = false;
    const std::string empfaenger = ha_empfaenger_config(einst);
    mosquitto_publish(m, nullptr, ha_thema(ha_empfaenger_id(einst)).c_str(), int(empfaenger.size()),
                      empfaenger.data(), QOS, true);
    // Taken out under the lock, published outside it (see zeilen_senden).
    std::vector<std::pair<uint32_t, std::string>> namen;
    std::vector<uint32_t> weg;
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (const auto& [a, z] : zeilen)
            if (z.weg)
                weg.push_back(a);
            else if (z.werte.verzeichnis)
                namen.emplace_back(a, z.werte.name);
    }
    // A removal the broker may not have had before the connection was lost
    // goes again, whether the participant was a device or not.
    for (const uint32_t a : weg)
        mosquitto_publish(m, nullptr, ha_thema(ha_teilnehmer_id(einst, a)).c_str(), 0, nullptr, QOS, true);
    entdeckt.clear();
    for (auto& [a, name] : namen) {
        const std::string c = ha_teilnehmer_config(einst, a, name);
        mosquitto_publish(m, nullptr, ha_thema(ha_teilnehmer_id(einst, a)).c_str(), int(c.size()), c.data(), QOS, true);
        entdeckt[a] = std::move(name);
    }
}

void Veroeffentlicher::Werk::entdeckung_zeile(uint32_t adresse, const TeilnehmerWerte* w)
{
    const auto e = entdeckt.find(adresse);
    const bool geraet = w && w->verzeichnis;
    // Mostly nothing to do: the row changed, the device did not.
    if (geraet ? e != entdeckt.end() && e->second == w->name : e == entdeckt.end())
        return;
    const std::string t = ha_thema(ha_teilnehmer_id(einst, adresse));
    if (geraet) {
        const std::string c = ha_teilnehmer_config(einst, adresse, w->name);
        mosquitto_publish(m, nullptr, t.c_str(), int(c.size()), c.data(), QOS, true);
        entdeckt[adresse] = w->name;
    } else {
        mosquitto_publish(m, nullptr, t.c_str(), 0, nullptr, QOS, true);
        entdeckt.erase(e);
    }
}

bool Veroeffentlicher::Werk::alles_gesendet()
{
    // After the journal's end nothing more comes: done when this run's
    // outbox, the last one, is read to its end and acknowledged.
    if (!unterwegs.empty())
        return false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!neu.empty())
            return false;
    }
    if (leser.offen())
        return am_ende && leser_eigen;
    gesucht = {};
    return !datei_waehlen();
}

bool Veroeffentlicher::Werk::ist_eigenes(const Pfad& p) const
{
    std::error_code ec;
    const Pfad eigen = eigenes();
    return !eigen.empty() && std::filesystem::equivalent(p, eigen, ec);
}

void Veroeffentlicher::Werk::zeiger_sichern(bool jetzt)
{
    if (!leser.offen() || zeiger == zeiger_gesichert)
        return;
    if (!jetzt && Uhr::now() - gesichert < ZEIGER_ABSTAND)
        return;
    gesichert = Uhr::now();
    if (zeiger_schreiben(leser.pfad(), zeiger))
        zeiger_gesichert = zeiger;
}

void Veroeffentlicher::Werk::abmelden()
{
    // The end is said before the connection goes: a clean disconnect sends no last will.
    const std::string status = thema(einst, protokoll::STATUS);
    offline_bestaetigt = false;
    if (mosquitto_publish(m, &offline_mid, status.c_str(), 7, "offline", QOS, true) == MOSQ_ERR_SUCCESS) {
        const auto bis = Uhr::now() + std::chrono::seconds(2);
        while (!offline_bestaetigt && Uhr::now() < bis && mosquitto_loop(m, 20, 1) == MOSQ_ERR_SUCCESS) {
        }
    }
    mosquitto_disconnect(m);
    mosquitto_loop(m, 20, 1);
    zustand_setzen(Zustand::GETRENNT, "Broker getrennt");
}
