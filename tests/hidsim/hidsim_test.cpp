// The simulated receiver through hidapi's calls and the in-process API.
#include "tools/hidsim/hidsim.h"

#include <hidapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "receiver/device.h"

namespace {

// The ids come from receiver/device.h, so the tests find the simulated device by the same
// constants as the receiver code. The tables below use 0x1234 and 0x4103 as foreign ids; those
// rows hold only while both differ from these two.
constexpr unsigned short kVendor = EMPFAENGER_VID;
constexpr unsigned short kProduct = EMPFAENGER_PID;

// Waits for a condition that another thread makes true; the bound is only a
// guard against hanging.
bool wait_until(const std::function<bool()>& condition) {
    // The steady clock is monotonic, so a change of the system time can neither cut the wait short
    // nor stretch it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        // The deadline is looked at only after the condition was found false, so a condition that
        // already holds returns true without sleeping.
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Reads one report and returns exactly the bytes received. An empty vector means that a
// non-blocking handle had nothing waiting; on a blocking handle the call waits until a report
// arrives or the read fails.
std::vector<uint8_t> read_report(hid_device* dev, size_t length = REPORT_LAENGE) {
    std::vector<uint8_t> buffer(length);
    const int n = hid_read(dev, buffer.data(), length);
    // A negative count has to be caught before the resize: cast to size_t, -1 would become the
    // largest possible size and resize would throw.
    if (n < 0)
        return {0xDE, 0xAD};  // never a report the tests send
    buffer.resize(static_cast<size_t>(n));
    return buffer;
}

// The simulator's state belongs to the whole process, not to a fixture object, so each test starts
// from a reset. A reset counts handles that are still open as misuse, which means that a test
// leaving one open disturbs the misuse count of the test after it.
class Simulator : public ::testing::Test {
protected:
    void SetUp() override { hidsim::reset(); }

    // Opens the plugged-in receiver, non-blocking as the program uses it.
    hid_device* open_receiver() {
        // Plugging in a receiver that is already present does no harm: RefusedReports plugs it in
        // before coming here.
        hidsim::plug();
        hid_device* dev = hid_open(kVendor, kProduct, nullptr);
        // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
        // function that returns one. After a failure the caller therefore still goes on with the
        // returned pointer.
        EXPECT_NE(dev, nullptr);
        // With an empty queue hid_read now returns 0 instead of waiting. Tests that end by
        // checking that nothing is left would hang on a blocking handle.
        EXPECT_EQ(hid_set_nonblocking(dev, 1), 0);
        return dev;
    }
};

// One row of the enumeration table. A vendor or product of 0 matches any id, as hidapi defines it
// for hid_enumerate.
struct EnumerationCase {
    const char* name;
    bool plugged;
    bool busy;
    unsigned short vendor, product;
    bool found;
};

TEST_F(Simulator, EnumerationListsThePresentReceiverOnly) {
    const EnumerationCase cases[] = {
        {"absent", false, false, kVendor, kProduct, false},
        {"present", true, false, kVendor, kProduct, true},
        {"busy is still listed", true, true, kVendor, kProduct, true},
        {"any ids", true, false, 0, 0, true},
        {"any product of the vendor", true, false, kVendor, 0, true},
        {"other vendor", true, false, 0x1234, kProduct, false},
        {"other product", true, false, kVendor, 0x4103, false},
    };
    for (const EnumerationCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from cleared counters, so the enumeration count below is exactly 1, also
        // for a search that finds nothing.
        hidsim::reset();
        if (c.plugged)
            hidsim::plug();
        hidsim::set_busy(c.busy);
        hid_device_info* list = hid_enumerate(c.vendor, c.product);
        EXPECT_EQ(hidsim::stats().enumerations, 1u);
        if (!c.found) {
            EXPECT_EQ(list, nullptr);
            // Nothing was found, so there is no list to look at or to free.
            continue;
        }
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->vendor_id, kVendor);
        EXPECT_EQ(list->product_id, kProduct);
        EXPECT_NE(list->path, nullptr);
        EXPECT_NE(list->serial_number, nullptr);
        EXPECT_NE(list->manufacturer_string, nullptr);
        EXPECT_NE(list->product_string, nullptr);
        // One simulated receiver gives one entry, also when the search used wildcards.
        EXPECT_EQ(list->next, nullptr);
        // The sanitizer build catches a list that is not freed completely.
        hid_free_enumeration(list);
    }
    // Freeing a null list is allowed, so callers need not check what hid_enumerate returned.
    hid_free_enumeration(nullptr);
}

// One row of the open table. A null serial accepts any serial number; otherwise it has to match
// the simulated "0001".
struct OpenCase {
    const char* name;
    bool plugged;
    bool busy;
    unsigned short vendor, product;
    const wchar_t* serial;
    bool opens;
};

TEST_F(Simulator, OpenSucceedsOnlyForThePresentFreeReceiver) {
    const OpenCase cases[] = {
        {"present", true, false, kVendor, kProduct, nullptr, true},
        {"absent", false, false, kVendor, kProduct, nullptr, false},
        {"busy", true, true, kVendor, kProduct, nullptr, false},
        {"other product", true, false, kVendor, 0x4103, nullptr, false},
        {"other vendor", true, false, 0x1234, kProduct, nullptr, false},
        {"matching serial", true, false, kVendor, kProduct, L"0001", true},
        {"other serial", true, false, kVendor, kProduct, L"0002", false},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.name);
        hidsim::reset();
        if (c.plugged)
            hidsim::plug();
        hidsim::set_busy(c.busy);
        hid_device* dev = hid_open(c.vendor, c.product, c.serial);
        // The snapshot is taken before hid_close, while a successful open still counts as one open
        // handle. A refused open goes into open_failures and leaves opens at 0.
        const hidsim::Stats s = hidsim::stats();
        EXPECT_EQ(dev != nullptr, c.opens);
        EXPECT_EQ(s.opens, c.opens ? 1u : 0u);
        EXPECT_EQ(s.open_failures, c.opens ? 0u : 1u);
        EXPECT_EQ(s.open_handles, c.opens ? 1u : 0u);
        // In the rows where the open fails this closes a null pointer; the check below shows that
        // this is not counted as misuse.
        hid_close(dev);
        EXPECT_EQ(hidsim::stats().misuse, 0u);
    }
}

