#include "tests/gui/gui_test.h"

#include <algorithm>
#include <filesystem>
#include <functional>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>

#include "app/ids.h"
#include "app/version.h"
#include "calllog/log_renderer.h"
#include "calllog/log_table.h"
#include "calllog/texte.h"

namespace {

using WindowTest = GuiTest;

TEST_F(WindowTest, FixedWindowWithItsMenusAndReadOnlyTable)
{
    starten();
    EXPECT_EQ(frame_->GetTitle(), ZEV_TITEL);
    EXPECT_EQ(frame_->GetId(), 1);
    EXPECT_EQ(frame_->GetSize(), wxSize(800, 591));
    EXPECT_FALSE(frame_->HasFlag(wxRESIZE_BORDER));
    EXPECT_FALSE(frame_->HasFlag(wxMAXIMIZE_BOX));
    EXPECT_TRUE(frame_->HasFlag(wxCLOSE_BOX | wxMINIMIZE_BOX | wxCAPTION));

    struct Eintrag {
        int menu;
        int id;
        const wchar_t* text;
    } eintraege[] = {
        {0, ID_MNU_LOG_OPEN, L"Öffnen"},
        {0, ID_MNU_LOG_SAVE, L"Speichern"},
        {0, ID_MNU_EXIT, L"Beenden"},
        {1, ID_MNU_CONFIG_OPEN, L"Öffnen"},
        {1, ID_MNU_CONFIG_SAVE, L"Speichern"},
        {1, ID_MNU_CONFIG_SAVE_AS, L"Speichern unter..."},
        {1, ID_MNU_PAG_ADD, L".pag Datei Hinzufügen"},
        {2, ID_MNU_UEBERSICHT, L"Teilnehmerübersicht"},
        {2, ID_MNU_BROKER, L"Broker..."},
        {2, ID_MNU_VERZEICHNIS, L"Teilnehmerverzeichnis..."},
        {2, ID_MNU_PRUEFUNGEN, L"Prüfungen..."},
        {2, ID_MNU_SUCHEN, L"Suchen..."},
        {2, ID_MNU_WEITERSUCHEN, L"Weitersuchen"},
        {2, ID_MNU_RUECKWAERTS, L"Rückwärts weitersuchen"},
    };
    wxMenuBar* bar = frame_->GetMenuBar();
    ASSERT_EQ(bar->GetMenuCount(), 3u);
    EXPECT_EQ(bar->GetMenuLabelText(0), "Datei");
    EXPECT_EQ(bar->GetMenuLabelText(1), "Konfiguration");
    EXPECT_EQ(bar->GetMenuLabelText(2), "Ansicht");
    int position[3] = {0, 0, 0};
    for (const Eintrag& e : eintraege) {
        wxMenuItem* item = bar->GetMenu(size_t(e.menu))->FindItemByPosition(size_t(position[e.menu]++));
        EXPECT_EQ(item->GetId(), e.id);
        EXPECT_EQ(item->GetItemLabelText(), e.text);
    }
    EXPECT_EQ(bar->GetMenu(0)->GetMenuItemCount(), 3u);
    EXPECT_EQ(bar->GetMenu(1)->GetMenuItemCount(), 4u);
    EXPECT_EQ(bar->GetMenu(2)->GetMenuItemCount(), 7u);
    // Datei and Konfiguration keep their items without keys.
    for (size_t m = 0; m < 2; ++m)
        for (const wxMenuItem* item : bar->GetMenu(m)->GetMenuItems())
            EXPECT_EQ(item->GetAccel(), nullptr) << item->GetItemLabelText();

    wxGrid* grid = frame_->WxLogGrid;
    EXPECT_EQ(grid->GetId(), ID_GRID);
    EXPECT_FALSE(grid->IsEditable());
    ASSERT_EQ(grid->GetNumberCols(), 4);
    const char* labels[] = {"Zeitstempel", "Name", "Adresse", "Rufart"};
    const int widths[] = {150, 200, 150, 200};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(grid->GetColLabelValue(c), labels[c]);
        EXPECT_EQ(grid->GetColSize(c), widths[c]);
    }
    EXPECT_EQ(grid->GetRowSize(0), 20);
    EXPECT_EQ(grid->GetRowLabelSize(), 30);
    EXPECT_EQ(grid->GetColLabelSize(), 20);
    EXPECT_EQ(grid->GetSelectionMode(), wxGrid::wxGridSelectCells);
}

