// The rich-text documents of the host services: result documents, picture documents and reports
// are written through these calls, one document open at a time in the process. Calls may come from
// the calculation worker and from the user-interface thread; each call is atomic.
//
// Texts are RTF fragments in UTF-8: control words pass through ("\b", "\qc", "\cf6", "{\sub n}",
// "{\f2 S}"), every character beyond ASCII is written as a Windows-1252 escape, or as a Unicode
// escape when Windows-1252 has no byte for it. A fragment cannot break the document: unbalanced
// braces are mended and control words that would end a paragraph, cell, row or section are
// dropped ("\par" becomes a line break). Text that comes from a model or a user is no markup and
// must pass through rtf_escape or rtf_escape_field first.
//
// The document's font 2 is the Symbol font, so "{\f2 a}" is α and "{\f2 Þ}" is ⇒; such text is
// written as the Unicode signs it stands for, with the Symbol bytes as fallback, since not every
// reader has a Symbol font. Colours: 1 black, 2 blue, 6 red (governing or exceeded values), 16
// light grey (repeated numbers).
//
// The document calls of the host services live here rather than in platform/host/host.h, which
// holds the other host calls (settings, messages, file dialog).
//
// Nothing is written over the document's file until RTFX_CloseDoc succeeds: the document grows in
// a temporary file beside it, so a failed or abandoned document leaves the previous file as it was.
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// A picture for the document: the bytes of a PNG file and the size it shows at. A size of 0 takes
// the pixel size at 96 pixels per inch.
struct RtfPicture {
    std::vector<unsigned char> png;
    double width_cm = 0.0;
    double height_cm = 0.0;
};

// Open modes.
inline constexpr int RTFX_MODE_NEW = 0;       // a new file (an existing one is replaced on closing)
inline constexpr int RTFX_MODE_CONTINUE = 1;  // append to the file, or start it when missing
inline constexpr int RTFX_MODE_PICTURES = 4;  // picture document: append, or start when missing

// Opens the document. `options` is the option block: NUL-separated texts ended by an empty text,
// at most 260 bytes, or nullptr. Known options: "Titel=<product title>" and "@T=<document title>"
// (plain texts, shown in the page header and escaped here), "toc" (a table of contents), "dbl1"
// (the preface "Vortext.txt") and "ebl" (the end text "Endtext.txt"), both plain text files in
// the template folder (host "gets/vorlagendir"), each line a paragraph, each file read as UTF-8 or
// as Windows-1252 as a whole (file_text_is_utf8). Other options are
// ignored. `first_page` is the number of the first page; below 1 numbering starts at 1. `unused`
// is the constant 1 the callers pass.
// Returns 1, or 0 when no document could be opened (another is open, the folder is missing, a
// folder, pipe or device stands under the document's name, or the file to continue is not RTF);
// then nothing is written and rumo::rtf_last_error says why.
int RTFX_OpenDoc(const char* path, int mode, int unused, int first_page, const char* options);
// The same without the constant.
int RTFX_OpenDoc(const char* path, int mode, int first_page, const char* options);

// Ends an open table (padding its last row), writes the end text when asked for and puts the
// document in place of its file. `flag` 1 then shows it (RTFX_ShowDoc). Returns 1, or 0 when no
// document was open or a write failed (rumo::rtf_last_error says why); after a failure the
// previous file is unchanged.
int RTFX_CloseDoc(int flag);

// Opens a finished document in the desktop's viewer without waiting for it. Returns 1 when the
// viewer was started; 0 after a warning when the file is missing or no viewer is installed.
// `how` is the constant -1 the callers pass.
int RTFX_ShowDoc(const char* path, int how);

// A paragraph: level 0 body text, 1..3 numbered headings ("2.1"), 4 an unnumbered heading. In
// body text, "[@text@]" becomes a footnote (an author's affiliation behind the name).
// Headings are numbered on across a continued document.
void RTFX_Paragraph(int level, std::string_view text);

