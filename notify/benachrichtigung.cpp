#include "notify/benachrichtigung.h"

#include <algorithm>

#include "common/programm.h"
#include "standort/worte.h"

namespace {

// A name from a directory file or a followed receiver: one line, bounded.
constexpr size_t NAME_MAX = 60;

// The length of the UTF-8 character that starts with byte `b`.
size_t zeichenlaenge(unsigned char b)
{
    return b < 0xC0 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
}

// Control characters (C0, DEL, C1) become spaces, so that no name breaks a
// line of the site box's journal or starts a line of its own; a long name is
// cut after a whole character.
std::string einzeilig(const std::string& name)
{
    std::string out;
    for (size_t i = 0; i < name.size();) {
        const unsigned char b = static_cast<unsigned char>(name[i]);
        const size_t n = std::min(zeichenlaenge(b), name.size() - i);
        if (out.size() + n > NAME_MAX) {
            out += "\xE2\x80\xA6";  // "…"
            break;
        }
        const bool c1 = n == 2 && b == 0xC2 && static_cast<unsigned char>(name[i + 1]) < 0xA0;
        if (b < 0x20 || b == 0x7F || c1)
            out += ' ';
        else
            out.append(name, i, n);
        i += n;
    }
    return out;
}

const char* wort(Anlass a)
{
    switch (a) {
    case Anlass::UEBERFAELLIG: return zustandswort(Zustand::UEBERFAELLIG);
    case Anlass::PILOTTON: return zustandswort(Zustand::PILOTTON);
    case Anlass::LOW_BATT: return zustandswort(Zustand::LOW_BATT);
    case Anlass::EMPFAENGER_WEG: break;
    }
    return "";
}

std::string weitere(size_t n)
{
    return " und " + std::to_string(n) + (n == 1 ? " weiterer" : " weitere");
}

} // namespace

std::string Benachrichtigung::titel() const
{
    if (anlass == Anlass::EMPFAENGER_WEG)
        return empfaenger.empty() ? "Empf\xC3\xA4nger getrennt"
                                  : "Empf\xC3\xA4nger " + einzeilig(empfaenger) + " getrennt";
    if (teilnehmer.size() == 1)
        return wort(anlass);
    return std::to_string(teilnehmer.size()) + " Teilnehmer " + wort(anlass);
}

std::string Benachrichtigung::text() const
{
    if (anlass == Anlass::EMPFAENGER_WEG)
        return "seit " + std::to_string(weg_s) + " s keine Verbindung";
    std::string out;
    for (size_t i = 0; i < teilnehmer.size(); ++i) {
        const std::string teil = (i ? ", " : "") + einzeilig(teilnehmer[i]);
        const size_t rest = teilnehmer.size() - i - 1;
        if (out.size() + teil.size() + (rest ? weitere(rest).size() : 0) > BENACHRICHTIGUNG_TEXT_MAX) {
            out += weitere(teilnehmer.size() - i);
            break;
        }
        out += teil;
    }
    return out;
}

std::string konsolenzeile(const Benachrichtigung& b)
{
    return ZEV_PROGRAMM ": " + b.titel() + ": " + b.text();
}
