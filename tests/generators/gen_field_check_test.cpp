// The number check of the generator dialogs' fields without a window: the refusal names the
// field, quotes what was typed readably and keeps the limit's form; an accepted value is the one
// the field shows.
#include "generators/gen_field_check.h"

#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "tests/generators/gen_fakes.h"

namespace rumo {
namespace {

// Runs gen_field_check, gen_field_name and gen_field_quote over typed texts and dialog labels and
// compares the exact German message, the text shown and the number taken. In each FieldCase row an
// empty message marks an accepted input, and only for those are the shown text and the value
// compared. The rows share no changing state, so they can run in any order. GenRowName from the
// fakes header turns a row's name into the test's name, so a name has to be a valid identifier
// part and unique within its table.
struct FieldCase {
    std::string name;
    std::string label;
    std::string text;
    int p;
    double min, max;
    std::string message;  // empty: accepted
    std::string shown;
    double value;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name on a
// failure instead of dumping the struct's bytes.
void PrintTo(const FieldCase& c, std::ostream* os) {
    *os << c.name;
}

class GenFieldCheckTable : public ::testing::TestWithParam<FieldCase> {};

TEST_P(GenFieldCheckTable, RefusesNamingTheFieldOrTakesTheValueShown) {
    const FieldCase& c = GetParam();
    // The 12.0 is the same for every row and no row expects it back: even the empty text gives
    // 0.0, not 12.0.
    const GenFieldCheck r = gen_field_check(c.label, c.text, c.p, 12.0, c.min, c.max);
    EXPECT_EQ(r.message, c.message);
    EXPECT_EQ(r.accepted, c.message.empty());
    // A refused row stops here, so the empty text and the 0 that end such rows are fillers and not
    // expectations.
    if (!r.accepted) return;
    EXPECT_EQ(r.shown, c.shown);
    // The doubles are compared exactly. "12.3456" is shown as "12.346", and the value has to be
    // the double 12.346, not the longer number typed.
    EXPECT_EQ(r.value, c.value);
}

// 1e300 still fits into a double, so the text is a valid number that fails at the upper limit and
// not at the parsing.
const std::string k301 = "1" + std::string(300, '0');

// Value and limit are printed in one form: "0.3" against 0.5 reads 0.300 < 0.500, and a count
// reads 31 > 30. A comma serves as the decimal sign, so "2,6" in a field without decimals gives 3.
INSTANTIATE_TEST_SUITE_P(
    Texts, GenFieldCheckTable,
    ::testing::Values(
        FieldCase{"NotANumber", "Gesamtbreite", "nan", 3, 0.5, 100,
                  "Gesamtbreite: \"nan\" ist keine Zahl !", "", 0},
        FieldCase{"WithUnit", "Gesamtbreite", "15m", 3, 0.5, 100,
                  "Gesamtbreite: \"15m\" ist keine Zahl !", "", 0},
        FieldCase{"Infinite", "Rahmenabstand", "inf", 3, 0.5, 100,
                  "Rahmenabstand: \"inf\" ist keine Zahl !", "", 0},
        FieldCase{"TwoNumbers", "Feldlänge", "1 2", 2, 0, 100,
                  "Feldlänge: \"1 2\" ist keine Zahl !", "", 0},
        FieldCase{"BelowTheMinimum", "Gesamtbreite", "0.3", 3, 0.5, 100,
                  "Gesamtbreite: 0.300 < 0.500 !", "", 0},
        FieldCase{"Negative", "Gesamtbreite", "-12", 3, 0.5, 100, "Gesamtbreite: -12.000 < 0.500 !",
                  "", 0},
        FieldCase{"NoBays", "Anzahl der Felder", "0", 0, 1, 30, "Anzahl der Felder: 0 < 1 !", "",
                  0},
        FieldCase{"AboveTheMaximum", "Anzahl der Felder", "31", 0, 1, 30,
                  "Anzahl der Felder: 31 > 30 !", "", 0},
        FieldCase{"ExponentForm", "Cxl [kN/m]", "2e15", -5, -1, 1e15,
                  "Cxl [kN/m]: 2.00000e+15 > 1.00000e+15 !", "", 0},
        // A 301-digit number is quoted cut, not spelt out.
        FieldCase{"HugeNumberQuotedCut", "Gesamtbreite", k301, 3, 0.5, 100,
                  "Gesamtbreite: \"1" + std::string(39, '0') + "…\" > 100.000 !", "", 0},
        FieldCase{"LongTextQuotedCut", "Höhe", std::string(50, 'x'), 3, 0, 10,
                  "Höhe: \"" + std::string(40, 'x') + "…\" ist keine Zahl !", "", 0},
        // Umlauts count as one character each when the quote is cut.
        FieldCase{"LongUmlautsCutWhole", "Höhe", "ä" + std::string(45, 'b'), 3, 0, 10,
                  "Höhe: \"ä" + std::string(39, 'b') + "…\" ist keine Zahl !", "", 0},
        FieldCase{"WithoutName", "", "abc", 3, 0, 10, "\"abc\" ist keine Zahl !", "", 0},
        FieldCase{"DecimalComma", "Traufhöhe", "3,5", 3, 0.5, 100, "", "3.500", 3.5},
        FieldCase{"EmptyIsZero", "g", "", 2, 0, 100, "", "0.00", 0.0},
        FieldCase{"RoundedAsShown", "Gesamtbreite", "12.3456", 3, 0.5, 100, "", "12.346", 12.346},
        FieldCase{"CountRoundedAsShown", "Anzahl der Felder", "2,6", 0, 1, 30, "", "3", 3.0},
        FieldCase{"Blanks", "Gesamtbreite", " 15 ", 3, 0.5, 100, "", "15.000", 15.0}),
    GenRowName{});

struct NameCase {
    std::string name;
    std::string label;
    std::string expected;
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.name;
}

class GenFieldNameTable : public ::testing::TestWithParam<NameCase> {};

// Line breaks inside a label become blanks, while outer blanks and a closing colon or equals sign
// are dropped, so the name can stand at the head of a message.
TEST_P(GenFieldNameTable, LabelBecomesTheFieldsName) {
    EXPECT_EQ(gen_field_name(GetParam().label), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Labels, GenFieldNameTable,
                         ::testing::Values(NameCase{"Plain", "Gesamtbreite", "Gesamtbreite"},
                                           NameCase{"Blanks", " Feldlänge ", "Feldlänge"},
                                           NameCase{"LineBreak",
                                                    "Anzahl der Pfetten\n(ohne Randpfetten)",
                                                    "Anzahl der Pfetten (ohne Randpfetten)"},
                                           NameCase{"Colon", "Mit Belastung:", "Mit Belastung"},
                                           NameCase{"Equals", "H1 =", "H1"}),
                         GenRowName{});

TEST(GenFieldQuote, ShortTextWhole) {
    EXPECT_EQ(gen_field_quote("15m"), "\"15m\"");
    // Forty characters are the longest text quoted whole. The forty-first is dropped and an
    // ellipsis put in its place, inside the quotation marks.
    EXPECT_EQ(gen_field_quote(std::string(40, '9')), "\"" + std::string(40, '9') + "\"");
    EXPECT_EQ(gen_field_quote(std::string(41, '9')), "\"" + std::string(40, '9') + "…\"");
}

}  // namespace
}  // namespace rumo
