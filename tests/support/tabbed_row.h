// Reads a table row the writer put into one cell with its texts at tab stops back into the cells
// it stands for, for the tests that look at written rows cell by cell. A centred text reads with
// "\qc " before it and a left-aligned one with "\ql ", as the writers give them; the group a text
// with formats of its own is put in is taken off again.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rumo::test {

struct TabbedCells {
    std::vector<std::string> cells;
    // Each cell's right edge where the stops tell it (a right-aligned cell, a centred cell after
    // a known edge, a cell before a left-aligned one), else -1; the last is the row's end.
    std::vector<int> edges;
    bool bold = false;
};

inline constexpr std::string_view kTabbedRowStart = "\\pard\\plain\\intbl\\t";

// `paragraph`: from "\pard\plain\intbl\t…" up to, without, its "\cell"; `end`: the row's only
// \cellx. False when the paragraph is no tabbed row.
inline bool read_tabbed_row(std::string_view paragraph, int end, TabbedCells& out) {
    constexpr int kPadding = 70;
    out = {};
    if (!paragraph.starts_with(kTabbedRowStart)) return false;
    size_t at = std::string_view("\\pard\\plain\\intbl").size();
    std::vector<char> kinds;
    std::vector<int> stops;
    char kind = 'l';
    while (at < paragraph.size() && paragraph[at] == '\\') {
        if (paragraph.substr(at, 4) == "\\tqr" || paragraph.substr(at, 4) == "\\tqc") {
            kind = paragraph[at + 3];
            at += 4;
        } else if (paragraph.substr(at, 3) == "\\tx") {
            size_t k = at + 3;
            int value = 0;
            while (k < paragraph.size() && paragraph[k] >= '0' && paragraph[k] <= '9')
                value = value * 10 + (paragraph[k++] - '0');
            kinds.push_back(kind);
            stops.push_back(value);
            kind = 'l';
            at = k;
        } else {
            break;
        }
    }
    const std::string_view format = "\\f0\\fs18";
    if (paragraph.substr(at, format.size()) != format) return false;
    at += format.size();
    out.bold = paragraph.substr(at, 3) == "\\b ";
    at += out.bold ? 3 : 1;
    // Cells: after each "\tab " at depth 0.
    std::string text;
    int depth = 0;
    bool started = false;
    auto take = [&] {
        if (!started) return;
        // Take off the group the writer put around a text with formats of its own.
        if (text.size() >= 2 && text.front() == '{' && text.back() == '}') {
            int d = 0;
            size_t close = 0;
            for (size_t i = 0; i < text.size(); ++i) {
                if (text[i] == '\\') {
                    ++i;
                    continue;
                }
                if (text[i] == '{') ++d;
                if (text[i] == '}' && --d == 0) {
                    close = i;
                    break;
                }
            }
            if (close + 1 == text.size()) text = text.substr(1, text.size() - 2);
        }
        out.cells.push_back(text);
        text.clear();
    };
    for (size_t i = at; i < paragraph.size(); ++i) {
        const char c = paragraph[i];
        if (c == '\\' && depth == 0 && paragraph.substr(i, 5) == "\\tab ") {
            take();
            started = true;
            i += 4;
            continue;
        }
        if (c == '\\' && i + 1 < paragraph.size()) {
            text += c;
            text += paragraph[++i];
            continue;
        }
        if (c == '{') ++depth;
        if (c == '}') --depth;
        text += c;
    }
    take();
    if (out.cells.size() != stops.size()) return false;
    out.edges.assign(stops.size(), -1);
    int left = 0;
    for (size_t k = 0; k < stops.size(); ++k) {
        if (kinds[k] == 'r') out.edges[k] = stops[k] + 2 * kPadding;
        if (kinds[k] == 'c' && left >= 0) out.edges[k] = 2 * (stops[k] + kPadding) - left;
        if (kinds[k] == 'l' && k > 0 && out.edges[k - 1] < 0) out.edges[k - 1] = stops[k];
        if (kinds[k] == 'c') out.cells[k] = "\\qc " + out.cells[k];
        if (kinds[k] == 'l') out.cells[k] = "\\ql " + out.cells[k];
        left = out.edges[k];
    }
    if (!out.edges.empty()) out.edges.back() = end;
    return true;
}

}  // namespace rumo::test
