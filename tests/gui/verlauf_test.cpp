#include "tests/gui/gui_test.h"

#include <wx/uiaction.h>

#include <string>
#include <vector>

#include "app/ids.h"
#include "app/uebersicht_fenster.h"
#include "app/verlauf_fenster.h"
#include "overview/uebersicht.h"

namespace {

class VerlaufFensterTest : public ZweiTeilnehmerTest {
protected:
    UebersichtListe* uebersicht()
    {
        menu(ID_MNU_UEBERSICHT);
        return frame_->WxUebersicht->WxListe;
    }
    std::vector<VerlaufFenster*> verlaeufe()
    {
        std::vector<VerlaufFenster*> offen;
        for (wxWindow* kind : frame_->GetChildren())
            if (auto* v = dynamic_cast<VerlaufFenster*>(kind); v && !v->IsBeingDeleted())
                offen.push_back(v);
        return offen;
    }
    // A double-click on an overview row, as the list reports it.
    void doppelklick(long zeile)
    {
        wxListEvent event(wxEVT_LIST_ITEM_ACTIVATED, uebersicht()->GetId());
        event.m_itemIndex = zeile;
        event.SetEventObject(uebersicht());
        uebersicht()->GetEventHandler()->ProcessEvent(event);
    }
    // Enter on an overview row, typed as a user would: the overview in front, its list focused.
    void enter(long zeile)
    {
        wxListCtrl* liste = uebersicht();
        liste->SetItemState(zeile, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                            wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        frame_->WxUebersicht->Raise();
        liste->SetFocus();
        warte_bis([&] { return wxWindow::FindFocus() && (wxWindow::FindFocus() == liste ||
                                                         wxWindow::FindFocus()->GetParent() == liste); }, 5000);
        wxUIActionSimulator().Char(WXK_RETURN);
    }
    static std::vector<std::string> spalte(VerlaufFenster* v, int s)
    {
        std::vector<std::string> out;
        for (long z = 0; z < v->WxListe->GetItemCount(); ++z)
            out.push_back(v->WxListe->GetItemText(z, s).utf8_string());
        return out;
    }
};

TEST_F(VerlaufFensterTest, OpensFromTheOverviewAndFollowsLiveTelegrams)
{
    senden("RX;050;001;064;226;001;000;001");
    senden("RX;060;004;001;002;003;004;001");
    // The button's power-on after a battery change: unnamed in the log, still its telegram.
    senden("RX;035;001;064;226;001;000;000");
    ASSERT_EQ(uebersicht()->GetItemText(0, Uebersicht::NAME), L"Zimmer Müller");
    doppelklick(0);
    ASSERT_EQ(verlaeufe().size(), 1u);
    VerlaufFenster* v = verlaeufe()[0];
    EXPECT_TRUE(v->IsShown());
    EXPECT_EQ(v->GetTitle(), L"Verlauf: Zimmer Müller 123456");
    const char* koepfe[] = {"Zeitstempel", "Rufart", "Status", "Signal"};
    ASSERT_EQ(v->WxListe->GetColumnCount(), int(std::size(koepfe)));
    for (int s = 0; s < v->WxListe->GetColumnCount(); ++s) {
        wxListItem kopf;
        kopf.SetMask(wxLIST_MASK_TEXT);
        v->WxListe->GetColumn(s, kopf);
        EXPECT_EQ(kopf.GetText(), koepfe[s]);
    }
    EXPECT_EQ(spalte(v, Verlauf::RUFART), (std::vector<std::string>{"Taster REQ", "POR Taster REQ"}));
    EXPECT_EQ(spalte(v, Verlauf::STATUS), (std::vector<std::string>{"1", "0"}));
    EXPECT_EQ(spalte(v, Verlauf::SIGNAL), (std::vector<std::string>{"50", "35"}));
    EXPECT_EQ(spalte(v, Verlauf::ZEIT)[1], zelle(zeilen() - 1, 0)) << "the log's time stamp";

    // It follows: the newest at the bottom, flags as the log shows them.
    senden("RX;020;001;064;226;001;000;129");
    senden("RX;070;004;001;002;003;004;001");
    ASSERT_TRUE(warte_bis([&] { return v->WxListe->GetItemCount() == 3; }, 5000));
    EXPECT_EQ(spalte(v, Verlauf::RUFART)[2], "Taster REQ low batt");
    EXPECT_EQ(spalte(v, Verlauf::SIGNAL)[2], "20");

    // Enter on the other row opens a second history beside it; the same participant's raises the open one.
    enter(1);
    ASSERT_TRUE(warte_bis([&] { return verlaeufe().size() == 2; }, 5000));
    VerlaufFenster* zentrale = verlaeufe()[1];
    EXPECT_EQ(zentrale->GetTitle(), L"Verlauf: Zentrale 67305985");
    EXPECT_EQ(spalte(zentrale, Verlauf::SIGNAL), (std::vector<std::string>{"60", "70"}));
    doppelklick(0);
    EXPECT_EQ(verlaeufe().size(), 2u);

    // "Im Log zeigen" selects the telegram's row in the main table.
    v->WxListe->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    wxCommandEvent knopf(wxEVT_BUTTON, v->WxImLogZeigen->GetId());
    knopf.SetEventObject(v->WxImLogZeigen);
    v->WxImLogZeigen->GetEventHandler()->ProcessEvent(knopf);
    const int zeile = int(v->verlauf().zeile(0));
    EXPECT_EQ(zelle(zeile, 3), "Taster REQ");
    EXPECT_EQ(frame_->WxLogGrid->GetGridCursorRow(), zeile);
    EXPECT_TRUE(frame_->WxLogGrid->IsInSelection(zeile, 0));
    EXPECT_TRUE(frame_->WxLogGrid->IsVisible(zeile, 0));

    // They go with the main window.
    EXPECT_TRUE(schliessen_anfragen());
}

} // namespace
