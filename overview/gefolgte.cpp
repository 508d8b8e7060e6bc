/*
 * Keeps the newest telegrams of followed receivers in a bounded queue; each entry refers by number
 * to a sender and a receiver name stored once.
 */
#include "overview/gefolgte.h"

#include <algorithm>

GefolgteTelegramme::GefolgteTelegramme(size_t max) : max_(std::max<size_t>(1, max)) {}

void GefolgteTelegramme::aufnehmen(const Telegramm& t, const std::string& name, const std::string& empfaenger)
{
    auto n = namen_index_.find(name);
    if (n == namen_index_.end()) {
        if (namen_.size() >= NAMEN_MAX || namen_bytes_ + name.size() > NAMEN_BYTES_MAX) {
            ++ohne_platz_;
            return;
        }
        n = namen_index_.emplace(name, uint32_t(namen_.size())).first;
        // The pointer survives later insertions: rehashing leaves an unordered_map's elements in
        // place.
        namen_.push_back(&n->first);
        namen_bytes_ += name.size();
    }
    // Only the receivers this program follows get here: a handful.
    size_t r = size_t(std::find(empfaenger_.begin(), empfaenger_.end(), empfaenger) - empfaenger_.begin());
    if (r == empfaenger_.size()) {
        if (r > UINT16_MAX) {
            ++ohne_platz_;
            return;
        }
        empfaenger_.push_back(empfaenger);
    }
    if (eintraege_.size() == max_) {
        eintraege_.pop_front();
        // Advancing the first number keeps the remaining telegrams' numbers unchanged.
        ++erste_;
    }
    eintraege_.push_back({t, n->second, uint16_t(r)});
}
