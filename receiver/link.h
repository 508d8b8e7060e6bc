#pragma once
// State of the receiver link, shared by the user-interface thread and the reader.
// No lock guards it: the handle is set before a reader starts and closed only
// after it has ended, and rxBuff is the reader's alone.
#include <hidapi.h>

#include "receiver/device.h"

constexpr int RECONNECT_MS = 100;

// The rows a change of the link writes, into the log table and the journal alike.
constexpr char ZEILE_VERBUNDEN[] = "verbunden";         // found at the start
constexpr char ZEILE_WIEDER_VERBUNDEN[] = "Verbunden";  // found later
constexpr char ZEILE_GETRENNT[] = "Verbindung getrennt";

extern hid_device* connected_device;
extern hid_device_info* devices;
extern int verbunden;
// Never more than REPORT_LAENGE read: the text is always zero-terminated.
extern unsigned char rxBuff[PUFFER_LAENGE];
extern unsigned char strBuff[PUFFER_LAENGE];
