#pragma once
// The receiver as it shows itself on USB, and the size of what it sends: for
// the program, the simulator that stands in for it and the tests.

constexpr unsigned short EMPFAENGER_VID = 0x20A0;
constexpr unsigned short EMPFAENGER_PID = 0x4102;
// Bytes one read asks for: the longest report the receiver sends.
constexpr int REPORT_LAENGE = 65;
// The program's report buffers: larger than any report, so the text read into
// a zeroed buffer always ends with a zero byte.
constexpr int PUFFER_LAENGE = 96;
static_assert(PUFFER_LAENGE > REPORT_LAENGE, "a report's text must stay zero-terminated");
