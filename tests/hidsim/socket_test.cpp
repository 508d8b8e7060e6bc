// The socket that drives a simulator from outside, and the client build/hidsim.
// Run with HIDSIM_SOCKET (a path relative to the working directory) and
// HIDSIM_START=plugged set, so the library listens from the moment it loads.
#include "tools/hidsim/hidsim.h"
#include "tools/hidsim/transport.h"

#include <hidapi.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "receiver/device.h"

namespace {

// Drives the simulator inside this process through its socket and checks the answers against
// hidsim::stats() and hidsim::stats_json(), read directly. Connection speaks the line protocol
// itself; run() starts the client, or this program a second time, through the shell. Tests in one
// process share the simulator's state: some need the device plugged at entry and some leave it
// unplugged, so these need a freshly loaded simulator. The last two tests turn to the TCP
// transport, one for address parsing, one with a small server of its own.
constexpr unsigned short kVendor = EMPFAENGER_VID;
constexpr unsigned short kProduct = EMPFAENGER_PID;

std::string socket_path() {
    const char* path = std::getenv("HIDSIM_SOCKET");
    return path ? path : "";
}

// The zero-filled structure supplies the terminator: at most sizeof sun_path - 1 bytes are copied,
// so the last byte stays 0. A longer path is cut without notice.
sockaddr_un address_of(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    return address;
}

// One client connection to the simulator in this process.
class Connection {
public:
    // The outcome is kept in a flag because a fatal gtest assertion returns from its function and
    // cannot stand in a constructor. Each test asserts connected() before it writes.
    Connection() : fd_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        const sockaddr_un address = address_of(socket_path());
        connected_ = fd_ >= 0 && ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        // Only a guard against hanging when the simulator fails to answer.
        timeval bound{20, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
    }
    ~Connection() { ::close(fd_); }

    bool connected() const { return connected_; }
    // MSG_NOSIGNAL turns a peer that has closed into a failed send instead of a SIGPIPE that would
    // end the program. The ASSERT leaves only this method, so ask() still goes on to read.
    void write(const std::string& text) { ASSERT_EQ(::send(fd_, text.data(), text.size(), MSG_NOSIGNAL), static_cast<ssize_t>(text.size())); }
    void end_writing() { ::shutdown(fd_, SHUT_WR); }

    // Takes one byte at a time so that nothing after the line feed is consumed: a second answer
    // already waiting stays for the next call. End of stream, an error or the timeout return what
    // came so far, possibly nothing.
    std::string read_line() {
        std::string line;
        char c;
        while (::recv(fd_, &c, 1, 0) == 1 && c != '\n')
            line += c;
        return line;
    }

