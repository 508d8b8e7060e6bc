// The modelled receiver, hidapi's six calls on it, and the command language.
#include "tools/hidsim/hidsim.h"

#include <hidapi.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <deque>
#include <mutex>

#include "receiver/device.h"

// The handle type that hidapi leaves opaque.
struct hid_device_ {
    bool open = true;
    bool removed = false;  // the receiver was unplugged while this handle was open
    bool nonblocking = false;
    int readers = 0;       // threads inside hid_read on this handle right now
    std::deque<std::vector<uint8_t>> reports;
    // When each waiting report was queued, in the same order.
    std::deque<std::chrono::steady_clock::time_point> queued_at;
};

namespace {

constexpr unsigned short kVendor = EMPFAENGER_VID;
constexpr unsigned short kProduct = EMPFAENGER_PID;
constexpr const wchar_t* kSerial = L"0001";
// The kernel's hidraw ring has 64 slots and always keeps one free.
constexpr size_t kQueueLimit = 63;
// Far above the receiver's REPORT_LAENGE bytes; only guards against absurd sizes.
constexpr size_t kMaxReport = 4096;

struct State {
    std::mutex mutex;
    std::condition_variable changed;
    hidsim::Stats stats;
    bool busy = false;
    // Every handle ever opened; closed ones stay as tombstones so that a late
    // call on one is recognised instead of touching freed memory.
    std::vector<hid_device*> handles;
    // Microseconds from queueing to reading, one per report read.
    std::vector<uint32_t> latencies_us;
};

// Never destroyed: the socket listener and the exit check still use it
// while static destructors run.
State& state() {
    static State* s = new State;
    return *s;
}

void misuse(State& s, const std::string& what) {
    ++s.stats.misuse;
    std::fprintf(stderr, "hidsim: misuse: %s\n", what.c_str());
}

// True when dev is a handle this library gave out and has not closed.
bool usable(State& s, hid_device* dev, const char* call) {
    if (!dev) {
        misuse(s, std::string(call) + " on a null handle");
        return false;
    }
    if (std::find(s.handles.begin(), s.handles.end(), dev) == s.handles.end()) {
        misuse(s, std::string(call) + " on a handle that hid_open never returned");
        return false;
    }
    if (!dev->open) {
        misuse(s, std::string(call) + " on a handle that was already closed");
        return false;
    }
    return true;
}

size_t open_handles(const State& s) {
    return std::count_if(s.handles.begin(), s.handles.end(),
                         [](const hid_device* h) { return h->open; });
}

// The receiver disappears: open handles fail from now on, as on hidraw,
// and the reports still waiting in them are lost.
void remove_receiver(State& s) {
    s.stats.plugged = false;
    for (hid_device* h : s.handles) {
        if (h->open) {
            h->removed = true;
            h->reports.clear();
            h->queued_at.clear();
        }
    }
    s.changed.notify_all();
}

wchar_t* wide_copy(const wchar_t* text) {
    const size_t bytes = (std::wcslen(text) + 1) * sizeof(wchar_t);
    auto* copy = static_cast<wchar_t*>(std::malloc(bytes));
    if (copy)
        std::memcpy(copy, text, bytes);
    return copy;
}

char* text_copy(const char* text) {
    const size_t bytes = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(std::malloc(bytes));
    if (copy)
        std::memcpy(copy, text, bytes);
    return copy;
}

// A handle left open when the process ends is a leak in the program.
struct ExitCheck {
    ~ExitCheck() {
        State& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        for (hid_device* h : s.handles)
            if (h->open)
                misuse(s, "a handle is still open when the process ends");
    }
} exit_check;

bool parse_hex(const std::string& text, std::vector<uint8_t>& bytes) {
    std::string digits;
    for (char c : text) {
        if (c == ' ' || c == '\t')
            continue;
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
        digits += c;
    }
    if (digits.size() % 2 != 0)
        return false;
    for (size_t i = 0; i < digits.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return true;
}

std::string trimmed(const std::string& line) {
    const size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return "";
    const size_t last = line.find_last_not_of(" \t\r");
    return line.substr(first, last - first + 1);
}

std::string send_answer(const std::vector<uint8_t>& bytes) {
    if (bytes.empty())
        return "error: a report needs at least one byte";
    if (bytes.size() > kMaxReport)
        return "error: a report has at most " + std::to_string(kMaxReport) + " bytes";
    if (!hidsim::stats().plugged)
        return "error: the receiver is not plugged in";
    if (!hidsim::send_bytes(bytes))
        return "error: no open handle to receive the report";
    return "ok";
}

void queue_report(hid_device* dev, const std::vector<uint8_t>& bytes) {
    dev->reports.push_back(bytes);
    dev->queued_at.push_back(std::chrono::steady_clock::now());
}

// Called with the lock held, right after the oldest report left the queue.
void note_latency(State& s, hid_device* dev) {
    const auto waited = std::chrono::steady_clock::now() - dev->queued_at.front();
    dev->queued_at.pop_front();
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(waited).count();
    s.latencies_us.push_back(static_cast<uint32_t>(std::min<long long>(us, UINT32_MAX)));
}

std::string latency_json() {
    const hidsim::Latency l = hidsim::latency();
    return "\"latency_p50_us\":" + std::to_string(l.p50_us) + ",\"latency_p99_us\":" +
           std::to_string(l.p99_us) + ",\"latency_max_us\":" + std::to_string(l.max_us);
}

} // namespace

extern "C" {

struct hid_device_info* hid_enumerate(unsigned short vendor_id, unsigned short product_id) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    ++s.stats.enumerations;
    // As in hidapi, 0 matches any id.
    const bool wanted = (vendor_id == 0 || vendor_id == kVendor) &&
                        (product_id == 0 || product_id == kProduct);
    if (!s.stats.plugged || !wanted)
        return nullptr;
    auto* info = static_cast<hid_device_info*>(std::calloc(1, sizeof(hid_device_info)));
    if (!info)
        return nullptr;
    info->path = text_copy("/dev/hidraw0");
    info->vendor_id = kVendor;
    info->product_id = kProduct;
    info->serial_number = wide_copy(kSerial);
    info->release_number = 0x0100;
    info->manufacturer_string = wide_copy(L"hidsim");
    info->product_string = wide_copy(L"Simulated receiver");
    info->usage_page = 0xFF00;
    info->usage = 0x0001;
    info->interface_number = 0;
    info->next = nullptr;
    info->bus_type = HID_API_BUS_USB;
    return info;
}

void hid_free_enumeration(struct hid_device_info* devs) {
    while (devs) {
        hid_device_info* next = devs->next;
        std::free(devs->path);
        std::free(devs->serial_number);
        std::free(devs->manufacturer_string);
        std::free(devs->product_string);
        std::free(devs);
        devs = next;
    }
}

hid_device* hid_open(unsigned short vendor_id, unsigned short product_id, const wchar_t* serial_number) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    const bool ours = vendor_id == kVendor && product_id == kProduct &&
                      (!serial_number || std::wcscmp(serial_number, kSerial) == 0);
    if (!ours || !s.stats.plugged || s.busy) {
        ++s.stats.open_failures;
        return nullptr;
    }
    if (open_handles(s) > 0)
        misuse(s, "a second handle is open at the same time");
    auto* dev = new hid_device;
    s.handles.push_back(dev);
    ++s.stats.opens;
    return dev;
}

