// Time and peak memory of the grid model with the largest tables rumod shows (the member and node
// pages allow 100,000 rows): filling it as a page loads its chapter, composing every cell's shown
// text as a view does, and typing a row into the append row and deleting it again at the end.
//
// Peak memory is what filling allocates above what was in use before, counted over every
// allocation of the program.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/heap_peak.h"
#include "tables/grid_model.h"

namespace {

using rumo::tables::CellStyle;
using rumo::tables::GridModel;

// The member page's columns: number, two nodes, a reference, five reals and two texts.
void set_up(GridModel& g) {
    g.set_col_count(11);
    g.set_first_numbered_row(1);
    g.set_max_rows(100000);
    CellStyle integer;
    integer.control = rumo::tables::IDS_CTRL_BRIX_EDIT;
    integer.set_attribute(rumo::tables::IDS_UA_FORMAT, "%d");
    g.set_col_style(1, 4, integer);
    CellStyle real;
    real.control = rumo::tables::IDS_CTRL_BRIX_EDIT;
    real.set_attribute(rumo::tables::IDS_UA_FORMAT, "%.3lf");
    g.set_col_style(5, 9, real);
    CellStyle text;
    text.control = rumo::tables::IDS_CTRL_BRIX_TEXTEDIT;
    g.set_col_style(10, 11, text);
}

void fill(GridModel& g, int rows) {
    g.set_data_row_count(rows);
    CellStyle white;
    white.interior = rumo::tables::GRID_WHITE;
    for (int r = 0; r < rows; ++r) {
        g.put_int(0, r, r + 1);
        g.put_int(1, r, r + 1);
        g.put_int(2, r, r + 2);
        g.put_int(3, r, 1);
        for (int c = 4; c < 9; ++c) g.put_double(c, r, (r + c) * 0.125);
        g.put_text(9, r, "S " + std::to_string(r + 1));
        g.put_text(10, r, "10 0 0 0 0 0 0 0 0 0 0");
        // The reference cells get their colour per row.
        g.set_cell_style(r + 1, 2, white);
        g.set_cell_style(r + 1, 3, white);
    }
}

void BM_GridFill(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    long long peak = 0;
    for (auto _ : state) {
        const long long start = rumo::bench::heap_peak_start();
        GridModel g;
        set_up(g);
        fill(g, rows);
        peak = rumo::bench::heap_peak_since(start);
        benchmark::DoNotOptimize(g.row_count());
    }
    state.counters["rows"] = rows;
    state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
    state.counters["bytes_per_row"] = static_cast<double>(peak) / rows;
}
BENCHMARK(BM_GridFill)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_GridShowAll(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    GridModel g;
    set_up(g);
    fill(g, rows);
    for (auto _ : state) {
        std::size_t chars = 0;
        for (int r = 1; r <= g.row_count(); ++r)
            for (int c = 0; c <= g.col_count(); ++c) chars += g.display_text(r, c).size();
        benchmark::DoNotOptimize(chars);
    }
    state.counters["cells"] = static_cast<double>(rows) * 12;
}
BENCHMARK(BM_GridShowAll)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_GridAppendAndDelete(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    GridModel g;
    set_up(g);
    fill(g, rows - 1);
    for (auto _ : state) {
        const int at = g.append_row();
        g.set_current_cell(at, 10);
        g.user_set_text(at, 10, "neu");
        g.select_rows(at, at);
        g.delete_records();
    }
}
BENCHMARK(BM_GridAppendAndDelete)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
