#include "app/mitteilung.h"

void mitteilung_zeigen(wxNotificationMessage& m, const std::string& titel, const std::string& text, bool dringend)
{
    // Toasts where the system and the toolkit's build have them; else the
    // notification area's balloon, which Windows 10 shows as a toast too.
    static const bool toasts = wxNotificationMessage::MSWUseToasts();
    (void)toasts;
    m.SetTitle(wxString::FromUTF8(titel));
    m.SetMessage(wxString::FromUTF8(text));
    m.SetFlags(dringend ? wxICON_ERROR : wxICON_WARNING);
    m.Show(dringend ? wxNotificationMessage::Timeout_Never : wxNotificationMessage::Timeout_Auto);
}

void mitteilung_beenden(wxNotificationMessage& m)
{
    // The toolkit's balloon lives in a notification-area icon of its own,
    // shared by the messages: only closing the newest lets it go.
    m.Close();
}
