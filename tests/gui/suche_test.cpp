#include "tests/gui/gui_test.h"

#include <wx/uiaction.h>

#include <string>

#include "app/ids.h"
#include "app/such_fenster.h"
#include "calllog/log_table.h"

namespace {

class SucheTest : public ZweiTeilnehmerTest {
protected:
    // Keys typed as a user would, into the window that has the focus.
    void fokus(wxWindow* w)
    {
        wxGetTopLevelParent(w)->Raise();
        w->SetFocus();
        // The list's rows lie in a window of its own.
        ASSERT_TRUE(warte_bis([&] { return wxWindow::FindFocus() && (wxWindow::FindFocus() == w ||
                                                                     wxWindow::FindFocus()->GetParent() == w); }, 5000));
    }
    int cursor() { return frame_->WxLogGrid->GetGridCursorRow(); }
    // Opens the search window and presses "Suchen" with this text.
    SuchFenster* suchen(const char* text_utf8)
    {
        menu(ID_MNU_SUCHEN);
        SuchFenster* suche = frame_->WxSuche;
        suche->WxText->SetValue(wxString::FromUTF8(text_utf8));
        knopf(suche);
        return suche;
    }
    static void knopf(SuchFenster* suche)
    {
        wxCommandEvent event(wxEVT_BUTTON, suche->WxSuchen->GetId());
        event.SetEventObject(suche->WxSuchen);
        suche->WxSuchen->GetEventHandler()->ProcessEvent(event);
    }
    bool gezeigt(int zeile)
    {
        wxGrid* grid = frame_->WxLogGrid;
        return grid->GetGridCursorRow() == zeile && grid->IsInSelection(zeile, 0) && grid->IsVisible(zeile, 0);
    }
};

TEST_F(SucheTest, CtrlFFindsRowsAndF3StepsThroughThemWhileTelegramsArrive)
{
    // Enough rows that the first hit lies out of sight at the end of the log.
    for (int i = 0; i < 40; ++i)
        senden("RX;060;004;001;002;003;004;001");
    senden("RX;050;001;064;226;001;000;001");
    const int erste = zeilen() - 1;
    senden("RX;060;004;001;002;003;004;001");
    senden("RX;020;001;064;226;001;000;129");
    const int zweite = zeilen() - 1;
    senden("RX;060;004;001;002;003;004;001");
    frame_->WxLogGrid->GoToCell(0, 0);

    fokus(frame_->WxLogGrid);
    wxUIActionSimulator tasten;
    tasten.Char('F', wxMOD_CONTROL);
    ASSERT_TRUE(warte_bis([&] { return frame_->WxSuche && frame_->WxSuche->IsShown(); }, 5000));
    SuchFenster* suche = frame_->WxSuche;
    ASSERT_TRUE(warte_bis([&] { return wxWindow::FindFocus() == suche->WxText; }, 5000));
    tasten.Text("ZIMMER M");
    ASSERT_TRUE(warte_bis([&] { return suche->WxText->GetValue() == "ZIMMER M"; }, 5000));
    tasten.Char(WXK_RETURN);

    // The first hit is shown in the main table as soon as it is found.
    ASSERT_TRUE(warte_bis([&] { return gezeigt(erste); }, 5000));
    ASSERT_TRUE(warte_bis([&] { return suche->WxAnzahl->GetLabel() == "2 Treffer"; }, 5000));
    ASSERT_EQ(suche->WxListe->GetItemCount(), 2);
    EXPECT_EQ(suche->WxListe->GetItemText(0, SuchListe::NAME), L"Zimmer Müller");
    EXPECT_EQ(suche->WxListe->GetItemText(1, SuchListe::RUFART), "Taster REQ low batt");
    EXPECT_EQ(suche->WxListe->GetItemText(1, SuchListe::ADRESSE), "  123456129");
    EXPECT_EQ(suche->WxListe->GetItemText(1, SuchListe::ZEILE), std::to_string(zweite + 1));
    EXPECT_EQ(suche->WxListe->GetItemText(1, SuchListe::ZEIT).utf8_string(), zelle(zweite, 0));

    // A telegram of that sender arrives while the window is open: it joins the hits.
    senden("RX;040;001;064;226;001;000;001");
    const int dritte = zeilen() - 1;
    ASSERT_TRUE(warte_bis([&] { return suche->WxAnzahl->GetLabel() == "3 Treffer"; }, 5000));
    EXPECT_EQ(suche->WxListe->GetItemCount(), 3);

    // Enter again: the next one.
    tasten.Char(WXK_RETURN);
    ASSERT_TRUE(warte_bis([&] { return gezeigt(zweite); }, 5000));

    // F3 and Shift+F3 in the main window, also with the search window closed.
    suche->Close();
    ASSERT_FALSE(suche->IsShown());
    fokus(frame_->WxLogGrid);
    senden("RX;045;001;064;226;001;000;001");
    const int vierte = zeilen() - 1;
    tasten.Char(WXK_F3);
    ASSERT_TRUE(warte_bis([&] { return gezeigt(dritte); }, 5000));
    tasten.Char(WXK_F3);
    ASSERT_TRUE(warte_bis([&] { return gezeigt(vierte); }, 5000));
    EXPECT_EQ(suche->GetTitle(), "Suchen: Treffer 4 von 4");
    // No hit beyond the last: it stays.
    tasten.Char(WXK_F3);
    laufen_lassen(200);
    EXPECT_EQ(cursor(), vierte);
    tasten.Char(WXK_F3, wxMOD_SHIFT);
    ASSERT_TRUE(warte_bis([&] { return gezeigt(dritte); }, 5000));
    tasten.Char(WXK_F3, wxMOD_SHIFT);
    ASSERT_TRUE(warte_bis([&] { return gezeigt(zweite); }, 5000));

    // Enter on a hit in the list, and "Im Log zeigen".
    menu(ID_MNU_SUCHEN);
    ASSERT_TRUE(suche->IsShown());
    EXPECT_EQ(suche->WxListe->GetItemCount(), 4);
    suche->WxListe->SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                                 wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    fokus(suche->WxListe);
    tasten.Char(WXK_RETURN);
    ASSERT_TRUE(warte_bis([&] { return gezeigt(erste); }, 5000));
    suche->WxListe->SetItemState(3, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    wxCommandEvent im_log(wxEVT_BUTTON, suche->WxImLogZeigen->GetId());
    im_log.SetEventObject(suche->WxImLogZeigen);
    suche->WxImLogZeigen->GetEventHandler()->ProcessEvent(im_log);
    EXPECT_TRUE(gezeigt(vierte));

    EXPECT_TRUE(schliessen_anfragen());
}

// A table of many loaded rows takes the search several slices; telegrams
// handed over between them are logged and join the hits.
TEST_F(SucheTest, TelegramsArrivingWhileALargeTableIsSearchedAreLoggedAndFound)
{
    LogTable* table = frame_->log_table();
    LogRows& rows = table->rows();
    const size_t geladen = 1000000;
    const size_t anfang = rows.size();
    rows.append(geladen);
    for (size_t i = anfang; i < rows.size(); ++i)
        rows.set_cells(i, {"2026/02/25 10:00:00", i % 1000 ? "Flur" : "Zimmer M\xc3\xbcller, alt", "       11",
                            "Taster REQ"});
    table->rows_appended(geladen);

    SuchFenster* suche = suchen("müller");
    for (int i = 0; i < 5; ++i)
        senden("RX;050;001;064;226;001;000;001");
    ASSERT_TRUE(warte_bis([&] { return suche->suche()->fertig(rows); }, 60000));
    EXPECT_EQ(size_t(zeilen()), anfang + geladen + 5);
    EXPECT_EQ(suche->suche()->anzahl(), geladen / 1000 + 5);
    EXPECT_EQ(suche->WxListe->GetItemCount(), long(geladen / 1000 + 5));
    EXPECT_EQ(suche->WxAnzahl->GetLabel(), wxString::Format("%d Treffer", int(geladen / 1000 + 5)));
    EXPECT_EQ(suche->WxListe->GetItemText(long(geladen / 1000 + 4), SuchListe::ZEILE), std::to_string(zeilen()));
    EXPECT_TRUE(schliessen_anfragen());
}

// Datei > Öffnen blanks the rows the hits were in: the search starts over
// and finds the loaded rows by their text.
TEST_F(SucheTest, ALogLoadedMeanwhileIsSearchedAgain)
{
    senden("RX;050;001;064;226;001;000;001");
    senden("RX;060;004;001;002;003;004;001");
    SuchFenster* suche = suchen("müller");
    ASSERT_TRUE(warte_bis([&] { return suche->WxAnzahl->GetLabel() == "1 Treffer"; }, 5000));

    schreiben("alt.csv", "\"2026/02/25 10:00:00\",\"Flur\",\"        51\",\"Taster REQ\"\r"
                         "\"2026/02/25 10:00:05\",\"ZIMMER M\xc3\x9cLLER, \"\"alt\"\"\",\"  1234561\",\"ACK\"\r");
    const int vorher = zeilen();
    wxTEST_DIALOG(menu(ID_MNU_LOG_OPEN), DateiDialog("Choose a file", pfad("alt.csv")));
    ASSERT_EQ(zeilen(), vorher + 2);
    ASSERT_TRUE(warte_bis([&] { return suche->suche()->fertig(frame_->log_table()->rows()) &&
                                       suche->WxListe->GetItemCount() == 1; }, 5000));
    EXPECT_EQ(suche->WxAnzahl->GetLabel(), "1 Treffer");
    EXPECT_EQ(suche->WxListe->GetItemText(0, SuchListe::NAME), L"ZIMMER MÜLLER, \"alt\"");
    // The first record went into the last row, the second behind it.
    EXPECT_EQ(suche->WxListe->GetItemText(0, SuchListe::ZEILE), std::to_string(vorher + 1));
    // F3 goes to it: the search showed nothing in the blanked table yet.
    frame_->WxLogGrid->GoToCell(0, 0);
    menu(ID_MNU_WEITERSUCHEN);
    EXPECT_EQ(frame_->WxLogGrid->GetGridCursorRow(), vorher);
    EXPECT_TRUE(schliessen_anfragen());
}

TEST_F(SucheTest, RedRowsAndATimeSpanTypedWrongIsRefused)
{
    senden("RX;050;001;064;226;001;000;001");
    senden("RX;020;001;064;226;001;000;129");
    const int rot = zeilen() - 1;
    senden("RX;060;004;001;002;003;004;016");  // status 16: not logged
    senden("RX;060;004;001;002;003;004;017");
    const int pilotton = zeilen() - 1;
    menu(ID_MNU_SUCHEN);
    SuchFenster* suche = frame_->WxSuche;
    suche->WxNurRote->SetValue(true);
    knopf(suche);
    ASSERT_TRUE(warte_bis([&] { return suche->WxAnzahl->GetLabel() == "2 Treffer"; }, 5000));
    EXPECT_EQ(suche->WxListe->GetItemText(0, SuchListe::ZEILE), std::to_string(rot + 1));
    EXPECT_EQ(suche->WxListe->GetItemText(1, SuchListe::ZEILE), std::to_string(pilotton + 1));

    // A span from today's first second on holds them; a time that is none is said so.
    suche->WxZeitraum->SetValue(true);
    suche->WxVon->Enable();
    suche->WxVon->SetValue(wxString::FromUTF8(zelle(rot, 0).substr(0, 10)));
    knopf(suche);
    ASSERT_TRUE(warte_bis([&] { return suche->WxAnzahl->GetLabel() == "2 Treffer"; }, 5000));
    suche->WxBis->SetValue("2024/13/01");
    wxTEST_DIALOG(knopf(suche),
                  Meldung(wxString::FromUTF8("Der Zeitpunkt \"2024/13/01\" wurde nicht erkannt. Beispiele: "
                                             "2024/03/05, 2024/03/05 14:07, 05.03.2024 14:07:09"),
                          "Suchen"));
    EXPECT_EQ(suche->WxAnzahl->GetLabel(), "2 Treffer");
    EXPECT_TRUE(schliessen_anfragen());
}

} // namespace
