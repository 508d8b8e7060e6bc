#pragma once
// Receiver simulator: a stand-in for the hidapi library with one modelled
// receiver (its ids in receiver/device.h). Tests link it instead of hidapi
// and drive the receiver through these calls; the real program can be run
// with it preloaded and driven through a socket (HIDSIM_SOCKET).
#include <cstdint>
#include <string>
#include <vector>

namespace hidsim {

struct Stats {
    unsigned long enumerations = 0;      // calls of hid_enumerate
    unsigned long opens = 0;             // handles opened
    unsigned long open_failures = 0;     // hid_open calls that returned none
    unsigned long closes = 0;
    unsigned long reads = 0;             // calls of hid_read
    unsigned long empty_reads = 0;       // reads that returned 0
    unsigned long reports_delivered = 0; // reads that returned a report
    unsigned long reports_dropped = 0;   // reports lost to a full queue
    unsigned long misuse = 0;
    unsigned long open_handles = 0;
    bool plugged = false;
};

void plug();
// Removes the receiver: every later read on an open handle returns -1.
void unplug();
// Busy: enumerated, but hid_open fails (another program holds it).
void set_busy(bool busy);

// Queues one report on every open handle; false when no handle is open
// (or the report is empty or longer than 4096 bytes).
bool send(const std::string& text);                  // the text and a zero byte
bool send_bytes(const std::vector<uint8_t>& bytes);  // exactly these bytes

Stats stats();
// How long reports waited in the queue before hid_read took them, over every
// report read since the start or the last reset.
struct Latency {
    unsigned long count = 0;
    unsigned long p50_us = 0, p99_us = 0, max_us = 0;
};
Latency latency();
// The counters and the latency figures as one JSON object.
std::string stats_json();

// Back to the start state (absent, not busy, all counters zero). Handles
// still open stay valid but count as misuse.
void reset();

// Runs one line of the socket protocol and returns the one-line answer.
std::string command(const std::string& line);

} // namespace hidsim
