// The material editor's arguments; see material_editor.h.
#include "edit/material_editor.h"

#include "edit/edit_texts.h"
#include "platform/text/cp1252.h"
#include "store/material_db.h"

namespace rumo {

std::vector<std::string> material_editor_args(const MateRecord& m) {
    const size_t name_size = m.kind % 100 == MAT_CONCRETE ? MATE_CONCRETE_NAME : sizeof m.name;
    return {std::string("kat=") + cp1252_to_utf8(matkind_text(m.kind, 0)),
            std::string("ukat=") + cp1252_to_utf8(matkind_text(m.kind, 1)),
            std::string("norm=") + cp1252_to_utf8(matkind_text(m.kind, 2)),
            "objekt=" + record_name_get(m.name, name_size)};
}

}  // namespace rumo
