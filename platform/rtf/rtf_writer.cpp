// The document writer: prolog, paragraphs, tables with merged picture cells, pictures, and the
// safe replacement of the target file.
#include "platform/rtf/rtf_writer.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <system_error>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/host/atomic_file.h"
#include "platform/host/host.h"
#include "platform/host/plain_file.h"
#include "platform/host/system_reason.h"
#include "platform/rtf/rtf_cover.h"
#include "platform/rtf/rtf_metrics.h"
#include "platform/rtf/rtf_text.h"
#include "platform/text/cp1252.h"
#include "platform/translate/translate.h"

namespace fs = std::filesystem;

namespace rumo {

namespace {

constexpr int kTwipsPerCm = 567;
constexpr int kTextWidth = 9354;  // A4 less the margins, twips
// Space between a cell's edge and its text, on either side; in twips.
constexpr int kCellPadding = 70;
constexpr int kCellFontSize = 18;  // half points
// Readers round and place text a little differently; a cell is made this much wider than its
// text: 2 % and 20 twips.
constexpr double kFitFactor = 1.02;
constexpr int kFitSlack = 20;
constexpr int kMaxColumns = 62;
// Readers build a table's cells at a cost that grows with the square of the table's cells, and a
// result table can run to thousands of rows. Longer tables are written as a run of tables of
// about this many rows each, split before an object row (shaded) where one comes after
// kMinPieceRows, each beginning with the table's header rows again.
constexpr size_t kMinPieceRows = 30;
constexpr size_t kMaxPieceRows = 50;
// In a table of more body rows than a piece holds, a row without pictures whose texts fit their
// columns is written as one cell whose paragraph sets the texts at tab stops where the cells would
// have them: it prints the same, and a reader builds one cell where it built one per column, which
// was most of LibreOffice's time on the result tables of a large system. Shorter tables keep a
// cell per column, which is what a user editing the document expects.
constexpr size_t kTabbedFrom = kMaxPieceRows;
// Between the pieces: an empty paragraph one point high.
constexpr const char* kPieceGap = "\\pard\\plain\\fs2\\sl-20\\slmult0\\par\n";
// What every cell's paragraph starts with; a cell after one whose text sets no format of its own
// goes on with it.
constexpr const char* kCellStart = "\\pard\\plain\\intbl\\qr\\f0\\fs18";
constexpr size_t kOptionBlockSize = 260;
constexpr std::uintmax_t kMaxTextFile = 1u << 20;
constexpr std::uintmax_t kMaxTemplate = 64u << 20;
constexpr std::uintmax_t kMaxContinued = std::uintmax_t(1) << 31;
// Ignorable destinations (readers skip "{\\*\\...}") through which a later part continues the
// document: our mark, the heading numbers and table places, where the end text starts, and the
// extent of the contents.
constexpr const char* kStateMark = "{\\*\\rumostate ";
// Heading numbers stop here rather than overflow.
constexpr int kMaxHeadingNumber = 99999;
constexpr const char* kOurs = "{\\*\\rumodoc 1}";
constexpr const char* kEndMark = "{\\*\\rumoend}";
constexpr const char* kContentsBegin = "{\\*\\rumotoc}";
constexpr const char* kContentsEnd = "{\\*\\rumotocend}";
// Each numbered heading begins with a bookmark, to which its line in the contents refers for the
// page; readers fill such references when they lay out or update the document.
constexpr const char* kBookmarkStart = "{\\*\\bkmkstart ";
constexpr const char* kBookmarkEnd = "{\\*\\bkmkend ";

std::atomic<bool> g_fit_columns{true};
std::atomic<bool> g_tabbed_rows{true};

std::string tr(std::string_view text) {
    return LOC_Translate("Brix Ausgabe", "rumo_o", "rumo_rtf", text);
}

std::string plain(std::string_view text) {
    return rtf_encode_fragment(rtf_escape(text));
}

// A column width as the writer takes it: its magnitude within 0.1 and 60 cm; 1 cm when it is no
// number.
double column_cm(double cm) {
    return std::isfinite(cm) ? std::clamp(std::fabs(cm), 0.1, 60.0) : 1.0;
}

constexpr const char* kFonts =
    "{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\fmodern\\fcharset0 Courier New;}"
    "{\\f2\\ftech\\fcharset2 Symbol;}";

// Colour 0 is the automatic colour; 17 shades rows.
constexpr const char* kColours =
    ";\\red0\\green0\\blue0;\\red0\\green0\\blue255;\\red0\\green255\\blue255;"
    "\\red0\\green255\\blue0;\\red255\\green0\\blue255;\\red255\\green0\\blue0;"
    "\\red255\\green255\\blue0;\\red255\\green255\\blue255;\\red0\\green0\\blue128;"
    "\\red0\\green128\\blue128;\\red0\\green128\\blue0;\\red128\\green0\\blue128;"
    "\\red128\\green0\\blue0;\\red128\\green128\\blue0;\\red128\\green128\\blue128;"
    "\\red192\\green192\\blue192;\\red230\\green230\\blue230;";

std::string prolog() {
    return std::string("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1031\n{\\fonttbl") + kFonts +
           "}\n{\\colortbl" + kColours +
           "}\n"
           "{\\stylesheet{\\s0\\f0\\fs20 Normal;}"
           "{\\s1\\sbasedon0\\snext0\\keepn\\sb360\\sa120\\outlinelevel0\\f0\\b\\fs28 heading 1;}"
           "{\\s2\\sbasedon0\\snext0\\keepn\\sb240\\sa120\\outlinelevel1\\f0\\b\\fs24 heading 2;}"
           "{\\s3\\sbasedon0\\snext0\\keepn\\sb240\\sa60\\outlinelevel2\\f0\\b\\fs22 heading 3;}"
           "{\\s4\\sbasedon0\\snext0\\keepn\\sb120\\sa60\\outlinelevel3\\f0\\b\\fs20 heading "
           "4;}}\n";
}

const char* heading_format(int level) {
    switch (level) {
        case 1:
            return "\\s1\\keepn\\sb360\\sa120\\outlinelevel0\\f0\\b\\fs28 ";
        case 2:
            return "\\s2\\keepn\\sb240\\sa120\\outlinelevel1\\f0\\b\\fs24 ";
        case 3:
            return "\\s3\\keepn\\sb240\\sa60\\outlinelevel2\\f0\\b\\fs22 ";
        case 4:
            return "\\s4\\keepn\\sb120\\sa60\\outlinelevel3\\f0\\b\\fs20 ";
        default:
            return "\\s0\\sa60\\f0\\fs20 ";
    }
}

std::string cell_borders(int style) {
    switch (style) {
        case 1:
        case 14:
            return "\\clbrdrb\\brdrs\\brdrw10";
        case 3:
        case 13:
            return "\\clcbpat17";
        case 4:
        case 5:
            return "\\clbrdrt\\brdrs\\brdrw10";
        case 15:
            return "\\clbrdrt\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10";
        default:
            return {};
    }
}

bool bold_style(int style) {
    return style == 1 || style == 3 || style == 5;
}

// Writes all of `size` bytes; false with errno set when a write failed.
bool write_all(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

std::string read_bounded(const fs::path& file, std::uintmax_t limit, bool& ok) {
    std::string data, why;
    ok = read_plain_file(file, limit, data, why) == PlainRead::ok;
    return data;
}

// The chosen template's text, or nothing when none is chosen or it is no RTF.
std::string read_template() {
    const auto chosen = host_get("gets/Vorlage");
    if (!chosen || chosen->empty()) return {};
    bool ok = false;
    std::string text = read_bounded(*chosen, kMaxTemplate, ok);
    return ok && text.starts_with("{\\rtf") ? text : std::string();
}

}  // namespace

void rtf_set_fit_columns(bool fit) {
    g_fit_columns = fit;
}

void rtf_set_tabbed_rows(bool tabbed) {
    g_tabbed_rows = tabbed;
}

fs::path rtf_template_folder() {
    if (auto dir = host_get("gets/vorlagendir"); dir && !dir->empty()) return fs::path(*dir);
    if (auto common = host_get("gets/common"); common && !common->empty())
        return fs::path(*common) / "vorlagen";
    return {};
}

std::string rtf_rebuild_contents(const std::string& doc, int font_base, int colour_base) {
    const size_t begin = doc.find(kContentsBegin);
    const size_t end = doc.find(kContentsEnd);
    if (begin == std::string::npos || end == std::string::npos || end < begin) return doc;
    std::string entries;
    for (size_t at = 0; at < doc.size();) {
        size_t eol = doc.find('\n', at);
        if (eol == std::string::npos) eol = doc.size();
        const std::string_view line(doc.data() + at, eol - at);
        for (int level = 1; level <= 3; ++level) {
            const std::string prefix = rtf_remap_tables(
                std::string("{\\pard\\plain ") + heading_format(level), font_base, colour_base);
            if (line.starts_with(prefix) && line.ends_with("\\par}")) {
                std::string_view text = line.substr(prefix.size(), line.size() - prefix.size() - 5);
                // A heading written with its bookmark gets its page number behind a dotted tab.
                std::string page;
                const size_t name_end =
                    text.starts_with(kBookmarkStart) ? text.find('}') : std::string_view::npos;
                if (name_end != std::string_view::npos) {
                    const size_t from = std::strlen(kBookmarkStart);
                    const std::string name(text.substr(from, name_end - from));
                    const std::string close = kBookmarkEnd + name + "}";
                    if (text.substr(name_end + 1).starts_with(close)) {
                        text.remove_prefix(name_end + 1 + close.size());
                        page =
                            "\\tab {\\field{\\*\\fldinst PAGEREF " + name + " \\\\h}{\\fldrslt }}";
                    }
                }
                entries += "{\\pard\\plain\\li" + std::to_string((level - 1) * 340) +
                           "\\sa40\\tqr\\tldot\\tx" + std::to_string(kTextWidth) + "\\f" +
                           std::to_string(font_base) + "\\fs20";
                entries += level == 1 ? "\\b " : " ";
                entries.append(text);
                entries += page;
                entries += "\\par}\n";
            }
        }
        at = eol + 1;
    }
    return doc.substr(0, begin + std::strlen(kContentsBegin)) + "\n" + entries + doc.substr(end);
}

std::string rtf_encode_with_footnotes(std::string_view fragment) {
    std::string out;
    size_t pos = 0;
    while (true) {
        const size_t open = fragment.find("[@", pos);
        if (open == std::string_view::npos) break;
        const size_t close = fragment.find("@]", open + 2);
        if (close == std::string_view::npos) break;
        out += rtf_encode_fragment(fragment.substr(pos, open - pos));
        out += "{\\super\\chftn}{\\footnote\\pard\\plain\\f0\\fs16{\\super\\chftn} ";
        out += rtf_encode_fragment(fragment.substr(open + 2, close - open - 2));
        out += "}";
        pos = close + 2;
    }
    out += rtf_encode_fragment(fragment.substr(pos));
    return out;
}

RtfOptions parse_rtf_options(const char* block) {
    RtfOptions o;
    if (!block) return o;
    size_t i = 0;
    while (i < kOptionBlockSize && block[i] != '\0') {
        size_t n = 0;
        while (i + n < kOptionBlockSize && block[i + n] != '\0') ++n;
        const std::string_view opt(block + i, n);
        if (opt.starts_with("Titel="))
            o.title = opt.substr(6);
        else if (opt.starts_with("@T="))
            o.doc_title = opt.substr(3);
        else if (opt == "toc")
            o.contents = true;
        else if (opt == "dbl1")
            o.preface = true;
        else if (opt == "ebl")
            o.end_text = true;
        i += n + 1;
    }
    return o;
}

RtfWriter::~RtfWriter() {
    discard();
}

void RtfWriter::write(std::string_view text) {
    if (remap_) {
        write_raw(rtf_remap_tables(text, font_base_, colour_base_));
    } else {
        write_raw(text);
    }
}

void RtfWriter::fail(std::string reason) {
    if (!failed_) reason_ = std::move(reason);
    failed_ = true;
}

void RtfWriter::flush_buffer() {
    if (temp_.fd() < 0) return;
    if (!failed_ && !write_all(temp_.fd(), buffer_.data(), buffer_.size())) fail(system_reason(errno));
    buffer_.clear();
}

void RtfWriter::write_raw(std::string_view text) {
    buffer_.append(text);
    if (buffer_.size() >= (1u << 16)) flush_buffer();
}

bool RtfWriter::open(const fs::path& path, int mode, int first_page, const RtfOptions& options) {
    reason_.clear();
    if (temp_.fd() >= 0 || path.empty()) return false;
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) {
        reason_ = system_reason(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        reason_ = system_reason(ENOTDIR);
        return false;
    }
    // A folder, pipe or device under the document's name is neither read nor replaced.
    if (is_special_file(path)) {
        reason_ = kNotPlainFile;
        return false;
    }

    std::string existing;
    bool continuing = false;
    std::error_code ec;
    if (mode != RTFX_MODE_NEW && fs::exists(path, ec)) {
        std::string why;
        if (read_plain_file(path, kMaxContinued, existing, why) != PlainRead::ok) {
            reason_ = why;
            return false;
        }
        if (!existing.starts_with("{\\rtf")) {
            reason_ = kNotRtfDocument;
            return false;
        }
        continuing = true;
    }

    // A document is an ordinary file, readable as the user's files are.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (!temp_.create(path, 0666 & ~mask)) {
        reason_ = system_reason(errno);
        return false;
    }
    path_ = path;
    failed_ = false;
    buffer_.clear();
    tail_.clear();
    remap_ = false;
    font_base_ = 0;
    colour_base_ = 1;
    options_ = options;
    contents_ = false;
    std::fill(std::begin(headings_), std::end(headings_), 0);
    table_open_ = have_layout_ = false;
    rows_.clear();
    groups_.clear();
    current_.clear();
    active_group_ = -1;
    style_ = current_style_ = 0;

