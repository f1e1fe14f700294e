// The document writer behind the RTFX_ document calls: one RTF file, written into a temporary file
// beside its target and put in place on closing. Tables are kept until they end, so that pictures
// can go into a merged picture cell that began rows earlier.
#pragma once

#include "platform/host/temp_file.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtf/rtf_document.h"

namespace rumo {

struct RtfOptions {
    std::string title;      // plain text
    std::string doc_title;  // plain text
    bool contents = false;
    bool preface = false;
    bool end_text = false;
};

// Reads an option block (see RTFX_OpenDoc); nullptr gives no options.
RtfOptions parse_rtf_options(const char* block);

// A body-text fragment encoded like rtf_encode_fragment, with every "[@text@]" made a footnote
// whose mark stands where it was.
std::string rtf_encode_with_footnotes(std::string_view fragment);

// The folder of templates, preface and end text: host "gets/vorlagendir", else the "vorlagen"
// folder of "gets/common"; empty when neither is set.
std::filesystem::path rtf_template_folder();

// A whole document with its table of contents filled from the numbered headings (levels 1 to 3)
// it holds; a document without one comes back unchanged. A line refers to its heading's bookmark
// for the page number, which readers fill when they lay out the document or update its fields.
// The bases are those of rtf_remap_tables when our markup was moved behind another document's
// fonts and colours.
std::string rtf_rebuild_contents(const std::string& doc, int font_base = 0, int colour_base = 1);

class RtfWriter {
  public:
    RtfWriter() = default;
    ~RtfWriter();
    RtfWriter(const RtfWriter&) = delete;
    RtfWriter& operator=(const RtfWriter&) = delete;

    // False when the document cannot be started; nothing was written then. A folder, pipe or
    // device under the document's name is refused, and so is a file to continue that is no RTF.
    bool open(const std::filesystem::path& path, int mode, int first_page,
              const RtfOptions& options);
    // Finishes the document and renames it over its target. False when a write failed (the
    // target is then unchanged).
    bool close();
    // Removes the temporary file; the target stays as it was.
    void discard();
    const std::filesystem::path& path() const { return path_; }
    // Why open or close failed, in German, without the file: the system's reason,
    // kNotPlainFile or kNotRtfDocument. Empty when nothing failed.
    const std::string& reason() const { return reason_; }

    void paragraph(int level, std::string_view fragment);
    void begin_table(const std::vector<double>& widths_cm);
    void row_style(int style);
    void cell(std::string_view fragment);
    void end_row();
    void end_table();
    // A picture of the given size in cm (0: the picture's own size); shrunk into the picture
    // column inside a table with one, else into the text width. A paragraph picture is centred,
    // or with `indent_cm` >= 0 set that far from the left margin.
    void picture(const RtfPicture& picture, double width_cm, double height_cm,
                 double indent_cm = -1.0);

  private:
    struct Column {
        int right = 0;  // twips from the table's left edge
        bool picture = false;
    };
    struct Layout {
        std::vector<Column> columns;
        int data_cells = 0;
        int picture_index = -1;
        int picture_key = -1;  // 0 first, 1 last, 2 + index otherwise
    };
    struct Row {
        Layout layout;
        int style = 0;
        int group = -1;      // merge group of the picture cell
        bool first = false;  // first row of its merge group
        std::vector<std::string> cells;
    };
    struct PictureGroup {
        std::string pictures;  // RTF of the pictures in the merged cell
        int width_twips = 0;   // of the picture column where the group began
        bool has_rows = false;
    };

    // Our markup; remapped to our fonts and colours in a document another program began.
    void write(std::string_view text);
    void write_raw(std::string_view text);
    void flush_buffer();
    // Marks the document failed; the first reason is kept.
    void fail(std::string reason);
    void write_header(int first_page, const RtfOptions& options);
    void write_opening(const RtfOptions& options);
    void write_text_file(const std::filesystem::path& file);
    bool start_from_existing(const std::string& existing);
    void rewrite_contents();
    void fit_columns();
    void flush_table();
    void write_row(const Row& row, bool header, bool tabbed);
    std::string tabbed_row(const Row& row, bool header) const;
    void start_row_if_needed();
    std::string picture_rtf(const RtfPicture& picture, double width_cm, double height_cm,
                            double max_width_cm) const;

    std::filesystem::path path_;
    TempFile temp_;  // the document until it is closed
    std::string buffer_;
    bool failed_ = false;
    std::string reason_;
    RtfOptions options_;
    std::string tail_;  // end text of the part that is continued
    bool contents_ = false;
    bool remap_ = false;
    int font_base_ = 0;
    int colour_base_ = 1;  // the document has a table of contents to fill on closing
    int headings_[3] = {0, 0, 0};

    bool table_open_ = false;
    bool have_layout_ = false;
    Layout layout_;
    std::vector<Row> rows_;
    std::vector<PictureGroup> groups_;
    int active_group_ = -1;
    std::vector<std::string> current_;
    int style_ = 0;
    int current_style_ = 0;
};

}  // namespace rumo
