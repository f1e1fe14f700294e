// The material database: the table of material kinds and design codes, and the two XML documents
// from which materials of the model are taken: "standard.material.dat" shipped in the suite's
// common folder, and the user's document maintained by the material editor.
//
// Both documents share one tree: root, an element whose "Name" is the material ("Stahl"), below it
// one named by the subkind ("Baustahl"), below that one named by the short code name ("EC 3");
// its children are the entries. Standard entries carry "Prioritaet" ("0", "1", ...), user entries
// are elements "Objekt". Every entry has a "Name" and children with "Kurzname" (the key) and
// "Wert01" (the value); a key missing in an entry is taken from the code element above it.
//
// Material names passed in and out are Windows-1252 bytes, as in the records, except the lists of
// matdb_fill_list and what is chosen from them, which are the documents' own names (UTF-8): a name
// with a character Windows-1252 lacks is shown as it is and refused when chosen, never stored as
// another name. The documents are used from the user-interface thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xml/kvdom.h"
#include "store/records.h"

namespace rumo {

struct MaterialKindEntry {
    int32_t key;  // design-code base (100 EC, 200 DIN, 300 SIA, 1100 EC with German annex) + kind
    const char* material;
    const char* subkind;
    const char* code_short;
    const char* code_long;
};

constexpr int MATERIAL_KIND_COUNT = 20;
extern const MaterialKindEntry g_material_kinds[MATERIAL_KIND_COUNT];

// Host setting naming the user document; without it the user document is the common folder's
// "user.material.dat".
constexpr const char* MATDB_USER_DOC_SETTING = "gets/usermatdoc";
constexpr const char* MATDB_STANDARD_DOC = "standard.material.dat";
constexpr const char* MATDB_USER_DOC = "user.material.dat";

// The two documents while open (0 = closed): [0] standard, [1] user.
extern int g_matdb_docs[2];

}  // namespace rumo

// what 0: material and 1: subkind of the first entry of the same kind (key % 100); what 2: short
// and 3: long code name of the entry with exactly this key. "" when none matches.
const char* matkind_text(int key, int what);

// mode 1 opens both documents (a document that cannot be opened stays closed; one that exists
// but cannot be read is reported) and returns 1; mode 0 closes both and returns 0.
int matdb_open(int mode);

// Empties `list` and adds the names (UTF-8, as the documents hold them) of the materials of the
// key's kind and code: the standard entries in the order of their priority, then every user
// entry. Returns the number added.
int matdb_fill_list(int key, std::vector<std::string>& list);

// Fills `record` from the entry `name` (null or empty: the first entry whose name a record can
// hold) of the key's kind and code, standard document first; a concrete also takes the reinforcing
// steel `rebar_name` (or the first one) of the same code. Returns 1 when filled, 0 when the entry
// or the reinforcing steel was not found (the record's kind is then the bare kind). A key of no
// kind 1..4 clears the kind, the service class and the values from `strength` on, and returns 1.
// Values that are missing or not numbers are reported in one message and taken as their default.
// The record number is never touched.
int matdb_get(int key, const char* name, const char* rebar_name, rumo::MateRecord& record);

// The Windows-1252 bytes of a name of matdb_fill_list's list of the key, as a record's name field
// holds it; nullopt when it has a character Windows-1252 lacks or more characters than `room`
// (0: what the record's field takes, 15 for a concrete and its reinforcing steel, 31 otherwise),
// and `why` then names the entry and the reason.
std::optional<std::string> matdb_record_name(int key, std::string_view name,
                                             std::string* why = nullptr, size_t room = 0);

// Fills `record` from the entries chosen in matdb_fill_list's lists: `name` of the key, and for a
// concrete `rebar_name` of its reinforcing steel (empty: the first). Returns "" when filled; when
// a name cannot be held by a record (matdb_record_name), is not found or is empty, `record` stays
// as it was and the text returned says which and why, for a box that adds what follows.
std::string matdb_choose(int key, std::string_view name, std::string_view rebar_name,
                         rumo::MateRecord& record);

// The value of the entry's child whose "Kurzname" is `short_name`, else of such a child of the
// entry's parent, else 0. For "Art" the timber product: "BS" 1, "OSB2" 2, "OSB3" 3, "OSB4" 4,
// "FSH" 5, anything else 0.
double matdb_value(KvdomElement entry, const char* short_name);

// The kind (key % 100) of the first entry named `name` (Windows-1252; blanks in it are also tried
// left out, "S 355" finds "S355"), searched over every kind and code of both documents;
// `fallback` when no entry has that name. Documents that are closed are opened for the lookup and
// stay open until matdb_lookup_done, so a loader looks up many names with one reading.
int matdb_kind_of(const char* name, int fallback);
// Closes the documents that matdb_kind_of opened; documents opened by matdb_open stay open.
void matdb_lookup_done();

// Fills every material of the model again from the database under the design-code base `base`,
// keeping each material's kind, name and reinforcing-steel name.
void matdb_refresh(int base);
