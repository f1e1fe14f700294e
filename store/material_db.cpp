// The material database: kind table, the standard and user documents, and the filling of
// material records from their entries.
#include "store/material_db.h"

#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/host/host.h"
#include "platform/text/c_format.h"
#include "platform/text/cp1252.h"
#include "platform/translate/translate.h"
#include "store/chapters.h"
#include "store/messages.h"
#include "store/record_store.h"

namespace rumo {

const MaterialKindEntry g_material_kinds[MATERIAL_KIND_COUNT] = {
    {101, "Stahl", "Baustahl", "EC 3", "EN 1993"},
    {1101, "Stahl", "Baustahl", "EC3 NA (DE)", "DIN EN 1993/NA"},
    {201, "Stahl", "Baustahl", "DIN 18800", "DIN 18800"},
    {301, "Stahl", "Baustahl", "SIA 263:2003", "SIA 263:2003"},
    {102, "Holz", "Natur- u. Brettschichtholz", "EC5", "EN 1995"},
    {1102, "Holz", "Natur- u. Brettschichtholz", "EC5 NA (DE)", "DIN EN 1995/NA"},
    {202, "Holz", "Natur- u. Brettschichtholz", "DIN 1052 Neu", "DIN 1052 Neu"},
    {302, "Holz", "Natur- u. Brettschichtholz", "SIA 265:2003", "SIA 265:2003"},
    {103, "Beton", "Normalbeton", "EC2", "EN 1992"},
    {1103, "Beton", "Normalbeton", "EC2 NA (DE)", "DIN EN 1992/NA"},
    {203, "Beton", "Normalbeton", "DIN 1045-1", "DIN 1045-1"},
    {303, "Beton", "Normalbeton", "SIA 262:2003", "SIA 262:2003"},
    {104, "Aluminium", "Aluminium", "EC9", "EN 1999"},
    {1104, "Aluminium", "Aluminium", "EC9", "DIN EN 1999/NA"},
    {204, "Aluminium", "Aluminium", "EC9", "EN 1999"},
    {304, "Aluminium", "Aluminium", "EC9", "EN 1999"},
    {111, "Stahl", "Betonstahl", "EC2", "EN 1992"},
    {1111, "Stahl", "Betonstahl", "EC2 NA (DE)", "DIN EN 1992/NA"},
    {211, "Stahl", "Betonstahl", "DIN 1045-1", "DIN 1045-1"},
    {311, "Stahl", "Betonstahl", "SIA 262:2003", "SIA 262:2003"},
};

int g_matdb_docs[2] = {0, 0};

namespace {

constexpr int kRebarOffset = 8;  // concrete key + 8 = reinforcing steel of the same code
constexpr size_t kNameField = sizeof(MateRecord::name);

std::string tr(std::string_view text) {
    return LOC_Translate("Brix Eingabe", "rumo_i", "dbs_rumo", text);
}

// The code element of a key in one document: material, subkind, short code name.
KvdomElement code_element(int doc, int key) {
    const char* code = matkind_text(key, 2);
    if (doc <= 0 || !*code) return nullptr;
    KvdomElement e = KVDOM_GetRootElement(doc);
    e = KVDOM_FindFirstChildWithAttr(e, "Name", matkind_text(key, 0));
    e = KVDOM_FindFirstChildWithAttr(e, "Name", matkind_text(key, 1));
    return KVDOM_FindFirstChildWithAttr(e, "Name", code);
}

// The characters a record's name field takes for a key: 15 for a concrete and its reinforcing
// steel, 31 for the others.
size_t name_room(int key) {
    const int kind = key % 100;
    return kind == MAT_CONCRETE || kind == MAT_REBAR ? MATE_CONCRETE_NAME - 1 : kNameField - 1;
}

// The first "Objekt" whose name a record can hold: a name that could not be stored would find
// nothing again.
KvdomElement first_entry(KvdomElement code, int key) {
    for (KvdomElement e = KVDOM_FindFirstChild(code, "Objekt"); e;
         e = KVDOM_FindNextChild(e, "Objekt"))
        if (matdb_record_name(key, KVDOM_GetString(e, "Name"))) return e;
    return nullptr;
}

// The entry of that name (Windows-1252; empty: the first a record can hold), standard document
// first.
KvdomElement find_entry(int key, std::string_view name) {
    const std::string utf8 = cp1252_to_utf8(name);
    for (int doc : g_matdb_docs) {
        KvdomElement code = code_element(doc, key);
        if (!code) continue;
        KvdomElement entry = name.empty()
                                 ? first_entry(code, key)
                                 : KVDOM_FindFirstChildWithAttr(code, "Name", utf8.c_str());
        if (entry) return entry;
    }
    return nullptr;
}

// A name for a message: a byte that is no UTF-8 is shown as the replacement character.
std::string shown_text(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        char32_t c = 0;
        const size_t len = utf8_sequence_at(text, i, c);
        out += len == 0 ? std::string_view("\xEF\xBF\xBD") : text.substr(i, len);
        i += len == 0 ? 1 : len;
    }
    return out;
}

std::string database_text(int key) {
    return tr("Materialdatenbank") + ", " + matkind_text(key, 2) + ": ";
}

// Reads the values of one entry and remembers what was missing or broken for one message.
class EntryReader {
  public:
    explicit EntryReader(KvdomElement entry) : entry_(entry) {}