// Whether the label column shows `zeilen` row numbers whole, and no wider than
// its 30 pixels or, beyond them, than the widest number of as many digits.
void erwarte_passende_zeilenkoepfe(wxGrid* grid, int zeilen)
{
    const wxFont font = grid->GetLabelFont();
    const auto breite = [&](const wxString& text) {
        int w = 0, h = 0;
        grid->GetTextExtent(text, &w, &h, nullptr, nullptr, &font);
        return w;
    };
    const wxString letzte = wxString::Format("%d", zeilen);
    int breiteste = 0;
    for (char ziffer = '0'; ziffer <= '9'; ++ziffer)
        breiteste = std::max(breiteste, breite(wxString(letzte.length(), ziffer)));
    // The label's border takes two pixels on either side, and the last pixel
    // of a digit's box is blank.
    EXPECT_GE(grid->GetRowLabelSize(), breite(letzte) + 3) << zeilen << " rows";
    EXPECT_EQ(grid->GetRowLabelSize(), std::max(30, breiteste + 3)) << zeilen << " rows";
}

TEST_F(WindowTest, RowLabelsWidenWhenTheNumbersNoLongerFit)
{
    hidsim::plug();
    starten();
    wxGrid* grid = frame_->WxLogGrid;
    // The numbers up to 999 fit the 30 pixels the column starts with.
    const wxFont font = grid->GetLabelFont();
    int w = 0, h = 0;
    grid->GetTextExtent("999", &w, &h, nullptr, nullptr, &font);
    ASSERT_LE(w + 3, 30);

    // Rows appended while reading: the telegram's row makes it `zeilen` rows.
    LogTable* table = frame_->log_table();
    for (int anzahl : {999, 1000, 1000000}) {
        const size_t dazu = size_t(anzahl - 1 - zeilen());
        table->rows().append(dazu);
        table->rows_appended(dazu);
        senden("RX;050;001;064;226;001;000;001");
        ASSERT_EQ(zeilen(), anzahl);
        // The labels are fitted with the update that shows the new row.
        ASSERT_TRUE(warte_bis([&] { return grid->IsVisible(anzahl - 1, 0, true); }));
        erwarte_passende_zeilenkoepfe(grid, anzahl);
    }
}

TEST_F(WindowTest, AnUpdateShowsWhatARepaintOfEverythingShows)
{
    // An update that draws only what changed, moving what was drawn before,
    // must leave the screen as a full repaint would: also after the user
    // selected, moved the cursor, scrolled or widened a column, and after a
    // connection row that the window's bottom cut scrolls into view; the
    // corner as well.
    hidsim::plug();
    starten();
    wxGrid* grid = frame_->WxLogGrid;
    // The connection's rows come from the link's own timer and thread.
    const auto bis_zeile_kommt = [&](void (*stecken)()) {
        const int vorher = zeilen();
        stecken();
        ASSERT_TRUE(warte_bis([&] { return zeilen() > vorher; }));
    };
    const struct {
        const char* was;
        std::function<void()> tun;
        int berichte;
    } schritte[] = {
        {"the first", [] {}, 30},
        {"one", [] {}, 1},
        {"three", [] {}, 3},
        {"one more", [] {}, 1},
        {"a page of", [] {}, 40},
        {"two", [] {}, 2},
        {"a selected row", [&] { grid->SelectRow(zeilen() - 3); }, 2},
        {"the cursor moved", [&] { grid->SetGridCursor(zeilen() - 2, 1); }, 1},
        {"a page up", [&] { grid->MovePageUp(); }, 3},
        {"the top", [&] { grid->Scroll(0, 0); }, 2},
        {"the last row", [&] { grid->GoToCell(zeilen() - 1, 0); }, 2},
        {"a wider column", [&] { grid->SetColSize(1, grid->GetColSize(1) + 7); }, 2},
        {"scrolled right", [&] { grid->Scroll(2, -1); }, 2},
        {"the receiver unplugged", [&] { bis_zeile_kommt(hidsim::unplug); }, 0},
        {"the receiver plugged in", [&] { bis_zeile_kommt(hidsim::plug); }, 2},
    };
    int n = 0;
    for (const auto& schritt : schritte) {
        SCOPED_TRACE(::testing::Message() << schritt.was << ", then " << schritt.berichte << " reports");
        schritt.tun();
        laufen_lassen(50);
        for (int i = 0; i < schritt.berichte; ++i, ++n)
            senden(n % 7 == 3 ? "RX;050;001;064;226;001;000;129" : "RX;050;001;064;226;001;000;001");
        ASSERT_TRUE(warte_bis([&] { return grid->GetBatchCount() == 0; }));
        laufen_lassen(50);
        std::vector<wxImage> bilder;
        wxWindow* const fenster[] = {grid->GetGridWindow(), grid->GetGridRowLabelWindow(),
                                     grid->GetGridColLabelWindow(), grid->GetGridCornerLabelWindow()};
        for (wxWindow* f : fenster)
            bilder.push_back(fertiges_bild(f));
        grid->Refresh();
        for (size_t i = 0; i < bilder.size(); ++i)
            EXPECT_TRUE(gleich(bilder[i], fertiges_bild(fenster[i]))) << "window " << i;
    }
}

