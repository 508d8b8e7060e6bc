#include "tests/gui/gui_test.h"

#include <wx/filename.h>
#include <wx/utils.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <regex>

#include <wx/spinctrl.h>

#include "app/einstellungen.h"
#include "app/ids.h"
#include "app/pruefung_dialog.h"
#include "app/uebersicht_fenster.h"
#include "directory/teilnehmer.h"
#include "overview/uebersicht.h"
#include "overview/uebersicht_csv.h"
#include "tests/common/test_files.h"

namespace {

// "Neue Prüfung" answered with `antwort`, filled with `daten` first unless
// empty; what it offered goes to *angeboten, if given.
class PruefungAntwort : public wxExpectModalBase<PruefungDialog, PruefungAntwort> {
public:
    explicit PruefungAntwort(const Pruefdaten& daten = {}, int antwort = wxID_OK, Pruefdaten* angeboten = nullptr)
        : daten_(daten), antwort_(antwort), angeboten_(angeboten) {}

protected:
    int OnInvoked(PruefungDialog* dlg) const override
    {
        EXPECT_EQ(dlg->GetTitle(), L"Neue Prüfung");
        if (angeboten_)
            *angeboten_ = dlg->daten();
        EXPECT_EQ(dlg->WxArt->GetCount(), 3u);
        if (!daten_.objekt_name.empty()) {
            const auto setzen = [](wxTextEntry* t, const std::string& wert) { t->SetValue(wxString::FromUTF8(wert)); };
            setzen(dlg->WxObjektName, daten_.objekt_name);
            setzen(dlg->WxObjektAdresse, daten_.objekt_adresse);
            setzen(dlg->WxAuftraggeber, daten_.auftraggeber);
            setzen(dlg->WxPrueferName, daten_.pruefer_name);
            setzen(dlg->WxPrueferFirma, daten_.pruefer_firma);
            setzen(dlg->WxPrueferQualifikation, daten_.pruefer_qualifikation);
            setzen(dlg->WxArt, daten_.art);
            setzen(dlg->WxGrundlage, daten_.grundlage);
            setzen(dlg->WxNaechste, datum_deutsch(daten_.naechste));
        }
        return antwort_;
    }

private:
    Pruefdaten daten_;
    int antwort_;
    Pruefdaten* angeboten_;
};

// What "Neue Prüfung..." asks first, as the reset did.
const wxString RUECKSETZ_FRAGE = L"Übersicht zurücksetzen? Alle Zählerstände, Signalwerte und Hinweise gehen verloren.";

// An inspection's data with every character a record must keep.
Pruefdaten lindenhof()
{
    Pruefdaten daten;
    daten.objekt_name = "Haus Lindenhof";
    daten.objekt_adresse = "Mühlenweg 3, 12345 Grüntal";
    daten.auftraggeber = "Träger „Sonnenschein“ e.V.";
    daten.pruefer_name = "Jürgen Prüfer";
    daten.pruefer_firma = "Funk & Ruf GmbH";
    daten.pruefer_qualifikation = "Elektrofachkraft (5 € Zuschlag)";
    daten.art = "wiederkehrende Prüfung";
    daten.grundlage = "Wartungsvertrag";
    daten.naechste = "2027-05-01";
    return daten;
}

// "Urteil setzen" for `name`, answered with this verdict and remark; the verdict it offered goes to *angeboten.
class UrteilAntwort : public wxExpectModalBase<HandurteilDialog, UrteilAntwort> {
public:
    UrteilAntwort(Urteil urteil, const wxString& bemerkung, Urteil* angeboten = nullptr)
        : urteil_(urteil), bemerkung_(bemerkung), angeboten_(angeboten) {}

protected:
    int OnInvoked(HandurteilDialog* dlg) const override
    {
        EXPECT_EQ(dlg->GetTitle(), "Urteil setzen");
        if (angeboten_)
            *angeboten_ = dlg->urteil();
        dlg->WxUrteil->SetSelection(int(urteil_));
        dlg->WxBemerkung->SetValue(bemerkung_);
        return wxID_OK;
    }

private:
    Urteil urteil_;
    wxString bemerkung_;
    Urteil* angeboten_;
};

// Ansicht > Prüfungen: its rows as "Beginn|Ende|Art|Prüfer|Urteil".
class PruefungenAnsehen : public wxExpectModalBase<PruefungenDialog, PruefungenAnsehen> {
public:
    explicit PruefungenAnsehen(std::vector<std::string>* zeilen) : zeilen_(zeilen) {}

protected:
    int OnInvoked(PruefungenDialog* dlg) const override
    {
        for (long z = 0; z < dlg->WxListe->GetItemCount(); ++z) {
            std::string zeile;
            for (int s = 0; s < dlg->WxListe->GetColumnCount(); ++s)
                zeile += (s ? "|" : "") + dlg->WxListe->GetItemText(z, s).utf8_string();
            zeilen_->push_back(zeile);
        }
        return wxID_OK;
    }

private:
    std::vector<std::string>* zeilen_;
};

class UebersichtFensterTest : public ZweiTeilnehmerTest {
protected:

