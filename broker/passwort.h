#pragma once
// The broker's password, kept with the system's protection for the current
// user, never in the settings: one pair of files per system. Linux: the
// desktop session's Secret Service; without one (a site box, a session
// without a keyring), a file of the user's alone,
// $XDG_CONFIG_HOME/zev-datalogger/broker-passwort. Windows: DPAPI for the
// current user, the protected bytes in the registry.
#include <optional>
#include <string>

// Keeps `passwort`; an empty one removes what was kept. False when nothing
// could keep it.
bool passwort_ablegen(const std::string& passwort);

// What was kept, or none.
std::optional<std::string> passwort_holen();
