// The XML document library: trees written and read back (also by xmllint, an independent
// reader), templates filled in place, null handles, numbers under any locale, hostile documents
// and saves that never destroy the last good file.
#include "platform/xml/kvdom.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <locale>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/host/atomic_file.h"
#include "platform/host/system_reason.h"
#include "tests/support/odd_files.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

namespace fs = std::filesystem;

// The text goes out byte for byte, so a template can hold bytes that are not UTF-8. The stream
// closes on return, so the file is complete before the caller opens it.
void write_file(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A file that cannot be opened gives an empty text, not an error.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Output of a command, empty when it fails; paths come from the test's own temporary folder.
std::string run(const std::string& command, int* status = nullptr) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    char buf[256];
    while (size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
    // This is the raw wait status, not the exit code; 0 means the command ended normally with exit
    // code 0. If popen fails, *status stays untouched, which is why the caller starts it at -1.
    const int rc = ::pclose(pipe);
    if (status) *status = rc;
    return out;
}

// The tool is optional. Tests ask here first and skip their last checks when the command cannot be
// run.
bool have_xmllint() {
    return std::system("xmllint --version >/dev/null 2>&1") == 0;
}

// Both arguments are put between single quotes for the shell, so neither may contain one. One
// trailing line break, which xmllint prints after the result, is removed; line breaks inside the
// value stay. Error output is discarded, so a failed query usually shows up as an empty text.
std::string xpath(const fs::path& file, const std::string& expr) {
    std::string out = run("xmllint --xpath '" + expr + "' '" + file.string() + "' 2>/dev/null");
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

// Restores the locale a test changes.
class LocaleGuard {
  public:
    // The C locale is kept as a copied name, since a later setlocale call may change the text it
    // returned; the C++ locale is kept as an object.
    LocaleGuard() : c_(std::setlocale(LC_ALL, nullptr)), cpp_(std::locale()) {}
    ~LocaleGuard() {
        std::setlocale(LC_ALL, c_.c_str());
        std::locale::global(cpp_);
    }
    // True only if both the C and the C++ locale could be set and printf really writes a comma. On
    // false the C locale may already be German, so the guard must live on until the test ends,
    // even when the test is skipped.
    bool german() {
        if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) return false;
        try {
            // This affects streams created from now on, and for a named locale it sets the C
            // locale as well. An unknown name throws.
            std::locale::global(std::locale("de_DE.UTF-8"));
        } catch (const std::exception&) {
            return false;
        }
        char probe[16];
        std::snprintf(probe, sizeof probe, "%.1f", 1.5);
        return std::string(probe) == "1,5";
    }

  private:
    std::string c_;
    std::locale cpp_;
};

// The tree is saved, closed and opened again under a new handle, so the values compared below come
// from the file and not from the tree in memory.
TEST(Kvdom, WrittenTreeReadsBackInOrderWithEveryValue) {
    test::TempDir dir;
    const fs::path file = dir / "tree.kvx";
    const int doc = KVDOM_CreateDoc(file.c_str());
    ASSERT_GT(doc, 0);
    KvdomElement root = KVDOM_GetRootElement(doc);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(KVDOM_SetString(root, "progname", "RUMO"), 1);
    KvdomElement exports = KVDOM_AddChildElement(root, "exports");
    for (int i = 1; i <= 3; ++i) {
        KvdomElement f = KVDOM_AddChildElement(exports, "folder");
        KVDOM_SetString(f, "desc", ("Knoten " + std::to_string(i)).c_str());
        KVDOM_SetInt(f, "nr", i * 10);
        // Multiples of 0.1 test the digits written: 3 * 0.1 is 0.30000000000000004 as a double,
        // while 2 * 0.1 is the double nearest to 0.2 and must appear as "0.2" in the file.
        KVDOM_SetDouble(f, "val", i * 0.1);
    }
    KvdomElement odd = KVDOM_AddChildElement(exports, "value");
    // Quotes, angle brackets and the ampersand need escaping in an attribute. The line break needs
    // a character reference, because an XML reader turns a raw one in an attribute value into a
    // blank.
    KVDOM_SetString(odd, "desc", "Größe \"q\" <1> & 'x'\nzweite Zeile");
    // The literal is split because "\x01b" would be read as the single escape 0x1B. XML 1.0 has no
    // place for these two control characters, so "ab" is expected back.
    KVDOM_SetString(odd, "ctl",
                    "a\x01"
                    "b\x1f");
    KVDOM_SetDouble(odd, "E", 210000.0);
    KVDOM_SetDouble(odd, "alpha_t", 1.2e-5);
    KVDOM_SetDouble(odd, "neg", -0.75);
    // The smallest int is written as a difference because 2147483648 does not fit a 32-bit int, so
    // the plain literal with a minus sign would have a wider type.
    KVDOM_SetInt(odd, "min", -2147483647 - 1);
    // Replacing keeps one attribute.
    KVDOM_SetDouble(odd, "neg", -1.25);
    ASSERT_EQ(KVDOM_SaveDoc(doc), 1);
    KVDOM_CloseDoc(doc);

    const int again = KVDOM_OpenDoc(file.c_str());
    ASSERT_GT(again, 0) << kvdom_last_error();
    // Elements belong to their document, so root, exports and odd are all fetched anew from the
    // second one.
    root = KVDOM_GetRootElement(again);
    EXPECT_EQ(kvdom_element_name(root), "root");
    EXPECT_EQ(KVDOM_GetString(root, "progname"), "RUMO");
    exports = KVDOM_FindFirstChild(root, "exports");
    std::vector<std::string> order;
    for (KvdomElement f = KVDOM_FindFirstChild(exports, "folder"); f;
         f = KVDOM_FindNextChild(f, "folder")) {
        order.push_back(KVDOM_GetString(f, "desc"));
        // Compares handles, not contents: going up from a child must give the same handle that the
        // search from the root gave.
        EXPECT_EQ(KVDOM_GetParentElement(f), exports);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"Knoten 1", "Knoten 2", "Knoten 3"}));
    // The search goes by attribute value without naming the element, here past "Knoten 1" to the
    // second folder.
    KvdomElement second = KVDOM_FindFirstChildWithAttr(exports, "desc", "Knoten 2");
    EXPECT_EQ(KVDOM_GetInt(second, "nr"), 20);
    EXPECT_EQ(KVDOM_GetDouble(second, "val"), 2 * 0.1);
    odd = KVDOM_FindFirstChild(exports, "value");
    EXPECT_EQ(KVDOM_GetString(odd, "desc"), "Größe \"q\" <1> & 'x'\nzweite Zeile");
    EXPECT_EQ(KVDOM_GetString(odd, "ctl"), "ab");
    EXPECT_EQ(KVDOM_GetDouble(odd, "E"), 210000.0);
    EXPECT_EQ(KVDOM_GetDouble(odd, "alpha_t"), 1.2e-5);
    EXPECT_EQ(KVDOM_GetDouble(odd, "neg"), -1.25);
    EXPECT_EQ(KVDOM_GetInt(odd, "min"), -2147483647 - 1);
    // Missing attributes read as nothing.
    EXPECT_EQ(KVDOM_GetString(odd, "none"), "");
    // Zero also comes back for an unreadable number. Code that must tell the two apart uses
    // kvdom_read_double, or kvdom_has_attribute for mere presence.
    EXPECT_EQ(KVDOM_GetInt(odd, "none"), 0);
    EXPECT_EQ(KVDOM_GetDouble(odd, "none"), 0.0);
    EXPECT_EQ(KVDOM_GetParentElement(root), nullptr);
    KVDOM_CloseDoc(again);

    // GTEST_SKIP leaves the test at once, so the checks that need the tool come last, after the
    // document is closed and the library's own reading has been checked.
    if (!have_xmllint()) GTEST_SKIP() << "xmllint missing";
    int status = -1;
    run("xmllint --noout '" + file.string() + "' 2>&1", &status);
    EXPECT_EQ(status, 0);
    // XPath counts from 1, so folder[3] is the one written with i = 3.
    EXPECT_EQ(xpath(file, "string(/root/exports/folder[3]/@desc)"), "Knoten 3");
    EXPECT_EQ(xpath(file, "string(/root/exports/folder[2]/@val)"), "0.2");
    EXPECT_EQ(xpath(file, "string(/root/exports/value/@alpha_t)"), "1.2e-05");
    EXPECT_EQ(xpath(file, "string(/root/exports/value/@desc)"),
              "Größe \"q\" <1> & 'x'\nzweite Zeile");
}

