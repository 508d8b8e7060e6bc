/*
 * Both ends of the request that raises a running window. The running program's Server accepts a
 * connection for THEMA and its Verbindung takes HEBEN, then leaves the raising to the event loop;
 * a later start connects through fenster_heben(). Both ends build the service name with dienst(),
 * so they meet only when given the same path.
 */
#include "app/fenster_heben.h"

#include <wx/app.h>
#include <wx/ipc.h>
#include <wx/log.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <utility>

#include "common/programm.h"

namespace {

const char THEMA[] = ZEV_PROGRAMM;
const char HEBEN[] = "heben";
// A window just started may not listen yet.
constexpr int WARTEN_MS = 15000, SCHRITT_MS = 100;

wxString dienst(const Pfad& kanal)
{
    return wxString(kanal.native());
}

void hauptfenster_heben()
{
    auto* fenster = wxDynamicCast(wxTheApp->GetTopWindow(), wxTopLevelWindow);
    if (!fenster)
        return;
    if (fenster->IsIconized())
        fenster->Iconize(false);
    fenster->Show();
    fenster->Raise();
}

class Verbindung : public wxConnection {
    bool OnExec(const wxString& thema, const wxString& was) override
    {
        if (thema != THEMA || was != HEBEN)
            return false;
        // After the answer: the caller is not kept waiting for the window.
        wxTheApp->CallAfter([] { hauptfenster_heben(); });
        return true;
    }
};

class Server : public wxServer {
    wxConnectionBase* OnAcceptConnection(const wxString& thema) override
    {
        return thema == THEMA ? new Verbindung : nullptr;
    }
};

} // namespace

FensterRuf::FensterRuf(const Pfad& kanal)
{
    if (kanal.empty())
        return;
    wxLogNull still;
    auto server = std::make_unique<Server>();
    // Kept only when it listens; otherwise server_ stays null and requests go unanswered.
    if (server->Create(dienst(kanal)))
        server_ = std::move(server);
}

// Defined here, where wxServerBase is complete, as unique_ptr needs the full type to delete it.
FensterRuf::~FensterRuf() = default;

bool fenster_heben(const Pfad& kanal)
{
    if (kanal.empty())
        return false;
    wxLogNull still;
    wxClient client;
    // 15000 / 100 gives up to 150 attempts; time spent inside MakeConnection() is not counted, so
    // the wait can last longer.
    for (int gewartet = 0; gewartet < WARTEN_MS; gewartet += SCHRITT_MS) {
        if (wxConnectionBase* verbindung = client.MakeConnection("localhost", dienst(kanal), THEMA)) {
            const bool ok = verbindung->Execute(HEBEN);
            verbindung->Disconnect();
            delete verbindung;
            return ok;
        }
        wxMilliSleep(SCHRITT_MS);
    }
    return false;
}
