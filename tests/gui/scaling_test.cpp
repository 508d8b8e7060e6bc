// The window's sizes are meant at 96 dpi and grow with the display's scaling
// (on Windows; GTK scales by itself). tests/windows/dpi_test.sh runs these
// under wine at several DPIs, with ZEV_DPI naming the one expected and
// ZEV_BILD the file for a picture of the window.
#include "tests/gui/gui_test.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include <wx/dcmemory.h>
#include <wx/dcscreen.h>

#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <functional>
#include <optional>

#include "app/einstellungen.h"
#include "app/ids.h"
#include "app/uebersicht_fenster.h"
#include "broker/broker_dialog.h"
#include "common/fenster_geometrie.h"
#include "demo_daten.h"
#include "overview/uebersicht.h"
#include "receiver/link.h"
#include "tests/common/test_files.h"

namespace {

class ScalingTest : public GuiTest {
protected:
    // Starts the window on the demo's site and plays its scenario, without the pauses.
    void demo_spielen();
};

void ScalingTest::demo_spielen()
{
    schreiben("konfig.vlk", DEMO_KONFIG);
    starten();
    std::istringstream szenario(DEMO_SZENARIO);
    std::string zeile;
    while (std::getline(szenario, zeile)) {
        if (!zeile.empty() && zeile.back() == '\r')
            zeile.pop_back();
        if (zeile.empty() || zeile[0] == '#' || zeile.rfind("pause ", 0) == 0)
            continue;
        if (zeile == "plug") {
            hidsim::plug();
            ASSERT_TRUE(warte_bis([&] { return frame_->readerThread != nullptr; }));
        } else if (zeile == "unplug") {
            hidsim::unplug();
            ASSERT_TRUE(warte_bis([&] { return connected_device == nullptr; }));
        } else if (zeile.rfind("send ", 0) == 0) {
            senden(zeile.substr(5));
        } else {
            FAIL() << "scenario line not understood here: " << zeile;
        }
    }
    // The display timer shows the last rows.
    const int letzte = zeilen() - 1;
    ASSERT_TRUE(warte_bis([&] { return frame_->WxLogGrid->IsVisible(letzte, 0, true); }));
}

// The window as it is on the screen, as a BMP file (the one format every build reads and writes).
void bild_speichern(wxWindow* fenster, const wxString& pfad)
{
    fenster->Raise();
    fenster->Refresh();
    fenster->Update();
    laufen_lassen(500);
    const wxRect r = fenster->GetScreenRect();
    wxBitmap bild(r.GetSize());
    {
        wxMemoryDC ziel(bild);
        wxScreenDC schirm;
        ziel.Blit(0, 0, r.width, r.height, &schirm, r.x, r.y);
    }
    EXPECT_TRUE(bild.ConvertToImage().SaveFile(pfad, wxBITMAP_TYPE_BMP)) << pfad.utf8_string();
    std::printf("picture of the window at %d dpi: %s\n", fenster->GetDPI().y, pfad.utf8_string().c_str());
}

TEST_F(ScalingTest, EveryTextOfTheDemoFitsItsCell)
{
    demo_spielen();
    wxGrid* grid = frame_->WxLogGrid;
    if (const char* dpi = std::getenv("ZEV_DPI")) {
        EXPECT_EQ(frame_->GetDPI().y, std::atoi(dpi)) << "the display's scaling did not reach the program";
    }

    // Drawn one pixel inside the cell's border, with the grid line on its right and bottom.
    const auto messen = [&](const wxString& text, const wxFont& font) {
        int w = 0, h = 0;
        grid->GetTextExtent(text, &w, &h, nullptr, nullptr, &font);
        return wxSize(w + 3, h + 3);
    };
    for (int r = 0; r < grid->GetNumberRows(); ++r) {
        for (int c = 0; c < grid->GetNumberCols(); ++c) {
            const wxString text = grid->GetCellValue(r, c);
            if (text.empty())
                continue;
            const wxSize noetig = messen(text, grid->GetCellFont(r, c));
            EXPECT_LE(noetig.x, grid->GetColSize(c)) << "row " << r << ": " << text.utf8_string();
            EXPECT_LE(noetig.y, grid->GetRowSize(r)) << "row " << r << ": " << text.utf8_string();
        }
    }
    int breite = grid->GetRowLabelSize();
    for (int c = 0; c < grid->GetNumberCols(); ++c) {
        const wxSize noetig = messen(grid->GetColLabelValue(c), grid->GetLabelFont());
        EXPECT_LE(noetig.x, grid->GetColSize(c)) << grid->GetColLabelValue(c).utf8_string();
        EXPECT_LE(noetig.y, grid->GetColLabelSize()) << grid->GetColLabelValue(c).utf8_string();
        breite += grid->GetColSize(c);
    }
    const wxSize nummer = messen(wxString::Format("%d", grid->GetNumberRows()), grid->GetLabelFont());
    EXPECT_LE(nummer.x, grid->GetRowLabelSize());
    // All four columns are seen whole, as at 96 dpi.
    EXPECT_LE(breite, grid->GetGridWindow()->GetClientSize().x + grid->GetRowLabelSize());

    if (const char* pfad = std::getenv("ZEV_BILD"))
        bild_speichern(frame_, wxString::FromUTF8(pfad));
}

// The sizes the window is built with, at its DPI.
void erwarte_groessen(ZEV_DataLoggerFrm* frame)
{
    wxGrid* grid = frame->WxLogGrid;
    const int spalten[] = {150, 200, 150, 200};
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(grid->GetColSize(c), frame->FromDIP(spalten[c])) << "column " << c;
    for (int r = 0; r < grid->GetNumberRows(); ++r)
        EXPECT_EQ(grid->GetRowSize(r), frame->FromDIP(20)) << "row " << r;
    EXPECT_EQ(grid->GetDefaultRowSize(), frame->FromDIP(20));
    EXPECT_EQ(grid->GetDefaultColSize(), frame->FromDIP(150));
    EXPECT_EQ(grid->GetRowLabelSize(), frame->FromDIP(30));
    EXPECT_EQ(grid->GetColLabelSize(), frame->FromDIP(20));
}

TEST_F(ScalingTest, SizesFollowTheWindowsDpi)
{
    starten();
    erwarte_groessen(frame_);
    EXPECT_EQ(frame_->GetSize(), frame_->FromDIP(wxSize(800, 591)));

    // Moved to a display of another scaling, the grid resets its row height
    // and label sizes to the toolkit's defaults; the window sets them again.
    // The toolkit tells the window's children first, then the window.
    hidsim::plug();
    ASSERT_TRUE(warte_bis([&] { return frame_->readerThread != nullptr; }));
    senden("RX;050;001;064;226;001;000;001");
    const wxSize dpi = frame_->GetDPI();
    for (wxWindow* fenster : {static_cast<wxWindow*>(frame_->WxLogGrid), static_cast<wxWindow*>(frame_)}) {
        wxDPIChangedEvent event(dpi, dpi);
        event.SetEventObject(fenster);
        fenster->GetEventHandler()->ProcessEvent(event);
    }
    erwarte_groessen(frame_);
}

// The broker dialog as it shows, looked at and cancelled.
class DialogAnsehen : public wxExpectModalBase<wxDialog, DialogAnsehen> {
public:
    explicit DialogAnsehen(std::function<void(wxDialog*)> ansehen) : ansehen_(std::move(ansehen)) {}

protected:
    int OnInvoked(wxDialog* dialog) const override
    {
        ansehen_(dialog);
        return wxID_CANCEL;
    }

private:
    std::function<void(wxDialog*)> ansehen_;
};

template <class T>
std::vector<T*> kinder(wxWindow* fenster)
{
    std::vector<T*> out;
    for (wxWindow* kind : fenster->GetChildren())
        if (T* t = dynamic_cast<T*>(kind))
            out.push_back(t);
    return out;
}

TEST_F(ScalingTest, TheOverviewsMessagesAreReadWholeOnALaptopScreen)
{
    // As UTF-8 whatever the locale: the folder's name has an umlaut.
    const char* konfig = std::getenv("XDG_CONFIG_HOME");
    const std::string konfig_vorher = konfig ? konfig : "";
    umgebung_setzen("XDG_CONFIG_HOME", pfad("konfig").utf8_string());
    einstellungen()->DeleteGroup("Uebersicht");
    starten();
    menu(ID_MNU_UEBERSICHT);
    UebersichtFenster* fenster = frame_->WxUebersicht;
    ASSERT_NE(fenster, nullptr);
    laufen_lassen(300);
    // Never moved or sized by the user: no place is kept for it.
    fenster->Close();
    laufen_lassen(100);
    EXPECT_FALSE(einstellungen()->HasEntry("Uebersicht/X"));
    menu(ID_MNU_UEBERSICHT);
    laufen_lassen(100);

    // Where the placement puts it beside the main window on a 1366 x 768 screen
    // (below a task bar of 40 pixels), at this scaling.
    const wxRect haupt = frame_->GetRect();
    const Rechteck laptop{0, 0, 1366, 728};
    const Rechteck platz = fenster_platz({0, 0, haupt.width, haupt.height}, {laptop}, fenster->FromDIP(1110),
                                         fenster->FromDIP(640), std::nullopt);
    fenster->SetSize(platz.x, platz.y, platz.breite, platz.hoehe);
    laufen_lassen(200);

    Meldungszeile* zeile = fenster->WxZusammenfassung;
    const char* meldungen[] = {
        "Broker verbunden",
        "Zertifikat des Brokers nicht anerkannt (certificate verify failed: unable to get local issuer certificate)",
        "Broker getrennt (Verbindung abgelehnt: der Rechner broker.standort-nord.example.org antwortet nicht)",
        "Bericht gespeichert: C:\\Users\\Verwaltung\\AppData\\Local\\ZEV DataLogger\\Berichte\\Station_3_Nord\\"
        "ZEV_bericht_2027_01_02.html",
    };
    Uebersicht& modell = frame_->uebersicht();
    modell.abgewiesen_setzen(1234);
    for (const char* meldung : meldungen) {
        modell.verbindung_setzen(meldung);
        fenster->folgen();
        laufen_lassen(100);
        const wxString text = zeile->GetLabel();
        EXPECT_EQ(text.utf8_string(), modell.zusammenfassung());
        // Each line within the summary's width, all of the text on them, in order.
        wxClientDC dc(zeile);
        dc.SetFont(zeile->GetFont());
        wxString gezeigt;
        for (const wxString& z : zeile->zeilen()) {
            EXPECT_LE(dc.GetTextExtent(z).x, zeile->GetClientSize().x) << z.utf8_string();
            gezeigt += z;
        }
        wxString ohne_leer = text;
        ohne_leer.Replace(" ", "");
        gezeigt.Replace(" ", "");
        EXPECT_EQ(gezeigt, ohne_leer) << meldung;
        // As high as its lines, inside the window, and the list below it.
        const wxRect r = zeile->GetRect();
        EXPECT_GE(r.height, int(zeile->zeilen().size()) * zeile->GetCharHeight()) << meldung;
        EXPECT_LE(r.GetRight(), zeile->GetParent()->GetClientSize().x) << meldung;
        EXPECT_LE(r.GetBottom(), fenster->WxListe->GetRect().GetTop()) << meldung;
        EXPECT_GT(fenster->WxListe->GetSize().y, 0) << meldung;
    }
    EXPECT_GT(zeile->zeilen().size(), 1u) << "wrapped at all";
    if (const char* bild = std::getenv("ZEV_BILD")) {
        wxString pfad_bild = wxString::FromUTF8(bild);
        pfad_bild.Replace("fenster-", "uebersicht-");
        bild_speichern(fenster, pfad_bild);
    }

    // The broker dialog: its fields grow with the scaling, the CA file has
    // its button, and the toolkit's buttons speak German.
    BrokerEinstellungen e;
    wxTEST_DIALOG(broker_dialog(frame_, e), DialogAnsehen([](wxDialog* dialog) {
                      const std::vector<wxTextCtrl*> felder = kinder<wxTextCtrl>(dialog);
                      ASSERT_EQ(felder.size(), 7u);
                      std::vector<wxString> knoepfe;
                      wxButton* durchsuchen = nullptr;
                      for (wxButton* knopf : kinder<wxButton>(dialog)) {
                          knoepfe.push_back(wxStripMenuCodes(knopf->GetLabel()));
                          if (knoepfe.back() == "Durchsuchen...")
                              durchsuchen = knopf;
                      }
                      ASSERT_NE(durchsuchen, nullptr);
                      // Every field as wide as meant; the CA file's with its button, on its right.
                      for (wxTextCtrl* feld : felder) {
                          const wxRect r = feld->GetRect(), knopf = durchsuchen->GetRect();
                          const bool ca = knopf.y < r.GetBottom() && knopf.GetBottom() > r.y;
                          EXPECT_GE(ca ? knopf.GetRight() - r.x : r.width, dialog->FromDIP(320) - 1);
                          if (ca) {
                              EXPECT_GT(knopf.x, r.GetRight());
                          }
                      }
                      EXPECT_NE(std::find(knoepfe.begin(), knoepfe.end(), "Abbrechen"), knoepfe.end());
                      // Whole on the laptop's screen.
                      EXPECT_LE(dialog->GetSize().x, 1366);
                      EXPECT_LE(dialog->GetSize().y, 728);
                      for (wxStaticText* text : kinder<wxStaticText>(dialog))
                          EXPECT_GE(text->GetSize().x, text->GetBestSize().x) << text->GetLabel().utf8_string();
                  }));

    fenster->Close();
    einstellungen()->DeleteGroup("Uebersicht");
    umgebung_setzen("XDG_CONFIG_HOME", konfig_vorher);
}

} // namespace
