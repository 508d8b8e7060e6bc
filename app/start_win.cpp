// The program's entry on Windows: the window (WinMain).
#include <wx/app.h>

wxIMPLEMENT_WXWIN_MAIN