    if (continuing) {
        start_from_existing(existing);
    } else if (const std::string style = read_template(); !style.empty()) {
        // A new document takes the page, styles and opening pages of the chosen template, its
        // cover page filled with the position's project data.
        CoverData cover;
        if (const auto data = cover_data_path(); !data.empty()) cover_data_load(data, cover);
        start_from_existing(cover_fill(style, cover));
        std::fill(std::begin(headings_), std::end(headings_), 0);
        tail_.clear();
        write_opening(options);
    } else {
        write_header(first_page, options);
    }
    return !failed_;
}

bool RtfWriter::start_from_existing(const std::string& existing) {
    size_t cut = existing.rfind(kEndMark);
    // The state of the earlier part: heading numbers, and where our fonts and colours went.
    int adopted[2] = {-1, -1};
    if (const size_t st = existing.rfind(kStateMark); st != std::string::npos) {
        // The state comes from a file: each number is read on its own and bounded, so a damaged
        // or huge one starts its counter again instead of overflowing it.
        std::string state = existing.substr(st + std::strlen(kStateMark), 80);
        state = state.substr(0, state.find('}'));
        std::istringstream in(state);
        auto next = [&in](long long lo, long long hi) -> int {
            std::string token;
            if (!(in >> token)) return -1;
            long long v = -1;
            const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), v);
            if (ec != std::errc() || end != token.data() + token.size() || v < lo || v > hi)
                return -1;
            return static_cast<int>(v);
        };
        for (int& h : headings_) h = std::max(next(0, kMaxHeadingNumber), 0);
        adopted[0] = next(0, 30000);
        adopted[1] = next(0, 30000);
    }
    size_t last = existing.rfind('}');
    if (last == std::string::npos) last = existing.size();
    if (cut == std::string::npos) {
        cut = last;
    } else if (cut + std::strlen(kEndMark) <= last) {
        // the end text of the earlier part stays the document's end
        tail_ = existing.substr(cut + std::strlen(kEndMark), last - cut - std::strlen(kEndMark));
    }
    contents_ = existing.find(kContentsBegin) != std::string::npos;
    const std::string_view head = std::string_view(existing).substr(0, cut);
    if (existing.find(kOurs) != std::string::npos) {
        write_raw(head);
    } else if (adopted[0] >= 0 && adopted[1] >= 1) {
        write_raw(head);  // our tables were added when it was continued before
        remap_ = true;
        font_base_ = adopted[0];
        colour_base_ = adopted[1];
    } else {
        // Another program wrote this document: our fonts and colours join its tables.
        const ForeignTables t = rtf_adopt_tables(head, kFonts, kColours);
        write_raw(t.head);
        remap_ = true;
        font_base_ = t.font_base;
        colour_base_ = t.colour_base;
    }
    write_raw("\n");
    return true;
}

