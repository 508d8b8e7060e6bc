// The broker's settings in the user's store: the password never in it. One
// stored in the clear by an earlier version is still read, and the next save
// moves it into the system's protected store (a file of the user's alone or
// the keyring on Linux, DPAPI on Windows) and removes it from the clear one.
#include <gtest/gtest.h>

#include <wx/config.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <memory>
#include <string>
#include <vector>

#include "app/einstellungen.h"
#include "broker/broker_dialog.h"
#include "broker/passwort.h"

namespace {

// Every value the clear store holds, in every group.
void werte(wxConfigBase& c, const wxString& gruppe, std::vector<std::string>& out)
{
    c.SetPath(gruppe);
    wxString name;
    long i = 0;
    // Text only: the registry's protected value is binary, which the toolkit
    // refuses to read as text (with an error it would show).
    wxLogNull still;
    for (bool weiter = c.GetFirstEntry(name, i); weiter; weiter = c.GetNextEntry(name, i)) {
        wxString wert;
        if (c.Read(name, &wert))
            out.push_back(wert.utf8_string());
    }
    std::vector<wxString> gruppen;
    for (bool weiter = c.GetFirstGroup(name, i); weiter; weiter = c.GetNextGroup(name, i))
        gruppen.push_back(name);
    for (const wxString& g : gruppen) {
        werte(c, gruppe + g + "/", out);
        c.SetPath(gruppe);
    }
}

// A scratch settings folder and no session bus: the developer's own keyring
// and settings stay out of it.
class BrokerEinstellungenTest : public testing::Test {
protected:
    void SetUp() override
    {
        ordner_ = wxFileName::CreateTempFileName("zev_einst");
        wxRemoveFile(ordner_);
        wxFileName::Mkdir(ordner_, 0700);
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS"}) {
            wxString wert;
            alt_.push_back({name, wxGetEnv(name, &wert), wert});
        }
        wxSetEnv("XDG_CONFIG_HOME", ordner_);
        wxSetEnv("XDG_RUNTIME_DIR", ordner_);
        wxUnsetEnv("DBUS_SESSION_BUS_ADDRESS");
        // Deleting a store that is not there yet (the registry's key) is no error here.
        wxLogNull still;
        einstellungen()->DeleteAll();
        passwort_ablegen("");
    }
    void TearDown() override
    {
        wxLogNull still;
        passwort_ablegen("");
        einstellungen()->DeleteAll();
        for (const auto& a : alt_)
            a.gesetzt ? wxSetEnv(a.name, a.wert) : wxUnsetEnv(a.name);
        wxFileName::Rmdir(ordner_, wxPATH_RMDIR_RECURSIVE);
    }
    struct Alt {
        const char* name;
        bool gesetzt;
        wxString wert;
    };
    std::vector<Alt> alt_;
    wxString ordner_;
};

TEST_F(BrokerEinstellungenTest, APasswordInTheClearMovesToTheProtectedStoreOnSave)
{
    const std::string geheim = "klar \xC3\xBC geheim";
    {
        // As an earlier version left it.
        const std::unique_ptr<wxConfigBase> c = einstellungen();
        c->Write("/Broker/URL", "mqtts://broker.example.org");
        c->Write("/Broker/Passwort", wxString::FromUTF8(geheim));
        c->Flush();
    }
    BrokerEinstellungen e;
    broker_einstellungen_laden(*einstellungen(), e);
    EXPECT_EQ(e.passwort, geheim);
    broker_einstellungen_speichern(*einstellungen(), e);

    EXPECT_FALSE(einstellungen()->HasEntry("/Broker/Passwort"));
    std::vector<std::string> klar;
    werte(*einstellungen(), "/", klar);
    for (const std::string& w : klar)
        EXPECT_EQ(w.find("geheim"), std::string::npos) << w;
    EXPECT_EQ(passwort_holen(), geheim);
    BrokerEinstellungen wieder;
    broker_einstellungen_laden(*einstellungen(), wieder);
    EXPECT_EQ(wieder.passwort, geheim);
    EXPECT_EQ(wieder.url, "mqtts://broker.example.org");

    // A new password replaces it; an empty one removes it.
    wieder.passwort = "neu";
    broker_einstellungen_speichern(*einstellungen(), wieder);
    EXPECT_EQ(passwort_holen(), "neu");
    wieder.passwort.clear();
    broker_einstellungen_speichern(*einstellungen(), wieder);
    EXPECT_FALSE(passwort_holen());
    BrokerEinstellungen leer;
    broker_einstellungen_laden(*einstellungen(), leer);
    EXPECT_EQ(leer.passwort, "");
}

// The boxes are kept with the other settings, off unless ticked.
TEST_F(BrokerEinstellungenTest, TheBoxesAreKept)
{
    BrokerEinstellungen vorher;
    broker_einstellungen_laden(*einstellungen(), vorher);
    EXPECT_FALSE(vorher.homeassistant);
    for (const bool an : {true, false}) {
        BrokerEinstellungen e;
        e.homeassistant = e.an = e.unverschluesselt_erlaubt = an;
        broker_einstellungen_speichern(*einstellungen(), e);
        BrokerEinstellungen wieder;
        broker_einstellungen_laden(*einstellungen(), wieder);
        EXPECT_EQ(std::vector<bool>({wieder.an, wieder.unverschluesselt_erlaubt, wieder.homeassistant}),
                  std::vector<bool>(3, an));
    }
}
} // namespace
