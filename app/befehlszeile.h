#pragma once
// The command line, read in one place for the window and the site box alike.
#include <string>
#include <vector>

struct BrokerEinstellungen;

struct Befehlszeile {
    enum class Art { FENSTER, OHNE_FENSTER, PRUEFBERICHT, HILFE, VERSION, FALSCH };
    Art art = Art::FENSTER;
    // The broker's options as given, for befehlszeile_anwenden.
    std::vector<std::string> broker;
    // PRUEFBERICHT: the file the record goes to (UTF-8).
    std::string pruefbericht;
    // FALSCH: why, for stderr.
    std::string fehler;
};

// The arguments (UTF-8, without the program's name). --help and --version
// win over everything else; an option the program does not know, one without
// its value or a name that cannot form a topic make it FALSCH. Arguments that
// are no option are passed over, as they always were.
Befehlszeile befehlszeile_lesen(const std::vector<std::string>& argumente);

// Puts what `b` says over the stored settings `e` (the window's; the site box
// has none), with the password from ZEV_BROKER_PASSWORD and the computer's
// name as the receiver's when none is given.
void befehlszeile_anwenden(const Befehlszeile& b, BrokerEinstellungen& e);

// Says what --help, --version or a refused command line asks for (stdout,
// stderr) and returns the exit status; -1 when the program is to run.
int befehlszeile_beantworten(const Befehlszeile& b);

// The command line the program was started with, as its entry read it.
Befehlszeile& befehlszeile();