// The queue holds 63 reports: of the values 0 to 69 sent here, 0 to 62 stay and the last 7, 63 to
// 69, are dropped. send_bytes returns true for the dropped ones too, so a loss shows only in
// reports_dropped.
TEST_F(Simulator, FullQueueDropsTheNewestReport) {
    hid_device* dev = open_receiver();
    for (uint8_t i = 0; i < 70; ++i)
        ASSERT_TRUE(hidsim::send_bytes({i}));
    EXPECT_EQ(hidsim::stats().reports_dropped, 7u);
    for (uint8_t i = 0; i < 63; ++i)
        ASSERT_EQ(read_report(dev), std::vector<uint8_t>{i});
    // The queue is empty after 63 reads: dropped reports do not turn up later.
    EXPECT_EQ(hid_read(dev, std::vector<uint8_t>(65).data(), 65), 0);
    // Room again after reading.
    ASSERT_TRUE(hidsim::send_bytes({99}));
    EXPECT_EQ(read_report(dev), std::vector<uint8_t>{99});
    hid_close(dev);
}

// The number of bytes returned is the smaller of report size and read length: 10 bytes read with
// length 4 give 4, 3 bytes read with length 65 give 3.
TEST_F(Simulator, ReadReturnsOneReportCutToTheLength) {
    struct {
        size_t size, length;
        int returned;
    } const cases[] = {{10, 4, 4}, {10, 10, 10}, {3, 65, 3}, {65, 65, 65}, {100, 65, 65}};
    hid_device* dev = open_receiver();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " bytes read with length " + std::to_string(c.length));
        std::vector<uint8_t> report(c.size);
        // The bytes run from 1 to at most 100, so they can be mistaken neither for the 0xEE
        // filling of the buffer nor for the 0xAB report that follows.
        for (size_t i = 0; i < c.size; ++i)
            report[i] = static_cast<uint8_t>(i + 1);
        ASSERT_TRUE(hidsim::send_bytes(report));
        ASSERT_TRUE(hidsim::send_bytes({0xAB}));
        // Eight bytes more than the read may use, prefilled, so that a write just past the length
        // changes buffer[c.length] without leaving the vector.
        std::vector<uint8_t> buffer(c.length + 8, 0xEE);
        ASSERT_EQ(hid_read(dev, buffer.data(), c.length), c.returned);
        EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + c.returned, report.begin()));
        EXPECT_EQ(buffer[c.length], 0xEE) << "wrote past the length";
        // The cut-off rest is gone; the next read is the next report.
        EXPECT_EQ(read_report(dev), std::vector<uint8_t>{0xAB});
    }
    hid_close(dev);
}

