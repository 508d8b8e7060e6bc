#pragma once
// mqtts:// without a CA file of the user's: the broker's certificate is
// checked against the roots the system trusts.
#include <string>

struct mosquitto;

// Before connecting `m` to `host`; libmosquitto's result.
int systemvertrauen_setzen(mosquitto* m, const std::string& host);
