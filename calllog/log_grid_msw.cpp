#include "calllog/log_grid.h"

void verdeckung_verfolgen(wxWindow&) {}

bool pixel_schieben(wxWindow&, int)
{
    // Windows scrolls a window by moving its pixels and asks for the strip it uncovers.
    return false;
}
