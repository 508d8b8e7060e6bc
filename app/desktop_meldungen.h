#pragma once
// Tells the desktop what needs someone's attention (notify/wache.h decides
// what): at each tick of the window's supervision it looks at what the model
// changed and at our receiver's link, then shows one notification per kind,
// and rings the bell if asked. It runs from the program's start, whether the
// overview was ever opened or not.
#include <wx/event.h>
#include <wx/notifmsg.h>

#include <deque>
#include <memory>

#include "standort/standort.h"

class Uebersicht;
class Wache;

// The overview's settings for it, kept with the user's other settings.
struct Meldeeinstellungen {
    bool an = true;    // notifications on the desktop
    bool ton = false;  // and the bell with them
};
Meldeeinstellungen meldeeinstellungen_lesen();
void meldeeinstellungen_schreiben(const Meldeeinstellungen& e);

class DesktopMeldungen : public wxEvtHandler {
public:
    explicit DesktopMeldungen(Uebersicht& modell);
    ~DesktopMeldungen() override;

    // After the model was judged at `jetzt`.
    void takt(Zeit_ms jetzt);

private:

    Uebersicht& modell_;
    // Shared with the model's observer, which the model keeps as long as it lives.
    std::shared_ptr<Wache> wache_;
    // The last few live on: a notification may need its object while it shows.
    std::deque<std::unique_ptr<wxNotificationMessage>> gezeigt_;
};