// Starts a table, or changes the layout of the following rows of an open one (after ending a
// partly filled row). Widths in cm; every positive width is a column that takes cells, and a row
// ends by itself when all of them are filled. When the table ends, a column narrower than its
// widest text (measured with the fonts' widths) and the cell padding is widened, taking room from
// columns with more than they need where the table would pass the text width; all rows end at
// one edge. A negative width is a picture column: it takes no cells and shows the pictures
// inserted while it exists in one cell merged down the rows, across later layouts that have their
// picture column at the same place (first, last, or the same index), until RTFX_EndTable.
void RTFX_BeginTable(int count, const double* widths_cm);
// Look of the following rows; when the current row has no cell yet it applies to that row too.
// 0 body, 1 header (bold, rule below; when it leads the table a heading row, "\trhdr", which Word
// repeats on each page and LibreOffice 7.4 does not), 3 an object's head line (bold, shaded), 4 an
// object's first row or a sum row (rule above), 5 bold with a rule above, 13 shaded, 14 rule
// below, 15 rules above and below.
void RTFX_RowStyle(int style);
// A cell. In a format, "@N" stands for the value with N decimals (one digit N) and "@eN" for its
// exponent form ("1.23450e+02"); the first such mark is replaced, the rest of the format stays.
// Numbers never depend on the locale and never show as "-0.00". Cells are right-aligned unless
// the text says otherwise ("\ql", "\qc").
void RTFX_CellText(std::string_view text);
void RTFX_CellInt(std::string_view format, int value);
void RTFX_CellFloat(std::string_view format, float value);
void RTFX_CellDouble(std::string_view format, double value);
// Ends the current row with empty cells; nothing when the row has no cell yet.
void RTFX_EndRow();
void RTFX_EndTable();

// A picture at the current place: into the picture column of an open table (shrunk to its width),
// else as its own paragraph (shrunk to the text width).
void RTFX_InsertMetafile(const RtfPicture& picture);
// A picture fitted into a box of `width_cm` × `height_cm`, keeping its proportions.
void RTFX_InsertPicture(const RtfPicture& picture, double width_cm, double height_cm);
// A picture of `width_cm` width, its left edge `x_cm` from the margin, as its own paragraph.
// `y_cm` and `flag` are the constants 0 the callers pass.
void RTFX_InsertBitmapRes(const RtfPicture& picture, double x_cm, double y_cm, double width_cm,
                          int flag);

// The style template: host "gets/Vorlage" names an RTF file whose page settings, styles, headers
// and opening pages (a cover page) begin every new document; our fonts and colours are added to
// its tables. Without a template, new documents get our own A4 page with the titles in the header.
//
// Asks for the template file (file dialog in the template folder) and stores the choice in
// "gets/Vorlage". Returns 1 when a template was chosen; 0 when cancelled or the file is no RTF
// (after a warning), and nothing is changed then.
int RTFX_ChooseTemplate(void* window);
// Opens the chosen template in the desktop's viewer for editing; a warning when none is chosen.
int RTFX_OpenTemplate();
// Runs the cover-page dialog that the program installed (rumo::set_cover_page_dialog); the cover
// page itself is part of the template. Without such a dialog: a warning and 0.
int RTFX_CoverPageDialog(void* window, int show, int flags);

namespace rumo {

// The program's cover-page dialog (window, show, flags) -> result; an empty function removes it.
void set_cover_page_dialog(std::function<int(void*, int, int)> dialog);

// Plain text (UTF-8; bytes that are no UTF-8 are read as Windows-1252) as an RTF fragment that
// shows exactly that text: backslashes and braces escaped, control characters left out.
std::string rtf_escape(std::string_view text);
// A fixed-length Windows-1252 field of a record (read up to its first NUL or its end) as an RTF
// fragment showing its text.
std::string rtf_escape_field(const char* field, std::size_t size);

// An option block of the given texts, each followed by a NUL, ended by an empty text.
std::string rtf_option_block(std::initializer_list<std::string_view> options);

// Whether tables are sized to their text when they end (on unless switched off). Off, every
// column keeps the width it was asked for: for tests of the widths the chapter writers ask for.
void rtf_set_fit_columns(bool fit);
// Whether the rows of long tables may be written as one cell with their texts at tab stops (on
// unless switched off). Off, every row has a cell per column: for tests that compare the two.
void rtf_set_tabbed_rows(bool tabbed);

// The reason given when a document to be continued is no RTF document.
inline constexpr const char* kNotRtfDocument = "kein RTF-Dokument";

// Why the last RTFX_OpenDoc or RTFX_CloseDoc that returned 0 failed: the document's file and the
// reason alone, in German (the system's reason such as "Datei zu groß", kNotPlainFile for a
// folder, pipe or device under the document's name, kNotRtfDocument). Both are empty after a
// call that succeeded.
struct RtfFailure {
    std::string file;
    std::string reason;
};
RtfFailure rtf_last_error();

// Whether a document is open.
bool rtf_document_open();
// Abandons the open document: nothing is written over its file. Returns 0 when none was open.
int rtf_discard_document();

}  // namespace rumo