// send appends the zero byte, so six characters arrive as seven bytes; send_bytes passes its bytes
// on unchanged.
TEST_F(Simulator, TextReportEndsWithAZeroByte) {
    hid_device* dev = open_receiver();
    ASSERT_TRUE(hidsim::send("RX;050"));
    EXPECT_EQ(read_report(dev), (std::vector<uint8_t>{'R', 'X', ';', '0', '5', '0', 0}));
    hid_close(dev);
}

TEST_F(Simulator, RefusedReports) {
    EXPECT_FALSE(hidsim::send("RX;1")) << "absent";
    hidsim::plug();
    EXPECT_FALSE(hidsim::send("RX;1")) << "present but not open";
    hid_device* dev = open_receiver();
    EXPECT_FALSE(hidsim::send_bytes({})) << "a zero-length report looks like no report";
    EXPECT_FALSE(hidsim::send_bytes(std::vector<uint8_t>(4097, 'A')));
    // The refused reports left nothing in the queue.
    EXPECT_EQ(hid_read(dev, std::vector<uint8_t>(65).data(), 65), 0);
    hid_close(dev);
}

// A removal ends the handle for good. The queued report is lost with it, and reading works again
// only through a new hid_open.
TEST_F(Simulator, RemovalFailsEveryLaterReadOnTheHandle) {
    hid_device* dev = open_receiver();
    ASSERT_TRUE(hidsim::send("waiting"));
    hidsim::unplug();
    std::vector<uint8_t> buffer(65);
    EXPECT_EQ(hid_read(dev, buffer.data(), 65), -1) << "the waiting report is lost";
    EXPECT_EQ(hid_read(dev, buffer.data(), 65), -1);
    EXPECT_EQ(hid_enumerate(kVendor, kProduct), nullptr);
    // Plugging in again does not bring the old handle back.
    hidsim::plug();
    // The receiver is present again, but the one handle still open dates from before the removal,
    // so there is nobody to deliver to.
    EXPECT_FALSE(hidsim::send("lost")) << "no usable handle";
    EXPECT_EQ(hid_read(dev, buffer.data(), 65), -1);
    hid_close(dev);

    hid_device* again = hid_open(kVendor, kProduct, nullptr);
    ASSERT_NE(again, nullptr);
    hid_set_nonblocking(again, 1);
    ASSERT_TRUE(hidsim::send("new"));
    // "new" and its zero byte make four bytes.
    EXPECT_EQ(read_report(again).size(), 4u);
    hid_close(again);
    // Reading from and closing the handle of a removed receiver are normal for a program that
    // loses its device, so neither counts as misuse.
    EXPECT_EQ(hidsim::stats().misuse, 0u);
}

