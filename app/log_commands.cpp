#include <ctime>
#include <new>

#include <wx/utils.h>

#include "app/frame.h"
#include "calllog/log_table.h"
#include "calllog/logfile.h"
#include "common/ortszeit.h"
#include "common/programm.h"

extern time_t d;
extern struct tm local;

void ZEV_DataLoggerFrm::Mnusubmenuitem61007Click(wxCommandEvent&)
{
    d = time(nullptr);
    local = ortszeit(d);
    // Rows that arrive while the dialog is open are not part of this log.
    const size_t n = size_t(WxLogGrid->GetNumberRows());
    WxLogSaveDialog->SetFilename(wxString::FromUTF8(log_default_name(local)));
    const Pfad path = datei_waehlen(WxLogSaveDialog);
    if (path.empty() || !speichern_erlaubt(path))
        return;

    const LogRows& rows = log_table()->rows();
    bool ok;
    {
        wxBusyCursor busy;
        ok = log_speichern(path, n, [&](size_t i) { return rows.cells(i); });
    }
    if (!ok)
        schreibfehler();
}

void ZEV_DataLoggerFrm::Mnusubmenuitem51006Click(wxCommandEvent&)
{
    const Pfad path = datei_waehlen(WxLogOpenDialog);
    if (path.empty())
        return;
    const auto zu_gross_melden = [this] {
        wxMessageDialog(this, wxString::FromUTF8("Die Datei ist zu groß und wurde nicht geladen."),
                        FEHLER_TITEL, wxOK)
            .ShowModal();
    };
    wxBusyCursor busy;
    LogUmfang umfang;
    switch (log_pruefen(path, speicher_verfuegbar(), umfang)) {
    case LogPruefung::nicht_lesbar: return;
    case LogPruefung::zu_gross: zu_gross_melden(); return;
    case LogPruefung::ok: break;
    }

    WxLogGrid->BeginBatch();
    WxLogGrid->ClearGrid();
    LogTable* table = log_table();
    LogRows& rows = table->rows();
    // Each record fills the last row, then one empty row follows it.
    size_t k = 0;
    // Other programs may take the memory meanwhile: then the rows read so far
    // stay and the user is told, rather than the program ending.
    bool voll = false;
    LogGelesen gelesen = LogGelesen::ganz;
    try {
        gelesen = log_lesen(path, umfang, [&](LogRecord& record) {
            rows.set_cells(rows.size() - 1, record);
            rows.append(1);
            ++k;
        });
    } catch (const std::bad_alloc&) {
        voll = true;
    }
    table->rows_appended(k);
    WxLogGrid->EndBatch();
    zeilenkoepfe_anpassen();
    WxLogGrid->ForceRefresh();
    if (voll)
        zu_gross_melden();
    else if (gelesen == LogGelesen::veraendert)
        wxMessageDialog(this,
                        wxString::Format(L"Die Datei hat sich beim Lesen verändert; %llu Zeilen gelesen.",
                                         static_cast<unsigned long long>(k)),
                        "Hinweis", wxOK)
            .ShowModal();
}
