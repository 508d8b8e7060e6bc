/*
 * Keeps the outgoing files that lie beside the journals and hold messages for the broker. The
 * function made by ausgang_beilage turns each journal row into one line: the letter T or E, then
 * JSON. A pointer file beside each outgoing file holds a byte offset, and whatever lies behind
 * that offset counts as unsent. AusgangLeser reads on from such an offset and gives with each
 * message the offset just behind it.
 */
#include "broker/ausgang.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <random>

#include "broker/nachricht.h"
#include "common/textfile.h"

namespace {

// Only the extension changes, so the files of one run share their stem: X.csv, X.mqtt, X.gesendet.
Pfad mit_endung(const Pfad& ausgang, const char* endung)
{
    Pfad p = ausgang;
    return p.replace_extension(endung);
}

} // namespace

Pfad zeiger_pfad(const Pfad& ausgang)
{
    return mit_endung(ausgang, ".gesendet");
}

Pfad journal_zum_ausgang(const Pfad& ausgang)
{
    return mit_endung(ausgang, ".csv");
}

Journal::Beilage ausgang_beilage(const std::string& empfaenger)
{
    // The writer thread alone calls it, in row order.
    auto nr = std::make_shared<uint64_t>(0);
    char id[16];
    // Drawn once per call and used for all its messages, so that two runs of the same name can
    // still be told apart.
    std::random_device zufall;
    std::snprintf(id, sizeof id, "-%08x", unsigned(zufall()));
    // The counter sits behind a shared_ptr so that copies of this function go on counting
    // together. Only telegrams take a number, the first one 1.
    return {AUSGANG_ENDUNG, [nr, id = std::string(id), empfaenger](const Journal::Zeile& zeile,
                                                                    const std::string& lauf, std::string& out) {
                std::string text;
                // "2026_12_16_055359-1f2e3d4c" of "ZEV_journal_2026_12_16_055359"; "_2" for a second run.
                const std::string kurz = (lauf.rfind("ZEV_journal_", 0) == 0 ? lauf.substr(12) : lauf) + id;
                if (const Telegramm* t = std::get_if<Telegramm>(&zeile)) {
                    text = "T" + telegramm_json(*t, ++*nr, kurz, empfaenger);
                } else {
                    // A connection row: its time is now, within the writer's batch.
                    const auto jetzt = std::chrono::system_clock::now();
                    const time_t sek = std::chrono::system_clock::to_time_t(jetzt);
                    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                        jetzt - std::chrono::system_clock::from_time_t(sek))
                                        .count();
                    text = "E" + ereignis_json(std::get<LogRecord>(zeile)[0], sek, unsigned(ms), kurz);
                }
                text += '\n';
                textmodus_schreiben(text, out);
            }};
}

// A pointer file that cannot be read counts as 0, which makes the whole outgoing file unsent.
// Reading stops at the first character that is no digit, such as the newline zeiger_schreiben
// adds.
uint64_t zeiger_lesen(const Pfad& ausgang)
{
    std::string text;
    if (!text_lesen(zeiger_pfad(ausgang), text, 64))
        return 0;
    uint64_t stand = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            break;
        stand = stand * 10 + uint64_t(c - '0');
    }
    return stand;
}

bool zeiger_schreiben(const Pfad& ausgang, uint64_t stand)
{
    return text_schreiben(zeiger_pfad(ausgang), std::to_string(stand) + "\n");
}

bool ausgang_ungesendet(const Pfad& journal)
{
    Pfad ausgang = journal;
    ausgang.replace_extension(AUSGANG_ENDUNG);
    std::error_code ec;
    const uint64_t groesse = std::filesystem::file_size(ausgang, ec);
    // A journal without an outgoing file sets ec and so has nothing unsent.
    return !ec && zeiger_lesen(ausgang) < groesse;
}

