// Feeds bytes as the material database (the same bytes as standard and as user document) and
// runs its logic for every material kind: the lists the dialogs show and every entry read into a
// material record, concrete with its reinforcing steel; an entry chosen from a list is stored
// under its own name or refused.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "fuzz/fuzz_scratch.h"
#include "platform/host/host.h"
#include "platform/text/cp1252.h"
#include "store/material_db.h"
#include "store/records.h"

namespace {

const std::filesystem::path& folder() {
    static const std::filesystem::path path = [] {
        const std::filesystem::path& p = rumo::fuzz::scratch_folder();
        rumo::host_set_config_dir(p / "config");
        RTFX_InitHost();
        rumo::host_set_suite_value("common", p.string() + "/");
        return p;
    }();
    return path;
}

void write(const std::filesystem::path& file, const uint8_t* data, size_t size) {
    if (std::FILE* f = std::fopen(file.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    write(folder() / rumo::MATDB_STANDARD_DOC, data, size);
    write(folder() / rumo::MATDB_USER_DOC, data, size);
    matdb_open(1);
    std::vector<std::string> names;
    for (const rumo::MaterialKindEntry& kind : rumo::g_material_kinds) {
        matdb_fill_list(kind.key, names);
        names.push_back("");
        for (size_t i = 0; i < names.size() && i < 8; ++i) {
            rumo::MateRecord r;
            const std::string bytes = rumo::utf8_to_cp1252(names[i]);
            matdb_get(kind.key, bytes.c_str(), rumo::utf8_to_cp1252(names[0]).c_str(), r);
            // A chosen entry is taken as itself or refused: never stored under another name.
            rumo::MateRecord chosen;
            if (!matdb_choose(kind.key, names[i], "", chosen).empty()) continue;
            const size_t size = kind.key % 100 == rumo::MAT_CONCRETE ? rumo::MATE_CONCRETE_NAME
                                                                     : sizeof chosen.name;
            if (rumo::field_text(chosen.name, size) != bytes) std::abort();
        }
    }
    matdb_open(0);
    return 0;
}
