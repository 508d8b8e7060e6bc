#include "calllog/journal.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <condition_variable>
#include <iterator>
#include <mutex>
#include <new>
#include <system_error>
#include <type_traits>

#include "common/ortszeit.h"
#include "common/textfile.h"
#include "common/programm.h"

namespace {

const char ANFANG[] = "ZEV_journal_";
const char ENDE[] = ".csv";

// Rows that arrive while one batch is written go out together, this much later
// at most. Half the 0.2 s a kill may cost: the rest is left for a busy machine
// that is slow to run the writer again.
constexpr std::chrono::milliseconds SAMMELZEIT(100);
// Written rows reach the disk itself this much later at most, so that a power
// cut takes no more than the last second either.
constexpr std::chrono::seconds SICHERN_ABSTAND(1);

bool ziffern(const std::string& s, size_t von, size_t n)
{
    if (von + n > s.size() || n == 0)
        return false;
    for (size_t i = von; i < von + n; ++i)
        if (!std::isdigit(static_cast<unsigned char>(s[i])))
            return false;
    return true;
}

// The rows come first among the entries, as in Zeile.
static_assert(std::is_same_v<std::variant_alternative_t<0, Journal::Eintrag>, Telegramm>
              && std::is_same_v<std::variant_alternative_t<1, Journal::Eintrag>, LogRecord>);

} // namespace

std::string journal_name(const std::tm& start)
{
    char zeit[32];
    std::strftime(zeit, sizeof zeit, "%Y_%m_%d_%H%M%S", &start);
    return ANFANG + std::string(zeit) + ENDE;
}

bool ist_journal_name(const std::string& name)
{
    // ANFANG, "YYYY_MM_DD_hhmmss", optionally "_" and a number, ENDE.
    const size_t a = sizeof ANFANG - 1, e = sizeof ENDE - 1;
    if (name.size() < a + 17 + e || name.compare(0, a, ANFANG) != 0
        || name.compare(name.size() - e, e, ENDE) != 0)
        return false;
    const std::string mitte = name.substr(a, name.size() - a - e);
    const bool zeit = ziffern(mitte, 0, 4) && mitte[4] == '_' && ziffern(mitte, 5, 2)
                      && mitte[7] == '_' && ziffern(mitte, 8, 2) && mitte[10] == '_'
                      && ziffern(mitte, 11, 6);
    if (!zeit)
        return false;
    return mitte.size() == 17 || (mitte[17] == '_' && ziffern(mitte, 18, mitte.size() - 18));
}

std::vector<std::string> journale_zum_entfernen(std::vector<JournalDatei> dateien,
                                                const std::string& aktuell)
{
    dateien.erase(std::remove_if(dateien.begin(), dateien.end(),
                                 [&](const JournalDatei& d) {
                                     return d.name == aktuell || !ist_journal_name(d.name);
                                 }),
                  dateien.end());
    // A clock set back makes times in the future: such a journal is new.
    for (JournalDatei& d : dateien)
        d.alter = std::max<int64_t>(d.alter, 0);
    // Newest first; of two written in the same second the later start (name) is newer.
    std::sort(dateien.begin(), dateien.end(), [](const JournalDatei& x, const JournalDatei& y) {
        return x.alter != y.alter ? x.alter < y.alter : x.name > y.name;
    });
    std::vector<std::string> weg;
    uint64_t summe = 0;
    for (size_t i = 0; i < dateien.size(); ++i) {
        const JournalDatei& d = dateien[i];
        summe += d.groesse;
        const bool behalten = d.offen || d.ungesendet || i < JOURNAL_BEHALTEN_ANZAHL
                              || d.alter < JOURNAL_BEHALTEN_SEKUNDEN;
        if (!behalten && (d.alter > JOURNAL_MAX_SEKUNDEN || summe > JOURNAL_MAX_BYTES))
            weg.push_back(d.name);
    }
    return weg;
}

struct Journal::Werk {
    Werk(Pfad o, std::string n, Beilage b, Ungesendet u)
        : ordner(std::move(o)), name(std::move(n)), beilage(std::move(b)), ungesendet(std::move(u))
    {
    }

    void schreiber();
    void aufraeumen();
    bool oeffnen();
    void beilage_oeffnen();
    void schreiben(const std::vector<Eintrag>& zeilen);
    void datei_schreiben(const std::vector<Eintrag>& zeilen);
    void beilage_schreiben(size_t zeilen);
    void sichern();
    // Drops every row of this run from here on and stops writing the file;
    // the companion goes on, so what it is for still gets the later rows.
    void aufgeben(const Pfad& pfad, int fehler);
    // Says once on stderr that this run is not journalled, and why.
    void melden(const Pfad& pfad, const std::string& grund);