int hid_set_nonblocking(hid_device* dev, int nonblock) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!usable(s, dev, "hid_set_nonblocking"))
        return -1;
    dev->nonblocking = nonblock != 0;
    return 0;
}

int hid_read(hid_device* dev, unsigned char* data, size_t length) {
    State& s = state();
    std::unique_lock<std::mutex> lock(s.mutex);
    ++s.stats.reads;
    if (!usable(s, dev, "hid_read"))
        return -1;
    if (!data || length == 0) {
        misuse(s, "hid_read without a buffer to read into");
        return -1;
    }
    if (dev->readers > 0)
        misuse(s, "two threads are inside hid_read on one handle");
    ++dev->readers;
    if (!dev->nonblocking)
        s.changed.wait(lock, [dev] { return !dev->reports.empty() || dev->removed || !dev->open; });
    --dev->readers;
    // Closed under our feet (counted by hid_close) or the receiver is gone.
    if (!dev->open || dev->removed)
        return -1;
    if (dev->reports.empty()) {
        ++s.stats.empty_reads;
        return 0;
    }
    const std::vector<uint8_t> report = std::move(dev->reports.front());
    dev->reports.pop_front();
    note_latency(s, dev);
    // As on hidraw, the part of the report that does not fit is lost.
    const size_t n = std::min(length, report.size());
    std::memcpy(data, report.data(), n);
    ++s.stats.reports_delivered;
    return static_cast<int>(n);
}

