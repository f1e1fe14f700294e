// Documents read back by an independent reader: LibreOffice converts RTF files, all in one call,
// to XHTML, and the result is parsed into paragraphs and tables of plain text (tags left out,
// entities and Symbol-font characters decoded, blanks folded).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace rumo::test {

using OfficeTable = std::vector<std::vector<std::string>>;

// What the reader made of one document: its paragraphs and headings in order, and its tables.
struct ReadBack {
    std::vector<std::string> lines;
    std::vector<OfficeTable> tables;
    std::vector<std::vector<int>> rowspans;  // per table, the rowspan values found
    int images = 0;
    std::string html;
};

// The whole file, empty when it cannot be read.
std::string slurp_file(const std::filesystem::path& p);

// Plain text of an XHTML fragment.
std::string office_text_of(std::string_view html);
// The paragraphs and tables of an XHTML document.
ReadBack office_parse(const std::string& html);

// The soffice program on PATH, empty when there is none.
std::filesystem::path find_soffice();

// Converts `documents` with one soffice call into files of `filter` (e.g. "txt:Text
// (encoded):UTF8") in `out`, using a profile of its own under `work` so that parallel runs do not
// meet. soffice's output goes to work/soffice.log; a conversion that does not end within
// `seconds` is stopped. False when soffice is missing, could not be started, was stopped or
// failed; office_log(work) then says why.
bool office_convert(const std::filesystem::path& work,
                    const std::vector<std::filesystem::path>& documents,
                    const std::filesystem::path& out, const std::string& filter, int seconds = 480);

// office_convert to XHTML ("<name>.html" files).
bool office_convert_to_html(const std::filesystem::path& work,
                            const std::vector<std::filesystem::path>& documents,
                            const std::filesystem::path& out);

// What soffice wrote during the last conversion under `work`, and why it failed, if it did.
std::string office_log(const std::filesystem::path& work);

// The converted document `name` (without extension) from `out`.
ReadBack office_read(const std::filesystem::path& out, const std::string& name);

}  // namespace rumo::test
