#pragma once
// The pixels a window showed after its last paint. GTK 3 repaints the grid's
// windows entirely for an update that only scrolled them and appended rows
// (the scroll range's change re-lays out the frame, and its scroll moves no
// pixels); with these kept, such a paint moves what was there and draws only
// what is new. Elsewhere the toolkit paints as it did.
#include <wx/region.h>
#include <wx/window.h>

#include <functional>
#include <memory>

class Vorrat {
public:
    // Asked at every paint: what the window must draw anew, in window
    // coordinates, when its content moved up by `verschoben` pixels since
    // the last paint; false when all that the toolkit asks for.
    using Neu = std::function<bool(int verschoben, wxRegion& neu)>;

    Vorrat();
    ~Vorrat();

    // From now on `fenster` is painted through the kept pixels; `oben` gives
    // the unscrolled y of its top.
    void binden(wxWindow* fenster, std::function<int()> oben, Neu neu);

private:
    struct Daten;
    std::unique_ptr<Daten> d_;
};