    // The entry's value, else its parent's, else 0. Reported: a value that is there but no
    // number (it counts as absent), and a required key that neither level holds.
    double value(const char* key, bool required = false) {
        for (KvdomElement level : {entry_, KVDOM_GetParentElement(entry_)}) {
            KvdomElement item = KVDOM_FindFirstChildWithAttr(level, "Kurzname", key);
            if (!item) continue;
            double v = 0.0;
            switch (rumo::kvdom_read_double(item, "Wert01", v)) {
                case KvdomValue::number:
                    return v;
                case KvdomValue::missing:
                    note(key, tr("ohne Wert"));
                    break;
                case KvdomValue::broken:
                    note(key,
                         "\"" + KVDOM_GetString(item, "Wert01") + "\" " + tr("ist keine Zahl"));
                    break;
            }
        }
        if (required) note(key, tr("fehlt"));
        return 0.0;
    }

    void note(std::string_view key, std::string_view what) {
        ++count_;
        if (!problems_.empty()) problems_ += ", ";
        problems_ += std::string(key) + " " + std::string(what);
    }

    // One warning naming the entry and every value that fell back to its default.
    void report(int key) const {
        if (problems_.empty()) return;
        const std::string text = tr("Materialdatenbank") + ", " + matkind_text(key, 2) + " \"" +
                                 KVDOM_GetString(entry_, "Name") + "\": " + problems_ + "; " +
                                 tr("es gilt der Vorgabewert.");
        msg_out(MSGKIND_WARNING, text.c_str());
    }

    // How many values were reported so far.
    size_t problem_count() const { return count_; }