// A reset with a handle open clears the counters and then records the misuse, so opens is 0 while
// misuse is 1. The handle itself stays in the open count until it is closed, but can no longer
// read.
TEST_F(Simulator, ResetRemovesTheReceiverAndFlagsOpenHandles) {
    hid_device* dev = open_receiver();
    // Set only to show that the reset clears it: the open further down would fail on a busy
    // receiver.
    hidsim::set_busy(true);
    testing::internal::CaptureStderr();
    hidsim::reset();
    // rfind with position 0 can match only at the very start, so a result of 0 means that the
    // output begins with this prefix.
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("hidsim: misuse:", 0), 0u);
    hidsim::Stats s = hidsim::stats();
    EXPECT_EQ(s.misuse, 1u);
    EXPECT_EQ(s.opens, 0u);
    EXPECT_FALSE(s.plugged);
    EXPECT_EQ(s.open_handles, 1u);
    EXPECT_EQ(hid_read(dev, std::vector<uint8_t>(65).data(), 65), -1);
    // Still a valid handle to close, and no longer busy.
    hid_close(dev);
    hidsim::plug();
    hid_device* again = hid_open(kVendor, kProduct, nullptr);
    EXPECT_NE(again, nullptr);
    hid_close(again);
    // Still the one from the reset: closing the old handle afterwards added none.
    EXPECT_EQ(hidsim::stats().misuse, 1u);
}

// Each call is tried on a handle already closed and on a pointer the simulator never gave out.
// Both have to be recognised without touching what the pointer refers to, and the call fails with
// -1.
TEST_F(Simulator, CallsOnAClosedOrForeignHandleAreMisuse) {
    int not_a_handle = 0;
    // The address of a local int is a valid address that is surely no handle.
    hid_device* foreign = reinterpret_cast<hid_device*>(&not_a_handle);
    const struct {
        const char* name;
        std::function<int(hid_device*)> call;
    } calls[] = {
        {"hid_read", [](hid_device* d) { unsigned char b[65]; return hid_read(d, b, sizeof b); }},
        {"hid_set_nonblocking", [](hid_device* d) { return hid_set_nonblocking(d, 1); }},
        {"hid_close", [](hid_device* d) { hid_close(d); return -1; }},
    };
    for (const auto& c : calls) {
        for (bool closed : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (closed ? " on a closed handle" : " on a foreign pointer"));
            hidsim::reset();
            hid_device* dev = foreign;
            if (closed) {
                dev = open_receiver();
                hid_close(dev);
            }
            testing::internal::CaptureStderr();
            EXPECT_EQ(c.call(dev), -1);
            const std::string err = testing::internal::GetCapturedStderr();
            EXPECT_EQ(err.rfind("hidsim: misuse:", 0), 0u) << err;
            EXPECT_EQ(hidsim::stats().misuse, 1u);
            // Only the valid first close counts; a close refused as misuse does not raise the
            // counter.
            EXPECT_EQ(hidsim::stats().closes, closed ? 1u : 0u);
        }
    }
}

// Opening a second handle is reported but still succeeds. Each handle gets its own copy of a
// report, so reading it from the first does not take it from the second.
TEST_F(Simulator, SecondOpenHandleIsMisuseButBothReceive) {
    hid_device* first = open_receiver();
    testing::internal::CaptureStderr();
    hid_device* second = hid_open(kVendor, kProduct, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("hidsim: misuse:", 0), 0u);
    ASSERT_NE(second, nullptr);
    hid_set_nonblocking(second, 1);
    EXPECT_EQ(hidsim::stats().misuse, 1u);
    EXPECT_EQ(hidsim::stats().open_handles, 2u);
    ASSERT_TRUE(hidsim::send_bytes({7}));
    EXPECT_EQ(read_report(first), std::vector<uint8_t>{7});
    EXPECT_EQ(read_report(second), std::vector<uint8_t>{7});
    hid_close(first);
    hid_close(second);
    EXPECT_EQ(hidsim::stats().misuse, 1u);
}