    const Pfad ordner;
    const std::string name;
    // The writer's; set once, by the constructor or by beilage_setzen().
    Beilage beilage;
    // Handed over by beilage_setzen(), under the mutex.
    Beilage beilage_neu;
    // The same for the store.
    std::shared_ptr<Ablage> ablage, ablage_neu;
    const Ungesendet ungesendet;

    mutable std::mutex mutex;
    std::condition_variable wecker;
    std::vector<Eintrag> warteschlange;
    // When the oldest row in the queue came.
    std::chrono::steady_clock::time_point wartet_seit;
    bool ende = false;
    // Rows were dropped because the disk does not keep up.
    bool uebergelaufen = false;
    bool gemeldet = false;
    // The file while it is open, for ist_datei(), and its companion.
    Pfad offen, beilage_offen;
    // The writer has closed the file and ends.
    bool fertig = false;
    std::condition_variable fertig_wecker;

    // The writer's alone.
    Pfad pfad;
    std::FILE* datei = nullptr;
    std::FILE* beilage_datei = nullptr;
    // A journal given up stays open, unwritten, for its lock: no other
    // instance takes its companion for an ended run's while this one writes it.
    std::FILE* gesperrt = nullptr;
    std::string lauf;
    bool aufgegeben = false;
    // Bytes of whole rows in the file: a failed write is cut back to this.
    uint64_t laenge = 0, beilage_laenge = 0;
    // Rows the companion could not take since its last good write.
    uint64_t beilage_verloren = 0;
    // A failed write could not be cut back: the companion ends in part of a row.
    bool beilage_zerrissen = false;
    // Written rows not yet on the disk itself, and when they last were.
    bool ungesichert = false;
    std::chrono::steady_clock::time_point gesichert;
    std::string bytes, beilage_bytes;
};

Journal::Journal(Pfad ordner, std::string name, Beilage beilage, Ungesendet ungesendet)
    : werk_(std::make_shared<Werk>(std::move(ordner), std::move(name), std::move(beilage), std::move(ungesendet)))
{
    thread_ = std::thread([werk = werk_] { werk->schreiber(); });
}

Journal::~Journal()
{
    beenden();
}

void Journal::eintragen(Zeile&& zeile)
{
    eintragen(std::visit([](auto&& z) { return Eintrag(std::move(z)); }, std::move(zeile)));
}

void Journal::eintragen(Eintrag&& zeile)
{
    Eintrag* eine = &zeile;
    eintragen(eine, 1);
}

void Journal::eintragen(std::vector<Eintrag>&& eintraege)
{
    eintragen(eintraege.data(), eintraege.size());
    eintraege.clear();
}

void Journal::eintragen(Eintrag* eintraege, size_t anzahl)
{
    if (anzahl == 0)
        return;
    Werk& w = *werk_;
    bool wecken = false, ueberlauf = false;
    Pfad wo;
    {
        std::lock_guard<std::mutex> lock(w.mutex);
        if (w.ende || w.uebergelaufen)
            return;
        const auto jetzt = std::chrono::steady_clock::now();
        if (!w.warteschlange.empty() && jetzt - w.wartet_seit > JOURNAL_MAX_STAU) {
            w.uebergelaufen = ueberlauf = true;
            std::vector<Eintrag>().swap(w.warteschlange);
            wo = w.offen.empty() ? w.ordner / w.name : w.offen;
        } else {
            // The writer waits only while the queue is empty.
            wecken = w.warteschlange.empty();
            if (wecken)
                w.wartet_seit = jetzt;
            w.warteschlange.insert(w.warteschlange.end(), std::make_move_iterator(eintraege),
                                   std::make_move_iterator(eintraege + anzahl));
        }
    }
    if (ueberlauf)
        w.melden(wo, "the disk does not keep up");
    if (wecken)
        w.wecker.notify_one();
}

bool Journal::beenden(std::chrono::milliseconds grenze)
{
    if (!thread_.joinable())
        return true;
    Werk& w = *werk_;
    {
        std::unique_lock<std::mutex> lock(w.mutex);
        w.ende = true;
        w.wecker.notify_one();
        const auto fertig = [&] { return w.fertig; };
        if (grenze == std::chrono::milliseconds::max())
            w.fertig_wecker.wait(lock, fertig);
        else if (!w.fertig_wecker.wait_for(lock, grenze, fertig)) {
            lock.unlock();
            thread_.detach();
            std::fprintf(stderr, ZEV_PROGRAMM ": das Journal in %s ist womöglich unvollständig: sein Datenträger antwortet nicht\n",
                         w.ordner.u8string().c_str());
            return false;
        }
    }
    thread_.join();
    return true;
}

