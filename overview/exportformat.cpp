/*
 * Settles the export's format from the file name's extension, adding one where none fits.
 */
#include "overview/exportformat.h"

#include <string>

Exportformat exportformat_waehlen(Pfad& pfad, int filter)
{
    std::string endung = pfad.extension().u8string();
    for (char& c : endung)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    if (endung == ".xlsx")
        return Exportformat::XLSX;
    if (endung == ".csv")
        return Exportformat::CSV;
    // Any filter but 1 gives XLSX: "plan.v2" becomes "plan.v2.xlsx".
    const Exportformat format = filter == 1 ? Exportformat::CSV : Exportformat::XLSX;
    pfad += format == Exportformat::CSV ? ".csv" : ".xlsx";
    return format;
}