void RtfWriter::write_header(int first_page, const RtfOptions& options) {
    write(prolog());
    write("{\\info{\\title ");
    write(plain(options.doc_title));
    write("}}\n");
    write(kOurs);
    write("\n");
    const std::string first = std::to_string(std::max(first_page, 1));
    write(
        "\\paperw11906\\paperh16838\\margl1418\\margr1134\\margt1134\\margb1134"
        "\\headery567\\footery567\\fet0\\pgnstart" +
        first + "\n");
    write("\\sectd\\pgnstarts" + first + "\\pgnrestart\\pgndec\n");
    write("{\\header\\pard\\plain\\tqr\\tx" + std::to_string(kTextWidth) + "\\f0\\fs16 ");
    write(plain(options.title));
    write("\\tab ");
    write(plain(options.doc_title));
    write("\\par}\n{\\footer\\pard\\plain\\qc\\f0\\fs16 ");
    write(plain(tr("Seite")));
    write(" {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}\\par}\n");
    write_opening(options);
}

void RtfWriter::write_opening(const RtfOptions& options) {
    if (options.contents) {
        write("{\\pard\\plain\\keepn\\sb240\\sa120\\f0\\b\\fs28 ");
        write(plain(tr("Inhaltsverzeichnis")));
        // The lines are our own paragraphs, each with a page reference: readers fill those when
        // they lay out the document or update its fields, and some drop references inside a
        // contents field.
        write("\\par}\n");
        write(kContentsBegin);
        contents_ = true;
        write(kContentsEnd);
        write("\n\\pard\\plain\n");
    }
    if (const fs::path dir = rtf_template_folder(); options.preface && !dir.empty())
        write_text_file(dir / "Vortext.txt");
}