  private:
    KvdomElement entry_;
    std::string problems_;
    size_t count_ = 0;
};

int timber_product(std::string_view text) {
    if (text == "BS") return 1;
    if (text == "OSB2") return 2;
    if (text == "OSB3") return 3;
    if (text == "OSB4") return 4;
    if (text == "FSH") return 5;
    return 0;
}

std::string record_name(KvdomElement entry) {
    return utf8_to_cp1252(KVDOM_GetString(entry, "Name"));
}

void clear_from_strength(MateRecord& r) {
    std::memset(r.strength, 0, sizeof r.strength);
    r.extra1 = r.extra2 = r.extra3 = 0.0;
    std::memset(r.unused136, 0, sizeof r.unused136);
}

// Steel and aluminium share everything but the partial factor and the strength keys.
void fill_metal(EntryReader& in, KvdomElement entry, int key, MateRecord& r) {
    const bool steel = key % 100 == MAT_STEEL;
    set_field_text(r.name, kNameField, record_name(entry).substr(0, kNameField - 1));
    r.E = in.value("E", true);
    r.G = in.value("G");
    if (r.G == 0.0) r.G = r.E / 2.6;
    r.alpha_t = in.value("alpha_t");
    r.gamma = in.value("gamma");
    if (steel) {
        r.gamma_m = in.value("gamma_m1");
        if (r.gamma_m == 0.0) r.gamma_m = in.value("gamma_m");
        if (r.gamma_m == 0.0) r.gamma_m = in.value("gamma_sg");
        if (key == 301) r.gamma_m = 1.05;
        r.strength[0] = in.value("fyk", true);
        r.strength[1] = in.value("fykt");
        r.strength[2] = in.value("fuk", true);
    } else {
        r.gamma_m = in.value("gamma_m");
        r.strength[0] = in.value("fo", true);
        r.strength[1] = in.value("t_max");
        r.strength[2] = in.value("fu", true);
    }
    r.strength[3] = 0.0;
    r.service_class = 0;
    r.extra1 = 1.0;
    r.extra2 = 1.0;
    r.extra3 = 0.5;
}

void fill_timber(EntryReader& in, KvdomElement entry, MateRecord& r) {
    set_field_text(r.name, kNameField, record_name(entry).substr(0, kNameField - 1));
    r.E = in.value("E0", true);
    r.G = in.value("G");
    r.alpha_t = in.value("alpha_t");
    if (r.alpha_t == 0.0) r.alpha_t = 5e-6;
    r.gamma = in.value("gamma");
    r.gamma_m = in.value("gamma_mg");
    if (r.service_class < 2) r.service_class = 1;
    r.timber_kind = static_cast<int32_t>(matdb_value(entry, "Art"));
    r.strength[0] = in.value("ft0k", true);
    r.strength[1] = in.value("fc0k", true);
    r.strength[2] = in.value("fmk", true);
    const size_t noted = in.problem_count();
    r.strength[3] = in.value("fvk", true);
    // Without a shear strength the factor stays neutral instead of dividing by zero, and the
    // user is told.
    const double fvk = r.strength[3];
    if (!(fvk > 0.0) && in.problem_count() == noted) in.note("fvk", tr("ist nicht größer als 0"));
    if (fvk > 0.0 && r.timber_kind == 0) {
        r.extra1 = 2.0 / fvk;
    } else if (fvk > 0.0 && r.timber_kind == 1) {
        r.extra1 = 2.5 / fvk;
    } else {
        r.extra1 = 1.0;
    }
    r.extra2 = 1.0;
    r.extra3 = 1.0;
}

// The concrete's own values; the reinforcing steel follows separately.
void fill_concrete(EntryReader& in, KvdomElement entry, MateRecord& r) {
    set_field_text(r.name, MATE_CONCRETE_NAME,
                   record_name(entry).substr(0, MATE_CONCRETE_NAME - 1));
    r.E = in.value("Ecm", true);
    r.G = in.value("G");
    if (r.G == 0.0) {
        double mue = in.value("mue");
        if (1.0 + mue <= 0.0) {
            in.note("mue", tr("unzulässig"));
            mue = 0.0;
        }
        r.G = r.E / (2.0 * (1.0 + mue));
    }
    r.alpha_t = in.value("alpha_t");
    r.gamma = in.value("gamma");
    r.gamma_m = in.value("gamma_cg");
    r.service_class = 0;
    r.strength[0] = in.value("fck", true);
    r.strength[1] = in.value("epsilon_c1", true);
    r.strength[2] = in.value("epsilon_c1u", true);
}

void fill_rebar(EntryReader& in, KvdomElement entry, MateRecord& r) {
    set_field_text(r.name + MATE_CONCRETE_NAME, kNameField - MATE_CONCRETE_NAME,
                   record_name(entry).substr(0, kNameField - MATE_CONCRETE_NAME - 1));
    r.strength[3] = in.value("fyk", true);
    r.extra1 = in.value("epsilon_yd", true);
    r.extra2 = in.value("epsilon_szul");
    r.extra3 = in.value("gamma_sg", true);
}

std::string common_folder() {
    std::string folder = host_get("gets/common").value_or("");
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// Opens one document; a file that is there but cannot be read is reported, a missing one is not.
int open_document(const std::string& path) {
    if (path.empty()) return 0;
    const int doc = KVDOM_OpenDoc(path.c_str());
    if (doc > 0) return doc;
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        const std::string text = tr("Materialdatenbank nicht lesbar:") + " " + kvdom_last_error();
        msg_out(MSGKIND_WARNING, text.c_str());
    }
    return 0;
}

}  // namespace
}  // namespace rumo