    UebersichtFenster* oeffnen()
    {
        menu(ID_MNU_UEBERSICHT);
        return frame_->WxUebersicht;
    }
    wxListCtrl* liste() { return frame_->WxUebersicht->WxListe; }
    std::string text(long zeile, long spalte) { return liste()->GetItemText(zeile, int(spalte)).utf8_string(); }
    std::vector<std::string> spalte(int s)
    {
        std::vector<std::string> out;
        for (long z = 0; z < liste()->GetItemCount(); ++z)
            out.push_back(text(z, s));
        return out;
    }
    // Waits until the list, following on its timer, shows this column.
    bool zeigt(int s, const std::vector<std::string>& erwartet)
    {
        return warte_bis([&] { return spalte(s) == erwartet; }, 5000);
    }
    void klicken(wxWindow* fenster, wxEventType typ, int id)
    {
        wxCommandEvent event(typ, id);
        event.SetEventObject(fenster);
        fenster->GetEventHandler()->ProcessEvent(event);
    }
    void spaltenkopf(int s)
    {
        wxListEvent event(wxEVT_LIST_COL_CLICK, liste()->GetId());
        event.m_col = s;
        event.SetEventObject(liste());
        liste()->GetEventHandler()->ProcessEvent(event);
    }
    // Ctrl+S in the overview: the accelerator sends the save button's id as a menu command.
    void strg_s() { klicken(frame_->WxUebersicht, wxEVT_MENU, frame_->WxUebersicht->WxSpeichern->GetId()); }
    void strg_p() { klicken(frame_->WxUebersicht, wxEVT_MENU, frame_->WxUebersicht->WxBericht->GetId()); }
};

TEST_F(UebersichtFensterTest, OpensFromItsMenuAndFollowsTheLiveRows)
{
    wxMenuBar* bar = frame_->GetMenuBar();
    ASSERT_EQ(bar->GetMenuCount(), 3u);
    EXPECT_EQ(bar->GetMenuLabelText(2), "Ansicht");
    ASSERT_EQ(bar->GetMenu(2)->GetMenuItemCount(), 7u);
    wxMenuItem* item = bar->GetMenu(2)->FindItemByPosition(0);
    EXPECT_EQ(item->GetId(), 1013);
    // The key named as the toolkit names it in German, and still understood as the key.
    EXPECT_EQ(item->GetItemLabel(), L"Teilnehmerübersicht\tStrg+T");
    const std::unique_ptr<wxAcceleratorEntry> taste(item->GetAccel());
    ASSERT_TRUE(taste);
    EXPECT_EQ(taste->GetFlags(), wxACCEL_CTRL);
    EXPECT_EQ(taste->GetKeyCode(), int('T'));

    // Fed while it was never open; a status 16 report writes no row and counts for nothing.
    senden("RX;050;001;064;226;001;000;001");
    senden("RX;060;001;064;226;001;000;016");
    EXPECT_EQ(frame_->WxUebersicht, nullptr);
    UebersichtFenster* fenster = oeffnen();
    ASSERT_NE(fenster, nullptr);
    EXPECT_TRUE(fenster->IsShown());
    EXPECT_EQ(fenster->GetTitle(), L"Teilnehmerübersicht");
    EXPECT_EQ(fenster->GetParent(), frame_);
    // The receivers' columns beyond the exported ones; one per receiver only on request.
    ASSERT_EQ(liste()->GetColumnCount(), Uebersicht::JE_EMPFAENGER);
    const char* koepfe[] = {"Name",   "Adresse",    "Telegramme", "Zuletzt", "Lebendmeldung",
                            "Signal", "Signal min", "Signal max", "Zustand", "Hinweise",
                            "Bester Empfänger", "Signal dort"};
    for (int s = 0; s < Uebersicht::JE_EMPFAENGER; ++s) {
        wxListItem kopf;
        kopf.SetMask(wxLIST_MASK_TEXT);
        liste()->GetColumn(s, kopf);
        EXPECT_EQ(kopf.GetText().utf8_string(), koepfe[s]);
    }
    EXPECT_EQ(spalte(Uebersicht::NAME), (std::vector<std::string>{"Zimmer Müller", "Zentrale"}));
    EXPECT_EQ(spalte(Uebersicht::ADRESSE), (std::vector<std::string>{"123456", "67305985"}));
    EXPECT_EQ(spalte(Uebersicht::SIGNAL), (std::vector<std::string>{"50", ""}));
    EXPECT_EQ(spalte(Uebersicht::ZUSTAND), (std::vector<std::string>{"OK", "nicht gehört"}));
    EXPECT_EQ(fenster->WxZusammenfassung->GetLabel().utf8_string(),
              "1 von 2 gehört · 1 nicht gehört · 0 low batt · 0 Pilotton Ausfall · 0 Lebendmeldung überfällig · "
              "0 schwaches Signal · 0 unbekannte Sender");

    senden("RX;070;161;001;002;003;004;130");
    senden("RX;020;001;009;000;000;000;001");
    EXPECT_TRUE(zeigt(Uebersicht::NAME, {"Zimmer Müller", "Zentrale", "unbekannt"}));
    EXPECT_EQ(text(1, Uebersicht::ZUSTAND), "low batt");
    EXPECT_EQ(text(1, Uebersicht::LEBENDMELDUNG), text(1, Uebersicht::ZULETZT));
    EXPECT_EQ(text(1, Uebersicht::ZULETZT), zelle(zeilen() - 2, 0)) << "the log's time stamp";
    EXPECT_EQ(text(2, Uebersicht::ADRESSE), "9");

    // Closing hides it; the counts go on and it comes back as it was.
    fenster->Close();
    EXPECT_FALSE(fenster->IsShown());
    senden("RX;030;001;009;000;000;000;001");
    EXPECT_EQ(oeffnen(), fenster);
    EXPECT_TRUE(fenster->IsShown());
    EXPECT_EQ(text(2, Uebersicht::TELEGRAMME), "2");

    // A merged directory file adds rows not heard yet.
    schreiben("mehr.vlk", "Eintrag: Flur\t005 000 000 000 001\r\n");
    wxTEST_DIALOG(menu(ID_MNU_CONFIG_OPEN), DateiDialog(L"Datei öffnen", pfad("mehr.vlk")));
    EXPECT_TRUE(zeigt(Uebersicht::NAME, {"Zimmer Müller", "Zentrale", "Flur", "unbekannt"}));
    EXPECT_EQ(text(2, Uebersicht::ZUSTAND), "nicht gehört");
    EXPECT_EQ(text(0, Uebersicht::TELEGRAMME), "1");

    // Rows of a loaded log carry no signal strength: they count for nothing.
    const uint64_t stand = frame_->uebersicht().stand();
    schreiben("alt.csv", "\"2024/03/05 14:07:09\",\"Zentrale\",\"673059851\",\"Taster REQ\"\r");
    wxTEST_DIALOG(menu(ID_MNU_LOG_OPEN), DateiDialog("Choose a file", pfad("alt.csv")));
    EXPECT_EQ(frame_->uebersicht().stand(), stand);
}

TEST_F(UebersichtFensterTest, SortsResetsAndSaves)
{
    oeffnen();
    senden("RX;090;001;009;000;000;000;001");
    senden("RX;010;001;064;226;001;000;017");
    senden("RX;040;001;008;000;000;000;001");
    ASSERT_TRUE(zeigt(Uebersicht::SIGNAL, {"10", "", "90", "40"}));
    EXPECT_TRUE(frame_->uebersicht().markiert(0));

    spaltenkopf(Uebersicht::SIGNAL);
    EXPECT_EQ(spalte(Uebersicht::SIGNAL), (std::vector<std::string>{"", "10", "40", "90"}));
    spaltenkopf(Uebersicht::SIGNAL);
    EXPECT_EQ(spalte(Uebersicht::SIGNAL), (std::vector<std::string>{"90", "40", "10", ""}));

    // The workbook is offered: a name without an extension gets the chosen
    // filter's, a typed ".csv" writes CSV. The dialog starts in the working
    // folder, then keeps the one last chosen.
    std::filesystem::create_directory(datei("anders"));
    wxString angeboten, erst, dann;
    wxTEST_DIALOG(strg_s(), DateiDialog("Speichern unter...", pfad("anders/mappe"), wxID_OK, &angeboten, &erst));
    EXPECT_TRUE(std::regex_match(angeboten.utf8_string(), std::regex(R"(ZEV_teilnehmer_20\d\d_\d\d_\d\d\.xlsx)")))
        << angeboten;
    EXPECT_TRUE(wxFileName::DirName(erst).SameAs(wxFileName::DirName(pfad("")))) << erst;
    EXPECT_EQ(lesen("anders/mappe.xlsx").substr(0, 4), "PK\x03\x04");
    wxTEST_DIALOG(strg_s(), DateiDialog("Speichern unter...", pfad("anders/liste.csv"), wxID_OK, nullptr, &dann));
    EXPECT_TRUE(wxFileName::DirName(dann).SameAs(wxFileName::DirName(pfad("anders")))) << dann;
    const std::string csv = lesen("anders/liste.csv");
    EXPECT_EQ(csv, uebersicht_csv(frame_->uebersicht()));
    EXPECT_EQ(csv.rfind("\xEF\xBB\xBF\"Name\";\"Adresse\";", 0), 0u);
    EXPECT_NE(csv.find("\r\n\"unbekannt\";9;1;"), std::string::npos) << "the highest signal first, as shown";

    // The button asks the same; a file that cannot be replaced gives the program's message.
    ASSERT_TRUE(wxMkdir(pfad("besetzt.csv")));
    schreiben("besetzt.csv/inhalt", "x");
    wxTEST_DIALOG(klicken(frame_->WxUebersicht->WxSpeichern, wxEVT_BUTTON, frame_->WxUebersicht->WxSpeichern->GetId()),
                  DateiDialog("Speichern unter...", pfad("besetzt.csv")),
                  Meldung("Die Datei konnte nicht geschrieben werden.", "Fehler"));
    EXPECT_EQ(lesen("besetzt.csv/inhalt"), "x");

    const int log_zeilen = zeilen();
    // "Neue Prüfung..." asks first as a reset did; "Nein", or no inspection's data, keeps the walk.
    const wxString titel = frame_->WxUebersicht->GetTitle();
    EXPECT_EQ(frame_->WxUebersicht->WxNeuePruefung->GetLabel(), L"Neue Prüfung...");
    const std::vector<std::string> vorher = spalte(Uebersicht::ZUSTAND);
    wxTEST_DIALOG(klicken(frame_->WxUebersicht->WxNeuePruefung, wxEVT_BUTTON,
                          frame_->WxUebersicht->WxNeuePruefung->GetId()),
                  Meldung(RUECKSETZ_FRAGE, titel, wxID_NO));
    EXPECT_EQ(spalte(Uebersicht::ZUSTAND), vorher);
    wxTEST_DIALOG(klicken(frame_->WxUebersicht->WxNeuePruefung, wxEVT_BUTTON,
                          frame_->WxUebersicht->WxNeuePruefung->GetId()),
                  Meldung(RUECKSETZ_FRAGE, titel, wxID_YES), PruefungAntwort({}, wxID_CANCEL));
    EXPECT_EQ(spalte(Uebersicht::ZUSTAND), vorher);
    wxTEST_DIALOG(klicken(frame_->WxUebersicht->WxNeuePruefung, wxEVT_BUTTON,
                          frame_->WxUebersicht->WxNeuePruefung->GetId()),
                  Meldung(RUECKSETZ_FRAGE, titel, wxID_YES), PruefungAntwort());
    EXPECT_EQ(spalte(Uebersicht::ZUSTAND), (std::vector<std::string>{"nicht gehört", "nicht gehört"}));
    EXPECT_EQ(zeilen(), log_zeilen) << "the log table is not touched";
    EXPECT_EQ(zelle(log_zeilen - 1, 1), "unbekannt");
}

TEST_F(UebersichtFensterTest, AnInspectionAndItsHandVerdictsAreKeptAcrossARestart)
{
    senden("RX;050;001;064;226;001;000;001");
    oeffnen();
    const Pruefdaten daten = lindenhof();
    Pruefdaten angeboten;
    const int64_t vorher_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::system_clock::now().time_since_epoch()).count();
    wxTEST_DIALOG(klicken(frame_->WxUebersicht->WxNeuePruefung, wxEVT_BUTTON,
                          frame_->WxUebersicht->WxNeuePruefung->GetId()),
                  Meldung(RUECKSETZ_FRAGE, frame_->WxUebersicht->GetTitle(), wxID_YES), PruefungAntwort(daten, wxID_OK, &angeboten));
    EXPECT_EQ(angeboten.objekt_name, "") << "no inspection before";
    EXPECT_EQ(angeboten.naechste, termin_in_drei_monaten(vorher_ms)) << "offered three months on";
    EXPECT_EQ(frame_->pruefung().daten.objekt_name, daten.objekt_name);
    EXPECT_GT(frame_->pruefung().id, 0);
    ASSERT_TRUE(zeigt(Uebersicht::TELEGRAMME, {"0", "0"}));

