// The CAD drawing of a large building as rumoze writes it on "Ausgabe": a command buffer of member
// outlines (four lines a member), then the DXF written beside the position through a new
// temporary file. Args: members. Reports the drawing's bytes beside the time of one output.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/cad/dxf_device.h"

namespace {

namespace fs = std::filesystem;

void BM_DxfOutput(benchmark::State& state) {
    const int members = static_cast<int>(state.range(0));
    const fs::path folder =
        fs::temp_directory_path() / ("rumo_bench_dxf_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string path = (folder / "P.dxf").string();
    std::uintmax_t bytes = 0;
    for (auto _ : state) {
        rumo::CDxfDevice device;
        if (device.Connect() != 1) state.SkipWithError("no command buffer");
        device.BeginOutput();
        device.SetLayer(1);
        for (int m = 0; m < members; ++m) {
            const double x = 6.0 * (m % 100), y = 4.0 * (m / 100);
            device.Line(x, y, x + 6, y);
            device.Line(x + 6, y, x + 6, y + 0.3);
            device.Line(x + 6, y + 0.3, x, y + 0.3);
            device.Line(x, y + 0.3, x, y);
        }
        if (device.Flush() != 1 || device.SaveAs(path) != 1)
            state.SkipWithError("the drawing was not written");
        bytes = fs::file_size(path);
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_DxfOutput)->Arg(2000)->Arg(20000)->ArgName("members")->Unit(benchmark::kMillisecond);

}  // namespace