TEST(Kvdom, TemplateFilledInPlaceKeepsWhatWasNotTouched) {
    test::TempDir dir;
    const fs::path file = dir / "vorlage.kvx";
    // The byte E4 is "ä" in ISO-8859-1 and not valid UTF-8 at this place. It stands inside "alt",
    // which is deleted below, so this test says nothing about kept umlauts; KvdomEncoding covers
    // those.
    write_file(file,
               "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
               "<!-- Vorlage -->\n"
               "<kvx modulename=\"S3\" fremd=\"bleibt\">\n"
               "  <rumo_bd Stabzug=\"1\"/>\n"
               "  <alt><tief a=\"1\">Text \xE4</tief></alt>\n"
               "  <unbekannt x=\"y\"><![CDATA[<roh>]]></unbekannt>\n"
               "</kvx>\n");
    const int doc = KVDOM_OpenDoc(file.c_str());
    ASSERT_GT(doc, 0) << kvdom_last_error();
    KvdomElement root = KVDOM_GetRootElement(doc);
    KVDOM_SetString(root, "modulename", "S4");
    // The result of the find goes straight into the delete: 1 if an element was removed, 0 for the
    // null handle of a search without a match.
    EXPECT_EQ(KVDOM_DeleteElement(KVDOM_FindFirstChild(root, "alt")), 1);
    // Deleting what a template does not contain is the ordinary case.
    EXPECT_EQ(KVDOM_DeleteElement(KVDOM_FindFirstChild(root, "gibtsnicht")), 0);
    KVDOM_SetInt(KVDOM_AddChildElement(root, "neu"), "n", 7);
    ASSERT_EQ(KVDOM_SaveDoc(doc), 1);
    KVDOM_CloseDoc(doc);

    // The template's own encoding stays, its bytes with it.
    const std::string text = read_file(file);
    EXPECT_NE(text.find("encoding=\"ISO-8859-1\""), std::string::npos);
    EXPECT_NE(text.find("<!-- Vorlage -->"), std::string::npos);
    EXPECT_NE(text.find("fremd=\"bleibt\""), std::string::npos);
    EXPECT_NE(text.find("<![CDATA[<roh>]]>"), std::string::npos);
    // "tief" occurs only below "alt", so its absence shows that the whole subtree has left the
    // file, not just the outer element.
    EXPECT_EQ(text.find("tief"), std::string::npos);

    const int again = KVDOM_OpenDoc(file.c_str());
    ASSERT_GT(again, 0);
    root = KVDOM_GetRootElement(again);
    EXPECT_EQ(KVDOM_GetString(root, "modulename"), "S4");
    EXPECT_EQ(KVDOM_GetInt(KVDOM_FindFirstChild(root, "rumo_bd"), "Stabzug"), 1);
    EXPECT_EQ(KVDOM_GetString(KVDOM_FindFirstChild(root, "unbekannt"), "x"), "y");
    // The new child comes after the existing ones.
    std::vector<std::string> names;
    // A null name matches child elements of any name. The white space between them does not turn
    // up, as the list of exactly three names shows.
    for (KvdomElement e = KVDOM_FindFirstChild(root, nullptr); e;
         e = KVDOM_FindNextChild(e, nullptr))
        names.push_back(kvdom_element_name(e));
    EXPECT_EQ(names, (std::vector<std::string>{"rumo_bd", "unbekannt", "neu"}));
    KVDOM_CloseDoc(again);
}

