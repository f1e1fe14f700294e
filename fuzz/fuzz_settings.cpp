// Feeds bytes as the settings file and reads it back through every kind of key: plain values,
// "%i," lists, numbers, path parts of the current position and values cut to a small buffer.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "fuzz/fuzz_scratch.h"
#include "platform/host/host.h"

namespace {

const std::filesystem::path& folder() {
    return rumo::fuzz::scratch_folder();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path ini = folder() / "host.ini";
    std::FILE* f = std::fopen(ini.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    rumo::host_set_config_dir(folder());
    RTFX_InitHost();

    for (const char* key : {"getp/Test", "getp/Profil2", "gets/Profil2", "gets/common",
                            "getp/Wsave", "getp/RecentDir", "gets/Vorlage", "Optionen", "file/dpfe",
                            "file/f", "file/e", "KV-Version/teqext.dll"})
        rumo::host_get(key);
    for (const char* key : {"getp/col01", "getp/Sizes", "getp/Print", "getp/Bitmaps"})
        rumo::host_get_ints(key);
    for (const char* key : {"getp/undo", "getp/Draw"}) rumo::host_get_double(key);
    char small[8];
    RTFX_Setting("getp/Test", small, sizeof small);
    RTFX_Setting("file/dpfe", small, sizeof small);
    rumo::host_current_position();
    return 0;
}
