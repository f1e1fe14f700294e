// CSV tables: reading, checking and importing.
#include "generators/csv_import.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <set>

#include "generators/gen_texts.h"
#include "generators/gen_writers.h"
#include "platform/host/plain_file.h"
#include "platform/text/c_format.h"
#include "platform/text/cp1252.h"
#include "store/chapters.h"
#include "store/record_store.h"
#include "store/value_limits.h"

namespace rumo {

const char* const kCsvTableNames[CSV_TABLE_COUNT] = {"Knoten",   "Gelenk",   "Lager",
                                                     "Material", "Quersch.", "Stab"};

namespace {

constexpr size_t kMaxFileBytes = 64u << 20;
constexpr size_t kMaxNotes = 200;

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// A field without the blanks and the quotes a spreadsheet may put around it.
std::string field_value(std::string_view raw) {
    std::string_view s = trim(raw);
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') {
        std::string out;
        for (size_t i = 1; i + 1 < s.size(); ++i) {
            out += s[i];
            if (s[i] == '"' && i + 2 < s.size() && s[i + 1] == '"') ++i;
        }
        return out;
    }
    return std::string(s);
}

// One record of a table and where it stands in the file.
struct Record {
    std::vector<std::string> fields;
    std::string_view text;   // its bytes in the file
    int line = 0;            // the line it starts on, from 1
    int last_line = 0;       // the line it ends on
    int wrapped_column = 0;  // the first column whose quoted text runs over a line break, from 1
    int nul_column = 0;      // the first column that holds a NUL byte
    int open_column = 0;     // a column whose quote the file never closes: the record is its line
};

// The records of a table's text, one after the other. A field that starts with a quote runs to
// its closing quote ("" inside is one quote), also across line breaks: a spreadsheet writes a cell
// the user wrapped (Alt+Enter) so. Each such line break reads as a blank, since a record's name
// holds one line and the words stay apart. A quote elsewhere in a field is a plain character. A
// quote that the file never closes ends its record with its line; the next starts on the next
// line.
class RecordReader {
  public:
    explicit RecordReader(std::string_view text) : text_(text) {}

    bool next(Record& r) {
        if (pos_ >= text_.size()) return false;
        r.fields.clear();
        r.line = line_;
        r.wrapped_column = r.nul_column = r.open_column = 0;
        const size_t begin = pos_;
        size_t i = pos_;
        for (;;) {
            const int column = static_cast<int>(r.fields.size()) + 1;
            std::string value;
            size_t start = i;
            while (start < text_.size() && (text_[start] == ' ' || text_[start] == '\t')) ++start;
            const bool quoted = start < text_.size() && text_[start] == '"';
            if (quoted) {
                int breaks = 0;
                i = quoted_text(start + 1, value, breaks);
                if (i == std::string_view::npos) {
                    // The record ends with the line of that quote: no quote follows that could
                    // open another field to the end of the file.
                    size_t end = text_.find('\n', start);
                    if (end == std::string_view::npos) end = text_.size();
                    r.open_column = column;
                    r.last_line = line_;
                    r.text = text_.substr(begin, end - begin);
                    pos_ = end + 1;
                    ++line_;
                    return true;
                }
                if (breaks > 0 && r.wrapped_column == 0) r.wrapped_column = column;
                line_ += breaks;
            }
            // Up to the separator; after a closing quote, what follows belongs to the field.
            size_t end = i;
            while (end < text_.size() && text_[end] != ';' && text_[end] != '\n') ++end;
            std::string_view rest = trim(text_.substr(i, end - i));
            if (quoted && i < end && (text_[i] == ' ' || text_[i] == '\t') && !rest.empty())
                value += ' ';
            value += rest;
            if (r.nul_column == 0 && value.find('\0') != std::string::npos) r.nul_column = column;
            r.fields.push_back(std::move(value));
            if (end < text_.size() && text_[end] == ';') {
                i = end + 1;
                continue;
            }
            r.last_line = line_;
            r.text = text_.substr(begin, end - begin);
            pos_ = end + 1;
            ++line_;
            return true;
        }
    }

