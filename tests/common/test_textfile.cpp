#include "common/textfile.h"

#include <gtest/gtest.h>

#include "tests/common/test_files.h"

namespace {

struct Fall {
    const char* was;
    std::string ein;
    std::string aus;
};

TEST(TextLesen, TextModeRules)
{
    const Fall faelle[] = {
        {"CR LF becomes LF", "a\r\nb\r\n", "a\nb\n"},
        {"lone CR stays", "a\rb\r", "a\rb\r"},
        {"LF alone stays", "a\nb", "a\nb"},
        {"CR CR LF keeps one CR", "a\r\r\n", "a\r\n"},
        {"LF CR is no pair", "\n\r", "\n\r"},
        {"0x1A ends the file", "ab\x1a" "cd\r\n", "ab"},
        {"0x1A between CR and LF", "a\r\x1a\n", "a\r"},
        {"0x1A first", "\x1a" "abc", ""},
        {"other bytes unchanged", std::string("\xff\x80\0z", 4), std::string("\xff\x80\0z", 4)},
        {"empty file", "", ""},
    };
    TempOrdner ordner;
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        bytes_schreiben(ordner / "f.txt", f.ein);
        std::string text = "old";
        ASSERT_TRUE(text_lesen(ordner / "f.txt", text));
        EXPECT_EQ(text, f.aus);
    }
}

TEST(TextLesen, MissingFileIsFalse)
{
    TempOrdner ordner;
    std::string text = "old";
    EXPECT_FALSE(text_lesen(ordner / "fehlt.txt", text));
    EXPECT_EQ(text, "");
    EXPECT_FALSE(text_lesen(ordner / "", text)) << "a folder is no file";
}

TEST(TextSchreiben, TextModeRules)
{
    const Fall faelle[] = {
        {"LF becomes CR LF", "a\nb\n", "a\r\nb\r\n"},
        {"lone CR stays one byte", "a\rb\r", "a\rb\r"},
        {"CR LF gets a second CR", "a\r\n", "a\r\r\n"},
        {"other bytes unchanged", std::string("\xff\x1a\0", 3), std::string("\xff\x1a\0", 3)},
        {"empty text, empty file", "", ""},
    };
    TempOrdner ordner;
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        ASSERT_TRUE(text_schreiben(ordner / "f.txt", f.ein));
        EXPECT_EQ(bytes_lesen(ordner / "f.txt"), f.aus);
    }
    EXPECT_EQ(ordner.inhalt(), std::set<std::string>{"f.txt"});
}

TEST(TextSchreiben, LongTextAcrossPieces)
{
    // Line feeds on and around the 64 KiB boundaries of the pieces.
    std::string text(200000, 'x'), erwartet;
    for (size_t i : {0u, 65535u, 65536u, 65537u, 131071u, 131072u, 199999u})
        text[i] = '\n';
    textmodus_schreiben(text, erwartet);
    ASSERT_EQ(erwartet.size(), text.size() + 7);
    TempOrdner ordner;
    ASSERT_TRUE(text_schreiben(ordner / "f.txt", text));
    EXPECT_EQ(bytes_lesen(ordner / "f.txt"), erwartet);
    std::string zurueck;
    ASSERT_TRUE(text_lesen(ordner / "f.txt", zurueck));
    EXPECT_EQ(zurueck, text);
}

TEST(TextSchreiben, PiecewiseJoinsEveryPiece)
{
    const char* stuecke[] = {"a\n", "", "b", "\nc"};
    size_t n = 0;
    TempOrdner ordner;
    ASSERT_TRUE(text_schreiben_stueckweise(ordner / "f.txt", [&](std::string& s) {
        s += stuecke[n++];
        return n < 4;
    }));
    EXPECT_EQ(n, 4u);
    EXPECT_EQ(bytes_lesen(ordner / "f.txt"), "a\r\nb\r\nc");
}

TEST(TextSchreiben, FailureKeepsOldFile)
{
    TempOrdner ordner;
    bytes_schreiben(ordner / "datei", "");
    EXPECT_FALSE(text_schreiben(ordner / "datei/f.txt", "neu")) << "parent is a regular file";

    std::filesystem::create_directory(ordner / "ordner");
    EXPECT_FALSE(text_schreiben(ordner / "ordner", "neu")) << "target is a folder";
    EXPECT_TRUE(std::filesystem::is_directory(ordner / "ordner"));

    bytes_schreiben(ordner / "alt.txt", "alter Inhalt\r\n");
    {
        DateiGrenze grenze(1000);
        EXPECT_FALSE(text_schreiben(ordner / "alt.txt", std::string(5000, 'n')))
            << "write fails midway";
    }
    EXPECT_EQ(bytes_lesen(ordner / "alt.txt"), "alter Inhalt\r\n");
    EXPECT_EQ(ordner.inhalt(), (std::set<std::string>{"alt.txt", "datei", "ordner"}))
        << "no temporary file left behind";
}

TEST(TextSchreiben, ReplacingKeepsPermissionsAndLinks)
{
    TempOrdner ordner;
    bytes_schreiben(ordner / "ziel.vlk", "alt\r\n");
    std::filesystem::permissions(ordner / "ziel.vlk", std::filesystem::perms(0600));
    std::filesystem::create_symlink(ordner / "ziel.vlk", ordner / "link.vlk");

    ASSERT_TRUE(text_schreiben(ordner / "link.vlk", "neu\n"));
    EXPECT_TRUE(std::filesystem::is_symlink(ordner / "link.vlk"));
    EXPECT_EQ(bytes_lesen(ordner / "ziel.vlk"), "neu\r\n");
    EXPECT_EQ(std::filesystem::status(ordner / "ziel.vlk").permissions() & std::filesystem::perms::all,
              std::filesystem::perms(0600));
}

} // namespace
