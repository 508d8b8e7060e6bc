#include "calllog/journal.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>
#include <system_error>

#include "common/textfile.h"

namespace {

const char ANFANG[] = "ZEV_journal_";
const char ENDE[] = ".csv";

// Rows that arrive while one batch is written go out together, this much later at most.
constexpr std::chrono::milliseconds SAMMELZEIT(200);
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
    // Newest first; of two written in the same second the later start (name) is newer.
    std::sort(dateien.begin(), dateien.end(), [](const JournalDatei& x, const JournalDatei& y) {
        return x.alter != y.alter ? x.alter < y.alter : x.name > y.name;
    });
    std::vector<std::string> weg;
    uint64_t summe = 0;
    for (const JournalDatei& d : dateien) {
        summe += d.groesse;
        if (d.alter > JOURNAL_MAX_SEKUNDEN || summe > JOURNAL_MAX_BYTES)
            weg.push_back(d.name);
    }
    return weg;
}

Journal::Journal(Pfad ordner, std::string name)
    : ordner_(std::move(ordner)), name_(std::move(name))
{
    thread_ = std::thread([this] { schreiber(); });
}

Journal::~Journal()
{
    beenden();
}

void Journal::eintragen(Zeile&& zeile)
{
    bool wecken;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (ende_)
            return;
        // The writer waits only while the queue is empty.
        wecken = warteschlange_.empty();
        warteschlange_.push_back(std::move(zeile));
    }
    if (wecken)
        wecker_.notify_one();
}

void Journal::beenden()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ende_ = true;
    }
    wecker_.notify_one();
    if (thread_.joinable())
        thread_.join();
}

void Journal::schreiber()
{
    // Removing old journals may fail; this run's journal does not depend on it.
    try {
        aufraeumen();
    } catch (const std::exception&) {
    }
    std::vector<Zeile> zeilen;
    std::unique_lock<std::mutex> lock(mutex_);
    const auto arbeit = [&] { return ende_ || !warteschlange_.empty(); };
    for (;;) {
        if (!ungesichert_) {
            wecker_.wait(lock, arbeit);
        } else if (!wecker_.wait_for(lock, SICHERN_ABSTAND, arbeit)) {
            lock.unlock();
            sichern();
            lock.lock();
            continue;
        }
        zeilen.swap(warteschlange_);
        const bool letzte = ende_;
        lock.unlock();
        schreiben(zeilen);
        zeilen.clear();
        lock.lock();
        if (letzte)
            break;
        wecker_.wait_for(lock, SAMMELZEIT, [&] { return ende_; });
    }
    lock.unlock();
    sichern();
    if (datei_) {
        const bool ok = std::fclose(datei_) == 0;
        datei_ = nullptr;
        if (!ok)
            aufgeben(pfad_, errno);
    }
}

void Journal::aufraeumen()
{
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<JournalDatei> dateien;
    const auto jetzt = fs::file_time_type::clock::now();
    for (fs::directory_iterator it(ordner_, ec), ende; !ec && it != ende; it.increment(ec)) {
        const std::string name = it->path().filename().u8string();
        std::error_code fehler;
        if (!ist_journal_name(name) || !it->is_regular_file(fehler))
            continue;
        const auto geschrieben = it->last_write_time(fehler);
        const uint64_t groesse = it->file_size(fehler);
        if (fehler)
            continue;
        const auto alter = std::chrono::duration_cast<std::chrono::seconds>(jetzt - geschrieben);
        dateien.push_back({name, int64_t(alter.count()), groesse});
    }
    for (const std::string& name : journale_zum_entfernen(std::move(dateien), name_))
        fs::remove(ordner_ / fs::u8path(name), ec);
}

bool Journal::oeffnen()
{
    std::error_code ec;
    std::filesystem::create_directories(ordner_, ec);
    if (ec) {
        aufgeben(ordner_, ec.value());
        return false;
    }
    // A name another run already took gets a number, so no file is written by two.
    const std::string stamm = name_.substr(0, name_.size() - (sizeof ENDE - 1));
    for (int n = 1; n <= 99; ++n) {
        pfad_ = ordner_ / (n == 1 ? name_ : stamm + "_" + std::to_string(n) + ENDE);
        datei_ = datei_neu_oeffnen(pfad_);
        if (datei_)
            return true;
        if (errno != EEXIST || n == 99) {
            aufgeben(pfad_, errno);
            return false;
        }
    }
    return false;
}

void Journal::schreiben(const std::vector<Zeile>& zeilen)
{
    if (aufgegeben_ || zeilen.empty() || (!datei_ && !oeffnen()))
        return;
    // The bytes a save of these rows writes.
    bytes_.clear();
    try {
        for (const Zeile& zeile : zeilen) {
            const Telegramm* telegramm = std::get_if<Telegramm>(&zeile);
            textmodus_schreiben(log_record_text(telegramm ? zellen_texte(*telegramm) : std::get<LogRecord>(zeile)),
                                bytes_);
        }
    } catch (const std::bad_alloc&) {
        // Out of memory ends the journal, not the program.
        bytes_ = std::string();
        aufgeben(pfad_, ENOMEM);
        return;
    }
    // Handed to the system now: a killed program loses nothing written here.
    if (std::fwrite(bytes_.data(), 1, bytes_.size(), datei_) != bytes_.size()
        || std::fflush(datei_) != 0) {
        aufgeben(pfad_, errno);
        return;
    }
    ungesichert_ = true;
    if (std::chrono::steady_clock::now() - gesichert_ >= SICHERN_ABSTAND)
        sichern();
}

void Journal::sichern()
{
    const bool offen = ungesichert_ && datei_;
    ungesichert_ = false;
    if (!offen)
        return;
    gesichert_ = std::chrono::steady_clock::now();
    if (!datei_auf_platte(datei_))
        aufgeben(pfad_, errno);
}

void Journal::aufgeben(const Pfad& pfad, int fehler)
{
    std::fprintf(stderr, "zev-datalogger: cannot write the journal %s: %s; this run is not journalled\n",
                 pfad.u8string().c_str(), std::generic_category().message(fehler).c_str());
    aufgegeben_ = true;
    if (datei_)
        std::fclose(datei_);
    datei_ = nullptr;
}

std::unique_ptr<Journal> journal_starten()
{
    const char* aus = std::getenv("ZEV_NO_JOURNAL");
    if (aus && *aus && std::strcmp(aus, "0") != 0)
        return nullptr;
    const Pfad daten = daten_ordner();
    if (daten.empty()) {
        std::fprintf(stderr, "zev-datalogger: no data folder for the journal; this run is not journalled\n");
        return nullptr;
    }
    const time_t jetzt = time(nullptr);
    const std::tm start = *localtime(&jetzt);
    try {
        return std::make_unique<Journal>(daten / "journal", journal_name(start));
    } catch (const std::system_error& e) {
        std::fprintf(stderr, "zev-datalogger: cannot start the journal: %s; this run is not journalled\n",
                     e.what());
        return nullptr;
    }
}