    std::string ask(const std::string& line) {
        write(line + "\n");
        return read_line();
    }

private:
    int fd_;
    bool connected_ = false;
};

// status is the exit code, or -1 when popen failed or the shell did not exit normally.
struct Finished {
    int status;
    std::string output;
};

// Runs a shell command line, its standard error joined to its output.
Finished run(const std::string& command_line) {
    Finished result{-1, ""};
    FILE* pipe = ::popen((command_line + " 2>&1").c_str(), "r");
    if (!pipe)
        return result;
    char buffer[256];
    size_t n;
    // Reads to the end of the output before pclose, so a child that fills the pipe is not blocked
    // while its end is awaited.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, n);
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string client() { return std::string("'") + HIDSIM_CLIENT + "'"; }

std::string this_program() {
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return std::string("'") + std::string(path, n > 0 ? static_cast<size_t>(n) : 0) + "'";
}

// Nothing waiting on a non-blocking handle (0) and a read error (-1) both come back as an empty
// vector. A test that has to tell them apart calls hid_read itself.
std::vector<uint8_t> read_report(hid_device* dev) {
    std::vector<uint8_t> buffer(REPORT_LAENGE);
    const int n = hid_read(dev, buffer.data(), buffer.size());
    buffer.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return buffer;
}

// Also run alone in a child process by ReplacesAStaleSocketButNoOtherFile, where its success shows
// that the child answers on the path it was given.
TEST(SimulatorSocket, StartsAsTheEnvironmentAsks) {
    ASSERT_FALSE(socket_path().empty()) << "run through ctest, which sets HIDSIM_SOCKET";
    EXPECT_TRUE(hidsim::stats().plugged);
    Connection connection;
    ASSERT_TRUE(connection.connected());
    EXPECT_EQ(connection.ask("stats"), hidsim::stats_json());
}

TEST(SimulatorSocket, AnswersEveryLineOnOneConnection) {
    Connection connection;
    ASSERT_TRUE(connection.connected());
    EXPECT_EQ(connection.ask("unplug"), "ok");
    EXPECT_FALSE(hidsim::stats().plugged);
    EXPECT_EQ(connection.ask("plug\r"), "ok") << "a line may end in CR LF";
    EXPECT_TRUE(hidsim::stats().plugged);
    EXPECT_EQ(connection.ask("busy on"), "ok");
    EXPECT_EQ(hid_open(kVendor, kProduct, nullptr), nullptr);
    EXPECT_EQ(connection.ask("busy off"), "ok");
    EXPECT_EQ(connection.ask("what"), "error: unknown command: what");
    EXPECT_EQ(connection.ask("sendhex 1"), "error: sendhex needs pairs of hex digits");
    // Two lines in one piece get two answers, in order.
    connection.write("reset\nstats\n");
    EXPECT_EQ(connection.read_line(), "ok");
    EXPECT_EQ(connection.read_line(), hidsim::stats_json());
    EXPECT_FALSE(hidsim::stats().plugged);
}

TEST(SimulatorSocket, ReportsSentOverTheSocketReachTheHandle) {
    hid_device* dev = hid_open(kVendor, kProduct, nullptr);
    ASSERT_NE(dev, nullptr);
    hid_set_nonblocking(dev, 1);
    Connection connection;
    ASSERT_TRUE(connection.connected());
    EXPECT_EQ(connection.ask("send RX;050"), "ok");
    EXPECT_EQ(connection.ask("sendhex 00ff"), "ok");
    // send appends a zero byte to its text, so six characters arrive as seven bytes; sendhex
    // passes on exactly the bytes named.
    EXPECT_EQ(read_report(dev), (std::vector<uint8_t>{'R', 'X', ';', '0', '5', '0', 0}));
    EXPECT_EQ(read_report(dev), (std::vector<uint8_t>{0x00, 0xFF}));
    EXPECT_EQ(connection.ask("unplug"), "ok");
    unsigned char buffer[REPORT_LAENGE];
    EXPECT_EQ(hid_read(dev, buffer, sizeof buffer), -1);
    hid_close(dev);
    EXPECT_EQ(hidsim::stats().misuse, 0u);
}

TEST(SimulatorSocket, ServesConnectionsOneAfterAnother) {
    for (int i = 0; i < 3; ++i) {
        Connection connection;
        ASSERT_TRUE(connection.connected());
        EXPECT_EQ(connection.ask("stats"), hidsim::stats_json());
    }
    // A last line without a line feed is answered when the client stops writing.
    Connection connection;
    ASSERT_TRUE(connection.connected());
    connection.write("unplug");
    connection.end_writing();
    EXPECT_EQ(connection.read_line(), "ok");
    EXPECT_FALSE(hidsim::stats().plugged);
}

// The rows run in order against one simulator; those without --socket find it through the
// inherited HIDSIM_SOCKET. The expected stats line is computed while the table is built, before a
// row has run, so a command that changes the stats must not be placed ahead of it.
TEST(SimulatorSocket, ClientPrintsTheAnswerAndReportsErrors) {
    const struct {
        std::string arguments;
        int status;
        std::string output;
    } cases[] = {
        {"--socket " + socket_path() + " busy off", 0, "ok\n"},
        {"busy on", 0, "ok\n"},
        {"stats", 0, hidsim::stats_json() + "\n"},
        {"send hello", 1, "error: no open handle to receive the report\n"},
        {"what now", 1, "error: unknown command: what now\n"},
        {"--socket no-such-dir/hidsim.sock stats", 1, "hidsim: cannot connect to no-such-dir/hidsim.sock: No such file or directory\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const Finished r = run(client() + " " + c.arguments);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.output, c.output);
    }
    EXPECT_NE(run(client()).status, 0) << "no command";
    EXPECT_NE(run("HIDSIM_SOCKET= " + client() + " stats").status, 0) << "no socket";
}

TEST(SimulatorSocket, ClientJoinsItsArgumentsIntoOneLine) {
    hid_device* dev = hid_open(kVendor, kProduct, nullptr);
    ASSERT_NE(dev, nullptr);
    hid_set_nonblocking(dev, 1);
    // The shell strips the quotes and hands over three arguments. Joined by single spaces they
    // keep the inner double space and arrive as nine characters and a zero.
    const Finished r = run(client() + " send 'RX;a  b' c");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "ok\n");
    const std::string text = "RX;a  b c";
    std::vector<uint8_t> expected(text.begin(), text.end());
    expected.push_back(0);
    EXPECT_EQ(read_report(dev), expected);
    hid_close(dev);
}

TEST(SimulatorSocket, ReplacesAStaleSocketButNoOtherFile) {
    // What a crashed simulator leaves behind: a socket file nobody listens on.
    const std::string stale = "hidsim-stale.sock";
    ::unlink(stale.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un address = address_of(stale);
    // bind creates the socket file and close leaves it there. The unlink before clears a leftover
    // of an earlier run, on which bind would fail.
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    const Finished child = run("HIDSIM_SOCKET=" + stale + " " + this_program() +
                          " --gtest_filter=SimulatorSocket.StartsAsTheEnvironmentAsks");
    EXPECT_EQ(child.status, 0) << child.output;
    struct stat info;
    EXPECT_NE(::lstat(stale.c_str(), &info), 0) << "removed again when the child ended";

    const std::string other = "hidsim-not-a-socket.txt";
    std::ofstream(other) << "keep me";
    const Finished refused = run("HIDSIM_SOCKET=" + other + " " + this_program() + " --gtest_list_tests");
    EXPECT_NE(refused.output.find("hidsim: cannot listen on " + other), std::string::npos) << refused.output;
    std::stringstream content;
    content << std::ifstream(other).rdbuf();
    EXPECT_EQ(content.str(), "keep me");
    ::unlink(other.c_str());
}

// Port 0 stands for "no usable loopback TCP address". The range has to be judged before narrowing:
// 123456 squeezed into an unsigned short would become 57920, which looks like a valid port.
TEST(SimulatorSocket, TcpAddressesAreLoopbackPortsOnly) {
    const struct {
        const char* where;
        unsigned short port;
    } cases[] = {
        {"127.0.0.1:5555", 5555}, {"127.0.0.1:65535", 65535}, {"127.0.0.1:0", 0},
        {"127.0.0.1:65536", 0},   {"127.0.0.1:", 0},          {"127.0.0.1:12a", 0},
        {"localhost:5555", 0},    {"hidsim.sock", 0},         {"127.0.0.1:123456", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hidsim::transport::tcp_port(c.where), c.port) << c.where;
}

TEST(SimulatorSocket, ClientReachesASimulatorOverTcp) {
    // Windows programs under wine have no Unix-domain sockets: their simulator listens on TCP.
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof any;
    // Port 0 asks the kernel for a free port; getsockname reads which one it gave, and closing the
    // probe frees it for the listener below.
    ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
    ASSERT_EQ(::getsockname(probe, reinterpret_cast<sockaddr*>(&any), &size), 0);
    ::close(probe);
    const std::string where = "127.0.0.1:" + std::to_string(ntohs(any.sin_port));

    std::string error;
    const auto listener = hidsim::transport::listen_at(where, error);
    ASSERT_NE(listener, hidsim::transport::kNone) << error;
    // Serves exactly one connection. The thread must be joined before the test returns, since
    // destroying a joinable std::thread ends the program; hence no ASSERT between here and join().
    std::thread server([listener] {
        const auto h = hidsim::transport::accept_next(listener);
        std::string line;
        char c;
        while (hidsim::transport::receive(h, &c, 1) == 1 && c != '\n')
            line += c;
        hidsim::transport::send_all(h, hidsim::command(line) + "\n");
        hidsim::transport::close(h);
    });
    const Finished asked = run(client() + " --socket " + where + " stats");
    if (asked.status != 0) {
        // The client never came: let the server go.
        const auto h = hidsim::transport::connect_to(where, error);
        hidsim::transport::send_all(h, "\n");
        hidsim::transport::close(h);
    }
    server.join();
    hidsim::transport::close(listener);
    EXPECT_EQ(asked.status, 0) << asked.output;
    EXPECT_EQ(asked.output, hidsim::stats_json() + "\n");
}

} // namespace
