// Unix-domain sockets, and TCP on the loopback for a simulator under wine.
#include "tools/hidsim/transport.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace hidsim::transport {

namespace {

// The socket file this process made, and which process that was. Never
// destroyed: it is asked for while static destructors run.
std::string& made_path() {
    static auto* path = new std::string;
    return *path;
}
pid_t made_by = 0;

struct Address {
    sockaddr_storage storage{};
    socklen_t size = 0;
    int family = AF_UNIX;
    const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&storage); }
};

bool address_of(const std::string& where, Address& address, std::string& error) {
    if (const unsigned short port = tcp_port(where)) {
        auto* in = reinterpret_cast<sockaddr_in*>(&address.storage);
        in->sin_family = AF_INET;
        in->sin_port = htons(port);
        in->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.size = sizeof(sockaddr_in);
        address.family = AF_INET;
        return true;
    }
    auto* un = reinterpret_cast<sockaddr_un*>(&address.storage);
    if (where.size() >= sizeof un->sun_path) {
        error = "path too long";
        return false;
    }
    un->sun_family = AF_UNIX;
    std::memcpy(un->sun_path, where.c_str(), where.size() + 1);
    address.size = sizeof(sockaddr_un);
    return true;
}

// A socket file in the way: replaced when nobody listens there any more.
bool clear_socket_file(const std::string& path, const Address& address, std::string& error) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0)
        return true;
    if (!S_ISSOCK(info.st_mode)) {
        error = "a file that is not a socket is in the way";
        return false;
    }
    // A live simulator already answers there (a child process that
    // inherited the environment, say): leave it alone.
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool live = probe >= 0 && ::connect(probe, address.get(), address.size) == 0;
    if (probe >= 0)
        ::close(probe);
    if (live) {
        error = "another process listens there";
        return false;
    }
    ::unlink(path.c_str());
    return true;
}

} // namespace

Handle listen_at(const std::string& where, std::string& error) {
    Address address;
    if (!address_of(where, address, error))
        return kNone;
    if (address.family == AF_UNIX && !clear_socket_file(where, address, error))
        return kNone;
    const int fd = ::socket(address.family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::bind(fd, address.get(), address.size) != 0 || ::listen(fd, 8) != 0) {
        error = std::strerror(errno);
        if (fd >= 0)
            ::close(fd);
        return kNone;
    }
    if (address.family == AF_UNIX) {
        made_path() = where;
        made_by = ::getpid();
    }
    return fd;
}

Handle accept_next(Handle listener) {
    for (;;) {
        const int fd = ::accept4(static_cast<int>(listener), nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0)
            return fd;
        if (errno == EBADF || errno == EINVAL || errno == ENOTSOCK)
            return kNone;
        // Out of descriptors and the like: wait instead of spinning.
        if (errno != EINTR && errno != ECONNABORTED)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

Handle connect_to(const std::string& where, std::string& error) {
    Address address;
    if (!address_of(where, address, error))
        return kNone;
    const int fd = ::socket(address.family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::connect(fd, address.get(), address.size) != 0) {
        error = std::strerror(errno);
        if (fd >= 0)
            ::close(fd);
        return kNone;
    }
    return fd;
}

long receive(Handle h, char* buffer, size_t size) {
    for (;;) {
        const ssize_t n = ::recv(static_cast<int>(h), buffer, size, 0);
        if (n >= 0 || errno != EINTR)
            return static_cast<long>(n);
    }
}

bool send_all(Handle h, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::send(static_cast<int>(h), text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

void end_sending(Handle h) {
    ::shutdown(static_cast<int>(h), SHUT_WR);
}

void close(Handle h) {
    ::close(static_cast<int>(h));
}

void remove(const std::string& where) {
    // Not a forked child's: the socket belongs to the process that made it.
    if (where == made_path() && ::getpid() == made_by)
        ::unlink(where.c_str());
}

} // namespace hidsim::transport