bool Journal::ist_datei(const Pfad& pfad) const
{
    Pfad offen;
    {
        std::lock_guard<std::mutex> lock(werk_->mutex);
        offen = werk_->offen;
    }
    std::error_code ec;
    return !offen.empty() && std::filesystem::equivalent(pfad, offen, ec) && !ec;
}

void Journal::beilage_setzen(Beilage beilage)
{
    std::lock_guard<std::mutex> lock(werk_->mutex);
    werk_->beilage_neu = std::move(beilage);
}

void Journal::ablage_setzen(std::shared_ptr<Ablage> ablage)
{
    std::lock_guard<std::mutex> lock(werk_->mutex);
    werk_->ablage_neu = std::move(ablage);
}

std::string Journal::lauf() const
{
    return werk_->name.substr(0, werk_->name.size() - (sizeof ENDE - 1));
}

Pfad Journal::beilage_datei() const
{
    std::lock_guard<std::mutex> lock(werk_->mutex);
    return werk_->beilage_offen;
}

void Journal::Werk::schreiber()
{
    // Removing old journals may fail; this run's journal does not depend on it.
    try {
        aufraeumen();
    } catch (const std::exception&) {
    }
    std::vector<Eintrag> zeilen;
    std::unique_lock<std::mutex> lock(mutex);
    const auto arbeit = [&] { return ende || !warteschlange.empty(); };
    for (;;) {
        if (!ungesichert) {
            wecker.wait(lock, arbeit);
        } else if (!wecker.wait_for(lock, SICHERN_ABSTAND, arbeit)) {
            lock.unlock();
            sichern();
            lock.lock();
            continue;
        }
        zeilen.swap(warteschlange);
        const bool letzte = ende, ueber = uebergelaufen;
        if (beilage_neu.zeile && !beilage.zeile) {
            beilage = std::move(beilage_neu);
            beilage_neu = Beilage{};
        }
        if (ablage_neu && !ablage)
            ablage = std::move(ablage_neu);
        lock.unlock();
        if (beilage.zeile && datei && !beilage_datei && !aufgegeben)
            beilage_oeffnen();
        if (ueber && !aufgegeben) {
            aufgegeben = true;
            if (datei)
                std::fclose(datei);
            datei = nullptr;
            if (beilage_datei)
                std::fclose(beilage_datei);
            beilage_datei = nullptr;
        }
        schreiben(zeilen);
        zeilen.clear();
        lock.lock();
        if (letzte)
            break;
        wecker.wait_for(lock, SAMMELZEIT, [&] { return ende; });
    }
    lock.unlock();
    sichern();
    if (datei) {
        const bool ok = std::fclose(datei) == 0;
        datei = nullptr;
        if (!ok)
            aufgeben(pfad, errno);
    }
    if (beilage_datei)
        std::fclose(beilage_datei);
    beilage_datei = nullptr;
    if (gesperrt)
        std::fclose(gesperrt);
    gesperrt = nullptr;
    lock.lock();
    offen.clear();
    fertig = true;
    fertig_wecker.notify_all();
}

void Journal::Werk::aufraeumen()
{
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<JournalDatei> dateien;
    const auto jetzt = fs::file_time_type::clock::now();
    // The bytes of every file, to add a run's companions to its journal:
    // the budget is all that a run leaves behind.
    std::vector<std::pair<std::string, uint64_t>> alle;
    for (fs::directory_iterator it(ordner, ec), ende; !ec && it != ende; it.increment(ec)) {
        const std::string name = it->path().filename().u8string();
        std::error_code fehler;
        if (name.rfind(ANFANG, 0) != 0 || !it->is_regular_file(fehler))
            continue;
        const uint64_t groesse = it->file_size(fehler);
        alle.emplace_back(name, fehler ? 0 : groesse);
        if (!ist_journal_name(name))
            continue;
        const auto geschrieben = it->last_write_time(fehler);
        if (fehler)
            continue;
        const auto alter = std::chrono::duration_cast<std::chrono::seconds>(jetzt - geschrieben);
        dateien.push_back({name, int64_t(alter.count()), 0, datei_gesperrt(it->path()),
                           ungesendet && ungesendet(it->path())});
    }
    // Its companions: "ZEV_journal_X.*", not "ZEV_journal_X_2.*".
    const auto stamm = [](const std::string& journal) {
        return journal.substr(0, journal.size() - (sizeof ENDE - 1)) + ".";
    };
    for (JournalDatei& d : dateien) {
        const std::string s = stamm(d.name);
        for (const auto& [datei, groesse] : alle)
            if (datei.compare(0, s.size(), s) == 0)
                d.groesse += groesse;
    }
    for (const std::string& weg : journale_zum_entfernen(std::move(dateien), name)) {
        const std::string s = stamm(weg);
        for (const auto& [datei, groesse] : alle)
            if (datei.compare(0, s.size(), s) == 0)
                fs::remove(ordner / fs::u8path(datei), ec);
    }
}

