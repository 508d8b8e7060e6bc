/*
 * Drives the overview, the directory window and the record dialog through GUI tests that name
 * unknown senders, add, change and remove records, and load names that are too long. Telegrams go
 * in through senden(), the windows' own methods or menu commands act on them, and the tests
 * compare list rows as joined strings with the directory globals tn, teilnehmer and dataChange.
 * Modal dialogs are answered by expectations listed in the order in which the dialogs must appear.
 * The overview and the directory window have to be opened by their menu command before their lists
 * are read.
 */
#include "tests/gui/gui_test.h"

#include "app/eintrag_dialog.h"
#include "app/ids.h"
#include "app/uebersicht_fenster.h"
#include "app/verlauf_fenster.h"
#include "app/verzeichnis_fenster.h"
#include "directory/teilnehmer.h"
#include "overview/uebersicht.h"

namespace {

const wchar_t* const kFrage = L"Die Konfiguration wurde geändert. Änderungen vor dem schließen speichern?";
const wchar_t* const kFrageTitel = L"vor dem schließen speichern?";

// The record dialog with this title, filled in and answered with `antwort`;
// the address it showed goes to *gezeigt, if given.
class EintragAntwort : public wxExpectModalBase<EintragDialog, EintragAntwort> {
public:
    // An empty `adresse` means that the dialog keeps the address it came up with, as when an
    // unknown sender is named or a record is renamed.
    EintragAntwort(const wxString& titel, const wxString& name, int mask, const wxString& adresse = "",
                   int antwort = wxID_OK, wxString* gezeigt = nullptr)
        : titel_(titel), name_(name), adresse_(adresse), mask_(mask), antwort_(antwort), gezeigt_(gezeigt) {}

protected:
    // Runs in place of the dialog's modal loop, and the returned value is what ShowModal() gives
    // the caller, so wxID_CANCEL plays a user who fills in the fields and then backs out.
    int OnInvoked(EintragDialog* dlg) const override
    {
        EXPECT_EQ(dlg->GetTitle(), titel_);
        // Read before the address is overwritten below, so the caller gets what the program had
        // filled in.
        if (gezeigt_)
            *gezeigt_ = dlg->WxAdresse->GetValue();
        dlg->WxName->SetValue(name_);
        if (!adresse_.empty())
            dlg->WxAdresse->ChangeValue(adresse_);
        dlg->WxMaske->SetValue(mask_);
        return antwort_;
    }

private:
    wxString titel_, name_, adresse_;
    int mask_, antwort_;
    // Not owned; the caller's string has to outlive the expectation.
    wxString* gezeigt_;
};

class VerzeichnisTest : public ZweiTeilnehmerTest {
protected:
    // The overview's list as "name|address|telegrams", once it shows `n` rows.
    std::vector<std::string> uebersicht(size_t n)
    {
        // Does not open the overview, so menu(ID_MNU_UEBERSICHT) has to come first.
        wxListCtrl* liste = frame_->WxUebersicht->WxListe;
        std::vector<std::string> zeilen;
        // The result is dropped on purpose of the comparison: after a timeout the rows are
        // returned as they stand, and the caller's check fails showing them.
        warte_bis([&] { return size_t(liste->GetItemCount()) == n; }, 5000);
        for (long z = 0; z < liste->GetItemCount(); ++z)
            zeilen.push_back((liste->GetItemText(z, Uebersicht::NAME) + "|" + liste->GetItemText(z, Uebersicht::ADRESSE) +
                              "|" + liste->GetItemText(z, Uebersicht::TELEGRAMME))
                                 .utf8_string());
        return zeilen;
    }
    VerzeichnisFenster* verzeichnis()
    {
        menu(ID_MNU_VERZEICHNIS);
        return frame_->WxVerzeichnis;
    }
    std::vector<std::string> verzeichnis_zeilen()
    {
        wxListCtrl* liste = frame_->WxVerzeichnis->WxListe;
        std::vector<std::string> zeilen;
        for (long z = 0; z < liste->GetItemCount(); ++z) {
            std::string zeile;
            // The separator goes before each cell but the first, so an empty last cell leaves a
            // trailing "|", as in "Flur|5|005 000 000 000 001|1|...|".
            for (int s = 0; s < Verzeichnisansicht::SPALTEN; ++s)
                zeile += (s ? "|" : "") + liste->GetItemText(z, s).utf8_string();
            zeilen.push_back(zeile);
        }
        return zeilen;
    }
    // Only this row.
    static void waehlen(wxListCtrl* liste, long zeile)
    {
        // Selecting a row need not deselect the others in a list that allows multiple selection,
        // so all are cleared first.
        for (long z = 0; z < liste->GetItemCount(); ++z)
            liste->SetItemState(z, 0, wxLIST_STATE_SELECTED);
        liste->SetItemState(zeile, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                            wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    }
};

TEST_F(VerzeichnisTest, AnUnknownSenderNamedFromTheOverview)
{
    senden("RX;050;001;009;000;000;000;001");
    EXPECT_EQ(zelle(1, 1), "unbekannt");
    menu(ID_MNU_UEBERSICHT);
    // The two directory records are listed with 0 telegrams before they have been heard; the
    // unknown sender comes after them with its one.
    ASSERT_EQ(uebersicht(3), (std::vector<std::string>{"Zimmer M\xC3\xBCller|123456|0", "Zentrale|67305985|0",
                                                       "unbekannt|9|1"}));
    // Opened while the sender has no name, so that the title check further down proves that an
    // open history is renamed too.
    frame_->verlauf_oeffnen("unbekannt", 9);

    // A directory record's row offers nothing.
    waehlen(frame_->WxUebersicht->WxListe, 0);
    frame_->WxUebersicht->aufnehmen();
    EXPECT_EQ(tn, 2u);

    // Too long, then a character Windows-1252 lacks, each told; then taken.
    waehlen(frame_->WxUebersicht->WxListe, 2);
    wxString gezeigt;
    // One aufnehmen() call runs through all five dialogs: after each refusal the record dialog
    // comes back. The first name has 30 characters, one over the limit of 29.
    wxTEST_DIALOG(frame_->WxUebersicht->aufnehmen(),
                  EintragAntwort("Ins Verzeichnis aufnehmen", L"Küche am Ende des langen Flurs", 127, "", wxID_OK,
                                 &gezeigt),
                  Meldung(L"Der Name hat 30 Zeichen; erlaubt sind höchstens 29.", "Ins Verzeichnis aufnehmen"),
                  EintragAntwort("Ins Verzeichnis aufnehmen", L"Küche Ω", 127),
                  Meldung(L"Das Zeichen „Ω“ gibt es in Windows-1252 nicht; die Namen im Verzeichnis sind "
                          L"Windows-1252.",
                          "Ins Verzeichnis aufnehmen"),
                  EintragAntwort("Ins Verzeichnis aufnehmen", L"Küche", 127));
    EXPECT_EQ(gezeigt, "9");
    ASSERT_EQ(tn, 3u);
    // Names are held as Windows-1252, where ü is the single byte 0xFC. The literal is split
    // because the "c" that follows would otherwise be read as another hex digit.
    EXPECT_STREQ(teilnehmer[2].name, "K\xfc" "che");
    EXPECT_EQ(teilnehmer[2].mask, 127);
    EXPECT_EQ(dataChange, 1);

    // The row keeps what it counted; the log and the history name the sender from now on.
    EXPECT_EQ(uebersicht(3).back(), "K\xC3\xBC" "che|9|1");
    senden("RX;060;001;009;000;000;000;002");
    EXPECT_EQ(zelle(2, 1), "K\xC3\xBC" "che");
    EXPECT_EQ(zelle(1, 1), "unbekannt") << "rows already logged stay as they were";
    ASSERT_TRUE(warte_bis([&] { return uebersicht(3).back() == "K\xC3\xBC" "che|9|2"; }));
    VerlaufFenster* verlauf = nullptr;
    // Only one history is open here, so keeping the last match is enough.
    for (wxWindow* kind : frame_->GetChildren())
        if (auto* v = dynamic_cast<VerlaufFenster*>(kind))
            verlauf = v;
    ASSERT_NE(verlauf, nullptr);
    EXPECT_EQ(verlauf->GetTitle(), L"Verlauf: Küche 9");
    EXPECT_TRUE(warte_bis([&] { return verlauf->WxListe->GetItemCount() == 2; }));

    // Cancelled, the dialog adds nothing; then the closing question asks.
    senden("RX;050;001;010;000;000;000;001");
    ASSERT_EQ(uebersicht(4).back(), "unbekannt|10|1");
    waehlen(frame_->WxUebersicht->WxListe, 3);
    wxTEST_DIALOG(frame_->WxUebersicht->aufnehmen(),
                  EintragAntwort("Ins Verzeichnis aufnehmen", "Flur", 127, "", wxID_CANCEL));
    EXPECT_EQ(tn, 3u);
    // The question comes from the record added above, which was never saved; the cancelled one
    // left tn at 3.
    wxTEST_DIALOG(frame_->Close(), Meldung(kFrage, kFrageTitel, wxID_NO));
    EXPECT_TRUE(warte_bis([&] { return fenster_weg(); }, 2000));
}

TEST_F(VerzeichnisTest, TheDirectoryWindowAddsChangesAndRemoves)
{
    VerzeichnisFenster* fenster = verzeichnis();
    ASSERT_NE(fenster, nullptr);
    // The third column holds the four address bytes, lowest first, and then the mask: 64 + 226*256
    // + 1*65536 = 123456.
    EXPECT_EQ(verzeichnis_zeilen(),
              (std::vector<std::string>{"Zimmer M\xC3\xBCller|123456|064 226 001 000 001|1|konfig.vlk|",
                                        "Zentrale|67305985|001 002 003 004 127|127|konfig.vlk|"}));
    EXPECT_EQ(fenster->WxZusammenfassung->GetLabel(), L"2 von 1024 Einträgen");
    EXPECT_EQ(dataChange, 0);
    senden("RX;050;001;005;000;000;000;001");
    menu(ID_MNU_UEBERSICHT);
    ASSERT_EQ(uebersicht(3).back(), "unbekannt|5|1");

    // Refused with the reason, then taken; the unknown sender's row takes the name.
    const wxString titel = L"Eintrag hinzufügen";
    // Two refusals before the record is taken: "5x" is not a number, and 67305985 with mask 127
    // repeats the pair that „Zentrale“ already has.
    wxTEST_DIALOG(fenster->hinzufuegen(),
                  EintragAntwort(titel, "Flur", 1, "5x"),
                  Meldung(L"Die Adresse ist eine Zahl von 0 bis 4294967295, wie sie die Spalte „Adresse“ der "
                          L"Übersicht zeigt.",
                          titel),
                  EintragAntwort(titel, "Flur", 127, "67305985"),
                  Meldung(L"Die Adresse 67305985 mit der Maske 127 steht schon im Verzeichnis: „Zentrale“.", titel),
                  EintragAntwort(titel, "Flur", 1, "5"));
    ASSERT_EQ(tn, 3u);
    EXPECT_EQ(dataChange, 1);
    EXPECT_EQ(verzeichnis_zeilen().back(), "Flur|5|005 000 000 000 001|1|im Programm hinzugef\xC3\xBCgt|");
    // The change below relies on this selection, since no row is chosen before aendern() is
    // called.
    EXPECT_EQ(fenster->gewaehlt(), 2) << "the new record is selected";
    EXPECT_EQ(uebersicht(3).back(), "Flur|5|1");

    // Renamed with another mask; the overview's row follows with its counts.
    wxTEST_DIALOG(fenster->aendern(), EintragAntwort(L"Eintrag ändern", L"Flur Süd", 3));
    EXPECT_EQ(verzeichnis_zeilen().back(), "Flur S\xC3\xBC" "d|5|005 000 000 000 003|3|im Programm hinzugef\xC3\xBCgt|");
    EXPECT_EQ(uebersicht(3).back(), "Flur S\xC3\xBC" "d|5|1");

    // Found by its address; removed after a question, kept when the answer is no.
    fenster->WxSuche->SetValue("67305985");
    ASSERT_EQ(fenster->WxListe->GetItemCount(), 1);
    // Row 0 of the filtered list is the directory's second record; the question naming „Zentrale“
    // shows that the list row is translated to the right record.
    waehlen(fenster->WxListe, 0);
    const wxString frage = L"Eintrag „Zentrale“ (Adresse 67305985, Maske 127) entfernen?";
    wxTEST_DIALOG(fenster->entfernen(), Meldung(frage, L"Teilnehmerverzeichnis", wxID_NO));
    EXPECT_EQ(tn, 3u);
    // No row is chosen again, so the selection has to survive the answer no.
    wxTEST_DIALOG(fenster->entfernen(), Meldung(frage, L"Teilnehmerverzeichnis", wxID_YES));
    EXPECT_EQ(tn, 2u);
    EXPECT_EQ(fenster->WxListe->GetItemCount(), 0);
    fenster->WxSuche->SetValue("");
    EXPECT_EQ(fenster->WxListe->GetItemCount(), 2);
    // Never heard, its overview row went with it.
    EXPECT_EQ(uebersicht(2), (std::vector<std::string>{"Zimmer M\xC3\xBCller|123456|0", "Flur S\xC3\xBC" "d|5|1"}));

    // Saved by the Konfiguration menu's command, in the file's own bytes.
    wxCommandEvent knopf(wxEVT_BUTTON, fenster->WxSpeichern->GetId());
    // ProcessEvent handles the click before it returns, so the file can be read right after it
    // without waiting.
    knopf.SetEventObject(fenster->WxSpeichern);
    fenster->WxSpeichern->GetEventHandler()->ProcessEvent(knopf);
    // One line per record: the name in Windows-1252, a tab, four address bytes and the mask, ended
    // by CR LF. The changed mask 3 is there and „Zentrale“ is gone.
    EXPECT_EQ(lesen("konfig.vlk"), "Eintrag: Zimmer M\xfcller\t064 226 001 000 001\r\n"
                                   "Eintrag: Flur S\xfc" "d\t005 000 000 000 003\r\n");
    EXPECT_EQ(dataChange, 0);
}

// Built on the plain GuiTest because the directory file has to be written before starten() loads
// it.
TEST_F(GuiTest, NamesCutAtLoadingAreTold)
{
    const std::string lang = "Eintrag: Station 3 Nord, Zimmer 301 am Fenster";  // 37 characters of name
    schreiben("konfig.vlk", lang + "\t001 000 000 000 001\r\nEintrag: kurz\t002 000 000 000 001\r\n");
    // At start-up no message: the directory window tells it and marks the name.
    starten();
    ASSERT_EQ(tn, 2u);
    menu(ID_MNU_VERZEICHNIS);
    VerzeichnisFenster* fenster = frame_->WxVerzeichnis;
    EXPECT_EQ(fenster->WxZusammenfassung->GetLabel(),
              L"2 von 1024 Einträgen · 1 Name beim Laden auf 29 Zeichen gekürzt (markiert)");
    // The first 29 of the 37 characters end after "am".
    EXPECT_EQ(fenster->WxListe->GetItemText(0, Verzeichnisansicht::NAME), "Station 3 Nord, Zimmer 301 am");
    EXPECT_EQ(fenster->WxListe->GetItemText(0, Verzeichnisansicht::HINWEIS), L"gekürzt, in der Datei 37 Zeichen");

    // Both names are the same once cut to 29 characters, yet both records are kept, as their
    // addresses 3 and 4 differ.
    schreiben("mehr.vlk", lang + " links\t003 000 000 000 001\r\n" + lang + " rechts\t004 000 000 000 001\r\n");
    wxTEST_DIALOG(menu(ID_MNU_CONFIG_OPEN), DateiDialog(L"Datei öffnen", pfad("mehr.vlk")),
                  Meldung(L"2 Namen waren länger als 29 Zeichen und wurden gekürzt.", "Hinweis"));
    // Opening a further configuration leaves the directory counted as unchanged, while adding the
    // .pag file below sets dataChange to 1.
    EXPECT_EQ(dataChange, 0);
    schreiben("mehr.pag", lang + " oben\t005 000 000 000 127\r\n");
    wxTEST_DIALOG(menu(ID_MNU_PAG_ADD), DateiDialog(L"Datei öffnen...", pfad("mehr.pag")),
                  Meldung(L"1 Name war länger als 29 Zeichen und wurde gekürzt.", "Hinweis"));
    EXPECT_EQ(dataChange, 1);
    // 2 records from the start, 2 from mehr.vlk and 1 from mehr.pag. The messages count the names
    // cut in the file just read, the summary those of all loads: 1 + 2 + 1 = 4.
    EXPECT_EQ(fenster->WxListe->GetItemCount(), 5);
    EXPECT_EQ(fenster->WxZusammenfassung->GetLabel(),
              L"5 von 1024 Einträgen · 4 Namen beim Laden auf 29 Zeichen gekürzt (markiert)");
    // Merged without a cut name: no message, as ever.
    schreiben("kurz.vlk", "Eintrag: Flur\t006 000 000 000 001\r\n");
    // Only the file dialog is expected, so a message about cut names would fail the test.
    wxTEST_DIALOG(menu(ID_MNU_CONFIG_OPEN), DateiDialog(L"Datei öffnen", pfad("kurz.vlk")));
    EXPECT_EQ(tn, 6u);
}

} // namespace