  private:
    // The text of a quoted field from just past its opening quote into `value`; returns the
    // position past the closing quote, npos when the file ends first.
    size_t quoted_text(size_t i, std::string& value, int& breaks) const {
        while (i < text_.size()) {
            const char c = text_[i];
            if (c == '"') {
                if (i + 1 < text_.size() && text_[i + 1] == '"') {
                    value += '"';
                    i += 2;
                    continue;
                }
                return i + 1;
            }
            if (c == '\n' || (c == '\r' && i + 1 < text_.size() && text_[i + 1] == '\n')) {
                value += ' ';
                ++breaks;
                i += c == '\r' ? 2 : 1;
                continue;
            }
            value += c;
            ++i;
        }
        return std::string_view::npos;
    }

    std::string_view text_;
    size_t pos_ = 0;
    int line_ = 1;
};

enum class Number { none, fits, beyond };

// A number with a decimal point or a decimal comma: `fits` (into `out`) within -max .. max,
// `beyond` for one past it (also infinity, "nan" and one past the range of a double), `none` for
// anything else.
Number read_number(std::string_view text, double& out, double max = INPUT_REAL_MAX) {
    std::string s(trim(text));
    if (s.empty()) return Number::none;
    std::replace(s.begin(), s.end(), ',', '.');
    size_t from = s[0] == '+' ? 1 : 0;
    if (from == s.size() || s[from] == '+') return Number::none;
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data() + from, s.data() + s.size(), v);
    if (end != s.data() + s.size()) return Number::none;
    if (ec == std::errc::result_out_of_range) return Number::beyond;
    if (ec != std::errc()) return Number::none;
    if (!input_fits(v, max)) return Number::beyond;
    out = v;
    return Number::fits;
}

bool parse_number(std::string_view text, double& out) {
    return read_number(text, out) == Number::fits;
}

bool parse_int(std::string_view text, int& out) {
    double v = 0;
    if (!parse_number(text, v) || v != std::floor(v) || std::fabs(v) > 2e9) return false;
    out = static_cast<int>(v);
    return true;
}

class Reader {
  public:
    Reader(CsvTables& t, const std::string& label, bool utf8) : t_(t), label_(label), utf8_(utf8) {}

    void note(int line, const std::string& text) {
        if (t_.notes.size() < kMaxNotes)
            t_.notes.push_back(format_c("%s, ", label_.c_str()) +
                               format_c(gen_translate_format("Zeile %i").c_str(), line) + ": " +
                               text);
        else if (t_.notes.size() == kMaxNotes)
            t_.notes.push_back("...");
    }

    // A name in the file's encoding into the record's Windows-1252 bytes, cut at `max` bytes
    // between characters; a character Windows-1252 lacks is named and the line passed over
    // (false), never stored as "?".
    bool name(const std::string& field, size_t max, std::string& out, int line) {
        FieldText typed = utf8_to_field(utf8_ ? field : cp1252_to_utf8(field), max);
        if (!typed.refused.empty()) {
            // Only a file read as UTF-8 has such characters. Its code names also a mark that
            // shows nothing, or a Windows-1252 text that happens to form UTF-8 ("ß°", U+07F0).
            char32_t c = 0;
            if (utf8_sequence_at(typed.refused, 0, c) > 0)
                note(line, format_c(gen_translate_format("das Zeichen \"%s\" (U+%04X) kann in "
                                                         "der Position nicht gespeichert werden "
                                                         "(die Datei wird als UTF-8 gelesen), "
                                                         "die Zeile wird übergangen")
                                        .c_str(),
                                    typed.refused.c_str(), static_cast<unsigned>(c)));
            else
                note(line,
                     format_c(gen_translate_format("das Byte %02X ist kein UTF-8 (die Datei "
                                                   "wird wegen ihrer Byte-Order-Markierung "
                                                   "als UTF-8 gelesen), die Zeile wird "
                                                   "übergangen")
                                  .c_str(),
                              static_cast<unsigned>(static_cast<unsigned char>(typed.refused[0]))));
            return false;
        }
        out = std::move(typed.bytes);
        return true;
    }

