// hidsim [--socket PATH] COMMAND...: sends one command line to a simulator
// and prints its one-line answer.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/hidsim/transport.h"

namespace transport = hidsim::transport;

namespace {

// Returns 2, the exit status for a bad invocation; main returns 1 when the connection, the
// exchange or the command itself fails.
int usage() {
    std::fprintf(stderr,
                 "usage: hidsim [--socket PATH] COMMAND...\n"
                 "commands: plug, unplug, busy on, busy off, send TEXT, sendhex HEX, stats, reset\n"
                 "PATH is a Unix-domain socket, or 127.0.0.1:PORT for TCP;\n"
                 "without --socket, it is taken from HIDSIM_SOCKET\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    int first = 1;
    std::string path;
    // Recognised only as the first argument; anywhere later it becomes part of the command. When
    // given, even with an empty PATH, the environment is not consulted.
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
    // Arguments are joined by single spaces, so runs of spaces in a report's text survive only if
    // the shell passed them inside one argument.
    for (int i = first; i < argc; ++i)
        line += (i > first ? " " : "") + std::string(argv[i]);
    // A line break would make two commands of one.
    if (line.find_first_of("\r\n") != std::string::npos) {
        std::fprintf(stderr, "hidsim: a command cannot contain a line break\n");
        return 2;
    }

    std::string error;
    const transport::Handle h = transport::connect_to(path, error);
    if (h == transport::kNone) {
        std::fprintf(stderr, "hidsim: cannot connect to %s: %s\n", path.c_str(), error.c_str());
        return 1;
    }
    if (!transport::send_all(h, line + "\n")) {
        std::fprintf(stderr, "hidsim: cannot send to %s\n", path.c_str());
        return 1;
    }
    // Closes only the sending direction: the listener's read loop sees the end of the stream,
    // while the answer can still come back.
    transport::end_sending(h);

    std::string answer;
    char c;
    // Stops at the line feed, the end of the stream or a failed read.
    while (transport::receive(h, &c, 1) > 0 && c != '\n')
        answer += c;
    transport::close(h);
    if (answer.empty()) {
        std::fprintf(stderr, "hidsim: no answer from %s\n", path.c_str());
        return 1;
    }
    std::printf("%s\n", answer.c_str());
    // compare clamps to the answer's length, so "ok" simply differs and gives 0, while "error:
    // empty command" gives 1.
    return answer.compare(0, 6, "error:") == 0 ? 1 : 0;
}
