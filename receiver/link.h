#pragma once
// State of the receiver link, shared by the user-interface thread and the reader.
// No lock guards it: the handle is set before a reader starts and closed only
// after it has ended, and rxBuff is the reader's alone.
#include <hidapi.h>

#include "receiver/device.h"

constexpr int RECONNECT_MS = 100;

extern hid_device* connected_device;
extern hid_device_info* devices;
extern int verbunden;
// Never more than REPORT_LAENGE read: the text is always zero-terminated.
extern unsigned char rxBuff[PUFFER_LAENGE];
extern unsigned char strBuff[PUFFER_LAENGE];