// A template keeps the encoding its declaration names, or without one the encoding its text was
// read in; text it cannot hold in that encoding becomes character references, so an independent
// reader sees every character.
struct EncodingRow {
    const char* name;
    const char* declaration;  // "" none
    std::string umlaut;       // "ä" in the template's bytes
    const char* written;      // the declaration written back
};

// GoogleTest finds this function by argument lookup and prints the row's name instead of the raw
// bytes of the struct.
void PrintTo(const EncodingRow& row, std::ostream* os) {
    *os << row.name;
}

class KvdomEncoding : public ::testing::TestWithParam<EncodingRow> {};

TEST_P(KvdomEncoding, TemplateEncodingIsKeptAndNothingIsLost) {
    const EncodingRow& row = GetParam();
    test::TempDir dir;
    const fs::path file = dir / "vorlage.kvx";
    // Looks at the first character: an empty declaration ends there, and the template then starts
    // directly with its root element.
    std::string head = *row.declaration ? std::string("<?xml version=\"1.0\" encoding=\"") +
                                              row.declaration + "\"?>\n"
                                        : std::string();
    write_file(file, head + "<kvx alt=\"" + row.umlaut + "\"><!-- bleibt --><a/></kvx>\n");
    const int doc = KVDOM_OpenDoc(file.c_str());
    ASSERT_GT(doc, 0) << kvdom_last_error();
    KvdomElement root = KVDOM_GetRootElement(doc);
    // The library hands out UTF-8 whatever the bytes in the file were, one byte E4 or the pair C3
    // A4.
    EXPECT_EQ(KVDOM_GetString(root, "alt"), "\u00e4");
    // The euro sign has a byte in Windows-1252 but none in ISO-8859-1, and the omega has none in
    // either. So the latin1 row needs references for both, the two Windows-1252 rows for the omega
    // only, and the UTF-8 rows for neither.
    KVDOM_SetString(root, "neu", "Gr\u00f6\u00dfe \u20ac \u03a9");
    ASSERT_EQ(KVDOM_SaveDoc(doc), 1);
    KVDOM_CloseDoc(doc);

    const std::string text = read_file(file);
    // The two rows without a declaration expect one in the saved file, naming the encoding in
    // which the text was read.
    EXPECT_NE(text.find(std::string("encoding=\"") + row.written + "\""), std::string::npos)
        << text;
    // The added attribute "neu" contains no "ä", so a match can only come from the old attribute
    // "alt".
    EXPECT_NE(text.find(row.umlaut), std::string::npos) << "the umlaut keeps its bytes";
    EXPECT_NE(text.find("<!-- bleibt -->"), std::string::npos);

    const int again = KVDOM_OpenDoc(file.c_str());
    ASSERT_GT(again, 0) << kvdom_last_error();
    EXPECT_EQ(KVDOM_GetString(KVDOM_GetRootElement(again), "neu"), "Gr\u00f6\u00dfe \u20ac \u03a9");
    KVDOM_CloseDoc(again);
    if (!have_xmllint()) GTEST_SKIP() << "xmllint missing";
    EXPECT_EQ(xpath(file, "string(/kvx/@neu)"), "Gr\u00f6\u00dfe \u20ac \u03a9");
    EXPECT_EQ(xpath(file, "string(/kvx/@alt)"), "\u00e4");
}

