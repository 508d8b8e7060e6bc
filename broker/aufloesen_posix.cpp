/*
 * Resolves through getaddrinfo and turns each result back into numeric text; an entry that cannot
 * be converted is left out.
 */
#include "broker/aufloesen.h"

#include <netdb.h>
#include <sys/socket.h>

std::vector<std::string> adressen_aufloesen(const std::string& host)
{
    std::vector<std::string> adressen;
    addrinfo wunsch{};
    wunsch.ai_family = AF_UNSPEC;
    // Without a socket type, the same address could be listed once for each type.
    wunsch.ai_socktype = SOCK_STREAM;
    addrinfo* liste = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &wunsch, &liste) != 0)
        return adressen;
    for (const addrinfo* a = liste; a; a = a->ai_next) {
        char text[NI_MAXHOST];
        if (getnameinfo(a->ai_addr, a->ai_addrlen, text, sizeof text, nullptr, 0, NI_NUMERICHOST) == 0)
            adressen.emplace_back(text);
    }
    freeaddrinfo(liste);
    return adressen;
}
