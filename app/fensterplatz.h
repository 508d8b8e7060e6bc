#pragma once
// A second window's place: beside the main window as fenster_platz() decides,
// or where the user last put it.
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <vector>

class wxTopLevelWindow;

class Fensterplatz {
public:
    // Places `fenster` (wanted size `groesse`); its place is kept under `name`.
    // `versatz` moves it down and right of that place, on its screen, so that
    // several windows of one kind do not hide each other; it keeps clear of
    // the windows in `meiden` where the screen has room.
    Fensterplatz(wxTopLevelWindow* fenster, const wxString& name, const wxSize& groesse, int versatz = 0,
                 const std::vector<wxRect>& meiden = {});
    // Keeps the window's place for next time, when the user moved or sized it.
    void merken();

private:
    // Where the window stands once the toolkit has shown it: a place that
    // differs from it later is the user's.
    void angekommen();

private:
    wxTopLevelWindow* fenster_;
    wxString name_;
    wxRect gesetzt_;
};