TEST_F(WindowTest, TextsDrawnFromKeptLayoutsLookAsTheToolkitDrawsThem)
{
    // The log's cells and labels draw their texts from layouts kept between
    // repaints, and numbers, times and addresses from glyphs shaped once a
    // character: the same pixels and sizes as DrawText and GetTextExtent, in
    // the cells' and the labels' fonts and colours, drawn anew and again. The
    // larger sizes stand for the cells' font at 144 and 192 dpi; an underlined
    // font and texts with other characters are laid out.
    hidsim::plug();
    starten();
    wxGrid* grid = frame_->WxLogGrid;
    Texte texte;
    const std::string texts[] = {"2026/12/16 05:43:30", "Teilnehmer 0815", "064 226", "12345",
                                 u8"Prüfgerät Süd ÄÖÜß", "Verbindung getrennt", "7", " 1", "1 ", "  1234561",
                                 "-0.5", "11:11/11", "10 Min", "7.7-"};
    const wxFont zelle = grid->GetDefaultCellFont();
    wxFont unterstrichen = zelle;
    unterstrichen.SetUnderlined(true);
    const wxFont fonts[] = {zelle,
                            grid->GetLabelFont(),
                            zelle.Scaled(1.5f),
                            zelle.Scaled(2.0f),
                            zelle.Bold(),
                            zelle.Italic(),
                            wxFontInfo(10.5).Family(wxFONTFAMILY_ROMAN),
                            wxFontInfo(11).Family(wxFONTFAMILY_TELETYPE),
                            unterstrichen};
    for (const wxFont& font : fonts)
        for (const wxColour& farbe : {*wxBLACK, *wxRED, grid->GetLabelTextColour()})
            for (const std::string& text : texts)
                for (int mal = 0; mal < 2; ++mal) {
                    SCOPED_TRACE(text + " " + farbe.GetAsString().utf8_string() + " " +
                                 font.GetNativeFontInfoDesc().utf8_string());
                    const auto malen = [&](bool behalten) {
                        wxBitmap bitmap(400, 60, 24);
                        wxMemoryDC dc(bitmap);
                        dc.SetBackground(*wxWHITE_BRUSH);
                        dc.Clear();
                        dc.SetFont(font);
                        dc.SetTextForeground(farbe);
                        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
                        const wxString wx_text = wxString::FromUTF8(text);
                        if (behalten) {
                            EXPECT_EQ(texte.messen(dc, text), dc.GetTextExtent(wx_text));
                            texte.zeichnen(dc, text, 3, 2);
                        } else {
                            dc.DrawText(wx_text, 3, 2);
                        }
                        dc.SelectObject(wxNullBitmap);
                        return bitmap.ConvertToImage();
                    };
                    EXPECT_TRUE(gleich(malen(false), malen(true)));
                }

    // A row label's border is drawn once and then copied: the same pixels as
    // the toolkit's renderer gives on the label window's background, for the
    // log's label size and another, drawn anew and copied.
    const wxColour grund = grid->GetGridRowLabelWindow()->GetBackgroundColour();
    const LogRowLabelRenderer renderer;
    for (const wxSize groesse : {wxSize(grid->GetRowLabelSize(), grid->GetDefaultRowSize()), wxSize(57, 31)})
        for (int mal = 0; mal < 2; ++mal) {
            SCOPED_TRACE(::testing::Message() << groesse.x << "x" << groesse.y << " " << mal);
            const auto malen = [&](const wxGridRowHeaderRenderer& r) {
                wxBitmap bitmap(groesse.x + 10, groesse.y + 10, 24);
                wxMemoryDC dc(bitmap);
                dc.SetBackground(wxBrush(grund));
                dc.Clear();
                wxRect rect(wxPoint(3, 4), groesse);
                r.DrawBorder(*grid, dc, rect);
                dc.SelectObject(wxNullBitmap);
                return std::make_pair(bitmap.ConvertToImage(), rect);
            };
            const auto [toolkit, innen] = malen(wxGridRowHeaderRendererDefault());
            const auto [kopiert, kopiert_innen] = malen(renderer);
            EXPECT_TRUE(gleich(toolkit, kopiert));
            EXPECT_EQ(innen, kopiert_innen);
        }

    // What lies under a label in the window is that background: the first
    // label's border there is the toolkit's, pixel by pixel.
    senden("RX;050;001;064;226;001;000;001");
    ASSERT_TRUE(warte_bis([&] { return zeilen() > 0 && grid->GetBatchCount() == 0; }));
    grid->Scroll(0, 0);
    const wxSize label(grid->GetRowLabelSize(), grid->GetRowSize(0));
    wxBitmap bitmap(label.x + 10, label.y + 10, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(wxBrush(grund));
        dc.Clear();
        wxRect rect(wxPoint(), label);
        wxGridRowHeaderRendererDefault().DrawBorder(*grid, dc, rect);
    }
    const wxImage toolkit = bitmap.ConvertToImage();
    const auto am_rand = [&](int x, int y) { return x < 2 || x >= label.x - 2 || y == 0 || y == label.y - 1; };
    const auto rand_gleich = [&](const wxImage& bild) {
        for (int y = 0; y < std::min(label.y, bild.GetHeight()); ++y)
            for (int x = 0; x < std::min(label.x, bild.GetWidth()); ++x)
                if (am_rand(x, y) && (bild.GetRed(x, y) != toolkit.GetRed(x, y) ||
                                      bild.GetGreen(x, y) != toolkit.GetGreen(x, y) ||
                                      bild.GetBlue(x, y) != toolkit.GetBlue(x, y)))
                    return false;
        return true;
    };
    // On a busy machine the label window reaches the screen late (read back
    // black until then): the screen is read until it shows the border, and
    // what it shows last is compared.
    wxImage fenster;
    warte_bis([&] {
        fenster = fertiges_bild(grid->GetGridRowLabelWindow());
        return rand_gleich(fenster);
    });
    for (int y = 0; y < label.y; ++y)
        for (int x = 0; x < std::min(label.x, fenster.GetWidth()); ++x)
            if (am_rand(x, y)) {
                SCOPED_TRACE(::testing::Message() << x << "," << y);
                EXPECT_EQ(fenster.GetRed(x, y), toolkit.GetRed(x, y));
                EXPECT_EQ(fenster.GetGreen(x, y), toolkit.GetGreen(x, y));
                EXPECT_EQ(fenster.GetBlue(x, y), toolkit.GetBlue(x, y));
            }
}

