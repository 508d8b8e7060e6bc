/*
 * Runs einstellungen_lesbar over a table of whole file contents held in memory and compares its
 * yes or no with the expected one, covering both line syntax and UTF-8 validity.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/einstellungsdatei.h"

namespace {

TEST(Einstellungsdatei, TakesWhatTheReaderTakesAndNothingElse)
{
    const struct {
        const char* was;
        // A std::string so that a row can hold a NUL: built from a bare literal it would end
        // there, hence the explicit length 10, which counts the NUL, the b and the line feed.
        std::string inhalt;
        // The answer is for the whole content: one bad line, such as a group without its bracket,
        // is enough for false.
        bool lesbar;
    } faelle[] = {
        {"empty", "", true},
        {"as the program writes it", "[Broker]\nURL=mqtts://h\nStandort=M\xC3\xBCnchen\n[Uebersicht]\nX=10\n", true},
        {"with a byte order mark, CR LF and comments", "\xEF\xBB\xBF; x\r\n# y\r\n[G] ; z\r\nk = v\r\n\r\n", true},
        {"a value with = and blanks", "[G]\nk=a=b c\n  leer=\n", true},
        {"a line =40", "[Uebersicht]\n=40\n", false},
        {"a key of blanks", "[G]\n  \t=1\n", false},
        {"a line without =", "[G]\nnur ein Wort\n", false},
        {"a group without its end", "[Broker\nURL=x\n", false},
        {"text after a group", "[G] x\n", false},
        {"a NUL byte", std::string("[G]\nk=a\0b\n", 10), false},
        {"Windows-1252, not UTF-8", "[G]\nStandort=M\xFCnchen\n", false},
        {"a torn UTF-8 sequence at the end", "[G]\nk=\xC3", false},
        {"an overlong form", "[G]\nk=\xC0\xAF\n", false},
        {"a surrogate", "[G]\nk=\xED\xA0\x80\n", false},
        {"random bytes", "\x8f\x12\xfe\x01[\x99=\x00\x7f", false},
    };
    for (const auto& f : faelle)
        EXPECT_EQ(einstellungen_lesbar(f.inhalt), f.lesbar) << f.was;
}

} // namespace