    // Field `column` (1-based) as a number into `value`; an empty field or one that is no
    // number keeps the previous line's value (the latter is noted). A number past the input
    // limit is refused: the import will not be done.
    void value(const std::vector<std::string>& f, int column, double& value, int line,
               double max = INPUT_REAL_MAX) {
        if (column > static_cast<int>(f.size()) || trim(f[column - 1]).empty()) return;
        const Number n = read_number(f[column - 1], value, max);
        if (n == Number::beyond)
            refuse(line, column, f[column - 1]);
        else if (n == Number::none)
            note(line, format_c(gen_translate_format("Spalte %i ist keine Zahl (\"%s\"), der "
                                                     "Wert der vorigen Zeile gilt")
                                    .c_str(),
                                column, f[column - 1].substr(0, 40).c_str()));
    }

    void refuse(int line, int column, std::string_view text) {
        if (t_.refused.size() < kMaxNotes)
            t_.refused.push_back(
                format_c("%s, ", label_.c_str()) +
                format_c(gen_translate_format("Zeile %i, Spalte %i: %s liegt außerhalb des "
                                              "zulässigen Bereichs")
                             .c_str(),
                         line, column, short_value_text(text).c_str()));
        else if (t_.refused.size() == kMaxNotes)
            t_.refused.push_back("...");
    }
    void value(const std::vector<std::string>& f, int column, int& out, int line) {
        if (column > static_cast<int>(f.size()) || trim(f[column - 1]).empty()) return;
        if (!parse_int(f[column - 1], out))
            note(line, format_c(gen_translate_format("Spalte %i ist keine ganze Zahl (\"%s\"), "
                                                     "der Wert der vorigen Zeile gilt")
                                    .c_str(),
                                column, f[column - 1].substr(0, 40).c_str()));
    }
    // A degree of freedom: `free_sign` stands for free, the other sign for rigid, else a spring.
    void dof(const std::vector<std::string>& f, int column, double& value, char free_sign,
             int line) {
        if (column > static_cast<int>(f.size())) return;
        const std::string_view s = trim(f[column - 1]);
        if (s.size() == 1 && (s[0] == '+' || s[0] == '-')) {
            value = s[0] == free_sign ? 0.0 : -1.0;
            return;
        }
        this->value(f, column, value, line);
    }

    // The object number in column 1, within 1..limit; false (noted) otherwise.
    bool number(const std::vector<std::string>& f, int required, int limit, int& nr, int line) {
        if (static_cast<int>(f.size()) < required) {
            note(line, gen_translate("Pflichtfelder fehlen, die Zeile wird übergangen"));
            return false;
        }
        if (!parse_int(f[0], nr)) {
            note(line, gen_translate("keine Nummer in Spalte 1, die Zeile wird übergangen"));
            return false;
        }
        if (nr < 1 || nr > limit) {
            note(line, format_c(gen_translate_format("Nummer %i außerhalb von 1 bis %i, die "
                                                     "Zeile wird übergangen")
                                    .c_str(),
                                nr, limit));
            return false;
        }
        return true;
    }

  private:
    CsvTables& t_;
    std::string label_;
    bool utf8_;
};

bool all_blank(const std::vector<std::string>& f) {
    return std::all_of(f.begin(), f.end(), [](const std::string& s) { return trim(s).empty(); });
}

