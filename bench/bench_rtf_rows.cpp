// The document writer on a result table as the member forces give it: two header rows, then per
// member an object row and its rows of ten numbers in the cell formats of the result tables
// (grey repeats, red and bold governing values). Reports the bytes written per table row beside
// the time; readers' time grows with the bytes, the rows per table and the cells.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/rtf/rtf_document.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRowsPerMember = 48;

void write_member_table(int rows) {
    const double head[] = {1.4, 1.5, 0.9, 0.9, 1.9, 1.9, 1.9, 1.9, 1.9, 1.9};
    const double object[] = {1.4, 3.2, 11.5};
    RTFX_BeginTable(10, head);
    RTFX_RowStyle(1);
    for (const char* t : {"Stab", "Stelle", "Komb.", " ", "N\\sub X", "V\\sub Y", "V\\sub Z",
                          "M\\sub X", "M\\sub Y", "M\\sub Z"})
        RTFX_CellText(t);
    for (const char* t : {" ", "[m]", " ", " ", "[kN]", "[kN]", "[kN]", "[kNm]", "[kNm]", "[kNm]"})
        RTFX_CellText(t);
    for (int r = 0, member = 101; r < rows; ++member) {
        RTFX_BeginTable(3, object);
        RTFX_RowStyle(3);
        RTFX_CellInt("\\b @0", member);
        RTFX_CellText("\\b ( 101 {\\f2\xC3\x9E} 102 )");
        RTFX_CellText("\\b Stiel");
        ++r;
        RTFX_BeginTable(10, head);
        RTFX_RowStyle(0);
        for (int k = 0; k < kRowsPerMember && r < rows; ++k, ++r) {
            RTFX_CellInt("\\cf16 @0", member);
            RTFX_CellDouble(k % 12 == 0 ? "@3" : "\\cf16 @3", 0.5 * (k / 12));
            RTFX_CellInt("@0", 1 + k % 4);
            RTFX_CellText(k % 2 ? "min" : "max");
            for (int d = 0; d < 6; ++d)
                RTFX_CellDouble(d == k % 6 ? "\\cf6\\b @2" : "@2", -7.91 + 3.3 * d - 0.7 * k);
        }
    }
    RTFX_EndTable();
}

// Args: table rows; 1 as written, 0 with a cell per column in every row (the former form).
void BM_ResultTableRows(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    rumo::rtf_set_tabbed_rows(state.range(1) != 0);
    const fs::path path =
        fs::temp_directory_path() / ("rumo_bench_rtf_" + std::to_string(::getpid()) + ".rtf");
    std::uintmax_t bytes = 0;
    for (auto _ : state) {
        RTFX_OpenDoc(path.c_str(), RTFX_MODE_NEW, 1, nullptr);
        write_member_table(rows);
        RTFX_CloseDoc(0);
        bytes = fs::file_size(path);
    }
    rumo::rtf_set_tabbed_rows(true);
    std::error_code ec;
    fs::remove(path, ec);
    state.counters["bytes_per_row"] = static_cast<double>(bytes) / rows;
    state.counters["rows"] =
        benchmark::Counter(static_cast<double>(rows) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ResultTableRows)
    ->ArgsProduct({{1000, 10000}, {0, 1}})
    ->ArgNames({"rows", "tabbed"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
