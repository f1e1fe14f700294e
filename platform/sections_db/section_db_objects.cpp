// Section objects in and out of the section databases, through the objects' own byte layout.
#include "platform/sections_db/section_db_objects.h"

#include <optional>

#include "platform/sections/teq.h"
#include "platform/sections_db/section_db.h"

namespace rumo {

namespace {

std::optional<SectionObject> load(int db, std::string_view path) {
    SectionEntry entry;
    if (TEQ_DB_GetProject(db, path, entry) < 0) return std::nullopt;
    return SectionObject::deserialise(entry.data);
}

class DatabaseSource final : public SectionSource {
  public:
    bool load(int db, std::string_view path, SectionObject& out) override {
        auto object = rumo::load(db, path);
        if (!object) return false;
        out = std::move(*object);
        return true;
    }
};

}  // namespace

int TEQ_DB_GetProject(int db, std::string_view path, int object) {
    auto loaded = load(db, path);
    if (!loaded || TEQ_PRO_GetType(object) < 0) return -1;
    return section_object_set(object, *loaded) ? 0 : -1;
}

int TEQ_DB_AddProject(int db, std::string_view path, int object) {
    SectionObject copy;
    if (!section_object_get(object, copy)) return -1;
    SectionEntry entry;
    entry.type = copy.kind;
    entry.data = copy.serialise();
    return TEQ_DB_AddProject(db, path, entry);
}

void section_db_connect() {
    static DatabaseSource source;
    set_section_source(&source);
}

}  // namespace rumo
