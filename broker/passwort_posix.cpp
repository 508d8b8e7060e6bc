#include "broker/passwort.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <libsecret/secret.h>

#include "common/konfig_ordner_posix.h"
#include "common/programm.h"

namespace {

// The file holds at most this much; a larger one is not ours.
constexpr size_t DATEI_MAX = 4096;

const SecretSchema* schema()
{
    static const SecretSchema s = [] {
        SecretSchema neu{};
        neu.name = "org.zev-datalogger.Broker";
        neu.flags = SECRET_SCHEMA_NONE;
        neu.attributes[0].name = "dienst";
        neu.attributes[0].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
        return neu;
    }();
    return &s;
}

// A desktop session has its bus; without one, asking the Secret Service would
// only wait for the library to give up.
bool sitzungsbus()
{
    const char* adresse = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (adresse && *adresse)
        return true;
    const char* laufzeit = std::getenv("XDG_RUNTIME_DIR");
    struct stat s {};
    return laufzeit && *laufzeit && stat((std::string(laufzeit) + "/bus").c_str(), &s) == 0 && S_ISSOCK(s.st_mode);
}

bool schluesselbund_ablegen(const std::string& passwort)
{
    GError* fehler = nullptr;
    const gboolean gut =
        passwort.empty()
            ? (secret_password_clear_sync(schema(), nullptr, &fehler, "dienst", "broker", nullptr), fehler == nullptr)
            : secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, ZEV_PRODUKT ": Broker-Passwort",
                                         passwort.c_str(), nullptr, &fehler, "dienst", "broker", nullptr);
    if (fehler)
        g_error_free(fehler);
    return gut;
}

std::optional<std::string> schluesselbund_holen()
{
    GError* fehler = nullptr;
    gchar* p = secret_password_lookup_sync(schema(), nullptr, &fehler, "dienst", "broker", nullptr);
    if (fehler)
        g_error_free(fehler);
    if (!p)
        return std::nullopt;
    std::string passwort = p;
    secret_password_free(p);
    return passwort;
}

std::string ordner()
{
    return konfig_ordner() + "/" ZEV_PROGRAMM;
}

std::string datei()
{
    return ordner() + "/broker-passwort";
}

// The folder, made the user's alone; false when it is not a folder of the user's.
bool ordner_bereit()
{
    const std::string o = ordner();
    mkdir(o.substr(0, o.rfind('/')).c_str(), 0700);
    mkdir(o.c_str(), 0700);
    struct stat s {};
    if (lstat(o.c_str(), &s) != 0 || !S_ISDIR(s.st_mode) || s.st_uid != getuid())
        return false;
    if ((s.st_mode & 077) != 0)
        chmod(o.c_str(), 0700);
    return true;
}

// Written beside and put in place: a link at the place is replaced, never followed.
bool datei_schreiben(const std::string& passwort)
{
    if (!ordner_bereit())
        return false;
    const std::string ziel = datei(), neu = ziel + ".neu";
    unlink(neu.c_str());
    const int fd = open(neu.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool gut = fchmod(fd, 0600) == 0 && write(fd, passwort.data(), passwort.size()) == ssize_t(passwort.size())
                     && fsync(fd) == 0;
    if (close(fd) != 0 || !gut || std::rename(neu.c_str(), ziel.c_str()) != 0) {
        unlink(neu.c_str());
        return false;
    }
    return true;
}

// Only a file of the user's own, not a link; one that others could read is
// made the user's alone (written by hand, say). One line end at its end is
// not part of the password.
std::optional<std::string> datei_lesen()
{
    const int fd = open(datei().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat s {};
    std::optional<std::string> passwort;
    if (fstat(fd, &s) == 0 && S_ISREG(s.st_mode) && s.st_uid == getuid() && size_t(s.st_size) <= DATEI_MAX) {
        if ((s.st_mode & 077) != 0)
            fchmod(fd, 0600);
        std::string inhalt(DATEI_MAX, '\0');
        const ssize_t n = read(fd, inhalt.data(), inhalt.size());
        if (n >= 0) {
            inhalt.resize(size_t(n));
            if (!inhalt.empty() && inhalt.back() == '\n')
                inhalt.pop_back();
            if (!inhalt.empty() && inhalt.back() == '\r')
                inhalt.pop_back();
            passwort = inhalt;
        }
    }
    close(fd);
    return passwort;
}

} // namespace

bool passwort_ablegen(const std::string& passwort)
{
    if (passwort.empty()) {
        if (sitzungsbus())
            schluesselbund_ablegen("");
        return unlink(datei().c_str()) == 0 || errno == ENOENT;
    }
    // Where the keyring took it, no copy stays in the file.
    if (sitzungsbus() && schluesselbund_ablegen(passwort)) {
        unlink(datei().c_str());
        return true;
    }
    return datei_schreiben(passwort);
}

std::optional<std::string> passwort_holen()
{
    if (sitzungsbus())
        if (std::optional<std::string> p = schluesselbund_holen())
            return p;
    return datei_lesen();
}
