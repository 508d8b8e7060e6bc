#pragma once
// What the program tells the user when it matters: participants that became
// overdue, reported a low battery or a pilot-tone failure, or our receiver
// gone for a while. One message names everyone of one kind at once; the
// desktop shows its title and text, the site box writes its line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// In the order the messages of one moment are told.
enum class Anlass { EMPFAENGER_WEG, UEBERFAELLIG, PILOTTON, LOW_BATT };

struct Benachrichtigung {
    Anlass anlass = Anlass::UEBERFAELLIG;
    // "Zimmer Müller (123456)" (UTF-8), in the model's order; none for EMPFAENGER_WEG.
    std::vector<std::string> teilnehmer;
    // EMPFAENGER_WEG: our receiver's name ("" when it has none) and how long it has been away.
    std::string empfaenger;
    int64_t weg_s = 0;

    // "Lebendmeldung überfällig", "3 Teilnehmer low batt", "Empfänger getrennt".
    std::string titel() const;
    // The names, joined and bounded ("A (1), B (2) und 14 weitere"), or what happened to the receiver.
    std::string text() const;
};

// The text of one message stays within this many bytes (a name is cut at a
// character's end), so a notification or a journal line never grows with the site.
constexpr size_t BENACHRICHTIGUNG_TEXT_MAX = 240;

// The site box's line for it (UTF-8, no line end):
// "zev-datalogger: 3 Teilnehmer Lebendmeldung überfällig: A (1), B (2), C (3)".
std::string konsolenzeile(const Benachrichtigung& b);