void RtfWriter::write_text_file(const fs::path& file) {
    bool ok = false;
    const std::string bytes = read_bounded(file, kMaxTextFile, ok);
    if (!ok) return;
    const std::string text = file_text_to_utf8(bytes);
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        paragraph(0, rtf_escape(line));
    }
}

void RtfWriter::paragraph(int level, std::string_view fragment) {
    if (temp_.fd() < 0) return;
    if (table_open_) end_table();
    level = std::clamp(level, 0, 4);
    std::string number;
    if (level >= 1 && level <= 3) {
        if (headings_[level - 1] < kMaxHeadingNumber) ++headings_[level - 1];
        for (int k = level; k < 3; ++k) headings_[k] = 0;
        for (int k = 0; k < level; ++k) {
            if (k > 0) number += '.';
            number += std::to_string(headings_[k]);
        }
        number += "  ";
    }
    std::string bookmark;
    if (!number.empty()) {
        bookmark = "_TocH";
        for (int k = 0; k < level; ++k) bookmark += (k ? "_" : "") + std::to_string(headings_[k]);
    }
    write("{\\pard\\plain ");
    write(heading_format(level));
    if (!bookmark.empty()) write(kBookmarkStart + bookmark + "}" + kBookmarkEnd + bookmark + "}");
    write(number);
    write(level == 0 ? rtf_encode_with_footnotes(fragment) : rtf_encode_fragment(fragment));
    write("\\par}\n");
}

void RtfWriter::begin_table(const std::vector<double>& widths_cm) {
    if (temp_.fd() < 0 || widths_cm.empty()) return;
    if (table_open_) end_row();
    Layout l;
    int x = 0;
    const size_t n = std::min(widths_cm.size(), static_cast<size_t>(kMaxColumns));
    for (size_t i = 0; i < n; ++i) {
        const double w = widths_cm[i];
        x += static_cast<int>(std::lround(column_cm(w) * kTwipsPerCm));
        const bool pic = std::isfinite(w) && w < 0;
        l.columns.push_back({x, pic});
        if (!pic) {
            ++l.data_cells;
        } else if (l.picture_index < 0) {
            l.picture_index = static_cast<int>(i);
            l.picture_key = i == 0 ? 0 : i + 1 == n ? 1 : static_cast<int>(i) + 2;
        }
    }
    if (!table_open_) {
        table_open_ = true;
        rows_.clear();
        groups_.clear();
        active_group_ = -1;
        layout_ = Layout{};
    }
    const bool same_group =
        active_group_ >= 0 && l.picture_index >= 0 && layout_.picture_key == l.picture_key;
    if (!same_group) {
        if (active_group_ >= 0 && !groups_[active_group_].has_rows &&
            !groups_[active_group_].pictures.empty()) {
            // pictures without a row of their own still get one
            current_.assign(1, std::string());
            current_style_ = style_;
            end_row();
        }
        active_group_ = -1;
        if (l.picture_index >= 0) {
            const int left = l.picture_index == 0 ? 0 : l.columns[l.picture_index - 1].right;
            groups_.push_back({std::string(), l.columns[l.picture_index].right - left, false});
            active_group_ = static_cast<int>(groups_.size()) - 1;
        }
    }
    layout_ = std::move(l);
    have_layout_ = true;
}