// The row names become part of the test names, where GoogleTest accepts only letters, digits and
// underscores; hence names such as "noneWindows1252".
INSTANTIATE_TEST_SUITE_P(
    Declarations, KvdomEncoding,
    ::testing::Values(EncodingRow{"utf8", "UTF-8", "\xC3\xA4", "UTF-8"},
                      EncodingRow{"latin1", "ISO-8859-1", "\xE4", "ISO-8859-1"},
                      EncodingRow{"cp1252", "windows-1252", "\xE4", "windows-1252"},
                      EncodingRow{"none", "", "\xC3\xA4", "UTF-8"},
                      // Undeclared and not UTF-8 throughout: the system's code page.
                      EncodingRow{"noneWindows1252", "", "\xE4", "windows-1252"}),
    [](const ::testing::TestParamInfo<EncodingRow>& p) { return std::string(p.param.name); });

TEST(Kvdom, NullElementsAndUnknownDocumentsDoNothing) {
    KvdomElement none = nullptr;
    EXPECT_EQ(KVDOM_GetRootElement(0), nullptr);
    EXPECT_EQ(KVDOM_GetRootElement(987654), nullptr);
    EXPECT_EQ(KVDOM_SaveDoc(987654), 0);
    // Closing returns nothing to compare; these two calls only have to come back without harm.
    KVDOM_CloseDoc(987654);
    KVDOM_CloseDoc(-1);
    EXPECT_EQ(KVDOM_FindFirstChild(none, "a"), nullptr);
    EXPECT_EQ(KVDOM_FindNextChild(none, "a"), nullptr);
    EXPECT_EQ(KVDOM_FindFirstChildWithAttr(none, "a", "b"), nullptr);
    EXPECT_EQ(KVDOM_GetParentElement(none), nullptr);
    EXPECT_EQ(KVDOM_AddChildElement(none, "a"), nullptr);
    EXPECT_EQ(KVDOM_DeleteElement(none), 0);
    EXPECT_EQ(KVDOM_SetInt(none, "a", 1), 0);
    EXPECT_EQ(KVDOM_SetDouble(none, "a", 1.0), 0);
    EXPECT_EQ(KVDOM_SetString(none, "a", "b"), 0);
    EXPECT_EQ(KVDOM_GetInt(none, "a"), 0);
    EXPECT_EQ(KVDOM_GetDouble(none, "a"), 0.0);
    EXPECT_EQ(KVDOM_GetString(none, "a"), "");
    // A chain of finds ending in null passes straight through.
    EXPECT_EQ(KVDOM_GetString(KVDOM_FindFirstChild(KVDOM_GetRootElement(0), "x"), "y"), "");

    // An empty path gives a document that can be built and read in memory but not saved, which
    // suits tests that need no file.
    const int doc = KVDOM_CreateDoc("");
    KvdomElement root = KVDOM_GetRootElement(doc);
    // These names are refused because XML allows neither an empty name, nor a blank inside one,
    // nor a digit at its start; writing them would make the file unreadable.
    EXPECT_EQ(KVDOM_AddChildElement(root, ""), nullptr);
    EXPECT_EQ(KVDOM_AddChildElement(root, "zwei Worte"), nullptr);
    EXPECT_EQ(KVDOM_AddChildElement(root, "1a"), nullptr);
    EXPECT_EQ(KVDOM_SetString(root, "a b", "x"), 0);
    EXPECT_EQ(KVDOM_SetString(root, nullptr, "x"), 0);
    // NaN and infinity have no text that the strict reader would accept ("nan" and "inf" count as
    // broken), so the setter refuses them and leaves no attribute behind.
    EXPECT_EQ(KVDOM_SetDouble(root, "v", std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(KVDOM_SetDouble(root, "v", std::numeric_limits<double>::infinity()), 0);
    EXPECT_FALSE(kvdom_has_attribute(root, "v"));
    // No path: nothing can be saved.
    EXPECT_EQ(KVDOM_SaveDoc(doc), 0);
    KVDOM_CloseDoc(doc);
    // Once closed, a handle is treated like one that was never given out.
    EXPECT_EQ(KVDOM_GetRootElement(doc), nullptr);
}

TEST(Kvdom, NumberTextsAreReadStrictly) {
    struct Row {
        const char* text;
        KvdomValue kind;
        double value;
    };
    // Apart from blanks around it, the whole text must be a number: "1.5x" and "1,5" are broken
    // and not cut down to 1.5 or 1. "1e999" is broken because it exceeds the range of a double,
    // and hexadecimal text is not accepted.
    const Row rows[] = {
        {"1.5", KvdomValue::number, 1.5},       {" 2e3 ", KvdomValue::number, 2000.0},
        {"+4", KvdomValue::number, 4.0},        {"-0.25", KvdomValue::number, -0.25},
        {".5", KvdomValue::number, 0.5},        {"1.2E-05", KvdomValue::number, 1.2e-5},
        {"210000", KvdomValue::number, 210000}, {"1,5", KvdomValue::broken, 0.0},
        {"abc", KvdomValue::broken, 0.0},       {"", KvdomValue::broken, 0.0},
        {"   ", KvdomValue::broken, 0.0},       {"1.5x", KvdomValue::broken, 0.0},
        {"nan", KvdomValue::broken, 0.0},       {"inf", KvdomValue::broken, 0.0},
        {"1e999", KvdomValue::broken, 0.0},     {"+-1", KvdomValue::broken, 0.0},
        {"0x10", KvdomValue::broken, 0.0},
    };
    const int doc = KVDOM_CreateDoc("");
    KvdomElement e = KVDOM_GetRootElement(doc);
    for (const Row& row : rows) {
        KVDOM_SetString(e, "v", row.text);
        // Starts at -1, a value no row expects, so a zero after a broken text proves that the
        // function has set the variable and not left it alone.
        double v = -1.0;
        EXPECT_EQ(kvdom_read_double(e, "v", v), row.kind) << '"' << row.text << '"';
        EXPECT_EQ(v, row.value) << '"' << row.text << '"';
        EXPECT_EQ(KVDOM_GetDouble(e, "v"), row.value) << '"' << row.text << '"';
    }
    double v = -1.0;
    // An absent attribute is told apart from an unreadable one, though both give 0.
    EXPECT_EQ(kvdom_read_double(e, "fehlt", v), KvdomValue::missing);
    EXPECT_EQ(v, 0.0);

    // Whole numbers are just as strict: "2.5" gives 0 and not 2, and 99999999999, beyond the
    // 32-bit limit of 2147483647, gives 0 instead of being clamped or wrapped.
    const std::pair<const char*, int> ints[] = {{"12", 12}, {" -3 ", -3}, {"+7", 7},
                                                {"2.5", 0}, {"x", 0},     {"99999999999", 0}};
    for (const auto& [text, expected] : ints) {
        KVDOM_SetString(e, "i", text);
        EXPECT_EQ(KVDOM_GetInt(e, "i"), expected) << text;
    }
    KVDOM_CloseDoc(doc);
}

TEST(Kvdom, NumbersIgnoreACommaDecimalLocale) {
    LocaleGuard guard;
    if (!guard.german()) GTEST_SKIP() << "de_DE.UTF-8 not generated";
    test::TempDir dir;
    const fs::path file = dir / "zahlen.xml";
    const int doc = KVDOM_CreateDoc(file.c_str());
    KvdomElement root = KVDOM_GetRootElement(doc);
    KVDOM_SetDouble(root, "half", 0.5);
    // .125 is exact in binary, so the expected text is certain, and the number is large enough for
    // thousands separators to show if a German C++ locale reached the writer.
    KVDOM_SetDouble(root, "big", 1234567.125);
    KVDOM_SetInt(root, "count", 1234567);
    // Given as text, so that reading is tested by itself: if the locale had a say, "2.25" would
    // stop being read at the point.
    KVDOM_SetString(root, "given", "2.25");
    ASSERT_EQ(KVDOM_SaveDoc(doc), 1);
    KVDOM_CloseDoc(doc);
    const std::string text = read_file(file);
    EXPECT_NE(text.find("half=\"0.5\""), std::string::npos) << text;
    EXPECT_NE(text.find("big=\"1234567.125\""), std::string::npos) << text;
    EXPECT_NE(text.find("count=\"1234567\""), std::string::npos) << text;
    const int again = KVDOM_OpenDoc(file.c_str());
    root = KVDOM_GetRootElement(again);
    EXPECT_EQ(KVDOM_GetDouble(root, "half"), 0.5);
    EXPECT_EQ(KVDOM_GetDouble(root, "big"), 1234567.125);
    EXPECT_EQ(KVDOM_GetDouble(root, "given"), 2.25);
    KVDOM_CloseDoc(again);
}

TEST(Kvdom, DoublesRoundTripExactly) {
    // The list covers the edges of the type: 5e-324 is the smallest positive double, max() the
    // largest, and 1/3 has no finite binary form.
    const double values[] = {0.1,    1.0 / 3.0, 210000.0, 80769.23076923077,
                             1e-300, -2.5e300,  5e-324,   std::numeric_limits<double>::max(),
                             0.0,    12e-6};
    for (double v : values) {
        double back = -1.0;
        ASSERT_TRUE(kvdom_parse_double(kvdom_format_double(v), back)) << kvdom_format_double(v);
        // Exact equality is meant. A tolerance would hide a format that writes too few digits.
        EXPECT_EQ(back, v) << kvdom_format_double(v);
    }
    // Besides surviving the round trip, the text should be short: no tail of digits after 0.1, and
    // no exponent or ".0" for 210000.
    EXPECT_EQ(kvdom_format_double(0.1), "0.1");
    EXPECT_EQ(kvdom_format_double(210000.0), "210000");
}

TEST(Kvdom, BrokenOrMissingFilesAreRefusedWithTheirReason) {
    test::TempDir dir;
    EXPECT_EQ(KVDOM_OpenDoc((dir / "fehlt.xml").c_str()), 0);
    // The message must name the file, since the return value 0 alone does not tell which one
    // failed or why.
    EXPECT_NE(kvdom_last_error().find("fehlt.xml"), std::string::npos);
    EXPECT_EQ(KVDOM_OpenDoc(dir.path().c_str()), 0);
    EXPECT_EQ(KVDOM_OpenDoc(nullptr), 0);

    write_file(dir / "leer.xml", "");
    EXPECT_EQ(KVDOM_OpenDoc((dir / "leer.xml").c_str()), 0);

    write_file(dir / "kaputt.xml", "<a>\n  <b x=\"1\">\n</a>\n");
    EXPECT_EQ(KVDOM_OpenDoc((dir / "kaputt.xml").c_str()), 0);
    EXPECT_NE(kvdom_last_error().find("Zeile 3"), std::string::npos) << kvdom_last_error();

    write_file(dir / "gut.xml", "<a/>");
    const int doc = KVDOM_OpenDoc((dir / "gut.xml").c_str());
    EXPECT_GT(doc, 0);
    // Opening successfully clears the message left by the refusals above.
    EXPECT_EQ(kvdom_last_error(), "");
    KVDOM_CloseDoc(doc);

    // Cut short at every length: refused or read, never a crash.
    const std::string whole = "<?xml version=\"1.0\"?><r a=\"1\"><k n=\"&lt;x&gt;\">t</k></r>";
    // Passes a length with a pointer into the longer text, so the byte after the end is not a
    // terminator and the reader has to go by n. The range starts at an empty buffer and stops one
    // byte before the complete document.
    for (size_t n = 0; n < whole.size(); ++n) {
        const int h = kvdom_open_buffer(whole.data(), n);
        if (h > 0) KVDOM_CloseDoc(h);
    }
}

TEST(Kvdom, EntitiesAreNeverFetchedOrExpanded) {
    test::TempDir dir;
    write_file(dir / "geheim.txt", "GEHEIMNIS");
    const std::string secret = (dir / "geheim.txt").string();
    // Each further entity holds the previous one three times. Fully expanded, l9 would be 3^9 =
    // 19683 copies of "ha", or 39366 characters.
    std::string laughs = "<!ENTITY l0 \"ha\">";
    for (int i = 1; i < 10; ++i)
        laughs += "<!ENTITY l" + std::to_string(i) + " \"&l" + std::to_string(i - 1) + ";&l" +
                  std::to_string(i - 1) + ";&l" + std::to_string(i - 1) + ";\">";
    write_file(dir / "boese.xml",
               "<?xml version=\"1.0\"?>\n<!DOCTYPE r [\n<!ENTITY xxe SYSTEM \"file://" + secret +
                   "\">\n<!ENTITY net SYSTEM \"http://example.invalid/x\">\n" + laughs +
                   "]>\n<r a=\"&xxe;\" b=\"&net;\" c=\"&l9;\" d=\"&amp;&#65;\">&xxe;</r>\n");
    const int doc = KVDOM_OpenDoc((dir / "boese.xml").c_str());
    // The document is accepted in spite of its declarations; only their content must stay out of
    // the values.
    ASSERT_GT(doc, 0) << kvdom_last_error();
    KvdomElement root = KVDOM_GetRootElement(doc);
    for (const char* a : {"a", "b", "c"}) {
        const std::string v = KVDOM_GetString(root, a);
        EXPECT_EQ(v.find("GEHEIMNIS"), std::string::npos) << a;
        // The bound leaves room for a short remnant such as the reference itself but not for an
        // expanded text.
        EXPECT_LT(v.size(), 16u) << a;
    }
    // The predefined &amp; and numeric references need no declaration and still resolve: &#65; is
    // "A".
    EXPECT_EQ(KVDOM_GetString(root, "d"), "&A");
    // Saving drops the document type declaration.
    ASSERT_EQ(KVDOM_SaveDoc(doc), 1);
    KVDOM_CloseDoc(doc);
    const std::string text = read_file(dir / "boese.xml");
    EXPECT_EQ(text.find("DOCTYPE"), std::string::npos);
    EXPECT_EQ(text.find("GEHEIMNIS"), std::string::npos);
}

TEST(Kvdom, AFailedSaveKeepsTheLastGoodFile) {
    test::TempDir dir;
    // The target is a folder that cannot be replaced by a file.
    fs::create_directories(dir / "ziel.xml" / "inhalt");
    // The file inside makes the folder non-empty and shows afterwards that the failed save has not
    // touched its content.
    write_file(dir / "ziel.xml" / "inhalt" / "a.txt", "alt");
    int doc = KVDOM_CreateDoc((dir / "ziel.xml").c_str());
    EXPECT_EQ(KVDOM_SaveDoc(doc), 0);
    KVDOM_CloseDoc(doc);
    EXPECT_EQ(read_file(dir / "ziel.xml" / "inhalt" / "a.txt"), "alt");

    // A folder that does not exist.
    doc = KVDOM_CreateDoc((dir / "nicht" / "da.xml").c_str());
    EXPECT_EQ(KVDOM_SaveDoc(doc), 0);
    KVDOM_CloseDoc(doc);

    // A good save replaces the old file and leaves no temporary file behind.
    write_file(dir / "gut.xml", "<alt/>");
    doc = KVDOM_CreateDoc((dir / "gut.xml").c_str());
    EXPECT_EQ(KVDOM_SaveDoc(doc), 1);
    KVDOM_CloseDoc(doc);
    EXPECT_NE(read_file(dir / "gut.xml").find("<root"), std::string::npos);
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        files.push_back(entry.path().filename());
    // The order of a directory listing is unspecified, so it is sorted first. Exactly two names
    // also shows that the failed saves left nothing here and that the absent folder "nicht" was
    // not created.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"gut.xml", "ziel.xml"}));
}

// What may lie in the folder beside the target where a save once put its temporary file, under
// the names it took ("<target>.~kvdom<pid>-<n>"): a link to another file or a pipe nobody reads.
// The save neither writes through the link nor waits on the pipe; the planted names stay.
enum class Planted { link, fifo };

void PrintTo(Planted planted, std::ostream* os) {
    *os << (planted == Planted::link ? "link" : "fifo");
}
class KvdomPlantedTemp : public ::testing::TestWithParam<Planted> {};
TEST_P(KvdomPlantedTemp, IsNeitherFollowedNorWaitedOn) {
    test::TempDir dir;
    const fs::path target = dir / "ziel.kvx";
    const fs::path victim = dir / "fremd.txt";
    write_file(victim, "fremde Datei");
    // Uses the process's own id because the saves below run in this same process, and occupies the
    // numbers 0 to 63.
    for (int n = 0; n < 64; ++n) {
        const std::string name =
            target.string() + ".~kvdom" + std::to_string(::getpid()) + "-" + std::to_string(n);
        if (GetParam() == Planted::link)
            fs::create_symlink(victim, name);
        else
            ASSERT_EQ(::mkfifo(name.c_str(), 0644), 0);
    }
    // Saves several times, so that the later rounds also replace a file written by an earlier one.
    // The last round has i = 2, the value looked for below.
    for (int i = 0; i < 3; ++i) {
        const int doc = KVDOM_CreateDoc(target.c_str());
        KVDOM_SetInt(KVDOM_GetRootElement(doc), "lauf", i);
        // Opening a pipe for writing normally waits for a reader, so a save that used one of the
        // planted pipes would hang here instead of failing.
        EXPECT_EQ(KVDOM_SaveDoc(doc), 1) << kvdom_save_reason();
        KVDOM_CloseDoc(doc);
    }
    EXPECT_EQ(read_file(victim), "fremde Datei");
    EXPECT_NE(read_file(target).find("lauf=\"2\""), std::string::npos);
    // Rules out that a planted link or pipe was itself moved to the target's name.
    EXPECT_TRUE(fs::is_regular_file(target));
    // The target, the other file and the 64 planted names: none was removed and no temporary file
    // was added.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 2 + 64);
}
INSTANTIATE_TEST_SUITE_P(Kinds, KvdomPlantedTemp, ::testing::Values(Planted::link, Planted::fifo),
                         [](const auto& p) { return p.param == Planted::link ? "Link" : "Fifo"; });

// A save that fails says why, without the file, and keeps the last good file; a good save after
// it clears the reason.
struct SaveFailureRow {
    const char* name;
    bool folder;      // a folder stands under the target's name
    // An errno value, handed to the write hook.
    int write_error;  // every write fails with this (0: writes succeed)
    std::string reason;
};

void PrintTo(const SaveFailureRow& row, std::ostream* os) {
    *os << row.name;
}
class KvdomSaveFailure : public ::testing::TestWithParam<SaveFailureRow> {
  protected:
    // The hook is static and outlives the test. It also refers to the row by reference, so it has
    // to go even when a test ends early.
    void TearDown() override { AtomicFile::set_write_hook(nullptr); }
};
TEST_P(KvdomSaveFailure, SaysWhyAndKeepsTheOldFile) {
    const SaveFailureRow& r = GetParam();
    test::TempDir dir;
    const fs::path target = dir / "ziel.kvx";
    if (r.folder)
        fs::create_directories(target / "inhalt");
    else
        write_file(target, "<alt/>");
    // The hook takes the place of the system's write and fails the same way, with -1 and errno, so
    // a full disk can be tested without one. A row with 0 installs no hook and fails because of
    // the folder instead.
    if (r.write_error)
        AtomicFile::set_write_hook([&r](int, const void*, size_t) -> ssize_t {
            errno = r.write_error;
            return -1;
        });
    const int doc = KVDOM_CreateDoc(target.c_str());
    EXPECT_EQ(KVDOM_SaveDoc(doc), 0);
    EXPECT_EQ(kvdom_save_reason(), r.reason);
    // Removed here already and not only in TearDown, because the good save further down needs
    // working writes.
    AtomicFile::set_write_hook(nullptr);
    if (r.folder)
        EXPECT_TRUE(fs::is_directory(target / "inhalt"));
    else
        EXPECT_EQ(read_file(target), "<alt/>");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 1) << "no temporary file";
    KVDOM_CloseDoc(doc);

    // Uses another name in the same folder, since the old target may be a folder and would make
    // this save fail too.
    const int good = KVDOM_CreateDoc((dir / "gut.kvx").c_str());
    EXPECT_EQ(KVDOM_SaveDoc(good), 1);
    EXPECT_EQ(kvdom_save_reason(), "");
    KVDOM_CloseDoc(good);
}
INSTANTIATE_TEST_SUITE_P(
    Rows, KvdomSaveFailure,
    ::testing::Values(SaveFailureRow{"DiskFull", false, ENOSPC, system_reason(ENOSPC)},
                      SaveFailureRow{"FileTooLarge", false, EFBIG, system_reason(EFBIG)},
                      SaveFailureRow{"FolderUnderTheName", true, 0, system_reason(EISDIR)}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Kvdom, DeletingAnElementTakesEverythingBelowIt) {
    const int doc = KVDOM_CreateDoc("");
    KvdomElement root = KVDOM_GetRootElement(doc);
    KvdomElement a = KVDOM_AddChildElement(root, "a");
    // The inner call returns the new "b", which becomes the parent of "c", so "a" has two levels
    // below it.
    KVDOM_AddChildElement(KVDOM_AddChildElement(a, "b"), "c");
    KvdomElement d = KVDOM_AddChildElement(root, "d");
    EXPECT_EQ(KVDOM_DeleteElement(a), 1);
    // The handle of "d" stays valid when its sibling goes. The handle "a" is not used again after
    // its deletion.
    EXPECT_EQ(KVDOM_FindFirstChild(root, nullptr), d);
    EXPECT_EQ(KVDOM_FindFirstChild(root, "a"), nullptr);
    KVDOM_CloseDoc(doc);
}

// A folder, a pipe or a link to /dev/zero where a document is expected: refused at once.
class OddDocumentFile : public ::testing::TestWithParam<test::OddFile> {};

TEST_P(OddDocumentFile, IsRefusedWithTheReason) {
    test::TempDir dir;
    const auto path = dir / "Halle.xml";
    test::make_odd_file(path, GetParam());
    EXPECT_EQ(KVDOM_OpenDoc(path.c_str()), 0);
    // Checks only the part of the German message that says it is not a regular file, so the text
    // around it may change.
    EXPECT_NE(kvdom_last_error().find("keine gewöhnliche Datei"), std::string::npos)
        << kvdom_last_error();
}

INSTANTIATE_TEST_SUITE_P(Kinds, OddDocumentFile, ::testing::ValuesIn(test::kOddFiles),
                         [](const ::testing::TestParamInfo<test::OddFile>& p) {
                             return test::odd_file_name(p.param);
                         });

}  // namespace
}  // namespace rumo
