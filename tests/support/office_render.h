// What a reader shows and where: LibreOffice converts documents to plain text or PDF
// (office_convert), and the words of a PDF come back with their boxes through poppler's pdftotext.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/office_read_back.h"

namespace rumo::test {

// The pdftotext program on PATH, empty when there is none.
std::filesystem::path find_pdftotext();

// A word of a PDF page: page number from 1, its box in points from the page's top left corner.
struct PdfWord {
    int page = 0;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::string text;
};

// The words of `pdf` in reading order; empty when pdftotext is missing or fails. `work` takes
// the intermediate file.
std::vector<PdfWord> pdf_words(const std::filesystem::path& pdf, const std::filesystem::path& work);

// Lines of words: words of one page whose boxes overlap vertically by more than half the lower
// one's height are one line; lines in page order, words left to right.
std::vector<std::vector<PdfWord>> pdf_lines(const std::vector<PdfWord>& words);

// The text of a line, its words joined by blanks.
std::string line_text(const std::vector<PdfWord>& line);

}  // namespace rumo::test
