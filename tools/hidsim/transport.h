#pragma once
// How the simulator and its client reach each other: a Unix-domain socket
// (a path), or TCP on the loopback ("127.0.0.1:PORT"), the only one Windows has.
#include <cstddef>
#include <cstdint>
#include <string>

namespace hidsim::transport {

using Handle = std::intptr_t;
constexpr Handle kNone = -1;

// Listens at `where`; kNone with the reason in `error`.
Handle listen_at(const std::string& where, std::string& error);
// The next connection; kNone once the listener is no more.
Handle accept_next(Handle listener);
// kNone with the reason in `error`.
Handle connect_to(const std::string& where, std::string& error);
// Bytes received, 0 at the end of the stream, negative on failure.
long receive(Handle h, char* buffer, size_t size);
bool send_all(Handle h, const std::string& text);
// Tells the peer that nothing more comes.
void end_sending(Handle h);
void close(Handle h);
// Removes what listening left behind (a socket file), only in the process that made it.
void remove(const std::string& where);

// "127.0.0.1:PORT" gives the port, anything else 0.
inline unsigned short tcp_port(const std::string& where)
{
    const std::string prefix = "127.0.0.1:";
    if (where.compare(0, prefix.size(), prefix) != 0 || where.size() == prefix.size() ||
        where.size() > prefix.size() + 5)
        return 0;
    unsigned long port = 0;
    for (size_t i = prefix.size(); i < where.size(); ++i) {
        if (where[i] < '0' || where[i] > '9')
            return 0;
        port = port * 10 + static_cast<unsigned long>(where[i] - '0');
    }
    return port <= 65535 ? static_cast<unsigned short>(port) : 0;
}

} // namespace hidsim::transport
