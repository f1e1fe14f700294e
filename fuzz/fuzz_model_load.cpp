// Loads bytes as a position into the program's store: the file reader, every conversion of older
// chapter versions and the checks of what a file holds. The section databases and the store stay
// with the process (model_read), so that each input costs only its own reading; the database side
// of a load is fuzzed by fuzz_calc_run. (Saving syncs every file to disk, which would slow the
// fuzzer down a hundredfold; the round trip is covered by the tests.)
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "fuzz/fuzz_scratch.h"
#include "platform/host/host.h"
#include "store/model_load.h"

namespace {

const std::string& position() {
    static const std::string path = [] {
        const std::filesystem::path& p = rumo::fuzz::scratch_folder();
        rumo::host_set_config_dir(p / "config");
        RTFX_InitHost();
        return (p / "Position.rmo").string();
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = position();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    model_read(path.c_str());
    return 0;
}