void RtfWriter::start_row_if_needed() {
    if (table_open_) return;
    if (!have_layout_) {
        begin_table({16.0});
        return;
    }
    Layout l = layout_;
    std::vector<double> widths;
    int left = 0;
    for (const Column& c : l.columns) {
        const double cm = static_cast<double>(c.right - left) / kTwipsPerCm;
        widths.push_back(c.picture ? -cm : cm);
        left = c.right;
    }
    begin_table(widths);
}

void RtfWriter::row_style(int style) {
    style_ = style;
    if (current_.empty()) current_style_ = style;
}

void RtfWriter::cell(std::string_view fragment) {
    if (temp_.fd() < 0) return;
    start_row_if_needed();
    if (layout_.data_cells == 0) return;
    if (current_.empty()) current_style_ = style_;
    current_.push_back(rtf_encode_fragment(fragment));
    if (static_cast<int>(current_.size()) >= layout_.data_cells) end_row();
}

void RtfWriter::end_row() {
    if (!table_open_ || current_.empty()) return;
    current_.resize(static_cast<size_t>(std::max(layout_.data_cells, 1)));
    Row r{layout_, current_style_, active_group_, false, std::move(current_)};
    if (active_group_ >= 0) {
        r.first = !groups_[active_group_].has_rows;
        groups_[active_group_].has_rows = true;
    }
    rows_.push_back(std::move(r));
    current_.clear();
    current_style_ = style_;
}

void RtfWriter::end_table() {
    if (!table_open_) return;
    end_row();
    if (active_group_ >= 0 && !groups_[active_group_].has_rows &&
        !groups_[active_group_].pictures.empty()) {
        current_.assign(1, std::string());
        current_style_ = style_;
        end_row();
    }
    flush_table();
    table_open_ = false;
    rows_.clear();
    groups_.clear();
    active_group_ = -1;
}

// Every column's width, measured over the rows of the table: a cell is widened to its widest
// text with the padding on both sides, the edges that rows of other layouts share move with it,
// and a table that grows beyond the text width gives back what its wider columns do not need.
// All rows then end at one edge, since readers align rows of unlike widths differently.
void RtfWriter::fit_columns() {
    if (!g_fit_columns) return;
    std::vector<int> edges = {0};
    for (const Row& row : rows_)
        for (const Column& col : row.layout.columns) edges.push_back(col.right);
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    const auto index = [&edges](int x) {
        return static_cast<size_t>(std::lower_bound(edges.begin(), edges.end(), x) - edges.begin());
    };
    // The width each span of edges needs: its widest cell; a picture column keeps its width.
    struct Span {
        size_t from, to;
        int need;
    };
    std::vector<Span> spans;
    auto need = [&spans](size_t from, size_t to, int width) {
        for (Span& sp : spans)
            if (sp.from == from && sp.to == to) {
                sp.need = std::max(sp.need, width);
                return;
            }
        spans.push_back({from, to, width});
    };
    constexpr int kEmptyCell = 2 * kCellPadding + kFitSlack;
    std::vector<int> last_need(rows_.size(), kEmptyCell);
    for (size_t r = 0; r < rows_.size(); ++r) {
        const Row& row = rows_[r];
        size_t data = 0;
        int left = 0;
        for (size_t c = 0; c < row.layout.columns.size(); ++c) {
            const Column& col = row.layout.columns[c];
            const size_t from = index(left), to = index(col.right);
            int width = 0;
            if (static_cast<int>(c) == row.layout.picture_index) {
                width = col.right - left;
            } else if (!col.picture) {
                if (data < row.cells.size() && !row.cells[data].empty()) {
                    const int text =
                        rtf_fragment_width(row.cells[data], kCellFontSize, bold_style(row.style));
                    if (text > 0)
                        width = static_cast<int>(std::ceil(text * kFitFactor)) + kFitSlack +
                                2 * kCellPadding;
                    // A text longer than the page is wide wraps anyway, in the width it asked for.
                    if (width > kTextWidth) width = col.right - left;
                }
                ++data;
            }
            if (width > 0) need(from, to, width);
            if (c + 1 == row.layout.columns.size()) last_need[r] = std::max(last_need[r], width);
            left = col.right;
        }
    }
    std::vector<int> width(edges.size() - 1);
    for (size_t k = 0; k + 1 < edges.size(); ++k) width[k] = edges[k + 1] - edges[k];
    const auto span_width = [&width](const Span& sp) {
        int w = 0;
        for (size_t k = sp.from; k < sp.to; ++k) w += width[k];
        return w;
    };
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.to < b.to; });
    for (const Span& sp : spans)
        if (const int w = span_width(sp); w < sp.need) width[sp.to - 1] += sp.need - w;

    const int limit = std::max(kTextWidth, edges.back());
    int total = 0;
    for (int w : width) total += w;
    while (total > limit) {
        // The column that can give most without a cell over it falling short of its need.
        size_t best = width.size();
        int best_slack = 0;
        for (size_t k = 0; k < width.size(); ++k) {
            int slack = width[k];
            for (const Span& sp : spans)
                if (sp.from <= k && k < sp.to) slack = std::min(slack, span_width(sp) - sp.need);
            if (slack > best_slack) {
                best_slack = slack;
                best = k;
            }
        }
        if (best == width.size()) break;
        const int give = std::min(best_slack, total - limit);
        width[best] -= give;
        total -= give;
    }
    if (total > limit) {
        // Too much text for the page: every column keeps what it asked for and a like share of
        // what it grew by, and the longest texts wrap.
        int grown = 0;
        for (size_t k = 0; k < width.size(); ++k)
            grown += std::max(0, width[k] - (edges[k + 1] - edges[k]));
        const double keep = grown > 0 ? 1.0 - static_cast<double>(total - limit) / grown : 1.0;
        for (size_t k = 0; k < width.size(); ++k) {
            const int asked = edges[k + 1] - edges[k];
            if (width[k] > asked)
                width[k] = asked + static_cast<int>(std::floor((width[k] - asked) * keep));
        }
    }
    std::vector<int> fitted(edges.size(), 0);
    for (size_t k = 0; k < width.size(); ++k) fitted[k + 1] = fitted[k] + width[k];
    for (Row& row : rows_)
        for (Column& col : row.layout.columns) col.right = fitted[index(col.right)];

    // The common end: where the narrowest row ends, or further where a row's last cell needs it
    // (within the text width); a row ending beyond gives its last cell's spare room back.
    int end = std::numeric_limits<int>::max();
    int needed = 0;
    for (size_t r = 0; r < rows_.size(); ++r) {
        const std::vector<Column>& cols = rows_[r].layout.columns;
        const int left = cols.size() > 1 ? cols[cols.size() - 2].right : 0;
        end = std::min(end, cols.back().right);
        needed = std::max(needed, left + last_need[r]);
    }
    end = std::max(end, std::min(needed, limit));
    for (Row& row : rows_) {
        std::vector<Column>& cols = row.layout.columns;
        const int left = cols.size() > 1 ? cols[cols.size() - 2].right : 0;
        cols.back().right = std::max(end, left + 1);
    }
}

