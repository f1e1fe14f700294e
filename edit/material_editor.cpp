// The material editor's arguments; see material_editor.h.
#include "edit/material_editor.h"

#include "edit/edit_texts.h"
#include "platform/host/host.h"
#include "platform/text/cp1252.h"
#include "store/material_db.h"

namespace rumo {

// Turns a material record into the keyword arguments for the outside editor and renders such a
// list as one readable line. Concrete names are cut at the shorter length because the bytes behind
// them belong to the reinforcing steel.
std::vector<std::string> material_editor_args(const MateRecord& m) {
    const size_t name_size = m.kind % 100 == MAT_CONCRETE ? MATE_CONCRETE_NAME : sizeof m.name;
    return {std::string("kat=") + cp1252_to_utf8(matkind_text(m.kind, 0)),
            std::string("ukat=") + cp1252_to_utf8(matkind_text(m.kind, 1)),
            std::string("norm=") + cp1252_to_utf8(matkind_text(m.kind, 2)),
            "objekt=" + record_name_get(m.name, name_size)};
}

std::string material_editor_command_line(const std::string& program,
                                         const std::vector<std::string>& args) {
    std::string line = host_get("prog/dp").value_or("") + program;
    for (const std::string& a : args) {
        const size_t eq = a.find('=');
        // Without '=' value_at is 0, so the whole argument is quoted; objekt=C 25 has value_at 7
        // and becomes objekt="C 25".
        const size_t value_at = eq == std::string::npos ? 0 : eq + 1;
        line += ' ';
        line.append(a, 0, value_at);
        line += '"';
        for (size_t i = value_at; i < a.size(); ++i) {
            if (a[i] == '"') line += '\\';
            line += a[i];
        }
        line += '"';
    }
    return line;
}

}  // namespace rumo
