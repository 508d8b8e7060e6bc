#pragma once
// In-process GUI tests: the real main window under Xvfb, the receiver simulated.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include <wx/testing.h>
#include <wx/wx.h>

#include "app/frame.h"
#include "tests/gui/pfad_waehlen.h"

// A dialog that the test did not expect fails the test instead of waiting for a user.
class FailingHook : public wxTestingModalHook {
public:
    using wxTestingModalHook::wxTestingModalHook;

protected:
    void ReportFailure(const wxString& msg) override { ADD_FAILURE() << msg.utf8_string(); }
};
#undef wxTEST_DIALOG_HOOK_CLASS
#define wxTEST_DIALOG_HOOK_CLASS FailingHook

// A file dialog with this title, answered OK with `pfad` or with `antwort`;
// the file name it offered is stored in *angeboten and the folder it started
// in in *ordner, if given.
class DateiDialog : public wxExpectModalBase<wxFileDialog, DateiDialog> {
public:
    DateiDialog(const wxString& titel, const wxString& pfad, int antwort = wxID_OK,
                wxString* angeboten = nullptr, wxString* ordner = nullptr)
        : titel_(titel), pfad_(pfad), antwort_(antwort), angeboten_(angeboten), ordner_(ordner) {}

protected:
    int OnInvoked(wxFileDialog* dlg) const override
    {
        EXPECT_EQ(dlg->GetMessage(), titel_);
        if (angeboten_)
            *angeboten_ = dlg->GetFilename();
        if (ordner_)
            *ordner_ = dlg->GetDirectory();
        if (antwort_ == wxID_OK)
            pfad_waehlen(dlg, pfad_);
        return antwort_;
    }

private:
    wxString titel_, pfad_;
    int antwort_;
    wxString* angeboten_;
    wxString* ordner_;
};

// A message box with exactly this text and caption, answered with `antwort`.
class Meldung : public wxExpectModalBase<wxMessageDialog, Meldung> {
public:
    Meldung(const wxString& text, const wxString& titel, int antwort = wxID_OK)
        : text_(text), titel_(titel), antwort_(antwort) {}

protected:
    int OnInvoked(wxMessageDialog* dlg) const override
    {
        EXPECT_EQ(dlg->GetMessage(), text_);
        EXPECT_EQ(dlg->GetCaption(), titel_);
        return antwort_;
    }

private:
    wxString text_, titel_;
    int antwort_;
};
#include "directory/teilnehmer.h"
#include "tools/hidsim/hidsim.h"

// Runs the event loop until cond() holds; false after a generous bound.
template <class Cond>
bool warte_bis(Cond cond, int ms = 10000)
{
    const wxLongLong ende = wxGetLocalTimeMillis() + ms;
    while (!cond()) {
        if (wxGetLocalTimeMillis() > ende)
            return false;
        wxYield();
        wxMilliSleep(2);
    }
    return true;
}

// Lets the event loop run for a while, for checks that something does NOT happen.
void laufen_lassen(int ms);

// What the window shows, read back from the screen.
wxImage bild(wxWindow* fenster);
bool gleich(const wxImage& a, const wxImage& b);
// What the window shows once the toolkit has drawn all it meant to: on a busy
// machine a paint may still be on its way when the screen is first read.
wxImage fertiges_bild(wxWindow* fenster);

// Every test starts in a fresh scratch folder with a fresh program state and
// simulator; it ends with the window closed and the simulator clean.
class GuiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates the main window as the program does.
    ZEV_DataLoggerFrm* starten();
    // Runs a menu command as the menu would.
    void menu(int id);
    // Asks the window to close as the close box does; true when it went away.
    bool schliessen_anfragen();
    // True once the window has been deleted.
    bool fenster_weg();

    std::string zelle(int row, int col);
    bool rot(int row);
    // Sends one report and waits until its handling has started the next reader.
    void senden(const std::string& text);
    int zeilen();
    // A file in the scratch folder, as a dialog would hand it over.
    wxString pfad(const std::string& name) const { return wxString::FromUTF8(dir_ + "/" + name); }
    // The same file for the test's own file functions.
    std::filesystem::path datei(const std::string& name) const { return std::filesystem::u8path(dir_ + "/" + name); }
    void schreiben(const std::string& name, const std::string& bytes);
    std::string lesen(const std::string& name);

    std::string dir_;
    ZEV_DataLoggerFrm* frame_ = nullptr;
};

// The window started with the receiver plugged in and a directory of two
// participants: a call button and the central unit.
class ZweiTeilnehmerTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        schreiben("konfig.vlk", "Eintrag: Zimmer M\xfcller\t064 226 001 000 001\r\n"
                                "Eintrag: Zentrale\t001 002 003 004 127\r\n");
        hidsim::plug();
        starten();
        ASSERT_EQ(tn, 2u);
    }
};