// Whether a record's bytes, in a file read as Windows-1252, look like UTF-8: they hold a
// multi-byte sequence, all of them are well-formed, and each gives a character Windows-1252 holds.
// Read as Windows-1252 such a record shows pairs like "Ã¤" for "ä". A Windows-1252 text forms
// such a pair only as a capital with a tilde or circumflex ("Ã", "Â", "Å", "â") before a sign,
// which names in a table do not hold; its other well-formed sequences ("ß°" is U+07F0, "ä€°"
// U+4030) give characters Windows-1252 lacks.
bool looks_like_utf8(std::string_view bytes) {
    const bool multi = std::any_of(bytes.begin(), bytes.end(),
                                   [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    return multi && valid_utf8(bytes) && utf8_to_field(bytes, bytes.size()).refused.empty();
}

// The line (from 1) of the first byte of `text` that is not well-formed UTF-8, 0 for none.
int first_line_not_utf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        char32_t c = 0;
        const size_t len = utf8_sequence_at(text, i, c);
        if (len == 0) return 1 + static_cast<int>(std::count(text.begin(), text.begin() + i, '\n'));
        i += len;
    }
    return 0;
}

// A file read as Windows-1252 whose records look like UTF-8 (a table joined from a UTF-8 and an
// older Windows-1252 one) is read so all the same, the file's encoding being one; the note names
// those records and the line that is not UTF-8.
void note_utf8_records(std::string_view text, const std::string& label, CsvTables& t) {
    std::vector<int> lines;
    RecordReader records(text);
    Record r;
    for (int index = 0; records.next(r); ++index)
        if (index >= 2 && looks_like_utf8(r.text)) lines.push_back(r.line);
    if (lines.empty() || t.notes.size() >= kMaxNotes) return;
    std::string list;
    for (size_t i = 0; i < lines.size() && i < 10; ++i)
        list += (i > 0 ? ", " : "") + std::to_string(lines[i]);
    if (lines.size() > 10) list += ", ...";
    const char* text_one =
        "die Datei wird als Windows-1252 gelesen, weil Zeile %i kein UTF-8 ist; Zeile %s sieht "
        "nach UTF-8 aus, ihre Sonderzeichen werden verfälscht übernommen";
    const char* text_more =
        "die Datei wird als Windows-1252 gelesen, weil Zeile %i kein UTF-8 ist; die Zeilen %s "
        "sehen nach UTF-8 aus, ihre Sonderzeichen werden verfälscht übernommen";
    t.notes.push_back(
        label + ": " +
        format_c(gen_translate_format(lines.size() == 1 ? text_one : text_more).c_str(),
                 first_line_not_utf8(text), list.c_str()));
}