TEST_F(WindowTest, CellsTakeTheToolkitsColours)
{
    // A log cell is drawn as the toolkit's renderer draws it, in the colours
    // it picks: the row's own (black, red), the selection's, and grey in a
    // disabled table.
    hidsim::plug();
    starten();
    wxGrid* grid = frame_->WxLogGrid;
    senden("RX;050;001;064;226;001;000;001");
    senden("RX;050;001;064;226;001;000;145");
    ASSERT_TRUE(warte_bis([&] { return zeilen() >= 2 && grid->GetBatchCount() == 0; }));
    const int schwarz = zeilen() - 2, rot = zeilen() - 1;
    ASSERT_EQ(grid->GetCellTextColour(rot, 0), *wxRED);
    const struct {
        int row;
        bool selected, enabled;
    } faelle[] = {{schwarz, false, true}, {rot, false, true}, {schwarz, true, true},
                  {rot, true, true},      {rot, false, false}};
    for (const auto& f : faelle)
        for (int col = 0; col < grid->GetNumberCols(); ++col) {
            SCOPED_TRACE(::testing::Message() << f.row << " " << col << " " << f.selected << " " << f.enabled);
            grid->Enable(f.enabled);
            const wxGridCellAttrPtr attr = grid->GetOrCreateCellAttrPtr(f.row, col);
            const wxRect rect(0, 0, grid->GetColSize(col), grid->GetRowSize(f.row));
            const auto malen = [&](wxGridCellRenderer& renderer) {
                wxBitmap bitmap(rect.width, rect.height, 24);
                wxMemoryDC dc(bitmap);
                dc.SetBackground(*wxWHITE_BRUSH);
                dc.Clear();
                // Twice, as cells follow each other in one paint.
                for (int mal = 0; mal < 2; ++mal)
                    renderer.Draw(*grid, *attr, dc, rect, f.row, col, f.selected);
                dc.SelectObject(wxNullBitmap);
                return bitmap.ConvertToImage();
            };
            wxGridCellRenderer* log = attr->GetRenderer(grid, f.row, col);
            wxGridCellStringRenderer toolkit;
            EXPECT_TRUE(gleich(malen(toolkit), malen(*log)));
            log->DecRef();
        }
    grid->Enable(true);
}

