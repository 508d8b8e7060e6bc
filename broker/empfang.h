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
#include <vector>

#include "broker/einstellungen.h"
#include "calllog/telegram.h"

// Larger messages are dropped unread; ours are about 350 bytes.
constexpr size_t GEFOLGT_MAX_BYTES = 4096;

// A followed receiver's telegram. `t.name` stays NAME_UNBEKANNT: the name
// comes as text, Windows-1252 as the program's own, '?' for what it cannot show.
struct Gefolgt {
    std::string empfaenger;  // as in the topic (UTF-8)
    Telegramm t;
    std::string name;  // Windows-1252
};

// The receivers named in `e.folgen` as their topic level shows them, each
// once, never our own Empfänger.
std::vector<std::string> gefolgte_empfaenger(const BrokerEinstellungen& e);
// zev/<Standort>/<R>/telegramm for each of them.
std::vector<std::string> gefolgte_themen(const BrokerEinstellungen& e);

// The telegram in `nutzlast` published on `thema`; none when the topic is not
// one of `gefolgte` (see gefolgte_empfaenger) below `standort`, or when the
// message is too large, not one flat JSON object of unique keys, lacks a field
// or carries one of the wrong type or range.
std::optional<Gefolgt> gefolgt_lesen(std::string_view thema, std::string_view nutzlast,
                                     const std::string& standort, const std::vector<std::string>& gefolgte);

// "2026-12-16T00:56:02.125+01:00" as calendar time and milliseconds.
bool iso_zeit_lesen(std::string_view text, time_t& zeit, unsigned& ms);

// Between the network's thread, which reads, and the window's, which takes
// the telegrams on its timer. Bounded: when the window falls behind, the
// newest are dropped and counted with the rejected ones.
class Empfangsschlange {
public:
    static constexpr size_t MAX = 10000;

    Empfangsschlange(std::string standort, std::vector<std::string> gefolgte);

    // On the network's thread.
    void nachricht(std::string_view thema, std::string_view nutzlast);
    // Everything waiting, oldest first.
    std::vector<Gefolgt> abholen();
    // Messages dropped so far.
    uint64_t abgewiesen() const { return abgewiesen_; }

private:
    const std::string standort_;
    const std::vector<std::string> gefolgte_;
    std::mutex mutex_;
    std::deque<Gefolgt> wartend_;
    std::atomic<uint64_t> abgewiesen_{0};
};