bool Journal::Werk::oeffnen()
{
    std::error_code ec;
    std::filesystem::create_directories(ordner, ec);
    if (ec) {
        aufgeben(ordner, ec.value());
        return false;
    }
    // A name another run already took gets a number, so no file is written by two.
    const std::string stamm = name.substr(0, name.size() - (sizeof ENDE - 1));
    for (int n = 1; n <= 99; ++n) {
        pfad = ordner / (n == 1 ? name : stamm + "_" + std::to_string(n) + ENDE);
        datei = datei_neu_oeffnen(pfad);
        if (datei)
            break;
        if (errno != EEXIST || n == 99) {
            aufgeben(pfad, errno);
            return false;
        }
    }
    // Other instances' retention leaves a locked journal alone.
    if (!datei_sperren(datei)) {
        aufgeben(pfad, errno);
        return false;
    }
    // Every batch goes to the system in one piece: nothing of it waits in a
    // buffer that a failed write would leave behind.
    std::setvbuf(datei, nullptr, _IONBF, 0);
    lauf = pfad.stem().u8string();
    {
        std::lock_guard<std::mutex> lock(mutex);
        offen = pfad;
    }
    if (beilage.zeile)
        beilage_oeffnen();
    return true;
}

void Journal::Werk::beilage_oeffnen()
{
    Pfad beilage_pfad = pfad;
    beilage_pfad.replace_extension(beilage.endung);
    // What the companion cannot hold is lost to it, not to the journal.
    beilage_datei = datei_neu_oeffnen(beilage_pfad);
    if (!beilage_datei) {
        std::fprintf(stderr, ZEV_PROGRAMM ": kann %s nicht schreiben: %s\n", beilage_pfad.u8string().c_str(),
                     std::strerror(errno));
        // Tried once: the run goes on without it.
        beilage = Beilage{};
        return;
    }
    std::setvbuf(beilage_datei, nullptr, _IONBF, 0);
    std::lock_guard<std::mutex> lock(mutex);
    beilage_offen = beilage_pfad;
}

void Journal::Werk::schreiben(const std::vector<Eintrag>& zeilen)
{
    if (zeilen.empty())
        return;
    datei_schreiben(zeilen);
    // The store goes on whatever becomes of the file. It comes after it, so
    // a row it holds is in the journal too while both can be written.
    if (ablage) {
        ablage->schreiben(zeilen);
        ungesichert = true;
    }
}

void Journal::Werk::datei_schreiben(const std::vector<Eintrag>& zeilen)
{
    // What the store alone keeps makes no journal: a run without rows leaves none.
    const auto zeile = [](const Eintrag& e) { return e.index() < std::variant_size_v<Zeile>; };
    if (!datei && std::none_of(zeilen.begin(), zeilen.end(), zeile))
        return;
    if (!aufgegeben && !datei && !oeffnen())
        return;
    if (aufgegeben && !beilage_datei)
        return;
    // The bytes a save of these rows writes.
    bytes.clear();
    beilage_bytes.clear();
    try {
        for (const Eintrag& eintrag : zeilen) {
            const Telegramm* telegramm = std::get_if<Telegramm>(&eintrag);
            const LogRecord* zellen = std::get_if<LogRecord>(&eintrag);
            // What the store alone keeps is no row of the log.
            if (!telegramm && !zellen)
                continue;
            if (!aufgegeben)
                textmodus_schreiben(log_record_text(telegramm ? zellen_texte(*telegramm) : *zellen), bytes);
            if (beilage_datei)
                beilage.zeile(telegramm ? Zeile(*telegramm) : Zeile(*zellen), lauf, beilage_bytes);
        }
    } catch (const std::bad_alloc&) {
        // Out of memory ends the journal, not the program.
        bytes = std::string();
        beilage_bytes = std::string();
        beilage_verloren += zeilen.size();
        aufgeben(pfad, ENOMEM);
        return;
    }
    // Handed to the system now: a killed program loses nothing written here.
    if (!aufgegeben) {
        if (std::fwrite(bytes.data(), 1, bytes.size(), datei) != bytes.size()) {
            const int fehler = errno;
            // A full disk took part of a row: the file ends with the last whole one.
            datei_kuerzen(datei, laenge);
            aufgeben(pfad, fehler);
        } else {
            laenge += bytes.size();
            ungesichert = true;
        }
    }
    // The companion follows the journal: its rows are there first.
    if (beilage_datei)
        beilage_schreiben(zeilen.size());
    if (std::chrono::steady_clock::now() - gesichert >= SICHERN_ABSTAND)
        sichern();
}