void read_rows(int table, std::string_view text, Reader& r, CsvTables& t) {
    CsvNode node;
    CsvHinge hinge;
    CsvSupport support;
    CsvMaterial material;
    CsvSection section;
    CsvMember member;
    RecordReader records(text);
    Record record;
    // The table's name and the column heads.
    for (int k = 0; k < 2; ++k)
        if (!records.next(record)) return;
    while (records.next(record)) {
        const int line = record.line;
        const std::vector<std::string>& f = record.fields;
        if (record.open_column > 0) {
            r.note(line, format_c(gen_translate_format("das Anführungszeichen in Spalte %i wird "
                                                       "nicht geschlossen, die Zeile wird "
                                                       "übergangen")
                                      .c_str(),
                                  record.open_column));
            continue;
        }
        if (record.nul_column > 0) {
            r.note(line, format_c(gen_translate_format("Spalte %i enthält ein Nullzeichen (Byte "
                                                       "0), die Zeile wird übergangen")
                                      .c_str(),
                                  record.nul_column));
            continue;
        }
        if (all_blank(f)) continue;
        if (record.wrapped_column > 0)
            r.note(line, format_c(gen_translate_format("Spalte %i reicht bis Zeile %i, "
                                                       "Zeilenumbrüche darin werden als "
                                                       "Leerzeichen gelesen")
                                      .c_str(),
                                  record.wrapped_column, record.last_line));
        int nr = 0;
        switch (table) {
            case CSV_NODES: {
                int unused = 0;
                if (!r.number(f, 3, MAX_OBJECT_NR, nr, line)) break;
                if (!parse_int(f[1], unused)) {
                    r.note(line,
                           gen_translate("keine Zahl in Spalte 2, die Zeile wird übergangen"));
                    break;
                }
                node.nr = nr;
                r.value(f, 4, node.x, line, INPUT_COORD_MAX);
                r.value(f, 5, node.y, line, INPUT_COORD_MAX);
                r.value(f, 6, node.z, line, INPUT_COORD_MAX);
                t.nodes.push_back(node);
                break;
            }
            case CSV_HINGES:
                if (!r.number(f, 2, MAX_GELE_NR, nr, line)) break;
                hinge.nr = nr;
                for (int k = 0; k < 6; ++k) r.dof(f, 3 + k, hinge.spring[k], '+', line);
                t.hinges.push_back(hinge);
                t.hinge_offset = std::max(t.hinge_offset, nr);
                break;
            case CSV_SUPPORTS: {
                if (!r.number(f, 2, MAX_GELE_NR, nr, line)) break;
                support.nr = nr;
                support.line = line;
                support.nodes.clear();
                std::string_view list = f[1];
                size_t start = 0;
                while (start <= list.size()) {
                    size_t end = list.find(',', start);
                    if (end == std::string_view::npos) end = list.size();
                    const std::string_view entry = trim(list.substr(start, end - start));
                    int n = 0;
                    if (!entry.empty()) {
                        if (parse_int(entry, n))
                            support.nodes.push_back(n);
                        else
                            r.note(line, format_c(gen_translate_format("\"%s\" in der Knotenliste "
                                                                       "ist keine Knotennummer")
                                                      .c_str(),
                                                  std::string(entry.substr(0, 40)).c_str()));
                    }
                    start = end + 1;
                }
                for (int k = 0; k < 3; ++k) r.value(f, 4 + k, support.angle[k], line);
                for (int k = 0; k < 6; ++k) r.dof(f, 7 + k, support.spring[k], '-', line);
                t.supports.push_back(support);
                break;
            }
            case CSV_MATERIALS:
                if (!r.number(f, 2, MAX_MATE_NR, nr, line)) break;
                material.nr = nr;
                if (!r.name(f[1], 31, material.name, line)) break;
                r.value(f, 3, material.E, line);
                r.value(f, 4, material.G, line);
                r.value(f, 5, material.gamma, line);
                r.value(f, 6, material.alpha_t, line);
                r.value(f, 7, material.gamma_m, line);
                t.materials.push_back(material);
                break;
            case CSV_SECTIONS:
                if (!r.number(f, 2, MAX_QUER_NR, nr, line)) break;
                section.nr = nr;
                section.line = line;
                if (!r.name(f[1], 31, section.name, line)) break;
                r.value(f, 3, section.material, line);
                r.value(f, 4, section.Ix, line);
                r.value(f, 5, section.I1, line);
                r.value(f, 6, section.I2, line);
                r.value(f, 7, section.Ax, line);
                r.value(f, 8, section.A1, line);
                r.value(f, 9, section.A2, line);
                r.value(f, 10, section.phi_y1, line);
                r.value(f, 11, section.dphi, line);
                t.sections.push_back(section);
                break;
            case CSV_MEMBERS:
                if (!r.number(f, 2, MAX_OBJECT_NR, nr, line)) break;
                member.nr = nr;
                member.line = line;
                r.value(f, 3, member.node_a, line);
                r.value(f, 4, member.node_b, line);
                r.value(f, 6, member.rotation, line);
                r.value(f, 7, member.section_a, line);
                r.value(f, 8, member.section_b, line);
                r.value(f, 9, member.hinge_a, line);
                r.value(f, 10, member.hinge_b, line);
                r.value(f, 14, member.length, line);
                t.members.push_back(member);
                break;
        }
    }
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

constexpr double kDegToRad = 0.017453292519943295;  // atan(1) / 45

}  // namespace

