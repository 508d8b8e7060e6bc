// Start-up from the environment, so that a program run with the library
// preloaded can be driven from outside through a Unix-domain socket.
#include "tools/hidsim/hidsim.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A peer that never sends a line feed must not make us grow without end.
constexpr size_t kMaxLine = 64 * 1024;

void complain(const std::string& path, const std::string& what) {
    std::fprintf(stderr, "hidsim: cannot listen on %s: %s\n", path.c_str(), what.c_str());
}

void send_all(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}

void answer(int fd, std::string line) {
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    send_all(fd, hidsim::command(line) + "\n");
}

void serve_connection(int fd) {
    std::string pending;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        pending.append(buffer, static_cast<size_t>(n));
        size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            answer(fd, pending.substr(0, end));
            pending.erase(0, end + 1);
        }
        if (pending.size() > kMaxLine) {
            send_all(fd, "error: line too long\n");
            return;
        }
    }
    // A last line without a line feed still gets its answer.
    if (!pending.empty())
        answer(fd, pending);
}

void serve(int listener) {
    for (;;) {
        const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EBADF || errno == EINVAL || errno == ENOTSOCK)
                return;
            // Out of descriptors and the like: wait instead of spinning.
            if (errno != EINTR && errno != ECONNABORTED)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            continue;
        }
        serve_connection(fd);
        ::close(fd);
    }
}

int listen_at(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        complain(path, "path too long");
        return -1;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const auto* where = reinterpret_cast<const sockaddr*>(&address);

    struct stat info;
    if (::lstat(path.c_str(), &info) == 0) {
        if (!S_ISSOCK(info.st_mode)) {
            complain(path, "a file that is not a socket is in the way");
            return -1;
        }
        // A live simulator already answers there (a child process that
        // inherited the environment, say): leave it alone.
        const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const bool live = probe >= 0 && ::connect(probe, where, sizeof address) == 0;
        if (probe >= 0)
            ::close(probe);
        if (live) {
            complain(path, "another process listens there");
            return -1;
        }
        ::unlink(path.c_str());
    }

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::bind(fd, where, sizeof address) != 0 || ::listen(fd, 8) != 0) {
        complain(path, std::strerror(errno));
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    return fd;
}

struct Startup {
    std::string path;
    pid_t owner = 0;

    Startup() {
        if (const char* start = std::getenv("HIDSIM_START")) {
            const std::string how = start;
            if (how == "plugged")
                hidsim::plug();
            else if (!how.empty() && how != "absent")
                std::fprintf(stderr, "hidsim: HIDSIM_START=%s not understood, the receiver starts absent\n", start);
        }
        const char* socket_path = std::getenv("HIDSIM_SOCKET");
        if (!socket_path || !*socket_path)
            return;
        const int fd = listen_at(socket_path);
        if (fd < 0)
            return;
        path = socket_path;
        owner = ::getpid();
        // Detached and never joined: it must neither hold up nor outlive the
        // exit of the process it lives in.
        std::thread(serve, fd).detach();
    }

    ~Startup() {
        // Only the process that made the socket removes it, not a forked child.
        if (!path.empty() && ::getpid() == owner)
            ::unlink(path.c_str());
    }
} startup;

} // namespace
