// Feeds arbitrary bytes as a section database file, walks every folder, reads every section and
// decodes it as a section object, changes and saves it; and feeds the same bytes to the profile
// table reader and to the section object decoder.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <span>
#include <string>

#include "fuzz/fuzz_scratch.h"
#include "platform/sections/section_object.h"
#include "platform/sections/section_values.h"
#include "platform/sections_db/profile_table.h"
#include "platform/sections_db/section_db.h"

namespace {

void decode(std::span<const std::byte> bytes) {
    const auto object = rumo::SectionObject::deserialise(bytes);
    // Thin-walled objects only: a solid outline would run the grid solver on every input.
    if (!object || object->kind != rumo::SECTION_THIN_WALLED || object->lines.size() > 32) return;
    rumo::SectionResults r;
    rumo::compute_section(*object, r);
}

void walk(int db, const std::string& folder, int depth) {
    if (depth > 8) return;
    std::vector<std::pair<int, std::string>> members;
    std::string name;
    for (int k = rumo::TEQ_DB_GetFirstFolderMember(db, folder.empty() ? "\\" : folder, name);
         k >= 0; k = rumo::TEQ_DB_GetNextFolderMember(db, name)) {
        members.emplace_back(k, name);
    }
    for (const auto& [kind, member] : members) {
        std::string path = folder + "\\" + member;
        if (kind == 1) {
            walk(db, path, depth + 1);
        } else {
            rumo::SectionEntry e;
            rumo::TEQ_DB_GetProject(db, path, e);
            decode(e.data);
            std::string found;
            rumo::TEQ_DB_FindFirstMember(db, member, found);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string in = (rumo::fuzz::scratch_folder() / "in.teq").string();
    static const std::string out = (rumo::fuzz::scratch_folder() / "out.teq").string();
    {
        std::ofstream f(in, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    int db = rumo::TEQ_DB_Open(in, rumo::TEQ_DB_OPEN);
    if (db >= 0) {
        walk(db, "", 0);
        rumo::GraficOptions g{};
        rumo::TEQ_DB_GetGraficOptions(db, g);
        rumo::TEQ_DB_AddProject(db, "\\F\\N", rumo::SectionEntry{});
        rumo::TEQ_DB_Save(db, out);
        rumo::TEQ_DB_Close(db);
    }
    decode(std::as_bytes(std::span(data, size)));
    std::vector<rumo::ProfileRow> rows;
    std::string error;
    rumo::parse_profile_table(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz",
                              rows, error);
    return 0;
}
