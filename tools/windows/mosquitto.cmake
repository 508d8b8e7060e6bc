# libmosquitto with TLS for Windows, static, as tools/windows/build.sh built it
# with OpenSSL: the imported target mosquitto brings both and the system
# libraries they need (Linux links Debian's libmosquitto instead). Found anew
# each time: a new OpenSSL (a security update) moves both to new folders.
find_path(MOSQUITTO_INCLUDE_DIR mosquitto.h REQUIRED NO_CACHE)
find_library(MOSQUITTO_LIBRARY NAMES libmosquitto.a REQUIRED NO_CACHE)
# Its headers too: the program hands libmosquitto a TLS context of its own.
find_path(OPENSSL_INCLUDE_DIR openssl/ssl.h REQUIRED NO_CACHE)
find_library(OPENSSL_SSL_LIBRARY NAMES libssl.a REQUIRED NO_CACHE)
find_library(OPENSSL_CRYPTO_LIBRARY NAMES libcrypto.a REQUIRED NO_CACHE)
add_library(mosquitto STATIC IMPORTED GLOBAL)
set_target_properties(mosquitto PROPERTIES IMPORTED_LOCATION ${MOSQUITTO_LIBRARY}
                      INTERFACE_INCLUDE_DIRECTORIES "${MOSQUITTO_INCLUDE_DIR};${OPENSSL_INCLUDE_DIR}"
                      INTERFACE_COMPILE_DEFINITIONS LIBMOSQUITTO_STATIC
                      INTERFACE_LINK_LIBRARIES "${OPENSSL_SSL_LIBRARY};${OPENSSL_CRYPTO_LIBRARY};ws2_32;crypt32;gdi32")