// The handles here are opened without open_receiver, which would make them non-blocking and let
// the read return at once with nothing.
TEST_F(Simulator, BlockingReadWaitsForAReportOrTheRemoval) {
    const struct {
        const char* was;
        std::function<void()> waehrend;  // what happens while the read waits
        std::vector<uint8_t> gelesen;    // {0xDE, 0xAD}: the read failed
    } faelle[] = {
        {"a report arrives", [] { ASSERT_TRUE(hidsim::send_bytes({1, 2, 3})); }, {1, 2, 3}},
        {"the receiver is removed", [] { hidsim::unplug(); }, {0xDE, 0xAD}},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.was);
        hidsim::reset();
        hidsim::plug();
        hid_device* dev = hid_open(kVendor, kProduct, nullptr);
        ASSERT_NE(dev, nullptr);
        std::vector<uint8_t> got;
        std::thread reader([&] { got = read_report(dev); });
        // Nothing has been sent yet, so the count can reach 1 only because a read is counted when
        // it begins. That is the sign that the reader has entered hid_read before the event is
        // triggered.
        ASSERT_TRUE(wait_until([] { return hidsim::stats().reads == 1; }));
        f.waehrend();
        // The join comes before the comparison: got is written by the reader thread and has no
        // other synchronisation.
        reader.join();
        EXPECT_EQ(got, f.gelesen);
        hid_close(dev);
        EXPECT_EQ(hidsim::stats().misuse, 0u);
    }
}

// The misuse lies in two reads overlapping on one handle, not in using it from two threads: after
// the join, the main thread reads without a further misuse.
TEST_F(Simulator, TwoThreadsReadingOneHandleIsMisuse) {
    hidsim::plug();
    hid_device* dev = hid_open(kVendor, kProduct, nullptr);
    ASSERT_NE(dev, nullptr);
    std::vector<uint8_t> got;
    std::thread reader([&] { got = read_report(dev); });
    ASSERT_TRUE(wait_until([] { return hidsim::stats().reads == 1; }));
    // Non-blocking from now on, so this second read returns at once.
    hid_set_nonblocking(dev, 1);
    testing::internal::CaptureStderr();
    unsigned char buffer[65];
    // The second read is counted as misuse but still carried out, and finds the queue empty.
    EXPECT_EQ(hid_read(dev, buffer, sizeof buffer), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("hidsim: misuse:", 0), 0u);
    EXPECT_EQ(hidsim::stats().misuse, 1u);
    ASSERT_TRUE(hidsim::send_bytes({5}));
    reader.join();
    // The first read began while the handle was blocking and goes on waiting after the switch, so
    // it receives the 5 instead of returning empty.
    EXPECT_EQ(got, std::vector<uint8_t>{5});
    // One reader at a time is fine.
    ASSERT_TRUE(hidsim::send_bytes({6}));
    EXPECT_EQ(read_report(dev), std::vector<uint8_t>{6});
    hid_close(dev);
    EXPECT_EQ(hidsim::stats().misuse, 1u);
}

// Closing has to wake the waiting reader and make its read fail; otherwise the join below would
// never return.
TEST_F(Simulator, ClosingUnderAWaitingReaderIsMisuse) {
    hidsim::plug();
    hid_device* dev = hid_open(kVendor, kProduct, nullptr);
    ASSERT_NE(dev, nullptr);
    // Starts at 1, which is neither the 0 of an empty read nor the -1 of a failed one, so the
    // final check shows that the read really returned.
    std::atomic<int> result{1};
    std::thread reader([&] {
        unsigned char buffer[65];
        result = hid_read(dev, buffer, sizeof buffer);
    });
    ASSERT_TRUE(wait_until([] { return hidsim::stats().reads == 1; }));
    testing::internal::CaptureStderr();
    hid_close(dev);
    reader.join();
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("hidsim: misuse:", 0), 0u);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(hidsim::stats().misuse, 1u);
}