TEST_F(WindowTest, RowLabelsFitALoadedLog)
{
    starten();
    std::string log;
    for (int i = 0; i < 1200; ++i)
        log += "\"a\",\"b\",\"c\",\"d\"\r";
    schreiben("gross.csv", log);
    wxTEST_DIALOG(menu(ID_MNU_LOG_OPEN), DateiDialog("Choose a file", pfad("gross.csv")));
    ASSERT_EQ(zeilen(), 1201);
    erwarte_passende_zeilenkoepfe(frame_->WxLogGrid, 1201);
}

TEST_F(WindowTest, DialogsAreMadeOnceWithTheirTitles)
{
    starten();
    struct Dialog {
        wxFileDialog* dialog;
        const wchar_t* titel;
        const char* muster;
        const char* datei;
        long stil;
    } dialoge[] = {
        {frame_->WxLogSaveDialog, L"Speichern unter...", "*.csv", "", wxFD_SAVE | wxFD_OVERWRITE_PROMPT},
        {frame_->WxConfigOpenDialog, L"Datei öffnen", "*.vlk", "", wxFD_OPEN},
        {frame_->WxConfigSaveDialog, L"Datei speichern...", "*.vlk", "konfig.vlk", wxFD_SAVE},
        {frame_->WxPagOpenDialog, L"Datei öffnen...", "*.pag", "", wxFD_OPEN},
        {frame_->WxLogOpenDialog, L"Choose a file", "*.*", "", wxFD_OPEN},
    };
    for (const Dialog& d : dialoge) {
        SCOPED_TRACE(wxString(d.titel).utf8_string());
        EXPECT_EQ(d.dialog->GetMessage(), d.titel);
        // Windows shows a bare pattern as "X files (P)|P": the filter itself is what counts.
        EXPECT_EQ(d.dialog->GetWildcard().AfterLast('|'), d.muster);
        EXPECT_EQ(d.dialog->GetFilename(), d.datei);
        EXPECT_EQ(d.dialog->GetWindowStyleFlag() & (wxFD_SAVE | wxFD_OPEN | wxFD_OVERWRITE_PROMPT | wxFD_CHANGE_DIR),
                  d.stil);
    }
    EXPECT_EQ(frame_->WxSavePromptDialog->GetCaption(), L"vor dem schließen speichern?");
}

// The same folder, however the toolkit spells it.
bool gleicher_ordner(const wxString& a, const wxString& b)
{
    return wxFileName::DirName(a).SameAs(wxFileName::DirName(b));
}

TEST_F(WindowTest, DialogsStartInTheWorkingFolderThenKeepTheLastOne)
{
    std::filesystem::create_directory(datei("anders"));
    for (const char* name : {"x.csv", "x.vlk", "x.pag"})
        schreiben(std::string("anders/") + name, "");
    starten();
    struct Dialog {
        int menu;
        const wchar_t* titel;
        const char* datei;
    } dialoge[] = {
        {ID_MNU_LOG_SAVE, L"Speichern unter...", "anders/x.csv"},
        {ID_MNU_LOG_OPEN, L"Choose a file", "anders/x.csv"},
        {ID_MNU_CONFIG_OPEN, L"Datei öffnen", "anders/x.vlk"},
        {ID_MNU_CONFIG_SAVE_AS, L"Datei speichern...", "anders/x.vlk"},
        {ID_MNU_PAG_ADD, L"Datei öffnen...", "anders/x.pag"},
    };
    for (const Dialog& d : dialoge) {
        SCOPED_TRACE(wxString(d.titel).utf8_string());
        wxString erst, dann;
        wxTEST_DIALOG(menu(d.menu), DateiDialog(d.titel, pfad(d.datei), wxID_OK, nullptr, &erst));
        wxTEST_DIALOG(menu(d.menu), DateiDialog(d.titel, pfad(d.datei), wxID_CANCEL, nullptr, &dann));
        EXPECT_TRUE(gleicher_ordner(erst, pfad(""))) << erst.utf8_string();
        EXPECT_TRUE(gleicher_ordner(dann, pfad("anders"))) << dann.utf8_string();
    }
}

} // namespace