namespace {

// Whether a cell's text leaves the paragraph and character format as it found them: plain text
// without control words or groups.
bool keeps_format(const std::string& fragment) {
    return fragment.find_first_of("\\{}") == std::string::npos;
}

bool is_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Character formats a cell's text may set inside the group it gets in a tabbed row. A change of
// size or a raised text is left out: a cell sets its line by its own text, and one paragraph
// would set the row's texts on one baseline, a point or so off where the cells have them.
bool character_word(std::string_view word) {
    for (std::string_view w : {"b", "i", "ul", "ulnone", "sub", "nosupersub", "cf", "f", "u",
                               "uc", "strike", "caps", "scaps", "lang", "cb", "chcbpat",
                               "highlight"})
        if (word == w) return true;
    return false;
}

// A cell's text for a tabbed row: its alignment word ("\ql", "\qc", "\qr"; right when it has
// none) taken out into `align`, the rest into `rest`. False where the text holds more than
// characters and their formats (a line break, a tab, a destination, unbalanced braces), which a
// cell of its own keeps apart from its neighbours and one paragraph would not.
bool tab_cell_text(const std::string& fragment, char& align, std::string& rest) {
    align = 'r';
    rest.clear();
    int depth = 0;
    for (size_t i = 0; i < fragment.size();) {
        const char c = fragment[i];
        if (c == '{' || c == '}') {
            depth += c == '{' ? 1 : -1;
            if (depth < 0) return false;
            rest += c;
            ++i;
        } else if (c != '\\') {
            rest += c;
            ++i;
        } else if (i + 1 < fragment.size() && is_letter(fragment[i + 1])) {
            size_t j = i + 1;
            while (j < fragment.size() && is_letter(fragment[j])) ++j;
            const std::string_view word(fragment.data() + i + 1, j - i - 1);
            size_t k = j;
            if (k + 1 < fragment.size() && fragment[k] == '-' &&
                std::isdigit(static_cast<unsigned char>(fragment[k + 1])))
                ++k;
            while (k < fragment.size() && std::isdigit(static_cast<unsigned char>(fragment[k])))
                ++k;
            if (k < fragment.size() && fragment[k] == ' ') ++k;
            if (word == "ql" || word == "qc" || word == "qr") {
                align = word[1];
            } else if (character_word(word)) {
                rest.append(fragment, i, k - i);
            } else {
                return false;
            }
            i = k;
        } else if (i + 3 < fragment.size() && fragment[i + 1] == '\'') {
            rest.append(fragment, i, 4);
            i += 4;
        } else if (i + 1 < fragment.size() &&
                   std::string_view("\\{}~-_").find(fragment[i + 1]) != std::string_view::npos) {
            rest.append(fragment, i, 2);
            i += 2;
        } else {
            return false;
        }
    }
    return depth == 0;
}

}  // namespace