std::vector<Pfad> offene_ausgaenge(const Pfad& ordner, const Pfad& eigenes)
{
    namespace fs = std::filesystem;
    std::vector<Pfad> offen;
    std::error_code ec;
    // The error codes keep a file that vanishes meanwhile from throwing: trouble with one file
    // skips that file, trouble with the folder ends the search with what was found so far.
    for (fs::directory_iterator it(ordner, ec), ende; !ec && it != ende; it.increment(ec)) {
        const Pfad& p = it->path();
        std::error_code fehler;
        if (p.extension() != AUSGANG_ENDUNG || !it->is_regular_file(fehler))
            continue;
        const uint64_t groesse = it->file_size(fehler);
        if (fehler || zeiger_lesen(p) >= groesse)
            continue;
        // A file whose journal is locked is skipped unless it is the caller's own. equivalent
        // compares the files themselves, so a different spelling of the path does not matter.
        const bool eigen = !eigenes.empty() && fs::equivalent(p, eigenes, fehler);
        if (!eigen && datei_gesperrt(journal_zum_ausgang(p)))
            continue;
        offen.push_back(p);
    }
    // The names carry the start time: "X.mqtt" sorts before "X_2.mqtt".
    std::sort(offen.begin(), offen.end());
    return offen;
}

AusgangLeser::~AusgangLeser()
{
    schliessen();
}

// ab must be the start of a line, as the ende of an earlier message is.
bool AusgangLeser::oeffnen(const Pfad& pfad, uint64_t ab)
{
    schliessen();
    datei_ = datei_lesen_oeffnen(pfad);
    if (!datei_)
        return false;
    pfad_ = pfad;
    zurueck(ab);
    return true;
}

void AusgangLeser::schliessen()
{
    if (datei_)
        std::fclose(datei_);
    datei_ = nullptr;
    puffer_.clear();
    anfang_ = 0;
}

void AusgangLeser::zurueck(uint64_t ab)
{
    puffer_.clear();
    anfang_ = 0;
    // position_ is the file offset of the byte at anfang_ in puffer_; the two must move together,
    // or the ende handed out would be wrong.
    position_ = ab;
    ueberlang_ = false;
    if (datei_)
        std::fseek(datei_, long(ab), SEEK_SET);
}

// Gives the next complete message, or false when there is none yet. A line still without its
// newline stays in puffer_, and a later call completes it.
bool AusgangLeser::naechste(AusgangNachricht& n)
{
    if (!datei_)
        return false;
    for (;;) {
        const size_t lf = puffer_.find('\n', anfang_);
        if (lf != std::string::npos) {
            const size_t laenge = lf - anfang_;
            std::string_view zeile(puffer_.data() + anfang_, laenge);
            if (!zeile.empty() && zeile.back() == '\r')
                zeile.remove_suffix(1);
            // A line must end in a closing brace, which a line cut short normally lacks. Rejected
            // lines still advance position_, so the ende of the next good message covers them.
            const bool gut = !ueberlang_ && zeile.size() >= 2 && zeile.back() == '}';
            ueberlang_ = false;
            // Counts the raw bytes, with the carriage return and the newline: "T{}\r\n" starting
            // at 100 ends at 105, though json is only "{}".
            position_ += laenge + 1;
            anfang_ = lf + 1;
            if (gut && (zeile[0] == 'T' || zeile[0] == 'E')) {
                n.art = zeile[0];
                n.json.assign(zeile.substr(1));
                n.ende = position_;
                return true;
            }
            continue;
        }
        // A line too long to be ours is dropped up to its end.
        if (puffer_.size() - anfang_ > AUSGANG_ZEILE_MAX) {
            // Counts just the bytes dropped now; the rest of the line follows when its newline
            // turns up, and ueberlang_ then rejects that remainder.
            position_ += puffer_.size() - anfang_;
            puffer_.clear();
            anfang_ = 0;
            ueberlang_ = true;
        }
        // What is left is one unfinished line at most, so the buffer does not grow with the file.
        puffer_.erase(0, anfang_);
        anfang_ = 0;
        char stueck[8192];
        const size_t gelesen = std::fread(stueck, 1, sizeof stueck, datei_);
        if (gelesen == 0) {
            // At the end for now: the writer may append more. A seek, not
            // clearerr(): the Windows C runtime keeps its own end-of-file
            // mark on the descriptor, and only a seek clears it.
            std::fseek(datei_, 0, SEEK_CUR);
            return false;
        }
        puffer_.append(stueck, gelesen);
    }
}
