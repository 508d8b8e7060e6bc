#include "broker/vertrauen.h"

// The sockets' header before windows.h, as libmosquitto's and OpenSSL's need.
#include <winsock2.h>
#include <windows.h>
#include <wincrypt.h>

#include <mosquitto.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

int systemvertrauen_setzen(mosquitto* m, const std::string& host)
{
    // OpenSSL does not read the Windows certificate store: its roots are
    // copied into a context of our own. libmosquitto then adds nothing to
    // that context, so the checks it would set are set here: the chain, and
    // that the certificate names the host (an address as an address).
    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    if (!ctx)
        return MOSQ_ERR_TLS;
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    SSL_CTX_set_options(ctx, SSL_OP_NO_COMPRESSION);
    X509_STORE* wurzeln = SSL_CTX_get_cert_store(ctx);
    if (HCERTSTORE system = CertOpenSystemStoreW(0, L"ROOT")) {
        PCCERT_CONTEXT c = nullptr;
        while ((c = CertEnumCertificatesInStore(system, c)) != nullptr) {
            const unsigned char* p = c->pbCertEncoded;
            if (X509* x = d2i_X509(nullptr, &p, long(c->cbCertEncoded))) {
                X509_STORE_add_cert(wurzeln, x);
                X509_free(x);
            }
        }
        CertCloseStore(system, 0);
    }
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
    X509_VERIFY_PARAM* pruefung = SSL_CTX_get0_param(ctx);
    if (X509_VERIFY_PARAM_set1_ip_asc(pruefung, host.c_str()) != 1)
        X509_VERIFY_PARAM_set1_host(pruefung, host.c_str(), 0);
    mosquitto_int_option(m, MOSQ_OPT_SSL_CTX_WITH_DEFAULTS, 0);
    const int rc = mosquitto_void_option(m, MOSQ_OPT_SSL_CTX, ctx);
    // libmosquitto holds a reference of its own.
    SSL_CTX_free(ctx);
    return rc;
}
