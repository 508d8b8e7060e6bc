// What a followed receiver's telegram costs this program, the whole way: the
// publishing thread reads it from Debian's mosquitto (libmosquitto, QoS 1),
// the reader checks it, and the window's side takes it into the overview and
// the histories' store. COUNT telegrams of "Haus B" are published as fast as
// the broker takes them (mosquitto_pub -l, another process), and each is
// checked to arrive.
//
//     bench_folgen COUNT [--grenze N] [--rate R]
//
// --grenze sets the broker's max_queued_messages (0, no limit, by default:
// under callgrind the reader is 50 times slower than natively). --rate sends
// R a second instead (paced by a small Python feeder) and prints the CPU
// time this process took meanwhile, as a share of a core. Run under
// `valgrind --tool=callgrind`: the counters are zeroed when the subscription
// is live and dumped when the last telegram is taken, so the dump holds only
// the telegrams' cost (all threads of this process; the broker and the
// publisher are processes of their own). Prints how many were taken, lost
// and how long it took.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <valgrind/callgrind.h>

#include "broker/folgen.h"
#include "broker/nachricht.h"
#include "broker/veroeffentlicher.h"
#include "tests/broker/testbroker.h"

namespace {

// As the program publishes it; about 300 bytes.
std::string telegramm(uint64_t nr, const char* zeit)
{
    return std::string("{\"zeit\":\"") + zeit + "\",\"nr\":" + std::to_string(nr) +
           ",\"lauf\":\"2026_12_16_055359\",\"name\":\"Zimmer " + std::to_string(100 + nr % 500) +
           "\",\"adresse\":" + std::to_string(1000 + nr % 500) +
           ",\"status\":1,\"rufart\":20,\"rufart_text\":\"Taster REQ\",\"signal\":" + std::to_string(40 + nr % 60) +
           ",\"low_batt\":false,\"pilotton_ausfall\":false,\"k\":false,\"por\":false,\"lebendmeldung\":false}";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_folgen COUNT [--grenze N]\n");
        return 2;
    }
    const uint64_t anzahl = std::strtoull(argv[1], nullptr, 10);
    std::string grenze = "0", rate;
    for (int i = 2; i + 1 < argc; i += 2)
        (std::string(argv[i]) == "--grenze" ? grenze : rate) = argv[i + 1];
    namespace fs = std::filesystem;
    char vorlage[] = "/tmp/bench_folgen.XXXXXX";
    const fs::path dir = mkdtemp(vorlage);
    fs::create_directories(dir / "journal");
    Testbroker broker;
    broker.starten(dir.string(), "max_queued_messages " + grenze + "\n");
    if (!broker.laeuft()) {
        std::fprintf(stderr, "bench_folgen: mosquitto does not answer\n");
        return 1;
    }
    const int port = broker.port();

    // Stamped a second ago in local time, as a receiver's clock would.
    const std::string zeit = iso_zeit(time(nullptr) - 1, 0);
    {
        std::ofstream f(dir / "telegramme");
        for (uint64_t nr = 1; nr <= anzahl; ++nr)
            f << telegramm(nr, zeit.c_str()) << '\n';
        std::ofstream(dir / "probe") << telegramm(0, zeit.c_str());
    }
    BrokerEinstellungen e;
    e.an = true;
    e.url = "mqtt://127.0.0.1:" + std::to_string(port);
    e.standort = "Klinik";
    e.empfaenger = "Haus A";
    e.folgen = "Haus B";
    std::string fehler;
    const BrokerAdresse adresse = *broker_adresse(e, fehler);
    auto schlange = std::make_shared<Empfangsschlange>(e.standort, gefolgte_empfaenger(e));
    Uebersicht uebersicht;
    // The journal's writer takes them into the store, as in the window.
    Journal journal(dir / "journal", "ZEV_journal_bench.csv");
    uint64_t gefolgte = 0;
    Veroeffentlicher v(
        e, adresse, dir / "journal", [] { return fs::path(); }, {},
        [schlange](std::string_view thema, std::string_view nutzlast) { schlange->nachricht(thema, nutzlast); });
    const std::string pub = "mosquitto_pub -h 127.0.0.1 -p " + std::to_string(port) +
                            " -q 1 -t 'zev/Klinik/Haus B/telegramm' ";
    // The subscription follows the connection: the probe again until it is in.
    for (;;) {
        if (std::system((pub + "-f '" + (dir / "probe").string() + "'").c_str()) != 0)
            return 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        gefolgte += gefolgte_uebernehmen(*schlange, uebersicht, &journal);
        if (gefolgte > 0)
            break;
    }
    const uint64_t vorher = gefolgte;

    CALLGRIND_ZERO_STATS;
    const auto anfang = std::chrono::steady_clock::now();
    rusage vor{};
    getrusage(RUSAGE_SELF, &vor);
    const pid_t sender = fork();
    if (sender == 0) {
        const int fd = open((dir / "telegramme").c_str(), O_RDONLY);
        dup2(fd, 0);
        if (!rate.empty()) {
            // Line by line at the rate, on a schedule that does not drift.
            const std::string kette =
                "python3 -c 'import sys,time\nr=float(sys.argv[1]);t=time.monotonic()\n"
                "for i,l in enumerate(sys.stdin):\n d=t+i/r-time.monotonic()\n if d>0: time.sleep(d)\n"
                " sys.stdout.write(l);sys.stdout.flush()' " + rate + " | " + pub + "-l";
            execl("/bin/sh", "sh", "-c", kette.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        execlp("mosquitto_pub", "mosquitto_pub", "-h", "127.0.0.1", "-p", std::to_string(port).c_str(), "-q", "1",
               "-t", "zev/Klinik/Haus B/telegramm", "-l", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    bool gesendet = false;
    // The window takes them on its timer, ten times a second; after the sender
    // is done, until nothing more comes for 3 s.
    auto zuletzt = std::chrono::steady_clock::now();
    uint64_t genommen = 0;
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        gefolgte += gefolgte_uebernehmen(*schlange, uebersicht, &journal);
        const uint64_t jetzt = gefolgte - vorher;
        if (jetzt != genommen)
            zuletzt = std::chrono::steady_clock::now();
        genommen = jetzt;
        if (!gesendet && waitpid(sender, &status, WNOHANG) == sender)
            gesendet = true;
        if (genommen >= anzahl || (gesendet && std::chrono::steady_clock::now() - zuletzt > std::chrono::seconds(3)))
            break;
    }
    const double sekunden =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - anfang).count();
    CALLGRIND_DUMP_STATS;
    rusage nach{};
    getrusage(RUSAGE_SELF, &nach);
    const auto cpu = [](const rusage& r) {
        return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
    };
    std::printf("%llu of %llu taken, %llu lost, %.2f s, CPU %.2f s (%.1f %% of a core)\n",
                static_cast<unsigned long long>(genommen), static_cast<unsigned long long>(anzahl),
                static_cast<unsigned long long>(anzahl - genommen), sekunden, cpu(nach) - cpu(vor),
                100 * (cpu(nach) - cpu(vor)) / sekunden);
    v.beenden(std::chrono::milliseconds(0));
    broker.beenden();
    fs::remove_all(dir);
    return genommen == anzahl ? 0 : 1;
}
