// Makes or lists a project section database for the tests of the running programs:
//   section_db_file <file.teq> make <name>...   a new database with one rectangle per name
//   section_db_file <file.teq> list             the names in its root folder, one a line
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/sections/shapes.h"
#include "platform/sections_db/section_db.h"

int main(int argc, char** argv) {
    using namespace rumo;
    if (argc < 3 || (std::strcmp(argv[2], "make") != 0 && std::strcmp(argv[2], "list") != 0)) {
        std::fprintf(stderr, "usage: %s <file.teq> make <name>... | list\n", argv[0]);
        return 2;
    }
    const std::string file = argv[1];
    const bool make = std::strcmp(argv[2], "make") == 0;
    const int db = TEQ_DB_Open(file, make ? TEQ_DB_CREATE : TEQ_DB_OPEN);
    if (db < 0) {
        std::fprintf(stderr, "%s\n", TEQ_DB_LastError().c_str());
        return 1;
    }
    if (!make) {
        std::string name;
        for (int r = TEQ_DB_GetFirstFolderMember(db, "\\", name); r >= 0;
             r = TEQ_DB_GetNextFolderMember(db, name))
            if (r == 0) std::printf("%s\n", name.c_str());
        TEQ_DB_Close(db);
        return 0;
    }
    for (int i = 3; i < argc; ++i) {
        const SectionObject object = make_solid_rectangle(10, 20);
        if (TEQ_DB_AddProject(db, std::string("\\") + argv[i],
                              SectionEntry{object.kind, object.serialise()}) < 0) {
            std::fprintf(stderr, "%s: cannot store %s\n", file.c_str(), argv[i]);
            return 1;
        }
    }
    const int saved = TEQ_DB_Save(db);
    if (saved < 0) std::fprintf(stderr, "%s\n", TEQ_DB_LastError().c_str());
    TEQ_DB_Close(db);
    return saved < 0 ? 1 : 0;
}
