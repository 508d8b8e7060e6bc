#include "broker/vertrauen.h"

#include <mosquitto.h>

int systemvertrauen_setzen(mosquitto* m, const std::string&)
{
    // OpenSSL's default paths are the distribution's trust store.
    return mosquitto_int_option(m, MOSQ_OPT_TLS_USE_OS_CERTS, 1);
}