    // Heard only by its alive message: the call button has no test call; the verdict by hand says why.
    senden("RX;070;160;064;226;001;000;001");
    ASSERT_TRUE(zeigt(Uebersicht::TELEGRAMME, {"1", "0"}));
    liste()->SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    Urteil vorgeschlagen = Urteil::BESTANDEN;
    wxTEST_DIALOG(frame_->WxUebersicht->urteil_setzen(),
                  UrteilAntwort(Urteil::MANGEL, L"Taster defekt, ersetzt", &vorgeschlagen));
    EXPECT_EQ(vorgeschlagen, Urteil::MANGEL);
    ASSERT_EQ(frame_->pruefung().hand.size(), 1u);
    {
        const Pruefergebnis e = frame_->WxUebersicht->ergebnis();
        ASSERT_EQ(e.teilnehmer.size(), 2u);
        EXPECT_TRUE(e.teilnehmer[0].von_hand);
        EXPECT_EQ(gruende_text(e.teilnehmer[0].gruende), "kein Prüfruf");
        EXPECT_EQ(e.gesamt, Gesamturteil::NICHT_BESTANDEN);
    }
    ASSERT_TRUE(schliessen_anfragen());

    // Started again in the same folder: the same inspection goes on, its hand verdict with it.
    starten();
    const LaufendePruefung& p = frame_->pruefung();
    EXPECT_EQ(p.daten.pruefer_qualifikation, daten.pruefer_qualifikation);
    EXPECT_EQ(p.daten.auftraggeber, daten.auftraggeber);
    EXPECT_EQ(p.daten.naechste, "2027-05-01");
    ASSERT_EQ(p.hand.size(), 1u);
    EXPECT_EQ(p.hand[0].name, "Zimmer Müller");
    EXPECT_EQ(p.hand[0].urteil, Urteil::MANGEL);
    EXPECT_EQ(p.hand[0].bemerkung, "Taster defekt, ersetzt");
    oeffnen();
    ASSERT_TRUE(zeigt(Uebersicht::TELEGRAMME, {"1", "0"}));
    {
        const Pruefergebnis e = frame_->WxUebersicht->ergebnis();
        EXPECT_TRUE(e.teilnehmer[0].von_hand);
        ASSERT_EQ(e.arbeiten.size(), 1u);
        EXPECT_EQ(e.arbeiten[0].text, "Taster defekt, ersetzt");
    }
    std::vector<std::string> liste_vorher;
    wxTEST_DIALOG(menu(ID_MNU_PRUEFUNGEN), PruefungenAnsehen(&liste_vorher));
    ASSERT_EQ(liste_vorher.size(), 1u);
    EXPECT_EQ(liste_vorher[0], tag_deutsch(vorher_ms) + "|läuft|wiederkehrende Prüfung|Jürgen Prüfer|nicht bestanden");

