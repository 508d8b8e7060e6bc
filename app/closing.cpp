#include "app/frame.h"
#include "calllog/journal.h"
#include "directory/teilnehmer.h"

namespace {

// How long closing waits for the journal to reach its file.
constexpr std::chrono::milliseconds JOURNAL_ENDE_WARTEN{2000};
// How long closing waits for the broker to take what is left; the rest goes
// with the next start.
constexpr std::chrono::milliseconds BROKER_ENDE_WARTEN{2000};

} // namespace

void ZEV_DataLoggerFrm::OnClose(wxCloseEvent&)
{
    schliessen();
}

void ZEV_DataLoggerFrm::Mnubeenden1008Click(wxCommandEvent&)
{
    schliessen();
}

void ZEV_DataLoggerFrm::schliessen()
{
    // Yes saves and keeps the window open; the user closes again afterwards.
    if (dataChange && WxSavePromptDialog->ShowModal() == wxID_YES) {
        speichern_unter();
        return;
    }
    beenden();
}

void ZEV_DataLoggerFrm::beenden()
{
    // A close request that comes while the window is closing changes nothing.
    if (beendet_)
        return;
    beendet_ = true;
    verbindung_trennen();
    // The last rows reach the journal before the window goes, but a disk that
    // stalls does not hold the exit: the rows are in the table and any save.
    if (journal)
        journal->beenden(JOURNAL_ENDE_WARTEN);
    broker_beenden(BROKER_ENDE_WARTEN);
    journal.reset();
    Destroy();
}

bool ZEV_DataLoggerFrm::speichern_erlaubt(const Pfad& path)
{
    // Replacing the running journal would leave it writing into a file
    // without a name: everything logged afterwards would be lost.
    if (!journal || !journal->ist_datei(path))
        return true;
    schreibfehler();
    return false;
}
