/*
 * Checks how call logs are written, parsed, measured and read back, from the text of one record up
 * to whole files. Saving asks a callback for row i and loading hands records to a callback, so
 * small helpers turn both into vectors that can be compared. Two layers are kept apart: record
 * text has its own quoting and ends in CR, while files go through text-mode rules that turn LF
 * into CR LF and stop at 0x1A. Reading a file in pieces takes two passes: log_pruefen fills a
 * LogUmfang, and log_lesen needs that same object afterwards.
 */
#include "calllog/logfile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "common/cp1252.h"
#include "tests/common/test_files.h"
#include "tests/logfile/stueckweise.h"

namespace {

using namespace std::string_literals;
using Records = std::vector<LogRecord>;

// Parses text already in memory, so none of the text-mode rules for files apply here.
Records parsen(const std::string& text)
{
    Records r;
    log_parsen(text, [&](LogRecord&& rec) { r.push_back(std::move(rec)); });
    return r;
}


// at() throws if the writer asks for a row past the end, so a wrong index cannot pass unnoticed.
bool speichern(const std::string& path, const Records& rows)
{
    return log_speichern(path, rows.size(), [&](size_t i) { return rows.at(i); });
}

// A failed load is reported but does not stop the test; the records delivered up to then are still
// returned and compared.
Records laden(const std::string& path)
{
    Records r;
    EXPECT_TRUE(log_laden(path, [&](LogRecord&& rec) { r.push_back(std::move(rec)); }));
    return r;
}

// Four pairs of quotes, three commas and the CR: 8 + 3 + 1 = 12 bytes.
const std::string kEmpty = "\"\",\"\",\"\",\"\"\r";

TEST(LogRecordText, Bytes)
{
    // These are the bytes of the record before it goes to a file, so an LF in a cell is still a
    // single LF. Cells are quoted even when empty, and a quote inside is doubled: a cell holding
    // one quote becomes four.
    struct Fall {
        const char* was;
        LogRecord zellen;
        std::string bytes;
    } const faelle[] = {
        {"empty row: 12 bytes", {}, kEmpty},
        {"telegram row",
         {"2024/03/05 12:00:01", "Zimmer 12", "  1234562", "POR Ruf"},
         "\"2024/03/05 12:00:01\",\"Zimmer 12\",\"  1234562\",\"POR Ruf\"\r"},
        {"connection row", {"verbunden", "", "", ""}, "\"verbunden\",\"\",\"\",\"\"\r"},
        {"comma, CR and LF unchanged", {"a,b", "c\rd", "e\nf", ","},
         "\"a,b\",\"c\rd\",\"e\nf\",\",\"\r"},
        {"quotes doubled", {"\"", "say \"hi\"", "\"\"", "x"},
         "\"\"\"\",\"say \"\"hi\"\"\",\"\"\"\"\"\",\"x\"\r"},
        {"UTF-8 bytes unchanged", {cp1252_to_utf8("M\xfcller"), cp1252_to_utf8("\x80"), "", ""},
         "\"M\xc3\xbcller\",\"\xe2\x82\xac\",\"\",\"\"\r"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        EXPECT_EQ(log_record_text(f.zellen), f.bytes);
    }
}

TEST(LogSpeichern, FileBytes)
{
    TempOrdner ordner;
    ASSERT_TRUE(speichern(ordner / "a.csv", {LogRecord{}}));
    EXPECT_EQ(bytes_lesen(ordner / "a.csv"), kEmpty);
    EXPECT_EQ(bytes_lesen(ordner / "a.csv").size(), 12u);

    // An LF inside a cell reaches the disk as CR LF; the record's CR stays one byte.
    ASSERT_TRUE(speichern(ordner / "a.csv", {{"a\nb", "c\r", "", ""}, {"x", "", "", ""}}));
    EXPECT_EQ(bytes_lesen(ordner / "a.csv"),
              "\"a\r\nb\",\"c\r\",\"\",\"\"\r\"x\",\"\",\"\",\"\"\r");

    // Saving no rows still succeeds and empties the existing file. That differs from one empty
    // row, which takes 12 bytes.
    ASSERT_TRUE(speichern(ordner / "a.csv", {}));
    EXPECT_EQ(bytes_lesen(ordner / "a.csv"), "");
}

TEST(LogSpeichern, ManyRowsInOrder)
{
    // Enough rows for several pieces; each row asked for once, in order.
    const size_t n = 5000;
    std::string erwartet;
    std::vector<size_t> gefragt;
    // The line feed in the second cell puts a translated byte into each row, so the LF to CR LF
    // step is also tested where one piece of output meets the next.
    const auto row = [](size_t i) {
        return LogRecord{std::to_string(i), "Name\n" + std::to_string(i), "", "Ruf"};
    };
    for (size_t i = 0; i < n; ++i) {
        const std::string rec = log_record_text(row(i));
        // Repeats by hand what the file layer does to the record text: LF becomes CR LF and other
        // bytes stay.
        for (char c : rec)
            erwartet += c == '\n' ? "\r\n" : std::string(1, c);
    }
    TempOrdner ordner;
    ASSERT_TRUE(log_speichern(ordner / "a.csv", n, [&](size_t i) {
        gefragt.push_back(i);
        return row(i);
    }));
    // Has to be fatal, because the loop below indexes gefragt up to n.
    ASSERT_EQ(gefragt.size(), n);
    for (size_t i = 0; i < n; ++i)
        ASSERT_EQ(gefragt[i], i);
    EXPECT_EQ(bytes_lesen(ordner / "a.csv"), erwartet);
}

TEST(LogParsen, Records)
{
    const LogRecord abcd{"a", "b", "c", "d"};
    const std::string q = "\"a\",\"b\",\"c\",\"d\"";
    // Two quoting rules share this table. In the present format a doubled quote is one quote and
    // the cell goes on; in the earlier one, which escaped nothing, the second quote before a comma
    // closes the cell, so "Schrank 19"" yields Schrank 19" and the next cell starts. Which rule
    // holds is settled for the text as a whole. Fields after the fourth are joined to it with
    // their commas, and missing ones stay empty.
    struct Fall {
        const char* was;
        std::string text;
        Records erwartet;
    } const faelle[] = {
        {"empty input", "", {}},
        {"record ended by CR", q + "\r", {abcd}},
        {"record ended by LF", q + "\n", {abcd}},
        {"record ended by CR LF", q + "\r\n", {abcd}},
        {"mixed ends, no extra record at the end", q + "\r" + q + "\n" + q + "\r\n",
         {abcd, abcd, abcd}},
        {"last record without end", q + "\r\"x\",\"y\"", {abcd, {"x", "y", "", ""}}},
        {"empty record between ends stays an empty row", q + "\r\r" + q + "\r",
         {abcd, {}, abcd}},
        {"lone record end", "\r", {{}}},
        {"unquoted cells", "a,b,c,d\r", {abcd}},
        {"fewer fields", "\"a\",\"b\"\r", {{"a", "b", "", ""}}},
        {"more fields go into the last cell", q + ",\"e\",f,\r", {{"a", "b", "c", "d,e,f,"}}},
        {"comma inside quotes", "\"a,b\",\"c\"\r", {{"a,b", "c", "", ""}}},
        {"doubled quote is one quote", "\"say \"\"hi\"\"\",\"\"\"\"\r",
         {{"say \"hi\"", "\"", "", ""}}},
        {"CR and LF inside quotes are data", "\"a\rb\nc\r\n\",\"d\"\r",
         {{"a\rb\nc\r\n", "d", "", ""}}},
        {"quote inside an unquoted cell opens quoting", "a\"b,c\",d,e\r",
         {{"ab,c", "d", "e", ""}}},
        {"quote inside quotes before other text is text", "a\"b,c\"d,e\r",
         {{"ab,c\"d,e\r", "", "", ""}}},
        // The earlier format wrapped cells in quotes and escaped nothing.
        {"earlier format, cell ending in a quote", "\"Schrank 19\"\",\"b\",\"c\",\"d\"\r" + q + "\r",
         {{"Schrank 19\"", "b", "c", "d"}, abcd}},
        {"earlier format, quote inside a cell", "\"a\"b\",\"\"\"\",\"x \"y\" z\",\"\"\"\r" + q,
         {{"a\"b", "\"", "x \"y\" z", "\""}, abcd}},
        {"earlier format, last cell ending in a quote", "\"a\",\"b\",\"c\",\"d\"\"\r" + q + "\r",
         {{"a", "b", "c", "d\""}, abcd}},
        {"unterminated quote runs to the end", "\"a\",\"b,\rc", {{"a", "b,\rc", "", ""}}},
        {"valid UTF-8 kept", "\"M\xc3\xbcller\",\"\xe2\x82\xac\"\r",
         {{"M\xc3\xbcller", "\xe2\x82\xac", "", ""}}},
        {"invalid UTF-8 taken as Windows-1252", "\"M\xfcller\",\"\x80\",\"\xc3(\"\r",
         {{"M\xc3\xbcller", "\xe2\x82\xac", "\xc3\x83(", ""}}},
        {"0xFF is an ordinary byte", "\"\xff\"\r", {{"\xc3\xbf", "", "", ""}}},
        {"zero byte is data", "\"a\0b\"\r"s, {{"a\0b"s, "", "", ""}}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        // The text in one go sets the reference; the loop below must give the same from pieces.
        EXPECT_EQ(parsen(f.text), f.erwartet);
        // Wherever the pieces of a file end, the records are the same.
        for (size_t schritt : {1, 2, 3})
            EXPECT_EQ(stueckweise_parsen(f.text, schritt), f.erwartet) << "pieces of " << schritt;
    }
}

TEST(LogLaden, FileBytesThroughTextMode)
{
    const std::string q = "\"a\",\"b\",\"c\",\"d\"";
    const LogRecord abcd{"a", "b", "c", "d"};
    // The parser's own cases are not repeated; these show what happens to the bytes on the way
    // from disk. CR LF arrives as LF even inside quotes. 0x1A ends the input at once: the open
    // cell keeps its "x", and the complete record behind it is lost.
    struct Fall {
        const char* was;
        std::string datei;
        Records erwartet;
    } const faelle[] = {
        {"CR ends", q + "\r" + q + "\r", {abcd, abcd}},
        {"CR LF ends", q + "\r\n" + q + "\r\n", {abcd, abcd}},
        {"LF ends", q + "\n" + q + "\n", {abcd, abcd}},
        {"missing last end", q + "\r" + q, {abcd, abcd}},
        {"CR LF inside a cell arrives as LF", "\"a\r\nb\"\r", {{"a\nb", "", "", ""}}},
        {"0x1A ends the file", q + "\r\"x\x1a" "y\"\r" + q + "\r", {abcd, {"x", "", "", ""}}},
        {"0xFF before 0x1A", "\"\xff\"\r\x1a\r", {{"\xc3\xbf", "", "", ""}}},
        {"empty file", "", {}},
    };
    TempOrdner ordner;
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        bytes_schreiben(ordner / "a.csv", f.datei);
        EXPECT_EQ(laden(ordner / "a.csv"), f.erwartet);
    }
    // A missing file must return false without delivering a record; the callback fails the test if
    // it is called at all.
    EXPECT_FALSE(log_laden(ordner / "fehlt.csv", [](LogRecord&&) { ADD_FAILURE(); }));
}

TEST(LogPruefen, RefusesWhatWouldNotFit)
{
    TempOrdner ordner;
    // 1000 records: their text, and 32 bytes for each line end and one.
    std::string log;
    for (int i = 0; i < 1000; ++i)
        log += "\"2024/03/05 12:00:01\",\"Zimmer 12\",\"  1234562\",\"POR Ruf\"\r";
    bytes_schreiben(ordner / "log.csv", log);
    // A record has 56 bytes, so this is 56000 + 32032 = 88032. The cases below place the limit at
    // three quarters of the memory available: 88032 / 3 * 4 = 117376, and of 117380 bytes three
    // quarters are 88035, enough, while of 117372 they are 88029, too few.
    const uint64_t braucht = log.size() + 1001 * 32;
    // Bytes from 0x80 up may each become three.
    bytes_schreiben(ordner / "hoch.csv", std::string(1000, '\x80'));
    bytes_schreiben(ordner / "riesig.csv", "");
    // Grows the file to 2^40 bytes without writing them, so the case stays quick as long as the
    // size alone decides.
    std::filesystem::resize_file(ordner / "riesig.csv", uint64_t(1) << 40);
    // For hoch.csv the need is 3000 bytes of text and 32 for the end, as it has no line ends: 3032
    // in all. The limit falls between 4036 and 4044 bytes, whose three quarters are 3027 and 3033.
    struct Fall {
        const char* datei;
        uint64_t verfuegbar;
        LogPruefung erwartet;
    } const faelle[] = {
        {"log.csv", braucht / 3 * 4 + 4, LogPruefung::ok},
        {"log.csv", braucht / 3 * 4 - 4, LogPruefung::zu_gross},
        {"hoch.csv", (3000 + 32) / 3 * 4 + 4, LogPruefung::ok},
        {"hoch.csv", (3000 + 32) / 3 * 4 - 4, LogPruefung::zu_gross},
        {"riesig.csv", uint64_t(1) << 30, LogPruefung::zu_gross}, // by its size, unread
        {"fehlt.csv", UINT64_MAX, LogPruefung::nicht_lesbar},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::string(f.datei) + " in " + std::to_string(f.verfuegbar));
        LogUmfang umfang;
        EXPECT_EQ(log_pruefen(ordner / f.datei, f.verfuegbar, umfang), f.erwartet);
    }
}

TEST(LogLesen, FileThatChangesWhileItIsRead)
{
    // Larger than the pieces the file is read in, so the change comes while
    // the second pass is under way.
    constexpr size_t N = 8000;
    const std::string geschrieben = "\"2024/03/05 12:00:01\",\"Zimmer 12\",\"  1234562\",\"Taster REQ\"\r";
    const std::string frueher = "2024/03/05 12:00:01,Zimmer 12,  1234562,Taster REQ\r\n";
    // Both spellings above stand for this one record, so a single expected value serves the
    // present and the earlier format.
    const LogRecord zeile{"2024/03/05 12:00:01", "Zimmer 12", "  1234562", "Taster REQ"};
    // With 59 bytes a record, 6001 records less 30 bytes leave 6000 whole ones and 29 bytes of the
    // next. Less 8 bytes, the cut falls inside "Taster REQ" and leaves "Tast". Such a rest would
    // pass for a last record without an end, so the reader must hold it back and report
    // veraendert. After growth it stops at the N records that were measured and reports ganz.
    struct Fall {
        const char* was;
        const std::string& record;
        // The file's new length: this many records, less some bytes of the last.
        size_t neu, weniger;
        size_t erwartet;
        LogGelesen ergebnis;
    } const faelle[] = {
        {"shrinks inside a record", geschrieben, 6001, 30, 6000, LogGelesen::veraendert},
        {"shrinks inside the last cell", geschrieben, 6001, 8, 6000, LogGelesen::veraendert},
        {"shrinks at a record end", geschrieben, 6000, 0, 6000, LogGelesen::veraendert},
        {"earlier format, shrinks inside the last cell", frueher, 7001, 8, 7000, LogGelesen::veraendert},
        {"grows", geschrieben, N + 100, 0, N, LogGelesen::ganz},
    };
    TempOrdner ordner;
    const std::string pfad = ordner / "log.csv";
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        std::string log;
        for (size_t i = 0; i < N; ++i)
            log += f.record;
        bytes_schreiben(pfad, log);
        LogUmfang umfang;
        // Measures the file before it changes; log_lesen compares against this umfang, so both
        // calls need the same object.
        ASSERT_EQ(log_pruefen(pfad, UINT64_MAX, umfang), LogPruefung::ok);
        const size_t laenge = f.neu * f.record.size() - f.weniger;
        size_t gelesen = 0;
        const LogGelesen ergebnis = log_lesen(pfad, umfang, [&](LogRecord& r) {
            // The first record delivered triggers the change, once. By then the reader has the
            // file open and has taken in its beginning.
            if (gelesen++ == 0) {
                std::string neu = log;
                // Runs only when the file is to grow; when it is to shrink, the resize below does
                // the cutting.
                while (neu.size() < laenge)
                    neu += f.record;
                neu.resize(laenge);
                // In place, as a writer that truncates or appends does.
                std::FILE* d = std::fopen(pfad.c_str(), "r+b");
                // Inside the lambda this returns from the callback only; reading goes on with the
                // unchanged file and the final comparison fails as well.
                ASSERT_TRUE(d);
                std::fwrite(neu.data(), 1, neu.size(), d);
                std::fclose(d);
                // Writing over the old bytes never shortens a file, so the tail is cut off here.
                // For a grown file the length is already right.
                std::filesystem::resize_file(pfad, neu.size());
            }
            // Checks the content as it comes, so a cell cut short or mixed from two states would
            // be seen, not just a wrong count.
            EXPECT_EQ(r, zeile) << "record " << gelesen;
        });
        EXPECT_EQ(ergebnis, f.ergebnis);
        EXPECT_EQ(gelesen, f.erwartet);
    }
}

