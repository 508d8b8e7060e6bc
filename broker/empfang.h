#pragma once
// Telegrams of the other receivers this program follows, as the broker hands
// them over. Everything from the broker is untrusted: sizes are bounded, the
// topic must name a receiver we follow, each field is checked, and whatever
// does not pass is dropped and counted. Plain C++, no network.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "broker/broker_einstellungen.h"
#include "calllog/telegram.h"

// Larger messages are dropped unread; ours are about 350 bytes.
constexpr size_t GEFOLGT_MAX_BYTES = 4096;

// A followed receiver's telegram. `t.name` stays NAME_UNBEKANNT: the name
// comes as text, Windows-1252 as the program's own, '?' for what it cannot show.
struct Gefolgt {
    std::string empfaenger;  // as in the topic (UTF-8)
    Telegramm t;
    std::string name;  // Windows-1252
    std::string lauf;  // the sender's run: with `nr`, the telegram's key there
    uint64_t nr = 0;
};

// The receivers named in `e.folgen` as their topic level shows them, each
// once, never our own Empfänger.
std::vector<std::string> gefolgte_empfaenger(const BrokerEinstellungen& e);
// zev/<Standort>/<R>/telegramm for each of them.
std::vector<std::string> gefolgte_themen(const BrokerEinstellungen& e);

// The telegram in `nutzlast` published on `thema`; none when the topic is not
// one of `gefolgte` (see gefolgte_empfaenger) below `standort`, or when the
// message is too large, not one flat JSON object of unique keys, lacks a field
// or carries one of the wrong type or range. Keys it does not know are
// checked and passed over.
std::optional<Gefolgt> gefolgt_lesen(std::string_view thema, std::string_view nutzlast,
                                     const std::string& standort, const std::vector<std::string>& gefolgte);

// "2026-12-16T00:56:02.125+01:00" as calendar time and milliseconds.
bool iso_zeit_lesen(std::string_view text, time_t& zeit, unsigned& ms);

// Between the network's thread, which reads, and the window's, which takes
// the telegrams on its timer. Bounded: when the window falls behind, the
// newest are dropped and counted with the rejected ones.
//
// Each receiver numbers the telegrams of a run 1, 2, 3, ...: a number taken
// before (a message sent again after a reconnection, a retained one at a new
// subscription) is passed over, and numbers skipped (the broker dropped them,
// or we were away) are counted as missing until they come.
class Empfangsschlange {
public:
    static constexpr size_t MAX = 10000;
    // Telegrams stamped further ahead of our clock than this are refused.
    static constexpr int64_t ZUKUNFT_MS = 60000;
    // The runs of each receiver kept apart, and the ranges of missing numbers
    // of each run; beyond them the oldest are forgotten (what they miss stays
    // counted, and a number from them that still comes is passed over).
    static constexpr size_t LAEUFE_MAX = 8;
    static constexpr size_t LUECKEN_MAX = 256;

    Empfangsschlange(std::string standort, std::vector<std::string> gefolgte);

    // On the network's thread; `jetzt_ms` is our clock (ms since 1970).
    void nachricht(std::string_view thema, std::string_view nutzlast, int64_t jetzt_ms);
    void nachricht(std::string_view thema, std::string_view nutzlast);
    // Everything waiting, oldest first.
    std::vector<Gefolgt> abholen();
    // Messages dropped so far: unreadable ones and those the window had no room for.
    uint64_t abgewiesen() const { return abgewiesen_; }
    // Telegrams refused for a time ahead of our clock.
    uint64_t zukunft() const { return zukunft_; }
    // Telegrams passed over as taken before.
    uint64_t doppelt() const { return doppelt_; }
    // Numbers skipped and not come since.
    uint64_t fehlend() const { return fehlend_; }

private:
    struct Lauf {
        std::string name;
        uint64_t hoechste = 0;
        std::vector<std::pair<uint64_t, uint64_t>> luecken;  // missing, from and to, in order
        uint64_t benutzt = 0;
    };
    // Whether the telegram `nr` of run `lauf` of receiver `r` is new; counts what it tells.
    bool neu(size_t r, std::string_view lauf, uint64_t nr);

    const std::string vorne_;  // zev/<Standort>/
    const std::vector<std::string> gefolgte_;
    // The network's thread's alone.
    std::vector<std::vector<Lauf>> laeufe_;
    uint64_t benutzt_ = 0;
    std::mutex mutex_;
    std::deque<Gefolgt> wartend_;
    std::atomic<uint64_t> abgewiesen_{0}, zukunft_{0}, doppelt_{0}, fehlend_{0};
};
