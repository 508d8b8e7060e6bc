// The build without the PDF record: the option is not offered.
#include "app/pruefbericht_befehl.h"

bool pruefbericht_moeglich()
{
    return false;
}

int pruefbericht_befehl(const std::string&)
{
    return 2;
}

bool pruefbericht_speichern(const Pruefergebnis&, const Pfad&)
{
    return false;
}
