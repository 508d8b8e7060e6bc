#pragma once
// One desktop notification through the toolkit: the desktop's notification
// service on Linux, a toast (or the notification area's balloon) on Windows.
#include <wx/notifmsg.h>

#include <string>

// Shows `titel` and `text` (UTF-8); `dringend` for what must not go
// unseen (an overdue alive message, a lost receiver): it stays until
// dismissed where the desktop offers that. The object must live on while it shows.
void mitteilung_zeigen(wxNotificationMessage& m, const std::string& titel, const std::string& text, bool dringend);
// When the window goes, for the newest one shown: Windows takes its message
// away and the hidden window behind it goes too; the desktop's service on
// Linux keeps it, to be read after the program ended.
void mitteilung_beenden(wxNotificationMessage& m);