void hid_close(hid_device* dev) {
    // hidapi ignores a null handle.
    if (!dev)
        return;
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!usable(s, dev, "hid_close"))
        return;
    if (dev->readers > 0)
        misuse(s, "hid_close while another thread is inside hid_read on the handle");
    dev->open = false;
    std::deque<std::vector<uint8_t>>().swap(dev->reports);
    dev->queued_at.clear();
    ++s.stats.closes;
    s.changed.notify_all();
}

} // extern "C"

namespace hidsim {

void plug() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.stats.plugged = true;
}

void unplug() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    remove_receiver(s);
}

void set_busy(bool busy) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.busy = busy;
}

bool send(const std::string& text) {
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return send_bytes(bytes);
}

bool send_bytes(const std::vector<uint8_t>& bytes) {
    // A zero-length report cannot be told apart from "nothing waiting".
    if (bytes.empty() || bytes.size() > kMaxReport)
        return false;
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.stats.plugged)
        return false;
    bool received = false;
    for (hid_device* h : s.handles) {
        if (!h->open || h->removed)
            continue;
        received = true;
        if (h->reports.size() >= kQueueLimit)
            ++s.stats.reports_dropped;
        else
            queue_report(h, bytes);
    }
    s.changed.notify_all();
    return received;
}

Stats stats() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    Stats copy = s.stats;
    copy.open_handles = open_handles(s);
    return copy;
}

Latency latency() {
    std::vector<uint32_t> us;
    {
        State& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        us = s.latencies_us;
    }
    Latency l;
    l.count = us.size();
    if (us.empty())
        return l;
    // Nearest rank: the smallest sample that at least this share of samples do not exceed.
    const auto rank = [&us](double share) {
        const size_t k = static_cast<size_t>(std::ceil(share * double(us.size()))) - 1;
        std::nth_element(us.begin(), us.begin() + long(k), us.end());
        return us[k];
    };
    l.p50_us = rank(0.5);
    l.p99_us = rank(0.99);
    l.max_us = *std::max_element(us.begin(), us.end());
    return l;
}

std::string stats_json() {
    const Stats s = stats();
    std::string json = "{";
    const auto field = [&json](const char* name, unsigned long value) {
        json += std::string("\"") + name + "\":" + std::to_string(value) + ",";
    };
    field("enumerations", s.enumerations);
    field("opens", s.opens);
    field("open_failures", s.open_failures);
    field("closes", s.closes);
    field("reads", s.reads);
    field("empty_reads", s.empty_reads);
    field("reports_delivered", s.reports_delivered);
    field("reports_dropped", s.reports_dropped);
    field("misuse", s.misuse);
    field("open_handles", s.open_handles);
    json += std::string("\"plugged\":") + (s.plugged ? "true" : "false") + ",";
    return json + latency_json() + "}";
}

void reset() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.stats = Stats();
    s.latencies_us.clear();
    s.busy = false;
    remove_receiver(s);
    for (size_t i = open_handles(s); i > 0; --i)
        misuse(s, "reset while a handle is still open");
}

std::string command(const std::string& line) {
    // The text of a report is taken as it is, spaces included.
    if (line.compare(0, 5, "send ") == 0) {
        std::vector<uint8_t> bytes(line.begin() + 5, line.end());
        bytes.push_back(0);
        return send_answer(bytes);
    }
    const std::string word = trimmed(line);
    if (word == "plug") {
        plug();
        return "ok";
    }
    if (word == "unplug") {
        unplug();
        return "ok";
    }
    if (word == "busy on" || word == "busy off") {
        set_busy(word == "busy on");
        return "ok";
    }
    if (word == "stats")
        return stats_json();
    if (word == "reset") {
        reset();
        return "ok";
    }
    if (word == "sendhex" || word.compare(0, 8, "sendhex ") == 0) {
        std::vector<uint8_t> bytes;
        if (!parse_hex(word.substr(7), bytes))
            return "error: sendhex needs pairs of hex digits";
        return send_answer(bytes);
    }
    if (word.empty())
        return "error: empty command";
    return "error: unknown command: " + word;
}

} // namespace hidsim
