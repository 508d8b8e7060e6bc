#include <cstdio>

#include "app/frame.h"
#include "broker/einstellungen.h"
#include "broker/veroeffentlicher.h"
#include "calllog/journal.h"

void ZEV_DataLoggerFrm::broker_starten()
{
    BrokerEinstellungen& e = broker_einstellungen();
    if (!e.an)
        return;
    std::string fehler;
    const std::optional<BrokerAdresse> adresse = broker_adresse(e, fehler);
    if (!adresse) {
        std::fprintf(stderr, "zev-datalogger: %s Es wird nichts veröffentlicht.\n", fehler.c_str());
        return;
    }
    const Pfad daten = daten_ordner();
    if (daten.empty()) {
        std::fprintf(stderr, "zev-datalogger: kein Datenordner für das Journal; es wird nichts veröffentlicht\n");
        return;
    }
    if (!journal)
        std::fprintf(stderr, "zev-datalogger: ohne Journal wird nur veröffentlicht, was frühere Läufe hinterließen\n");
    Journal* j = journal.get();
    broker_ = std::make_unique<Veroeffentlicher>(e, *adresse, daten / "journal",
                                                 [j] { return j ? j->beilage_datei() : Pfad(); });
}

void ZEV_DataLoggerFrm::broker_beenden(std::chrono::milliseconds grenze)
{
    if (broker_)
        broker_->beenden(grenze);
    broker_.reset();
}
