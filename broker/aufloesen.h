#pragma once
// A host name's addresses, as the system resolves them: one pair of files per system.
#include <string>
#include <vector>

// The numeric addresses `host` resolves to for a TCP connection ("127.0.0.1",
// "::1"), in the system's order; none when it does not resolve.
std::vector<std::string> adressen_aufloesen(const std::string& host);
