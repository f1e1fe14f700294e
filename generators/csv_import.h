// Import of a structure from ";"-separated tables as a spreadsheet saves them: one table per
// file, named in its first line ("Knoten", "Gelenk", "Lager", "Material", "Quersch.", "Stab"),
// column heads in the second, one object per further line.
//
// Every file is read and checked before the replace-or-add question, so a set of files that holds
// nothing usable changes nothing. Numbers take a decimal point or a decimal comma; lines are read
// whole; a field that starts with a quote runs to its closing quote, also over line breaks, which
// read as blanks (noted); a record whose quote is never closed, or that holds a NUL byte, is left
// out; numbers outside their chapter's range and references to objects the tables do not hold
// are left out. Everything left out is reported with its file and the line the record starts on.
// A value past what the input takes (1e300, inf, nan) refuses the whole import with its file,
// line and column: nothing changes then. Only plain files of at most 64 MB are read. A file's
// names are read in the file's encoding: UTF-8 when it starts with a byte-order mark or is
// well-formed UTF-8 throughout, else Windows-1252, with a note naming the records that look like
// UTF-8 then; a character the records cannot hold leaves its line out by name and code.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "generators/gen_framework.h"

namespace rumo {

enum CsvTable : int {
    CSV_NODES,
    CSV_HINGES,
    CSV_SUPPORTS,
    CSV_MATERIALS,
    CSV_SECTIONS,
    CSV_MEMBERS,
    CSV_TABLE_COUNT
};

// The table names in reading order.
extern const char* const kCsvTableNames[CSV_TABLE_COUNT];

struct CsvNode {
    int nr = 0;
    double x = 0, y = 0, z = 0;
};
struct CsvHinge {
    int nr = 0;
    double spring[6] = {};
};
struct CsvSupport {
    int nr = 0;
    std::vector<int> nodes;
    double angle[3] = {};  // degrees about x'', y', z
    double spring[6] = {};
    int line = 0;
};
struct CsvMaterial {
    int nr = 0;
    std::string name;  // Windows-1252
    double E = 0, G = 0, gamma = 0, alpha_t = 0, gamma_m = 0;
};
struct CsvSection {
    int nr = 0;
    std::string name;  // Windows-1252
    int material = 0;
    double Ix = 0, I1 = 0, I2 = 0, Ax = 0, A1 = 0, A2 = 0;
    double phi_y1 = 0, dphi = 0;  // degrees
    int line = 0;
};
struct CsvMember {
    int nr = 0;
    int node_a = 0, node_b = 0;
    double rotation = 0;  // degrees
    int section_a = 0, section_b = 0;
    int hinge_a = 0, hinge_b = 0;
    double length = 0;
    int line = 0;
};

// What the files hold, read and checked, and what was left out.
struct CsvTables {
    std::array<bool, CSV_TABLE_COUNT> found{};
    std::array<std::string, CSV_TABLE_COUNT> source;  // the file each table came from
    std::vector<CsvNode> nodes;
    std::vector<CsvHinge> hinges;
    std::vector<CsvSupport> supports;
    std::vector<CsvMaterial> materials;
    std::vector<CsvSection> sections;
    std::vector<CsvMember> members;
    int hinge_offset = 0;  // the largest hinge-type number: supports follow the hinge types
    std::vector<std::string> notes;  // "<file>, Zeile <n>: ..." for everything left out
    // "<file>, Zeile <n>, Spalte <c>: <value> liegt außerhalb ..." for every number past the input
    // limit (store/value_limits.h); any of them refuses the whole import.
    std::vector<std::string> refused;

    bool any() const;
    // Objects per chapter for the limits of an insertion.
    ObjectCounts counts() const;
};

// The table a file's first line names, -1 for none.
int csv_table_of(std::string_view first_line);

// Reads one file's text (`label` names it in the notes) into `tables`, unless its table was read
// already from an earlier file. Returns the table read, -1 when none.
int csv_read_text(std::string_view text, const std::string& label, CsvTables& tables);

// Reads the files in the given order; a file that cannot be read is noted. Then checks the
// references between the tables (csv_check).
CsvTables csv_read_files(const std::vector<std::filesystem::path>& files);

// Leaves out what refers to objects the tables do not hold (support nodes, member nodes) and
// clears references to missing sections, materials and hinge types, noting each.
void csv_check(CsvTables& tables);

// Direction signs of x, y, z for the program run (-1, +1, -1 at start).
std::array<double, 3>& csv_signs();

// Imports checked tables: the replace-or-add question as a source of system data only, the
// objects through the record writers, the new members in the main group "csv-Import", the
// report of what was left out. Returns the absolute mode, 0 when nothing was imported (nothing
// changed then): also when the tables hold refused values, which are named without a question.
int csv_import(GenServices& services, CsvTables tables, const std::array<double, 3>& signs);

}  // namespace rumo