using namespace rumo;

const char* matkind_text(int key, int what) {
    for (const MaterialKindEntry& e : g_material_kinds) {
        if (what <= 1 && e.key % 100 == key % 100) return what == 0 ? e.material : e.subkind;
        if ((what == 2 || what == 3) && e.key == key) return what == 2 ? e.code_short : e.code_long;
    }
    return "";
}

namespace {
// The documents are open for matdb_kind_of only, and matdb_lookup_done closes them.
bool g_lookup_opened = false;
}  // namespace

int matdb_open(int mode) {
    g_lookup_opened = false;
    for (int& doc : g_matdb_docs) {
        if (doc > 0) KVDOM_CloseDoc(doc);
        doc = 0;
    }
    if (mode != 1) return 0;
    const std::string common = common_folder();
    std::string user = host_get(MATDB_USER_DOC_SETTING).value_or("");
    if (user.empty() && !common.empty()) user = common + MATDB_USER_DOC;
    if (!common.empty()) g_matdb_docs[0] = open_document(common + MATDB_STANDARD_DOC);
    g_matdb_docs[1] = open_document(user);
    return 1;
}

int matdb_kind_of(const char* name, int fallback) {
    if (!name || !*name) return fallback;
    if (g_matdb_docs[0] == 0 && g_matdb_docs[1] == 0) {
        matdb_open(1);
        g_lookup_opened = true;
    }
    std::string packed(name);
    std::erase(packed, ' ');
    for (const std::string& n : {std::string(name), packed}) {
        if (n.empty()) continue;
        for (const MaterialKindEntry& e : g_material_kinds)
            if (find_entry(e.key, n)) return e.key % 100;
    }
    return fallback;
}

void matdb_lookup_done() {
    if (g_lookup_opened) matdb_open(0);
    g_lookup_opened = false;
}

int matdb_fill_list(int key, std::vector<std::string>& list) {
    list.clear();
    if (KvdomElement code = code_element(g_matdb_docs[0], key)) {
        for (int i = 0;; ++i) {
            KvdomElement entry =
                KVDOM_FindFirstChildWithAttr(code, "Prioritaet", std::to_string(i).c_str());
            if (!entry) break;
            list.push_back(KVDOM_GetString(entry, "Name"));
        }
    }
    if (KvdomElement code = code_element(g_matdb_docs[1], key)) {
        for (KvdomElement e = KVDOM_FindFirstChild(code, "Objekt"); e;
             e = KVDOM_FindNextChild(e, "Objekt"))
            list.push_back(KVDOM_GetString(e, "Name"));
    }
    return static_cast<int>(list.size());
}

double matdb_value(KvdomElement entry, const char* short_name) {
    if (!entry || !short_name) return 0.0;
    KvdomElement item = KVDOM_FindFirstChildWithAttr(entry, "Kurzname", short_name);
    if (!item)
        item = KVDOM_FindFirstChildWithAttr(KVDOM_GetParentElement(entry), "Kurzname", short_name);
    if (!item) return 0.0;
    if (std::strcmp(short_name, "Art") == 0) return timber_product(KVDOM_GetString(item, "Wert01"));
    return KVDOM_GetDouble(item, "Wert01");
}