    // The next inspection offers the site's data again and ends this one with its verdict.
    Pruefdaten wieder;
    wxTEST_DIALOG(klicken(frame_->WxUebersicht->WxNeuePruefung, wxEVT_BUTTON,
                          frame_->WxUebersicht->WxNeuePruefung->GetId()),
                  Meldung(RUECKSETZ_FRAGE, frame_->WxUebersicht->GetTitle(), wxID_YES), PruefungAntwort({}, wxID_OK, &wieder));
    EXPECT_EQ(wieder.objekt_name, daten.objekt_name);
    EXPECT_EQ(wieder.objekt_adresse, daten.objekt_adresse);
    EXPECT_EQ(wieder.pruefer_firma, daten.pruefer_firma);
    EXPECT_TRUE(frame_->pruefung().hand.empty());
    std::vector<std::string> liste_nachher;
    wxTEST_DIALOG(menu(ID_MNU_PRUEFUNGEN), PruefungenAnsehen(&liste_nachher));
    ASSERT_EQ(liste_nachher.size(), 2u);
    EXPECT_EQ(liste_nachher[1], tag_deutsch(vorher_ms) + "|" + tag_deutsch(frame_->pruefung().daten.beginn_ms)
                                    + "|wiederkehrende Prüfung|Jürgen Prüfer|nicht bestanden");
    EXPECT_EQ(liste_nachher[0].substr(liste_nachher[0].size() - std::string("|läuft|wiederkehrende Prüfung|Jürgen Prüfer|nicht bestanden").size()),
              "|läuft|wiederkehrende Prüfung|Jürgen Prüfer|nicht bestanden");
}

