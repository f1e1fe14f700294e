/*
 * Checks the conversion between Windows-1252 bytes and UTF-8 in both directions, the fixed-size
 * character fields that hold such bytes, and number formatting that keeps its decimal point under
 * a German locale. The conversion tests mostly walk a table of rows and stream the row's text or
 * name into the failure message, so a failing row can be told from its neighbours. The tests share
 * no variables, but the formatting test switches the process-wide locale and has to put it back
 * before it ends.
 */
#include "platform/text/cp1252.h"

#include <gtest/gtest.h>

namespace rumo {
namespace {

TEST(Cp1252Test, KnownCharactersBothWays) {
    // The byte side uses hex escapes. Such an escape swallows each hex digit that follows it, so
    // "\xE4ger" works only because g is not one.
    struct Row {
        const char* cp1252;
        const char* utf8;
    } rows[] = {
        {"Tr\xE4ger", "Träger"},          {"\xC4\xD6\xDC\xE4\xF6\xFC\xDF", "ÄÖÜäöüß"},
        {"\x80 \x96 \x84\x93", "€ – „“"}, {"\xF7", "÷"},
        {"\xB2\xB3\xB5\xB0", "²³µ°"},     {"plain", "plain"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(cp1252_to_utf8(r.cp1252), r.utf8) << r.utf8;
        EXPECT_EQ(utf8_to_cp1252(r.utf8), r.cp1252) << r.utf8;
    }
}

TEST(Cp1252Test, EveryByteSurvivesARoundTrip) {
    std::string all;
    // The run includes 0x81, 0x8D, 0x8F, 0x90 and 0x9D, to which Windows-1252 assigns no
    // character; they must survive as well.
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(utf8_to_cp1252(cp1252_to_utf8(all)), all);
}

TEST(Cp1252Test, UnmappableAndMalformedInputIsReplaced) {
    EXPECT_EQ(utf8_to_cp1252("α=5"), "?=5");                          // Greek alpha has no byte
    EXPECT_EQ(utf8_to_cp1252("a\xC3"), "a?");                         // cut sequence
    EXPECT_EQ(utf8_to_cp1252("\xC0\xAF!"), std::string("??") + "!");  // overlong slash
    EXPECT_EQ(utf8_to_cp1252("\xF0\x9F\x98\x80", '_'), "_");          // outside the BMP
}

TEST(Cp1252Test, FixedLengthFields) {
    char field[4];
    set_field_text(field, sizeof field, "ab");
    EXPECT_EQ(field_text(field, sizeof field), "ab");
    // "ab" puts its terminator at index 2, so this looks at the byte after it: the rest of the
    // field is expected to be zero too.
    EXPECT_EQ(field[3], '\0');
    set_field_text(field, sizeof field, "abcdef");
    EXPECT_EQ(field_text(field, sizeof field), "abcd");  // full field without terminator
}

TEST(Cp1252Test, TypedTextForAFieldIsCountedInItsBytes) {
    // 63 umlauts fill 63 bytes of the field but take 126 in UTF-8, so counting the typed bytes
    // would cut the text at half.
    const std::string umlauts63(63, '\xFC');
    std::string typed;
    for (int i = 0; i < 63; ++i) typed += "ü";
    struct Row {
        const char* name;
        std::string typed;
        size_t size;
        // bytes is in Windows-1252, refused is in UTF-8 as typed. A refused character does not set
        // cut: "a=α" in ten bytes gives "a=" and false.
        std::string bytes, refused;
        bool cut;
    } rows[] = {
        {"fits", "Träger", 8, "Tr\xE4ger", "", false},
        {"umlauts fill the field", typed, 63, umlauts63, "", false},
        {"one more is cut", typed + "ü", 63, umlauts63, "", true},
        {"euro and degree are bytes", "M\xC3\xBCller \xE2\x82\xAC\xC2\xB0", 20,
         "M\xFCller \x80\xB0", "", false},
        {"alpha is refused", "a=\xCE\xB1", 10, "a=", "\xCE\xB1", false},
        {"emoji is refused", "\xF0\x9F\x98\x80", 10, "", "\xF0\x9F\x98\x80", false},
        {"malformed byte is refused", "a\xC3", 10, "a", "\xC3", false},
        {"beyond the cut nothing is refused", "abc\xCE\xB1", 3, "abc", "", true},
        {"empty", "", 5, "", "", false},
    };
    for (const Row& r : rows) {
        const FieldText f = utf8_to_field(r.typed, r.size);
        EXPECT_EQ(f.bytes, r.bytes) << r.name;
        EXPECT_EQ(f.refused, r.refused) << r.name;
        EXPECT_EQ(f.cut, r.cut) << r.name;
    }
}

TEST(Cp1252Test, ATextOnceStoredAsUtf8ReadsAsTyped) {
    // The choice falls for the text as a whole. In "Tr\xC3\xA4ger \xFC" the last byte breaks
    // UTF-8, so the earlier pair C3 A4 is shown as two signs as well.
    struct Row {
        const char* stored;
        const char* shown;
    } rows[] = {
        {"Bauherr M\xFCller \x80\xB0", "Bauherr Müller €°"},         // Windows-1252
        {"Bauherr M\xC3\xBCller \xE2\x82\xAC", "Bauherr Müller €"},  // UTF-8
        {"Tr\xC3\xA4ger \xFC", "TrÃ¤ger ü"},                         // not valid UTF-8 as a whole
        // Valid UTF-8, but for signs Windows-1252 lacks (U+07F0, U+0100): Windows-1252.
        {"Ma\xDF\xB0", "Maß°"},
        {"\xC4\x80 5", "Ä€ 5"},
        {"plain", "plain"},
    };
    for (const Row& r : rows) EXPECT_EQ(cp1252_or_utf8_to_utf8(r.stored), r.shown) << r.shown;
}

TEST(Cp1252Test, WellFormedUtf8IsTold) {
    struct Row {
        const char* text;
        bool valid;
    } rows[] = {
        {"", true},
        {"plain", true},
        {"Stahl \xCE\xB1", true},
        {"\xF0\x9F\x98\x80", true},
        {"M\xFCller", false},
        {"\xC3", false},
        {"\xC0\xAF", false},  // overlong "/"
        {"\x80 x", false},    // stray continuation byte
        // Windows-1252 "í°€" and "ô‘€€" form a surrogate and a code point past U+10FFFF.
        {"\xED\xB0\x80", false},
        {"\xF4\x91\x80\x80", false},
        // U+D7FF and U+10FFFF, next to them, are characters.
        {"\xED\x9F\xBF", true},
        {"\xF4\x8F\xBF\xBF", true},
    };
    // Only the form counts here, not whether Windows-1252 has the character: alpha and the emoji
    // pass, though utf8_to_cp1252 replaces them.
    for (const Row& r : rows) EXPECT_EQ(valid_utf8(r.text), r.valid) << r.text;
}

}  // namespace
}  // namespace rumo

#include <clocale>

#include "platform/text/c_format.h"

namespace rumo {
namespace {

TEST(CFormatTest, DecimalPointWhateverTheLocale) {
    // Copied into a string, because the next setlocale call may overwrite the text behind the
    // returned pointer.
    const std::string old = std::setlocale(LC_ALL, nullptr);
    // Null means the locale is not installed. The formatting checks then run under the old locale
    // and the comma check is left out.
    const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    char buf[32];
    EXPECT_EQ(snprintf_c(buf, sizeof buf, "%.2lf*(%i)", 1.5, 3), 8);
    EXPECT_STREQ(buf, "1.50*(3)");
    EXPECT_EQ(format_c("%.1f %g %e", 2.0, 0.25, 1e-3), "2.0 0.25 1.000000e-03");
    EXPECT_EQ(format_c("%s", std::string(1000, 'x').c_str()).size(),
              1000u);  // beyond the small buffer
    if (german) {
        std::snprintf(buf, sizeof buf, "%.1f", 2.5);
        EXPECT_STREQ(buf, "2,5");  // the process locale is untouched outside the calls
    }
    // The checks above are EXPECT, not ASSERT, so a failing one still reaches this line and later
    // tests get their locale back.
    std::setlocale(LC_ALL, old.c_str());
}

}  // namespace
}  // namespace rumo
