#pragma once
// The telegrams other receivers of the site heard, as this program follows
// them through the broker: the participants' histories read them beside the
// log table's own rows. They never reach the log table, the journal or what
// the program publishes. Plain C++; fed on the user-interface thread.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "calllog/telegram.h"

class GefolgteTelegramme {
public:
    // The newest million telegrams of all followed receivers together, 32
    // bytes each; the oldest go first.
    static constexpr size_t MAX = 1000000;
    // The senders' names are kept once each, up to this many and these bytes
    // (a site's directories hold a few thousand); a telegram with a further
    // name, which only a broken or hostile receiver sends, is not kept.
    static constexpr size_t NAMEN_MAX = 65536;
    static constexpr size_t NAMEN_BYTES_MAX = size_t(4) << 20;

    struct Eintrag {
        Telegramm t;          // t.name is not ours: the name is `name`
        uint32_t name;        // see name()
        uint16_t empfaenger;  // see empfaenger()
    };

    explicit GefolgteTelegramme(size_t max = MAX);

    // A telegram `empfaenger` heard, its sender named `name` there (both UTF-8).
    void aufnehmen(const Telegramm& t, const std::string& name, const std::string& empfaenger);

    // Each telegram keeps the number it arrived as: those from erste() to
    // ende() are kept, in the order they arrived (not necessarily their times).
    uint64_t erste() const { return erste_; }
    uint64_t ende() const { return erste_ + eintraege_.size(); }
    const Eintrag& eintrag(uint64_t nr) const { return eintraege_[size_t(nr - erste_)]; }
    const std::string& name(uint32_t nummer) const { return *namen_[nummer]; }
    const std::string& empfaenger(uint16_t nummer) const { return empfaenger_[nummer]; }
    size_t namen() const { return namen_.size(); }
    // Telegrams not kept for their name.
    uint64_t ohne_platz() const { return ohne_platz_; }

private:
    size_t max_;
    std::deque<Eintrag> eintraege_;
    uint64_t erste_ = 0;
    std::unordered_map<std::string, uint32_t> namen_index_;
    std::vector<const std::string*> namen_;
    size_t namen_bytes_ = 0;
    std::vector<std::string> empfaenger_;
    uint64_t ohne_platz_ = 0;
};