TEST_F(UebersichtFensterTest, AResetIsKeptAcrossARestartAndTheWalkAfterItComesBack)
{
    senden("RX;050;001;064;226;001;000;001");
    senden("RX;030;001;009;000;000;000;001");
    oeffnen();
    wxTEST_DIALOG(klicken(frame_->WxUebersicht->WxNeuePruefung, wxEVT_BUTTON,
                          frame_->WxUebersicht->WxNeuePruefung->GetId()),
                  Meldung(RUECKSETZ_FRAGE, frame_->WxUebersicht->GetTitle(), wxID_YES), PruefungAntwort());
    senden("RX;070;001;064;226;001;000;129");
    ASSERT_TRUE(zeigt(Uebersicht::TELEGRAMME, {"1", "0"}));
    const std::vector<std::string> vorher = spalte(Uebersicht::ZUSTAND);
    ASSERT_TRUE(schliessen_anfragen());

    // Started again in the same folder: the walk since the reset, not before it.
    starten();
    oeffnen();
    EXPECT_TRUE(zeigt(Uebersicht::TELEGRAMME, {"1", "0"})) << ::testing::PrintToString(spalte(Uebersicht::TELEGRAMME));
    EXPECT_EQ(spalte(Uebersicht::NAME), (std::vector<std::string>{"Zimmer M\xc3\xbcller", "Zentrale"}))
        << "the unknown sender went with the reset";
    EXPECT_EQ(spalte(Uebersicht::ZUSTAND), vorher);
    EXPECT_EQ(spalte(Uebersicht::SIGNAL), (std::vector<std::string>{"70", ""}));
    EXPECT_EQ(zeilen(), 1) << "the log table holds this run's rows only";
}

