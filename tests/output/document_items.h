// Reads back what our RTF writer wrote for the chapter writers' tests: the paragraphs and table
// rows of a document in order, each as one line of text. Cells and paragraphs keep their markup
// ("\b 1", "\cf6\b 12.30"); "\'hh" escapes are turned back into UTF-8, signs of the Symbol font
// into their byte ("{\f2 s}") and the blanks among them into blanks, so that expectations can be
// written as the writers' source texts. A cell written without its paragraph start (it goes on in
// the format of the cell before) reads like one with it. A row reads "| a | b | c"; a paragraph
// "#<level> text" without its heading number.
#pragma once

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/text/cp1252.h"
#include "tests/support/tabbed_row.h"

namespace rumo::test {

struct DocumentItems {
    std::vector<std::string> lines;
    std::vector<std::vector<int>> cellx;  // per line; empty for paragraphs
};

inline bool doc_hex_escape(const std::string& rtf, size_t i) {
    return i + 3 < rtf.size() && rtf[i] == '\\' && rtf[i + 1] == '\'' &&
           std::isxdigit(static_cast<unsigned char>(rtf[i + 2])) &&
           std::isxdigit(static_cast<unsigned char>(rtf[i + 3]));
}

inline std::string doc_unescape(const std::string& rtf) {
    std::string bytes;
    for (size_t i = 0; i < rtf.size(); ++i) {
        // A blank among signs of the Symbol font is written in the text font: "{\\f0  }".
        if (rtf.compare(i, 3, "{\\f") == 0) {
            size_t k = i + 3;
            while (k < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[k]))) ++k;
            if (k > i + 3 && rtf.compare(k, 3, "  }") == 0) {
                bytes += ' ';
                i = k + 2;
                continue;
            }
        }
        // A sign of the Symbol font, "\uN" with its byte as the fallback, reads as the byte in
        // font 2, as the writers give it.
        if (rtf.compare(i, 2, "\\u") == 0 && i + 2 < rtf.size() &&
            std::isdigit(static_cast<unsigned char>(rtf[i + 2]))) {
            size_t k = i + 2;
            while (k < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[k]))) ++k;
            if (doc_hex_escape(rtf, k)) {
                bytes += static_cast<char>(std::stoi(rtf.substr(k + 2, 2), nullptr, 16));
                i = k + 3;
                continue;
            }
        }
        if (rtf[i] == '\\' && i + 3 < rtf.size() && rtf[i + 1] == '\'' &&
            std::isxdigit(static_cast<unsigned char>(rtf[i + 2])) &&
            std::isxdigit(static_cast<unsigned char>(rtf[i + 3]))) {
            bytes += static_cast<char>(std::stoi(rtf.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            bytes += rtf[i];
        }
    }
    return cp1252_to_utf8(bytes);
}

inline DocumentItems read_document_items(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    DocumentItems doc;
    std::string line, row;
    std::vector<int> cellx;
    const std::string para = "{\\pard\\plain \\s";
    const std::string cell = "\\pard\\plain\\intbl\\qr\\f0\\fs18";
    // Whether the line before ended a cell or began a row, so that a line can be a whole cell.
    bool cell_next = false;
    while (std::getline(in, line)) {
        const bool after_cell = cell_next;
        cell_next = line.starts_with("\\trowd") || line.ends_with("\\cell");
        if (line.starts_with(para) && line.ends_with("\\par}")) {
            const int level = line[para.size()] - '0';
            size_t at = line.find(' ', para.size()) + 1;
            if (level >= 1 && level <= 3) at = line.find("  ", at) + 2;
            doc.lines.push_back("#" + std::to_string(level) + " " +
                                doc_unescape(line.substr(at, line.size() - 5 - at)));
            doc.cellx.emplace_back();
        } else if (line.starts_with("\\trowd")) {
            row.clear();
            cellx.clear();
            for (size_t at = line.find("\\cellx"); at != std::string::npos;
                 at = line.find("\\cellx", at + 1))
                cellx.push_back(std::stoi(line.substr(at + 6)));
        } else if (TabbedCells one;
                   line.starts_with(kTabbedRowStart) && line.ends_with("\\cell") &&
                   read_tabbed_row(std::string_view(line).substr(0, line.size() - 5),
                                   cellx.empty() ? 0 : cellx.back(), one)) {
            for (const std::string& text : one.cells) row += "| " + doc_unescape(text) + " ";
            cellx = one.edges;
        } else if (line.starts_with(cell) && line.ends_with("\\cell")) {
            std::string text = line.substr(cell.size(), line.size() - cell.size() - 5);
            if (text.starts_with("\\b "))
                text.erase(0, 3);
            else if (text.starts_with(" "))
                text.erase(0, 1);
            row += "| " + doc_unescape(text) + " ";
        } else if (after_cell && !line.starts_with("\\pard") && line.ends_with("\\cell")) {
            // A cell that goes on in the format of the cell before.
            row += "| " + doc_unescape(line.substr(0, line.size() - 5)) + " ";
        } else if (line == "\\row") {
            if (!row.empty()) row.pop_back();
            doc.lines.push_back(row);
            doc.cellx.push_back(cellx);
        }
    }
    return doc;
}

}  // namespace rumo::test
