#pragma once
// State of the receiver link, shared by the user-interface thread and the reader.
// No lock guards it: the handle is set before a reader starts and closed only
// after it has ended, and rxBuff is the reader's alone.
#include <hidapi.h>

constexpr unsigned short EMPFAENGER_VID = 0x20A0;
constexpr unsigned short EMPFAENGER_PID = 0x4102;
constexpr int REPORT_LAENGE = 65;
constexpr int RECONNECT_MS = 100;

extern hid_device* connected_device;
extern hid_device_info* devices;
extern int verbunden;
// 96 bytes and never more than 65 read: the text is always zero-terminated.
extern unsigned char rxBuff[96];
extern unsigned char strBuff[96];