bool CsvTables::any() const {
    return !nodes.empty() || !hinges.empty() || !supports.empty() || !materials.empty() ||
           !sections.empty() || !members.empty();
}

ObjectCounts CsvTables::counts() const {
    ObjectCounts c{};
    c[CHAP_KNOT] = static_cast<int>(nodes.size());
    c[CHAP_GELE] = static_cast<int>(hinges.size() + supports.size());
    c[CHAP_MATE] = static_cast<int>(materials.size());
    c[CHAP_QUER] = static_cast<int>(sections.size());
    c[CHAP_STAB] = static_cast<int>(members.size());
    int kosy = 0;
    for (const CsvSupport& s : supports)
        kosy += std::any_of(s.angle, s.angle + 3, [](double a) { return std::fabs(a) > 0.01; });
    c[CHAP_KOSY] = kosy;
    return c;
}

int csv_table_of(std::string_view first_line) {
    if (first_line.substr(0, 3) == "\xEF\xBB\xBF") first_line.remove_prefix(3);
    const size_t semi = first_line.find(';');
    if (semi == std::string_view::npos) return -1;
    const std::string name = lower(field_value(first_line.substr(0, semi)));
    for (int t = 0; t < CSV_TABLE_COUNT; ++t)
        if (name == lower(kCsvTableNames[t])) return t;
    return -1;
}

int csv_read_text(std::string_view text, const std::string& label, CsvTables& tables) {
    const int table = text.empty() ? -1 : csv_table_of(text.substr(0, text.find('\n')));
    if (table < 0) return -1;
    if (tables.found[static_cast<size_t>(table)]) {
        tables.notes.push_back(label + ": " +
                               format_c(gen_translate_format("die Tabelle \"%s\" wurde schon aus "
                                                             "\"%s\" gelesen")
                                            .c_str(),
                                        kCsvTableNames[table],
                                        tables.source[static_cast<size_t>(table)].c_str()));
        return -1;
    }
    tables.found[static_cast<size_t>(table)] = true;
    tables.source[static_cast<size_t>(table)] = label;
    const bool utf8 = file_text_is_utf8(text);
    if (!utf8) note_utf8_records(text, label, tables);
    Reader reader(tables, label, utf8);
    read_rows(table, text, reader, tables);
    return table;
}

CsvTables csv_read_files(const std::vector<std::filesystem::path>& files) {
    CsvTables tables;
    std::vector<std::pair<int, std::string>> texts;  // table, text
    std::vector<std::string> labels;
    for (const std::filesystem::path& file : files) {
        const std::string label = file.filename().string();
        // The user names the files: a pipe or a device among them must not hang the program.
        std::string text, why;
        if (read_plain_file(file, kMaxFileBytes, text, why) != PlainRead::ok) {
            tables.notes.push_back(label + ": " +
                                   gen_translate("die Datei kann nicht gelesen "
                                                 "werden") +
                                   (why.empty() ? std::string() : ": " + why));
            continue;
        }
        texts.push_back({-1, std::move(text)});
        labels.push_back(label);
    }
    // Tables in their fixed order, each from the first file that names it.
    for (size_t i = 0; i < texts.size(); ++i) {
        const std::string_view text = texts[i].second;
        texts[i].first = csv_table_of(text.substr(0, text.find('\n')));
        if (texts[i].first < 0)
            tables.notes.push_back(labels[i] + ": " +
                                   gen_translate("die erste Zeile nennt keine bekannte Tabelle"));
    }
    for (int table = 0; table < CSV_TABLE_COUNT; ++table)
        for (size_t i = 0; i < texts.size(); ++i)
            if (texts[i].first == table) csv_read_text(texts[i].second, labels[i], tables);
    csv_check(tables);
    return tables;
}

