// Usage: bench_sender SOCKET RATE COUNT [FIRST [CYCLE]]
// Sends COUNT telegrams to the receiver simulator over one connection, RATE a
// second on a fixed schedule (0: back to back), each after the answer to the
// one before. Telegram i carries the number FIRST + i as its address (FIRST +
// i modulo CYCLE when CYCLE is given, so that CYCLE senders take turns), so a
// saved log shows order and gaps. Prints one line:
//   sent N refused M seconds S late_max_ms L late FIRST-LAST:MS,...
// where each FIRST-LAST is a spell of telegrams sent more than LATE_MS behind
// their schedule (the machine held the sender up; it then catches up in a
// burst) and MS how late the worst of them was; "late -" when there was none.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Later than this, a telegram is no longer on the schedule a receiver sees:
// at 1000 a second its queue of 63 lasts 63 ms.
constexpr double LATE_MS = 10;

struct Spell {
    unsigned long first, last;
    double max_ms;
};

double now_s()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void sleep_until(double when)
{
    timespec t;
    t.tv_sec = time_t(when);
    t.tv_nsec = long((when - double(t.tv_sec)) * 1e9);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
    }
}

// Reads one answer line; false when the simulator went away.
bool answer(int fd, std::string& line)
{
    line.clear();
    char c;
    for (;;) {
        const ssize_t n = ::recv(fd, &c, 1, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        if (c == '\n')
            return true;
        line += c;
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4 || argc > 6) {
        std::fprintf(stderr, "usage: %s SOCKET RATE COUNT [FIRST [CYCLE]]\n", argv[0]);
        return 2;
    }
    const double rate = std::atof(argv[2]);
    const unsigned long count = std::strtoul(argv[3], nullptr, 10);
    const unsigned long first = argc >= 5 ? std::strtoul(argv[4], nullptr, 10) : 0;
    const unsigned long cycle = argc == 6 ? std::strtoul(argv[5], nullptr, 10) : 0;

    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, argv[1], sizeof address.sun_path - 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        std::fprintf(stderr, "bench_sender: cannot connect to %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }

    unsigned long sent = 0, refused = 0;
    double late_max = 0;
    std::vector<Spell> spells;
    std::string line;
    const double start = now_s();
    for (unsigned long i = 0; i < count; ++i) {
        if (rate > 0) {
            const double due = start + double(i) / rate;
            sleep_until(due);
            const double late = now_s() - due;
            late_max = std::max(late_max, late);
            if (late * 1000 > LATE_MS) {
                if (spells.empty() || spells.back().last + 1 != first + i)
                    spells.push_back({first + i, first + i, 0});
                spells.back().last = first + i;
                spells.back().max_ms = std::max(spells.back().max_ms, late * 1000);
            }
        }
        const unsigned long n = first + (cycle ? i % cycle : i);
        char text[64];
        // A call button's request, status 1: one plain row each.
        const int len = std::snprintf(text, sizeof text, "send RX;050;001;%03lu;%03lu;%03lu;000;001\n",
                                      n & 255, (n >> 8) & 255, (n >> 16) & 255);
        if (::send(fd, text, size_t(len), MSG_NOSIGNAL) != len || !answer(fd, line)) {
            std::fprintf(stderr, "bench_sender: the simulator went away after %lu reports\n", i);
            break;
        }
        if (line == "ok")
            ++sent;
        else
            ++refused;
    }
    std::string late;
    for (const Spell& spell : spells) {
        char text[64];
        std::snprintf(text, sizeof text, "%s%lu-%lu:%.1f", late.empty() ? "" : ",", spell.first, spell.last,
                      spell.max_ms);
        late += text;
    }
    std::printf("sent %lu refused %lu seconds %.3f late_max_ms %.1f late %s\n", sent, refused, now_s() - start,
                late_max * 1000, late.empty() ? "-" : late.c_str());
    ::close(fd);
    return 0;
}
