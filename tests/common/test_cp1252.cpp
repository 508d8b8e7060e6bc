/*
 * Checks two conversions to UTF-8 with tables of input and expected output. cp1252_to_utf8
 * converts every byte by itself, while utf8_lenient keeps valid sequences and converts only the
 * bytes that belong to none. The last test joins the two.
 */
#include "common/cp1252.h"

#include <gtest/gtest.h>

namespace {

// was names the case in the failure trace; ein and aus are std::string so that they can hold zero
// bytes.
struct Fall {
    const char* was;
    std::string ein;
    std::string aus;
};

TEST(Cp1252ToUtf8, Table)
{
    const Fall faelle[] = {
        {"ASCII unchanged", "Abc 1,\"\r\n", "Abc 1,\"\r\n"},
        {"umlaut", "M\xfcller", "M\xc3\xbcller"},
        {"euro sign", "\x80", "\xe2\x82\xac"},
        {"0x9F", "\x9f", "\xc5\xb8"},
        {"undefined 0x81 as C1 control", "\x81", "\xc2\x81"},
        {"no-break space", "\xa0", "\xc2\xa0"},
        {"0xFF", "\xff", "\xc3\xbf"},
        {"zero byte kept", std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        EXPECT_EQ(cp1252_to_utf8(f.ein), f.aus);
    }
}

// An invalid sequence is converted byte by byte instead of being dropped: the overlong C0 80
// becomes C3 80 for C0 and E2 82 AC for 80.
TEST(Utf8Lenient, Table)
{
    const Fall faelle[] = {
        {"valid two bytes", "M\xc3\xbcller", "M\xc3\xbcller"},
        {"valid three bytes", "\xe2\x82\xac", "\xe2\x82\xac"},
        {"valid four bytes", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
        {"lone Latin-1 byte", "M\xfcller", "M\xc3\xbcller"},
        {"lone 0x80 is the euro sign", "\x80", "\xe2\x82\xac"},
        {"sequence cut by the end", "a\xc3", "a\xc3\x83"},
        {"lead byte before ASCII", "\xc3(", "\xc3\x83("},
        {"overlong", "\xc0\x80", "\xc3\x80\xe2\x82\xac"},
        {"surrogate", "\xed\xa0\x80", "\xc3\xad\xc2\xa0\xe2\x82\xac"},
        {"above U+10FFFF", "\xf4\x90\x80\x80",
         "\xc3\xb4\xc2\x90\xe2\x82\xac\xe2\x82\xac"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        EXPECT_EQ(utf8_lenient(f.ein), f.aus);
    }
}

TEST(Utf8Lenient, KeepsEveryConvertedByte)
{
    // What cp1252_to_utf8 makes must come back unchanged, for every byte.
    for (int b = 0; b < 256; ++b) {
        const std::string utf8 = cp1252_to_utf8(std::string(1, char(b)));
        EXPECT_EQ(utf8_lenient(utf8), utf8) << "byte " << b;
    }
}

} // namespace