void csv_check(CsvTables& t) {
    std::set<int> nodes, hinges, materials, sections;
    for (const CsvNode& n : t.nodes) nodes.insert(n.nr);
    for (const CsvHinge& h : t.hinges) hinges.insert(h.nr);
    for (const CsvMaterial& m : t.materials) materials.insert(m.nr);
    for (const CsvSection& s : t.sections) sections.insert(s.nr);
    const auto note = [&t](CsvTable table, int line, const std::string& text) {
        if (t.notes.size() < kMaxNotes)
            t.notes.push_back(t.source[table] + ", " +
                              format_c(gen_translate_format("Zeile %i").c_str(), line) + ": " +
                              text);
    };
    const auto missing = [](const char* what, int nr) {
        return format_c(gen_translate_format("%s %i ist nicht enthalten").c_str(),
                        gen_translate(what).c_str(), nr);
    };

    std::vector<CsvSupport> supports;
    for (CsvSupport& s : t.supports) {
        if (s.nr + t.hinge_offset > MAX_GELE_NR) {
            note(CSV_SUPPORTS, s.line,
                 format_c(gen_translate_format("Lager %i liegt hinter den Gelenken über %i, die "
                                               "Zeile wird übergangen")
                              .c_str(),
                          s.nr, MAX_GELE_NR));
            continue;
        }
        std::vector<int> kept;
        for (int n : s.nodes) {
            if (nodes.count(n))
                kept.push_back(n);
            else
                note(CSV_SUPPORTS, s.line, missing("Knoten", n));
        }
        s.nodes = kept;
        supports.push_back(s);
    }
    t.supports = supports;

    for (CsvSection& s : t.sections)
        if (s.material != 0 && !materials.count(s.material)) {
            note(CSV_SECTIONS, s.line, missing("Material", s.material));
            s.material = 0;
        }

    std::vector<CsvMember> members;
    for (CsvMember& m : t.members) {
        if (!nodes.count(m.node_a) || !nodes.count(m.node_b)) {
            note(CSV_MEMBERS, m.line,
                 missing("Knoten", nodes.count(m.node_a) ? m.node_b : m.node_a) + ", " +
                     gen_translate("der Stab wird übergangen"));
            continue;
        }
        for (int* section : {&m.section_a, &m.section_b})
            if (*section != 0 && !sections.count(*section)) {
                note(CSV_MEMBERS, m.line, missing("Querschnitt", *section));
                *section = 0;
            }
        for (int* hinge : {&m.hinge_a, &m.hinge_b})
            if (*hinge != 0 && !hinges.count(*hinge)) {
                note(CSV_MEMBERS, m.line, missing("Gelenk", *hinge));
                *hinge = 0;
            }
        members.push_back(m);
    }
    t.members = members;
}

std::array<double, 3>& csv_signs() {
    static std::array<double, 3> signs = {-1, 1, -1};
    return signs;
}

