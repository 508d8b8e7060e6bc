#pragma once
// zev-datalogger --ohne-fenster: the receiver, the journal and the publishing
// with no display, for a site box or a service.
#include <atomic>
#include <string>
#include <vector>

// Takes the broker's settings from the command line (and ZEV_BROKER_PASSWORD);
// false, said on stderr, when an option lacks its value.
bool befehlszeile_lesen(const std::vector<std::string>& argumente);

// Runs until `ende` is set, then writes the journal to its end, sends what is
// left and says "offline". The exit status.
int ohne_fenster_laufen(const std::atomic<bool>& ende);
