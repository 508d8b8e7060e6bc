/*
 * Builds the topic strings, each function extending a shorter one: site, receiver, last level,
 * participant's address. Names from the settings pass through thema_teil on the way.
 */
#include "broker/protokoll.h"

#include "common/cp1252.h"

std::string thema_teil(std::string_view name)
{
    std::string out = utf8_lenient(std::string(name));
    // Bytes of multi-byte UTF-8 characters are 0x80 or above, so none matches; the cast keeps them
    // from comparing as negative. "Haus 1/2+" becomes "Haus 1_2_".
    for (char& c : out)
        if (c == '/' || c == '+' || c == '#' || static_cast<unsigned char>(c) < 0x20)
            c = '_';
    return out.empty() ? "_" : out;
}

std::string standort_thema(const std::string& standort)
{
    return "zev/" + thema_teil(standort) + "/";
}

std::string empfaenger_thema(const std::string& standort, const std::string& empfaenger, std::string_view blatt)
{
    // The receiver goes in unchanged; thema cleans it beforehand.
    std::string t = standort_thema(standort) + empfaenger + "/";
    t += blatt;
    return t;
}

std::string thema(const BrokerEinstellungen& e, std::string_view blatt)
{
    return empfaenger_thema(e.standort, thema_teil(e.empfaenger), blatt);
}

std::string teilnehmer_vorne(const BrokerEinstellungen& e)
{
    return thema(e, protokoll::TEILNEHMER) + '/';
}

std::string teilnehmer_thema(const BrokerEinstellungen& e, uint32_t adresse)
{
    return teilnehmer_vorne(e) + std::to_string(adresse);
}
