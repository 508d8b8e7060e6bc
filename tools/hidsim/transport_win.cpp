// TCP on the loopback: the only socket wine offers Windows programs.
#include "tools/hidsim/transport.h"

#include <winsock2.h>

namespace hidsim::transport {

namespace {

// Besides filling in the address, this starts Winsock, so listen_at and connect_to must call it
// before they create a socket.
bool address_of(const std::string& where, sockaddr_in& address, std::string& error) {
    const unsigned short port = tcp_port(where);
    if (!port) {
        error = "give 127.0.0.1:PORT on Windows";
        return false;
    }
    // Runs once per process and keeps the result: after a failed start, later calls fail too
    // without trying again.
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    if (!started) {
        error = "no sockets (WSAStartup failed)";
        return false;
    }
    address = sockaddr_in{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return true;
}

std::string last_error(const char* what) {
    return std::string(what) + " failed, error " + std::to_string(WSAGetLastError());
}

} // namespace

Handle listen_at(const std::string& where, std::string& error) {
    sockaddr_in address;
    if (!address_of(where, address, error))
        return kNone;
    const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) {
        error = last_error("socket");
        return kNone;
    }
    // Exclusive, so that a second simulator cannot share the port unnoticed.
    BOOL exclusive = TRUE;
    ::setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive), sizeof exclusive);
    if (::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(s, 8) != 0) {
        // Read the error code before closesocket, which may overwrite it.
        error = last_error("bind/listen");
        ::closesocket(s);
        return kNone;
    }
    return static_cast<Handle>(s);
}

// Blocks until a client connects; kNone means the listener is no longer usable and the caller's
// loop should end.
Handle accept_next(Handle listener) {
    for (;;) {
        const SOCKET s = ::accept(static_cast<SOCKET>(listener), nullptr, nullptr);
        if (s != INVALID_SOCKET)
            return static_cast<Handle>(s);
        const int e = WSAGetLastError();
        if (e == WSAENOTSOCK || e == WSAEINVAL || e == WSANOTINITIALISED)
            return kNone;
        // Out of sockets and the like: wait instead of spinning.
        if (e != WSAEINTR && e != WSAECONNRESET)
            ::Sleep(100);
    }
}

Handle connect_to(const std::string& where, std::string& error) {
    sockaddr_in address;
    if (!address_of(where, address, error))
        return kNone;
    const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET ||
        ::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // Also reached when socket() itself failed, in which case there is nothing to close.
        error = last_error("connect");
        if (s != INVALID_SOCKET)
            ::closesocket(s);
        return kNone;
    }
    return static_cast<Handle>(s);
}

// Returns the bytes read, which may be fewer than size, 0 once the peer has finished sending, or
// -1 on error.
long receive(Handle h, char* buffer, size_t size) {
    return ::recv(static_cast<SOCKET>(h), buffer, static_cast<int>(size), 0);
}

// send may take only part of the text: if 6 of 10 bytes go, the next round sends 4 from offset 6.
// Empty text succeeds without a call.
bool send_all(Handle h, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const int n = ::send(static_cast<SOCKET>(h), text.data() + done, static_cast<int>(text.size() - done), 0);
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Closes only the sending half: the peer reads to the end, while replies can still be received
// here. The handle still needs close().
void end_sending(Handle h) {
    ::shutdown(static_cast<SOCKET>(h), SD_SEND);
}

void close(Handle h) {
    ::closesocket(static_cast<SOCKET>(h));
}

// A TCP port leaves no file behind to delete.
void remove(const std::string&) {}

} // namespace hidsim::transport
