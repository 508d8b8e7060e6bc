#pragma once
// zev-datalogger --ohne-fenster: the receiver, the journal, the overview's
// supervision and the publishing with no display, for a site box or a service.
#include <atomic>

// Runs with broker_einstellungen() until `ende` is set, then writes the
// journal to its end, sends what is left and says "offline". Tells on stderr
// what it does: the directory read, the receiver found and lost, the broker's
// state, and once a minute the telegrams of that minute and who is overdue,
// weak or flagged. The exit status.
int ohne_fenster_laufen(const std::atomic<bool>& ende);
