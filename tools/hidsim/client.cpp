// hidsim [--socket PATH] COMMAND...: sends one command line to a simulator
// and prints its one-line answer.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: hidsim [--socket PATH] COMMAND...\n"
                 "commands: plug, unplug, busy on, busy off, send TEXT, sendhex HEX, stats, reset\n"
                 "without --socket, the path is taken from HIDSIM_SOCKET\n");
    return 2;
}

bool send_all(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    int first = 1;
    std::string path;
    if (first < argc && std::strcmp(argv[first], "--socket") == 0) {
        if (first + 1 >= argc)
            return usage();
        path = argv[first + 1];
        first += 2;
    } else if (const char* env = std::getenv("HIDSIM_SOCKET")) {
        path = env;
    }
    if (first >= argc)
        return usage();
    if (path.empty()) {
        std::fprintf(stderr, "hidsim: no socket: give --socket PATH or set HIDSIM_SOCKET\n");
        return 2;
    }

    std::string line;
    for (int i = first; i < argc; ++i)
        line += (i > first ? " " : "") + std::string(argv[i]);
    // A line break would make two commands of one.
    if (line.find_first_of("\r\n") != std::string::npos) {
        std::fprintf(stderr, "hidsim: a command cannot contain a line break\n");
        return 2;
    }

    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        std::fprintf(stderr, "hidsim: socket path too long: %s\n", path.c_str());
        return 1;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        std::fprintf(stderr, "hidsim: cannot connect to %s: %s\n", path.c_str(), std::strerror(errno));
        return 1;
    }
    if (!send_all(fd, line + "\n")) {
        std::fprintf(stderr, "hidsim: cannot send to %s: %s\n", path.c_str(), std::strerror(errno));
        return 1;
    }
    ::shutdown(fd, SHUT_WR);

    std::string answer;
    char c;
    for (;;) {
        const ssize_t n = ::recv(fd, &c, 1, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || c == '\n')
            break;
        answer += c;
    }
    ::close(fd);
    if (answer.empty()) {
        std::fprintf(stderr, "hidsim: no answer from %s\n", path.c_str());
        return 1;
    }
    std::printf("%s\n", answer.c_str());
    return answer.compare(0, 6, "error:") == 0 ? 1 : 0;
}