// The settings live in the test's scratch folder (a file on Linux; the
// registry on Windows, cleared at the end).
class Einstellungsordner {
public:
    // The folder's name has an umlaut: it goes into the environment as UTF-8,
    // whatever the locale (the toolkit's conversion would leave it empty).
    explicit Einstellungsordner(const wxString& ordner)
    {
        const char* alt = std::getenv("XDG_CONFIG_HOME");
        alt_ = alt ? alt : "";
        umgebung_setzen("XDG_CONFIG_HOME", ordner.utf8_string());
    }
    ~Einstellungsordner()
    {
        einstellungen()->DeleteAll();
        umgebung_setzen("XDG_CONFIG_HOME", alt_);
    }

private:
    std::string alt_;
};

TEST_F(UebersichtFensterTest, ThresholdAndPlaceAreKeptForTheNextWindow)
{
    const Einstellungsordner einstellungen(pfad("konfig"));
    UebersichtFenster* fenster = oeffnen();
    // No place saved: beside the main window, or over at most its right third.
    const wxRect haupt = frame_->GetRect(), platz = fenster->GetRect();
    EXPECT_LE(std::max(0, std::min(haupt.GetRight(), platz.GetRight()) - std::max(haupt.x, platz.x) + 1),
              haupt.width / 3)
        << platz.x << " " << platz.width;
    EXPECT_EQ(fenster->WxSchwelle->GetValue(), 40);

    senden("RX;030;001;064;226;001;000;001");
    ASSERT_TRUE(zeigt(Uebersicht::ZUSTAND, {"schwaches Signal", "nicht gehört"}));
    EXPECT_EQ(frame_->uebersicht().hervorhebung(0), Uebersicht::Hervorhebung::AUFFAELLIG);
    // The user turns the threshold down: the row is no longer weak.
    fenster->WxSchwelle->SetValue(25);
    wxSpinEvent drehen(wxEVT_SPINCTRL, fenster->WxSchwelle->GetId());
    drehen.SetPosition(25);
    drehen.SetEventObject(fenster->WxSchwelle);
    fenster->WxSchwelle->GetEventHandler()->ProcessEvent(drehen);
    EXPECT_EQ(frame_->uebersicht().signal_schwelle(), 25);
    EXPECT_TRUE(zeigt(Uebersicht::ZUSTAND, {"OK", "nicht gehört"}));
    EXPECT_NE(fenster->WxZusammenfassung->GetLabel().Find(L"0 schwaches Signal"), wxNOT_FOUND);

    // Moved and sized by the user, closed, and the window made anew (as the next run does).
    const wxRect gewaehlt(40, 60, 700, 450);
    fenster->SetSize(gewaehlt);
    fenster->Close();
    fenster->Destroy();
    frame_->WxUebersicht = nullptr;
    laufen_lassen(100);
    frame_->uebersicht().set_signal_schwelle(Uebersicht::SIGNAL_SCHWELLE);
    fenster = oeffnen();
    EXPECT_EQ(fenster->WxSchwelle->GetValue(), 25);
    EXPECT_EQ(frame_->uebersicht().signal_schwelle(), 25);
    EXPECT_EQ(fenster->GetRect(), gewaehlt);
}

// The toolkit's own list showing what the overview's list shows: the pixels its rows must have.
class Vorbild : public wxListCtrl {
public:
    Vorbild(wxWindow* parent, wxListCtrl* liste)
        : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, liste->GetSize(), wxLC_REPORT | wxLC_VIRTUAL), liste_(liste)
    {
        for (int s = 0; s < liste->GetColumnCount(); ++s) {
            wxListItem kopf;
            kopf.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_FORMAT | wxLIST_MASK_WIDTH);
            liste->GetColumn(s, kopf);
            AppendColumn(kopf.GetText(), kopf.GetAlign(), kopf.GetWidth());
        }
    }

private:
    wxString OnGetItemText(long zeile, long spalte) const override { return liste_->GetItemText(zeile, int(spalte)); }
    wxItemAttr* OnGetItemAttr(long zeile) const override
    {
        attr_ = wxItemAttr();
        if (const wxColour farbe = liste_->GetItemTextColour(zeile); farbe.IsOk())
            attr_.SetTextColour(farbe);
        return &attr_;
    }

    wxListCtrl* liste_;
    mutable wxItemAttr attr_;
};

// The rows of a list as the screen shows them, without its header.
wxImage zeilen_bild(wxListCtrl* liste)
{
    wxRect oben;
    liste->GetItemRect(liste->GetTopItem(), oben);
    const wxImage ganz = fertiges_bild(liste);
    return ganz.GetSubImage(wxRect(0, oben.y, ganz.GetWidth(), ganz.GetHeight() - oben.y));
}