int matdb_get(int key, const char* name, const char* rebar_name, MateRecord& record) {
    const int kind = key % 100;
    if (kind < MAT_STEEL || kind > MAT_ALUMINIUM) {
        record.kind = 0;
        record.service_class = 0;
        clear_from_strength(record);
        return 1;
    }
    KvdomElement entry = find_entry(key, name ? name : "");
    if (!entry) {
        record.kind = kind;
        return 0;
    }
    EntryReader in(entry);
    std::memset(record.unused136, 0, sizeof record.unused136);
    switch (kind) {
        case MAT_STEEL:
        case MAT_ALUMINIUM:
            fill_metal(in, entry, key, record);
            break;
        case MAT_TIMBER:
            fill_timber(in, entry, record);
            break;
        case MAT_CONCRETE: {
            fill_concrete(in, entry, record);
            in.report(key);
            KvdomElement rebar = find_entry(key + kRebarOffset, rebar_name ? rebar_name : "");
            if (!rebar) {
                record.kind = kind;
                return 0;
            }
            EntryReader rin(rebar);
            fill_rebar(rin, rebar, record);
            rin.report(key + kRebarOffset);
            record.kind = key;
            return 1;
        }
        default:
            break;
    }
    in.report(key);
    record.kind = key;
    return 1;
}

std::optional<std::string> matdb_record_name(int key, std::string_view name, std::string* why,
                                             size_t room) {
    if (room == 0) room = name_room(key);
    FieldText f = utf8_to_field(name, room);
    if (f.refused.empty() && !f.cut) return std::move(f.bytes);
    if (why) {
        const std::string shown = shown_text(name);
        *why = database_text(key) +
               (f.refused.empty()
                    ? format_c(tr("der Name \"%s\" ist länger als %zu Zeichen und kann in der "
                                  "Position nicht gespeichert werden.")
                                   .c_str(),
                               shown.c_str(), room)
                    : format_c(tr("der Name \"%s\" enthält das Zeichen \"%s\", das in der "
                                  "Position nicht gespeichert werden kann.")
                                   .c_str(),
                               shown.c_str(), shown_text(f.refused).c_str()));
    }
    return std::nullopt;
}

std::string matdb_choose(int key, std::string_view name, std::string_view rebar_name,
                         MateRecord& record) {
    const bool concrete = key % 100 == MAT_CONCRETE;
    const int rebar_key = key - key % 100 + MAT_REBAR;
    if (name.empty()) return database_text(key) + tr("kein Material gewählt.");
    std::string why;
    const std::optional<std::string> bytes = matdb_record_name(key, name, &why);
    if (!bytes) return why;
    std::optional<std::string> rebar = std::string();
    if (concrete && !rebar_name.empty()) rebar = matdb_record_name(rebar_key, rebar_name, &why);
    if (!rebar) return why;
    MateRecord filled = record;
    if (matdb_get(key, bytes->c_str(), rebar->c_str(), filled) == 1) {
        record = filled;
        return {};
    }
    const bool entry_missing = !find_entry(key, *bytes);
    const std::string missing = entry_missing ? std::string(name) : std::string(rebar_name);
    return database_text(entry_missing ? key : rebar_key) +
           format_c(tr("\"%s\" ist nicht vorhanden.").c_str(), shown_text(missing).c_str());
}

void matdb_refresh(int base) {
    matdb_open(1);
    dbm_sort(CHAP_MATE, "pack");
    const int n = dbm_nrec(CHAP_MATE);
    for (int lr = 1; lr <= n; ++lr) {
        MateRecord r;
        if (dbm_sget(CHAP_MATE, lr, &r) <= 0) continue;
        const bool concrete = r.kind % 100 == MAT_CONCRETE;
        const std::string name(field_text(r.name, concrete ? MATE_CONCRETE_NAME : kNameField));
        const std::string rebar = concrete
                                      ? std::string(field_text(r.name + MATE_CONCRETE_NAME,
                                                               kNameField - MATE_CONCRETE_NAME))
                                      : "";
        matdb_get(base + r.kind % 100, name.c_str(), rebar.c_str(), r);
        dbm_sput(CHAP_MATE, lr, &r);
    }
    matdb_open(0);
}