void Journal::Werk::beilage_schreiben(size_t zeilen)
{
    // A row cut off by an earlier failure that could not be cut back gets
    // its end: the next row starts on a line of its own.
    if (beilage_zerrissen)
        beilage_bytes.insert(0, "\r\n");
    const size_t geschrieben = std::fwrite(beilage_bytes.data(), 1, beilage_bytes.size(), beilage_datei);
    if (geschrieben == beilage_bytes.size()) {
        beilage_laenge += beilage_bytes.size();
        beilage_zerrissen = false;
        ungesichert = true;
        if (beilage_verloren > 0)
            std::fprintf(stderr, ZEV_PROGRAMM ": %s wird wieder geschrieben; %llu Zeilen davor fehlen darin\n",
                         beilage_offen.u8string().c_str(), static_cast<unsigned long long>(beilage_verloren));
        beilage_verloren = 0;
        return;
    }
    // A full disk: the rows of this batch are lost to the companion alone,
    // and the next batch tries again.
    const int fehler = errno;
    if (beilage_verloren == 0)
        std::fprintf(stderr, ZEV_PROGRAMM ": kann %s nicht schreiben: %s; seine Zeilen fehlen darin, bis es wieder geht\n",
                     beilage_offen.u8string().c_str(), std::strerror(fehler));
    beilage_verloren += zeilen;
    if (!datei_kuerzen(beilage_datei, beilage_laenge)) {
        beilage_laenge += geschrieben;
        beilage_zerrissen = beilage_zerrissen || geschrieben > 0;
    }
}

void Journal::Werk::sichern()
{
    const bool neu = ungesichert;
    ungesichert = false;
    if (!neu)
        return;
    gesichert = std::chrono::steady_clock::now();
    if (ablage)
        ablage->sichern();
    if (beilage_datei)
        datei_auf_platte(beilage_datei);
    if (datei && !datei_auf_platte(datei))
        aufgeben(pfad, errno);
}

void Journal::Werk::aufgeben(const Pfad& wo, int fehler)
{
    melden(wo, std::generic_category().message(fehler));
    aufgegeben = true;
    if (datei && beilage_datei && !gesperrt)
        gesperrt = datei;
    else if (datei)
        std::fclose(datei);
    datei = nullptr;
    std::lock_guard<std::mutex> lock(mutex);
    offen.clear();
}

void Journal::Werk::melden(const Pfad& wo, const std::string& grund)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (gemeldet)
            return;
        gemeldet = true;
    }
    std::fprintf(stderr, ZEV_PROGRAMM ": kann das Journal %s nicht schreiben: %s; dieser Lauf kommt nicht ins Journal\n",
                 wo.u8string().c_str(), grund.c_str());
}

bool journal_abgeschaltet()
{
    const char* aus = std::getenv("ZEV_NO_JOURNAL");
    return aus && *aus && std::strcmp(aus, "0") != 0;
}

std::unique_ptr<Journal> journal_starten(Journal::Beilage beilage, Journal::Ungesendet ungesendet)
{
    if (journal_abgeschaltet())
        return nullptr;
    const Pfad daten = daten_ordner();
    if (daten.empty()) {
        std::fprintf(stderr, ZEV_PROGRAMM ": kein Datenordner für das Journal; dieser Lauf kommt nicht ins Journal\n");
        return nullptr;
    }
    const time_t jetzt = time(nullptr);
    const std::tm start = ortszeit(jetzt);
    try {
        return std::make_unique<Journal>(daten / "journal", journal_name(start), std::move(beilage),
                                         std::move(ungesendet));
    } catch (const std::system_error& e) {
        std::fprintf(stderr, ZEV_PROGRAMM ": kann das Journal nicht starten: %s; dieser Lauf kommt nicht ins Journal\n",
                     e.what());
        return nullptr;
    }
}