// The row as one cell with its texts at tab stops, or empty where it must keep its cells: it
// holds a picture, or a text that does not fit its column (it would wrap in its cell) or that
// is more than characters. Tab stops count from the cell's text, one padding in: a right-aligned
// text ends, a centred one is centred, and a left-aligned one begins where it would in its cell.
std::string RtfWriter::tabbed_row(const Row& row, bool header) const {
    if (row.layout.picture_index >= 0 || row.layout.columns.empty()) return {};
    const bool bold = bold_style(row.style);
    std::string stops, texts, rest;
    int left = 0, last_stop = 0;
    for (size_t c = 0; c < row.layout.columns.size(); ++c) {
        const Column& col = row.layout.columns[c];
        if (col.picture) return {};
        static const std::string empty;
        const std::string& text = c < row.cells.size() ? row.cells[c] : empty;
        char align = 'r';
        if (!tab_cell_text(text, align, rest)) return {};
        if (!rest.empty()) {
            const int width = rtf_fragment_width(text, kCellFontSize, bold);
            if (width > 0 &&
                static_cast<int>(std::ceil(width * kFitFactor)) + kFitSlack + 2 * kCellPadding >
                    col.right - left)
                return {};
        }
        int stop = 0;
        if (align == 'r') {
            stop = col.right - 2 * kCellPadding;
            stops += "\\tqr";
        } else if (align == 'c') {
            stop = (left + col.right) / 2 - kCellPadding;
            stops += "\\tqc";
        } else {
            // The first cell's text begins at the paragraph's start; its stop lies a twip in.
            stop = std::max(1, left);
        }
        if (stop <= last_stop) return {};
        stops += "\\tx" + std::to_string(stop);
        last_stop = stop;
        texts += "\\tab ";
        texts += keeps_format(rest) ? rest : "{" + rest + "}";
        left = col.right;
    }
    std::string out = "\\trowd\\trgaph" + std::to_string(kCellPadding) + "\\trleft0";
    if (header) out += "\\trhdr";
    out += cell_borders(row.style);
    out += "\\cellx" + std::to_string(row.layout.columns.back().right) + "\n";
    out += "\\pard\\plain\\intbl" + stops + "\\f0\\fs18";
    out += bold ? "\\b " : " ";
    out += texts;
    out += "\\cell\n\\row\n";
    return out;
}

void RtfWriter::write_row(const Row& row, bool header, bool tabbed) {
    if (tabbed) {
        if (const std::string one = tabbed_row(row, header); !one.empty()) {
            write(one);
            return;
        }
    }
    std::string out = "\\trowd\\trgaph" + std::to_string(kCellPadding) + "\\trleft0";
    if (header) out += "\\trhdr";
    const std::string borders = cell_borders(row.style);
    for (size_t c = 0; c < row.layout.columns.size(); ++c) {
        const Column& col = row.layout.columns[c];
        if (static_cast<int>(c) == row.layout.picture_index) {
            if (row.group >= 0) out += row.first ? "\\clvmgf" : "\\clvmrg";
        } else if (!col.picture) {
            out += borders;
        }
        out += "\\cellx" + std::to_string(col.right);
    }
    out += '\n';
    size_t data = 0;
    // Whether the cell before left the data cells' paragraph and character format in place.
    bool inherited = false;
    for (size_t c = 0; c < row.layout.columns.size(); ++c) {
        const Column& col = row.layout.columns[c];
        if (static_cast<int>(c) == row.layout.picture_index) {
            out += "\\pard\\plain\\intbl\\qc\\f0\\fs18 ";
            if (row.group >= 0 && row.first) out += groups_[row.group].pictures;
            inherited = false;
        } else if (col.picture) {
            out += "\\pard\\plain\\intbl\\f0\\fs18 ";
            inherited = false;
        } else {
            const std::string empty;
            const std::string& text = data < row.cells.size() ? row.cells[data] : empty;
            if (!inherited) {
                out += kCellStart;
                out += bold_style(row.style) ? "\\b " : " ";
            }
            out += text;
            inherited = keeps_format(text);
            ++data;
        }
        out += "\\cell\n";
    }
    out += "\\row\n";
    write(out);
}

void RtfWriter::flush_table() {
    fit_columns();
    size_t heads = 0;
    while (heads < rows_.size() && rows_[heads].style == 1) ++heads;
    // Only a table with few header rows has them again in each piece.
    const bool repeat = heads > 0 && heads <= 4;
    const bool tabbed = g_tabbed_rows && rows_.size() - heads > kTabbedFrom;
    size_t in_piece = 0;
    for (size_t r = 0; r < rows_.size(); ++r) {
        const Row& row = rows_[r];
        const bool body = r >= heads;
        // A merged picture cell keeps its rows together.
        const bool may_split =
            body && r > heads && (row.group < 0 || row.first) && r + 1 < rows_.size();
        if (may_split &&
            (in_piece >= kMaxPieceRows || (in_piece >= kMinPieceRows && row.style == 3))) {
            write("\\pard\\plain\n");
            write(kPieceGap);
            if (repeat)
                for (size_t h = 0; h < heads; ++h) write_row(rows_[h], true, tabbed);
            in_piece = 0;
        }
        write_row(row, !body, tabbed);
        if (body) ++in_piece;
    }
    write("\\pard\\plain\n");
}