TEST_F(UebersichtFensterTest, RowsLookAsTheToolkitsListDrawsThem)
{
    // Every colour, names too long for their column and one that reaches left of its place.
    schreiben("mehr.vlk", "Eintrag: Ein sehr langer Name f\xfcr die Klingel im Ostfl\xfcgel, Zimmer 12\t005 000 000 000 001\r\n"
                          "Eintrag: j\xe4hes Zimmer\t006 000 000 000 001\r\n"
                          "Eintrag: Flur\t007 000 000 000 001\r\n");
    wxTEST_DIALOG(menu(ID_MNU_CONFIG_OPEN), DateiDialog(L"Datei öffnen", pfad("mehr.vlk")),
                  Meldung(L"1 Name war länger als 29 Zeichen und wurde gekürzt.", "Hinweis"));
    for (const char* bericht : {"RX;050;001;064;226;001;000;001", "RX;070;161;001;002;003;004;130",
                                "RX;020;001;009;000;000;000;001", "RX;090;001;005;000;000;000;129",
                                "RX;090;001;006;000;000;000;001"})
        senden(bericht);
    oeffnen();
    ASSERT_TRUE(warte_bis([&] { return liste()->GetItemCount() == 6 && text(0, Uebersicht::TELEGRAMME) == "1"; }));

    wxFrame* rahmen = new wxFrame(frame_, wxID_ANY, "Vorbild");
    Vorbild* vorbild = new Vorbild(rahmen, liste());
    rahmen->SetClientSize(liste()->GetSize());
    rahmen->Show();
    struct Fall {
        const char* was;
        long markiert, aktuell;
        bool bewegen;
    };
    for (const Fall& fall : {Fall{"nothing selected", -1, -1, false}, Fall{"a row selected", 1, 1, false},
                             Fall{"a current row not selected", -1, 3, false}, Fall{"after rows moved", 2, 2, true}}) {
        SCOPED_TRACE(fall.was);
        if (fall.bewegen) {
            // Sorted by time, a telegram moves its row to the end: the rows in sight change.
            spaltenkopf(Uebersicht::ZULETZT);
            senden("RX;050;001;064;226;001;000;001");
            ASSERT_TRUE(warte_bis([&] { return text(5, Uebersicht::NAME) == "Zimmer Müller"; }));
        }
        // The same rows, selection and current row in both, neither with the focus.
        frame_->WxUebersicht->WxSpeichern->SetFocus();
        laufen_lassen(50);
        for (wxListCtrl* l : {liste(), static_cast<wxListCtrl*>(vorbild)}) {
            l->SetItemCount(liste()->GetItemCount());
            for (long z = 0; z < l->GetItemCount(); ++z)
                l->SetItemState(z, (z == fall.markiert ? wxLIST_STATE_SELECTED : 0) |
                                       (z == fall.aktuell ? wxLIST_STATE_FOCUSED : 0),
                                wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        }
        vorbild->Refresh();
        const wxImage soll = zeilen_bild(vorbild);
        EXPECT_TRUE(gleich(zeilen_bild(liste()), soll));
        liste()->Refresh();
        EXPECT_TRUE(gleich(zeilen_bild(liste()), soll)) << "painted whole";
    }
    rahmen->Destroy();
}

TEST_F(UebersichtFensterTest, OverdueShowsWhileNoTelegramArrives)
{
    oeffnen();
    // Two alive messages two seconds apart: a period of two or three seconds
    // (the log's clock counts whole seconds), so overdue within five.
    senden("RX;090;160;064;226;001;000;001");
    laufen_lassen(2000);
    senden("RX;090;160;064;226;001;000;001");
    ASSERT_TRUE(zeigt(Uebersicht::ZUSTAND, {"OK", "nicht gehört"}));
    // Up to 4.5 s, the check once a second and the list's next update (a slow machine: more).
    EXPECT_TRUE(warte_bis([&] { return text(0, Uebersicht::ZUSTAND) == "Lebendmeldung überfällig"; }, 20000));
    const std::string hinweis = text(0, Uebersicht::HINWEISE);
    EXPECT_EQ(hinweis.rfind("überfällig ", 0), 0u) << hinweis;
    EXPECT_EQ(hinweis.size(), std::string("überfällig 10:42").size()) << hinweis;
    // The next alive message clears it.
    senden("RX;090;160;064;226;001;000;001");
    EXPECT_TRUE(zeigt(Uebersicht::ZUSTAND, {"OK", "nicht gehört"}));
}

// Beside "Bericht...", where the build writes the record: the PDF starts in
// the exports' folder and reads back with poppler's pdftotext.
TEST_F(UebersichtFensterTest, InspectionRecordIsSavedAsPdf)
{
    UebersichtFenster* fenster = oeffnen();
    if (!fenster->WxPruefbericht)
        GTEST_SKIP() << "this build writes no PDF record";
    // The record is the running inspection's: its data and the walk since it began.
    wxTEST_DIALOG(klicken(fenster->WxNeuePruefung, wxEVT_BUTTON, fenster->WxNeuePruefung->GetId()),
                  Meldung(RUECKSETZ_FRAGE, fenster->GetTitle(), wxID_YES), PruefungAntwort(lindenhof()));
    senden("RX;090;001;064;226;001;000;001");
    ASSERT_TRUE(zeigt(Uebersicht::ZUSTAND, {"OK", "nicht gehört"}));
    EXPECT_EQ(fenster->WxPruefbericht->GetLabel().utf8_string(), "Prüfbericht (PDF)...");

    wxString angeboten, ordner;
    wxTEST_DIALOG(klicken(fenster->WxPruefbericht, wxEVT_BUTTON, fenster->WxPruefbericht->GetId()),
                  DateiDialog("Speichern unter...", pfad("pruefung.pdf"), wxID_OK, &angeboten, &ordner));
    EXPECT_TRUE(std::regex_match(angeboten.utf8_string(), std::regex(R"(ZEV_pruefbericht_20\d\d_\d\d_\d\d\.pdf)")))
        << angeboten;
    EXPECT_TRUE(wxFileName::DirName(ordner).SameAs(wxFileName::DirName(pfad("")))) << ordner;
    EXPECT_EQ(lesen("pruefung.pdf").rfind("%PDF-", 0), 0u);
    wxArrayString zeilen;
    // The scratch folder's name has no quote.
    ASSERT_EQ(wxExecute("pdftotext -layout \"" + pfad("pruefung.pdf") + "\" -", zeilen, wxEXEC_SYNC), 0);
    std::string text;
    for (const wxString& z : zeilen)
        text += z.utf8_string() + "\n";
    EXPECT_TRUE(std::regex_search(text, std::regex("Zimmer Müller +123456 .*bestanden"))) << text;
    for (const char* gesucht : {"Haus Lindenhof", "Träger „Sonnenschein“ e.V.", "Jürgen Prüfer", "wiederkehrende Prüfung",
                                "01.05.2027"})
        EXPECT_NE(text.find(gesucht), std::string::npos) << gesucht << "\n" << text;
    EXPECT_NE(fenster->WxZusammenfassung->GetLabel().utf8_string().find("Prüfbericht gespeichert: "),
              std::string::npos);

    // A file that cannot be replaced gives the program's message.
    ASSERT_TRUE(wxMkdir(pfad("besetzt.pdf")));
    wxTEST_DIALOG(klicken(fenster->WxPruefbericht, wxEVT_BUTTON, fenster->WxPruefbericht->GetId()),
                  DateiDialog("Speichern unter...", pfad("besetzt.pdf")),
                  Meldung("Die Datei konnte nicht geschrieben werden.", "Fehler"));
}

// The desktop's browser is the script in the first of its data folders (see
// tests/gui/CMakeLists.txt).
TEST_F(UebersichtFensterTest, ReportIsSavedAndOpenedInTheBrowser)
{
    wxString ordner_liste;
    wxGetEnv("XDG_DATA_DIRS", &ordner_liste);
    const std::filesystem::path browser = ordner_liste.BeforeFirst(':').utf8_string();
    if (!std::filesystem::exists(browser / "testbrowser.sh"))
        GTEST_SKIP() << "no test browser: run through ctest";
    const std::filesystem::path geoeffnet = browser / "geoeffnet";
    std::filesystem::remove(geoeffnet);
    UebersichtFenster* fenster = oeffnen();
    senden("RX;090;001;064;226;001;000;129");
    ASSERT_TRUE(zeigt(Uebersicht::ZUSTAND, {"low batt", "nicht gehört"}));
    EXPECT_EQ(fenster->WxBericht->GetLabel(), "Bericht...");

    wxString angeboten, ordner;
    wxTEST_DIALOG(strg_p(), DateiDialog("Speichern unter...", pfad("bericht.html"), wxID_OK, &angeboten, &ordner));
    EXPECT_TRUE(std::regex_match(angeboten.utf8_string(), std::regex(R"(ZEV_bericht_20\d\d_\d\d_\d\d\.html)")))
        << angeboten;
    EXPECT_TRUE(wxFileName::DirName(ordner).SameAs(wxFileName::DirName(pfad("")))) << ordner;
    const std::string html = lesen("bericht.html");
    EXPECT_NE(html.find("Zimmer M\xC3\xBCller"), std::string::npos);
    EXPECT_NE(html.find("</html>\r\n"), std::string::npos) << "written as text";
    ASSERT_TRUE(warte_bis([&] { return std::filesystem::exists(geoeffnet); }, 10000));
    std::string url;
    std::getline(std::ifstream(geoeffnet), url);
    // The desktop hands a local file over by its path.
    EXPECT_EQ(url, pfad("bericht.html").utf8_string());
    EXPECT_EQ(fenster->WxZusammenfassung->GetLabel().utf8_string(), frame_->uebersicht().zusammenfassung());

    // The button asks the same; a file that cannot be replaced gives the program's message.
    ASSERT_TRUE(wxMkdir(pfad("besetzt.html")));
    wxTEST_DIALOG(klicken(fenster->WxBericht, wxEVT_BUTTON, fenster->WxBericht->GetId()),
                  DateiDialog("Speichern unter...", pfad("besetzt.html")),
                  Meldung("Die Datei konnte nicht geschrieben werden.", "Fehler"));
}

} // namespace
