/*
 * Resolves through getaddrinfo as on POSIX systems, but starts Winsock first, since the lookup
 * fails without it.
 */
#include "broker/aufloesen.h"

#include <mutex>

#include <winsock2.h>
#include <ws2tcpip.h>

std::vector<std::string> adressen_aufloesen(const std::string& host)
{
    // The sockets may be asked before libmosquitto has started them.
    static std::once_flag start;
    // Threads that arrive together wait here until the start is through. Winsock counts its
    // starts, so a further one by libmosquitto does no harm.
    std::call_once(start, [] {
        WSADATA daten;
        WSAStartup(MAKEWORD(2, 2), &daten);
    });
    std::vector<std::string> adressen;
    addrinfo wunsch{};
    wunsch.ai_family = AF_UNSPEC;
    wunsch.ai_socktype = SOCK_STREAM;
    addrinfo* liste = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &wunsch, &liste) != 0)
        return adressen;
    for (const addrinfo* a = liste; a; a = a->ai_next) {
        char text[NI_MAXHOST];
        if (getnameinfo(a->ai_addr, int(a->ai_addrlen), text, sizeof text, nullptr, 0, NI_NUMERICHOST) == 0)
            adressen.emplace_back(text);
    }
    freeaddrinfo(liste);
    return adressen;
}