std::string RtfWriter::picture_rtf(const RtfPicture& picture, double width_cm, double height_cm,
                                   double max_width_cm) const {
    const auto px = png_size(picture.png);
    if (!px) return {};
    double w = picture.width_cm > 0 ? picture.width_cm : px->width * 2.54 / 96.0;
    double h = picture.height_cm > 0 ? picture.height_cm : px->height * 2.54 / 96.0;
    if (!std::isfinite(w) || !std::isfinite(h) || w <= 0 || h <= 0) return {};
    if ((width_cm > 0 && std::isfinite(width_cm)) || (height_cm > 0 && std::isfinite(height_cm))) {
        double s = 1e300;
        if (width_cm > 0 && std::isfinite(width_cm)) s = std::min(s, width_cm / w);
        if (height_cm > 0 && std::isfinite(height_cm)) s = std::min(s, height_cm / h);
        w *= s;
        h *= s;
    }
    if (max_width_cm > 0 && w > max_width_cm) {
        h *= max_width_cm / w;
        w = max_width_cm;
    }
    std::string out = "{\\pict\\pngblip\\picw" + std::to_string(px->width) + "\\pich" +
                      std::to_string(px->height) + "\\picwgoal" +
                      std::to_string(std::max(1L, std::lround(w * kTwipsPerCm))) + "\\pichgoal" +
                      std::to_string(std::max(1L, std::lround(h * kTwipsPerCm))) + "\n";
    static const char* digits = "0123456789abcdef";
    size_t col = 0;
    for (unsigned char b : picture.png) {
        out += digits[b >> 4];
        out += digits[b & 0xF];
        if (++col == 64) {
            out += '\n';
            col = 0;
        }
    }
    out += "}";
    return out;
}

void RtfWriter::picture(const RtfPicture& picture, double width_cm, double height_cm,
                        double indent_cm) {
    if (temp_.fd() < 0) return;
    if (table_open_ && layout_.picture_index >= 0 && active_group_ >= 0) {
        const double column_cm =
            static_cast<double>(groups_[active_group_].width_twips) / kTwipsPerCm - 0.25;
        const std::string pict = picture_rtf(picture, width_cm, height_cm, column_cm);
        if (pict.empty()) return;
        std::string& pics = groups_[active_group_].pictures;
        if (!pics.empty()) pics += "\\line ";
        pics += pict;
        return;
    }
    if (table_open_) end_table();
    const bool centred = !std::isfinite(indent_cm) || indent_cm < 0;
    indent_cm = centred ? 0.0 : std::min(indent_cm, 15.0);
    const double text_cm = static_cast<double>(kTextWidth) / kTwipsPerCm;
    const std::string pict = picture_rtf(picture, width_cm, height_cm, text_cm - indent_cm);
    if (pict.empty()) return;
    write("{\\pard\\plain\\sb60\\sa60");
    write(!centred ? "\\ql\\li" + std::to_string(std::lround(indent_cm * kTwipsPerCm))
                   : std::string("\\qc"));
    write(" ");
    write(pict);
    write("\\par}\n");
}

// Read back and written again through the descriptor of our own temporary file: its name may
// meanwhile stand for something else.
void RtfWriter::rewrite_contents() {
    const off_t end = ::lseek(temp_.fd(), 0, SEEK_END);
    if (end < 0) return fail(system_reason(errno));
    if (static_cast<std::uintmax_t>(end) > kMaxContinued)
        return fail(too_large_reason(kMaxContinued));
    std::string doc(static_cast<size_t>(end), '\0');
    for (size_t done = 0; done < doc.size();) {
        const ssize_t n =
            ::pread(temp_.fd(), doc.data() + done, doc.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail(system_reason(n < 0 ? errno : EIO));
        done += static_cast<size_t>(n);
    }
    const std::string rebuilt =
        remap_ ? rtf_rebuild_contents(doc, font_base_, colour_base_) : rtf_rebuild_contents(doc);
    if (::ftruncate(temp_.fd(), 0) != 0 || ::lseek(temp_.fd(), 0, SEEK_SET) != 0 ||
        !write_all(temp_.fd(), rebuilt.data(), rebuilt.size()))
        fail(system_reason(errno));
}

bool RtfWriter::close() {
    if (temp_.fd() < 0) return false;
    if (table_open_) end_table();
    std::string state = kStateMark;
    for (int h : headings_) state += std::to_string(h) + " ";
    state += std::to_string(remap_ ? font_base_ : 0) + " " +
             std::to_string(remap_ ? colour_base_ : 1) + "}";
    write_raw(state);
    write(kEndMark);
    write("\n");
    if (options_.end_text) {
        if (const fs::path dir = rtf_template_folder(); !dir.empty())
            write_text_file(dir / "Endtext.txt");
    } else {
        write(tail_);
    }
    write("}\n");
    flush_buffer();
    if (!failed_ && contents_) rewrite_contents();
    if (!failed_ && ::fsync(temp_.fd()) != 0) fail(system_reason(errno));
    if (!temp_.close_fd()) fail(system_reason(errno));
    // A folder, pipe or device put in the document's place meanwhile is not replaced either.
    if (!failed_ && is_special_file(path_)) fail(kNotPlainFile);
    if (!failed_ && !temp_.move_to(path_)) fail(system_reason(errno));
    temp_.discard();
    if (!failed_ && !sync_folder_of(path_)) fail(system_reason(errno));
    return !failed_;
}

void RtfWriter::discard() {
    if (temp_.fd() < 0) return;
    temp_.discard();
    buffer_.clear();
    table_open_ = false;
}

}  // namespace rumo