TEST_F(Simulator, HandleOpenAtExitIsReported) {
    // The block runs in a child process, so the handle left open there does not reach the other
    // tests. The message is matched against the child's stderr, and the exit code stays 0: the
    // report does not turn a successful exit into a failure.
    EXPECT_EXIT(
        {
            hidsim::plug();
            hid_open(kVendor, kProduct, nullptr);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "hidsim: misuse: .*still open");
}

// The calls are chosen so that the counters can be told apart: one open fails while busy and one
// succeeds, and three reads take two reports and find the queue empty once. The JSON is compared
// as a whole, so the order of its keys is checked too.
TEST_F(Simulator, StatsCountEveryCall) {
    hidsim::plug();
    hid_free_enumeration(hid_enumerate(kVendor, kProduct));
    hidsim::set_busy(true);
    EXPECT_EQ(hid_open(kVendor, kProduct, nullptr), nullptr);
    hidsim::set_busy(false);
    hid_device* dev = hid_open(kVendor, kProduct, nullptr);
    hid_set_nonblocking(dev, 1);
    hidsim::send("a");
    hidsim::send("b");
    unsigned char buffer[65];
    hid_read(dev, buffer, sizeof buffer);
    hid_read(dev, buffer, sizeof buffer);
    hid_read(dev, buffer, sizeof buffer);
    // The latencies are measured and differ from run to run, so the expected text is built from
    // this snapshot. It serves the second comparison as well, since closing and unplugging do not
    // change them.
    const hidsim::Latency l = hidsim::latency();
    EXPECT_EQ(l.count, 2u);
    EXPECT_EQ(hidsim::stats_json(),
              "{\"enumerations\":1,\"opens\":1,\"open_failures\":1,\"closes\":0,\"reads\":3,"
              "\"empty_reads\":1,\"reports_delivered\":2,\"reports_dropped\":0,\"misuse\":0,"
              "\"open_handles\":1,\"plugged\":true,"
              "\"latency_p50_us\":" + std::to_string(l.p50_us) + ",\"latency_p99_us\":" +
                  std::to_string(l.p99_us) + ",\"latency_max_us\":" + std::to_string(l.max_us) + "}");
    hid_close(dev);
    hidsim::unplug();
    EXPECT_EQ(hidsim::command("stats"),
              "{\"enumerations\":1,\"opens\":1,\"open_failures\":1,\"closes\":1,\"reads\":3,"
              "\"empty_reads\":1,\"reports_delivered\":2,\"reports_dropped\":0,\"misuse\":0,"
              "\"open_handles\":0,\"plugged\":false,"
              "\"latency_p50_us\":" + std::to_string(l.p50_us) + ",\"latency_p99_us\":" +
                  std::to_string(l.p99_us) + ",\"latency_max_us\":" + std::to_string(l.max_us) + "}");
}

// A latency is recorded when a report is read, as the time since it was sent. The first half shows
// that unread reports leave no sample, the second that the waiting time is really measured.
TEST_F(Simulator, LatencyIsTheTimeAReportWaitedInTheQueue) {
    hid_device* dev = open_receiver();
    EXPECT_EQ(hidsim::latency().count, 0u);
    hidsim::send("waited");
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    for (const char* text : {"a", "b", "c"})
        hidsim::send(text);
    // Lost reports have no latency: only what was read counts.
    hidsim::unplug();
    hidsim::plug();
    hid_close(dev);
    dev = open_receiver();
    hidsim::send("d");
    EXPECT_EQ(read_report(dev).size(), 2u);
    hid_close(dev);
    const hidsim::Latency l = hidsim::latency();
    // Four reports were lost with the removal; only "d" counts.
    EXPECT_EQ(l.count, 1u);
    EXPECT_LE(l.p50_us, l.p99_us);
    EXPECT_LE(l.p99_us, l.max_us);

    // Clears the sample of "d", so that the second half has exactly two.
    hidsim::reset();
    dev = open_receiver();
    hidsim::send("waited");
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    hidsim::send("at once");
    EXPECT_EQ(read_report(dev).size(), 7u);
    EXPECT_EQ(read_report(dev).size(), 8u);
    hid_close(dev);
    const hidsim::Latency m = hidsim::latency();
    EXPECT_EQ(m.count, 2u);
    // Nearest rank: of two samples the 99th percentile is the larger.
    EXPECT_GE(m.max_us, 30000u);
    // With two samples in ascending order the rank is 0.99 × 2 = 1.98, rounded up to 2, which is
    // the maximum.
    EXPECT_EQ(m.p99_us, m.max_us);
    EXPECT_LE(m.p50_us, m.p99_us);
}

// The text commands reach the same state as the direct calls, which is why they can be mixed here.
// The two errors for send tell a missing receiver from one that no handle has open.
TEST_F(Simulator, CommandsDriveTheReceiver) {
    EXPECT_EQ(hidsim::command("send RX;1"), "error: the receiver is not plugged in");
    EXPECT_EQ(hidsim::command("plug"), "ok");
    EXPECT_TRUE(hidsim::stats().plugged);
    EXPECT_EQ(hidsim::command("send RX;1"), "error: no open handle to receive the report");
    EXPECT_EQ(hidsim::command("busy on"), "ok");
    EXPECT_EQ(hid_open(kVendor, kProduct, nullptr), nullptr);
    EXPECT_EQ(hidsim::command("busy off"), "ok");
    hid_device* dev = hid_open(kVendor, kProduct, nullptr);
    ASSERT_NE(dev, nullptr);
    hid_set_nonblocking(dev, 1);

    // Exactly one space separates "send" from its text; further spaces, also trailing ones, belong
    // to the report. "send " with no text is accepted, since the added zero byte makes it one byte
    // long. sendhex skips spaces between pairs of digits and adds no zero byte.
    const struct {
        const char* line;
        std::vector<uint8_t> report;
    } sends[] = {
        {"send RX;1", {'R', 'X', ';', '1', 0}},
        {"send  a b ", {' ', 'a', ' ', 'b', ' ', 0}},
        {"send ", {0}},
        {"sendhex 52583b00ff", {0x52, 0x58, 0x3B, 0x00, 0xFF}},
        {"sendhex 52 58 3B", {0x52, 0x58, 0x3B}},
    };
    for (const auto& s : sends) {
        SCOPED_TRACE(s.line);
        EXPECT_EQ(hidsim::command(s.line), "ok");
        EXPECT_EQ(read_report(dev), s.report);
    }

    EXPECT_EQ(hidsim::command("unplug"), "ok");
    EXPECT_FALSE(hidsim::stats().plugged);
    EXPECT_EQ(hid_read(dev, std::vector<uint8_t>(65).data(), 65), -1);
    hid_close(dev);
    EXPECT_EQ(hidsim::command("reset"), "ok");
    // The close just before was counted, so the 0 shows that the command cleared the counters.
    EXPECT_EQ(hidsim::stats().closes, 0u);
}

// Commands are case-sensitive and take no surplus or missing arguments. "send" without its space
// is refused although "send " is valid, and sendhex needs at least one whole pair of plain hex
// digits, without a 0x prefix.
TEST_F(Simulator, CommandsNotUnderstood) {
    hid_device* dev = open_receiver();
    const char* const lines[] = {
        "", "bogus", "plug in", "busy", "busy maybe", "send", "sendhex", "sendhex ",
        "sendhex 5", "sendhex zz", "sendhex 0x12", "STATS",
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        EXPECT_EQ(hidsim::command(line).rfind("error: ", 0), 0u);
    }
    // Valid digits for 4097 bytes, so only the length can be the reason for the refusal.
    const std::string too_long = "sendhex " + std::string(2 * 4097, 'a');
    EXPECT_EQ(hidsim::command(too_long).rfind("error: ", 0), 0u);
    // Nothing reached the handle.
    EXPECT_EQ(hid_read(dev, std::vector<uint8_t>(65).data(), 65), 0);
    hid_close(dev);
}

} // namespace
