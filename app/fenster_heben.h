#pragma once
// A second start of the window for a site brings the running one to the front
// instead of opening another over it. The channel is local (a socket in the
// user's data folder, or the system's own messages between programs) and
// carries only the request.
#include <memory>

#include "common/datei.h"

class wxServerBase;

// Answers the requests of later starts while it lives: the main window is
// shown, restored and raised.
class FensterRuf {
public:
    explicit FensterRuf(const Pfad& kanal);
    ~FensterRuf();

private:
    std::unique_ptr<wxServerBase> server_;
};

// Asks the window that holds `kanal` to come to the front, waiting a while
// for one still starting; false when none answered.
bool fenster_heben(const Pfad& kanal);