TEST(LogFile, RoundTripOfTrickyCells)
{
    // Every Windows-1252 byte but 0x1A, which ends a text-mode file.
    std::string alle;
    // Starts at 1, so the zero byte is left out too and 254 bytes remain.
    for (int b = 1; b < 256; ++b)
        if (b != 0x1a)
            alle += char(b);
    // Line ends in cells survive because both directions translate: a cell with CR LF is stored as
    // CR CR LF and comes back as CR LF. The CR ending a record is followed by a quote or the end
    // of the file, so it never pairs up with an LF by accident.
    const Records rows = {
        {},
        {"\"", "\"\"", "\",\"", "a\"b\"c"},
        {",", "a,b,c,d", ",,,", "\","},
        {"\r", "\n", "\r\n", "\n\r"},
        {"x\r\n\r\ny", "\r\r\n\n", " a ", "\t"},
        {cp1252_to_utf8("M\xfcller"), cp1252_to_utf8("\x80"), cp1252_to_utf8("\xff"), "\xf0\x9f\x98\x80"},
        {cp1252_to_utf8(alle), "", "", cp1252_to_utf8(alle)},
        {"2024/03/05 12:00:01", "Zimmer 12", "  1234562", "POR Ruf low batt"},
    };
    TempOrdner ordner;
    ASSERT_TRUE(speichern(ordner / "a.csv", rows));
    EXPECT_EQ(laden(ordner / "a.csv"), rows);
}

} // namespace