int csv_import(GenServices& s, CsvTables t, const std::array<double, 3>& signs) {
    if (!t.refused.empty()) {
        std::string text = gen_translate(
            "Der Import wird nicht ausgeführt, das Modell bleibt unverändert.\nDiese Werte "
            "liegen außerhalb dessen, was die Eingabe annimmt:");
        for (const std::string& r : t.refused) text += "\n  " + r;
        s.message(text);
        return 0;
    }
    if (!t.any()) {
        std::string text = gen_translate(
            "Die gewählten Dateien enthalten keine Tabelle, die "
            "importiert werden kann. Das Modell bleibt unverändert.");
        for (const std::string& n : t.notes) text += "\n  " + n;
        s.message(text);
        return 0;
    }
    const int asked = imp_ask_mode(s, SYS_SPACE_FRAME, 0, t.counts());
    if (asked == IMPORT_CANCELLED) return 0;

    std::map<int, const CsvNode*> node_at;
    for (const CsvNode& n : t.nodes) {
        gen_add_node(s, n.nr, 0, 0, n.x * signs[0], n.y * signs[1], n.z * signs[2]);
        node_at[n.nr] = &n;
    }
    for (const CsvHinge& h : t.hinges)
        gen_add_support(s, h.nr, h.spring[0], h.spring[1], h.spring[2], h.spring[3], h.spring[4],
                        h.spring[5]);
    for (const CsvSupport& sup : t.supports) {
        const int nr = sup.nr + t.hinge_offset;
        const double* v = sup.spring;
        const int stored = gen_add_support(s, nr, v[0], v[1], v[2], v[3], v[4], v[5]);
        if (stored == 0) continue;
        int kosy = 0;
        if (std::any_of(sup.angle, sup.angle + 3, [](double a) { return std::fabs(a) > 0.01; }))
            kosy = gen_add_coord_system(s, nr, sup.angle[0], sup.angle[1], sup.angle[2]);
        for (int n : sup.nodes) {
            const int target = imp_map_number(s, CHAP_KNOT, n);
            KnotRecord k;
            if (target == 0 || dbm_get(CHAP_KNOT, target, &k) < 1) continue;
            k.support = stored;
            k.kosy = kosy;
            dbm_put(CHAP_KNOT, target, &k);
        }
    }
    for (const CsvMaterial& m : t.materials) {
        MateRecord r;
        r.nr = imp_map_number(s, CHAP_MATE, m.nr);
        if (r.nr == 0) continue;
        set_field_text(r.name, sizeof r.name, m.name);
        r.E = m.E;
        r.G = m.G;
        r.gamma = m.gamma;
        r.alpha_t = m.alpha_t;
        r.gamma_m = m.gamma_m;
        dbm_put(CHAP_MATE, r.nr, &r);
    }
    for (const CsvSection& c : t.sections) {
        QuerRecord r;
        r.nr = imp_map_number(s, CHAP_QUER, c.nr);
        if (r.nr == 0) continue;
        set_field_text(r.name, sizeof r.name, c.name);
        r.material = imp_map_number(s, CHAP_MATE, c.material);
        r.Ix = c.Ix;
        r.I1 = c.I1;
        r.I2 = c.I2;
        r.Ax = c.Ax;
        r.A1 = c.A1;
        r.A2 = c.A2;
        r.phi_y1 = c.phi_y1 * kDegToRad;
        r.dphi = c.dphi * kDegToRad;
        std::fill(std::begin(r.pro), std::end(r.pro), -1);
        dbm_put(CHAP_QUER, r.nr, &r);
    }
    const GroupMask groups;
    for (const CsvMember& m : t.members) {
        const bool two = m.section_b != 0 && m.section_b != m.section_a;
        double length = m.length;
        if (!(length > 0)) {
            const CsvNode* a = node_at[m.node_a];
            const CsvNode* b = node_at[m.node_b];
            length = std::sqrt((a->x - b->x) * (a->x - b->x) + (a->y - b->y) * (a->y - b->y) +
                               (a->z - b->z) * (a->z - b->z));
        }
        const int nr =
            gen_add_member(s, m.nr, m.node_a, m.node_b, m.hinge_a, m.hinge_b, groups, m.section_a,
                           two ? length / 2 : 0, m.rotation * kDegToRad, std::to_string(m.nr));
        StabRecord r;
        if (!two || nr == 0 || dbm_get(CHAP_STAB, nr, &r) < 1) continue;
        // Two sections: the member's halves, the second from the section at b.
        r.nseg = 2;
        r.seg_quer[1] = imp_map_number(s, CHAP_QUER, m.section_b);
        dbm_put(CHAP_STAB, nr, &r);
    }
    for (int ic : {CHAP_KNOT, CHAP_GELE, CHAP_KOSY, CHAP_MATE, CHAP_QUER, CHAP_STAB})
        dbm_sort(ic, "pack");
    imp_group_new(s, 0, "csv-Import");
    imp_group_new(s, -1, "");
    imp_end(s);
    s.app_refresh();
    if (!t.notes.empty()) {
        std::string text = gen_translate("Beim Import wurde übergangen:");
        for (const std::string& n : t.notes) text += "\n  " + n;
        s.message(text);
    }
    return std::abs(asked);
}

}  // namespace rumo
