/*
 * Defines the link's shared state: no receiver open at the start.
 */
#include "receiver/link.h"

hid_device* connected_device = nullptr;
hid_device_info* devices = nullptr;
int verbunden = 0;
unsigned char rxBuff[PUFFER_LAENGE];
unsigned char strBuff[PUFFER_LAENGE];
