#include "app/mitteilung.h"

namespace {

// The desktop's notification service reads the body as markup: a name
// such as "Bad & WC" or "<b>" is shown as written.
wxString als_text(const std::string& utf8)
{
    wxString out;
    for (wxUniChar c : wxString::FromUTF8(utf8)) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

} // namespace

void mitteilung_zeigen(wxNotificationMessage& m, const std::string& titel, const std::string& text, bool dringend)
{
    m.SetTitle(wxString::FromUTF8(titel));
    m.SetMessage(als_text(text));
    // The toolkit makes the error icon's message critical, the warning's normal.
    m.SetFlags(dringend ? wxICON_ERROR : wxICON_WARNING);
    m.Show(dringend ? wxNotificationMessage::Timeout_Never : wxNotificationMessage::Timeout_Auto);
}

void mitteilung_beenden(wxNotificationMessage&) {}
