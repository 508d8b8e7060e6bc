// Start-up from the environment, so that a program run with the library
// preloaded (or, on Windows, in place of hidapi.dll) can be driven from
// outside through a socket.
#include "tools/hidsim/hidsim.h"
#include "tools/hidsim/transport.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

namespace transport = hidsim::transport;

// A peer that never sends a line feed must not make us grow without end.
constexpr size_t kMaxLine = 64 * 1024;

void complain(const std::string& path, const std::string& what) {
    std::fprintf(stderr, "hidsim: cannot listen on %s: %s\n", path.c_str(), what.c_str());
}

void answer(transport::Handle h, std::string line) {
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    transport::send_all(h, hidsim::command(line) + "\n");
}

void serve_connection(transport::Handle h) {
    std::string pending;
    char buffer[4096];
    for (;;) {
        const long n = transport::receive(h, buffer, sizeof buffer);
        if (n <= 0)
            break;
        pending.append(buffer, static_cast<size_t>(n));
        size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            answer(h, pending.substr(0, end));
            pending.erase(0, end + 1);
        }
        if (pending.size() > kMaxLine) {
            transport::send_all(h, "error: line too long\n");
            return;
        }
    }
    // A last line without a line feed still gets its answer.
    if (!pending.empty())
        answer(h, pending);
}

void serve(transport::Handle listener) {
    for (;;) {
        const transport::Handle h = transport::accept_next(listener);
        if (h == transport::kNone)
            return;
        serve_connection(h);
        transport::close(h);
    }
}

struct Startup {
    std::string path;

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
        std::string error;
        const transport::Handle listener = transport::listen_at(socket_path, error);
        if (listener == transport::kNone) {
            complain(socket_path, error);
            return;
        }
        path = socket_path;
        // Detached and never joined: it must neither hold up nor outlive the
        // exit of the process it lives in.
        std::thread(serve, listener).detach();
    }

    ~Startup() {
        if (!path.empty())
            transport::remove(path);
    }
} startup;

} // namespace
