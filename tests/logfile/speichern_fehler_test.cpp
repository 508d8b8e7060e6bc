// A save that fails, for every writer that replaces a file: the old file
// stays byte for byte and no temporary file is left behind.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "calllog/logfile.h"
#include "common/textfile.h"
#include "directory/directory_file.h"
#include "tests/common/test_files.h"
#include "tests/directory/table_fixture.h"

namespace {

class SpeichernFehler : public TableTest {};

TEST_F(SpeichernFehler, FailedSaveKeepsTheOldFile)
{
    // A log of n equal records. One takes 34 bytes (21 for the quoted time, 4 for each further
    // cell with its comma, 1 for the CR), so 200 records make 6800 bytes, far beyond the limit of
    // 1000.
    const auto log = [](const Pfad& pfad, size_t n) {
        return log_speichern(pfad, n, [](size_t) { return LogRecord{"2024/03/05 12:00:01", "x", "y", "z"}; });
    };
    // One row per writer. `alt` is what the target holds before the failing save; it need not be a
    // file that the writer itself would produce, since it is only compared byte for byte.
    const struct {
        const char* writer;
        std::string name, alt;
        // A small content, then one large enough to fail midway at `grenze` bytes.
        std::function<bool(const Pfad&)> klein, gross;
        unsigned grenze;
    } faelle[] = {
        {"text file", "alt.txt", "alter Inhalt\r\n",
         [](const Pfad& p) { return text_schreiben(p, "neu"); },
         [](const Pfad& p) { return text_schreiben(p, std::string(5000, 'n')); }, 1000},
        {"log", "a.csv", "\"alt\",\"\",\"\",\"\"\r",
         [](const Pfad& p) { return log_speichern(p, 1, [](size_t) { return LogRecord{}; }); },
         [&log](const Pfad& p) { return log(p, 200); }, 1000},
        {"directory", "k.vlk", "Eintrag: Alt\t009 009 009 009 009\r\n",
         [](const Pfad& p) {
             hinzufuegen({"Anna", 1, 2, 3, 4, 5});
             return eintraege_speichern(p);
         },
         [](const Pfad& p) {
             for (unsigned i = 1; i < 100; ++i)
                 hinzufuegen({"Name " + std::to_string(i), uint8_t(i), 0, 0, 0, 1});
             return eintraege_speichern(p);
         },
         200},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.writer);
        // gtest has already run this once for the test; the further call prepares the fixture anew
        // for each writer.
        SetUp();
        TempOrdner ordner;
        // With a regular file named "datei", no path below it can be created, so the save fails
        // before anything is written.
        bytes_schreiben(ordner / "datei", "");
        EXPECT_FALSE(f.klein(ordner / ("datei/" + f.name))) << "parent is a regular file";

        std::filesystem::create_directory(ordner / "ordner");
        EXPECT_FALSE(f.klein(ordner / "ordner")) << "target is a folder";
        EXPECT_TRUE(std::filesystem::is_directory(ordner / "ordner"));

        bytes_schreiben(ordner / f.name, f.alt);
        {
            // The limit lives as long as this block and so covers the one large save, not the
            // checks after it.
            DateiGrenze grenze(f.grenze);
            EXPECT_FALSE(f.gross(ordner / f.name)) << "disk full midway";
        }
        EXPECT_EQ(bytes_lesen(ordner / f.name), f.alt);
        // Compares the whole folder, so a leftover temporary file shows up under any name.
        EXPECT_EQ(ordner.inhalt(), (std::set<std::string>{f.name, "datei", "ordner"}))
            << "no temporary file left behind";
    }
}

} // namespace
