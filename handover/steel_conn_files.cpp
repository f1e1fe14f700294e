// Steel-connection position files; see steel_conn_files.h.
#include "handover/steel_conn_files.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <set>
#include <vector>

#include "engine/combinations.h"
#include "engine/matrix.h"
#include "frame/position_file_owner.h"
#include "handover/handover_files.h"
#include "handover/material_block.h"
#include "platform/host/plain_file.h"
#include "platform/sections/teq.h"
#include "platform/sections_db/section_db.h"
#include "platform/sections_db/section_db_objects.h"
#include "platform/text/c_format.h"
#include "platform/text/cp1252.h"
#include "platform/translate/translate.h"
#include "platform/xml/kvdom.h"
#include "store/chapters.h"
#include "store/material_db.h"
#include "store/messages.h"
#include "store/record_store.h"

namespace rumo {

namespace {

// Writes the table of steel-connection positions to files: profiles, steel values and the load
// groups found by superposing the chosen results. steel_conn_write_positions names each file,
// makes sure no other position owns it, copies a template when it is new and calls the writer for
// its type. The writers find the member ends in the list filled by steel_conn_build_ends, which
// must have run before, and work out the geometry before they open the document. They then rewrite
// what comes from the model, set default dimensions only in new files, and collect result rows
// that write_load_groups turns into extremes.
constexpr double kPi = std::numbers::pi;
constexpr double kGroupThreshold = 0.01;  // load groups below this are not written
constexpr double kExtremeThreshold = 0.001;
// Indexed by slot number and part of the file names; another letter or order would make existing
// position files unreachable under their computed names.
constexpr char kSlotLetters[SLOT_COUNT] = {'l', 'r', 'u', 'o'};
// Positions whose failures the warning lists one by one; a folder that refuses every file would
// otherwise fill the screen.
constexpr size_t kFailuresShown = 5;

std::string plox_translate(std::string_view text) {
    return LOC_Translate("Brix Eingabe", "rumo_i", "rumo_ploxx", text);
}

// Splices and frame corners share the digit 1 and therefore also the same template.
char kind_digit(int type) {
    switch (type) {
        case CONN_COLUMN_BASE:
            return '3';
        case CONN_BEAM:
            return '2';
        default:
            return '1';
    }
}

// Rounds up to whole millimetres; a value a rounding error above a whole number stays on it.
int ceil_mm(double v) {
    // Taking off 1e-6 first makes 120.0000004 give 120, while 120.01 still gives 121.
    return static_cast<int>(std::ceil(v - 1e-6));
}

// An angle in degrees as the file gives it: to the tenth, as its dimensions are to the tenth of a
// millimetre, without the last bits of the conversion from radians.
double file_degrees(double degrees) {
    // 2.8649 becomes 2.9. A value such as -0.04 rounds to negative zero, which the next line turns
    // into plain 0.
    const double rounded = std::round(degrees * 10) / 10;
    return rounded == 0 ? 0.0 : rounded;  // no "-0"
}

SystemRecord system_record() {
    SystemRecord sys;
    dbm_get(CHAP_RUMO, 1, &sys);
    return sys;
}

// The child `name` of `parent`, made when missing.
KvdomElement child(KvdomElement parent, const char* name) {
    KvdomElement e = KVDOM_FindFirstChild(parent, name);
    return e ? e : KVDOM_AddChildElement(parent, name);
}

// Null for an empty slot and for an end that is not in the list. The pointer goes into
// g_steel_conn_ends and holds only until that list is rebuilt.
const SteelConnEnd* resolve(int signed_end) {
    const int i = steel_conn_find_end(signed_end);
    return i < 0 ? nullptr : &g_steel_conn_ends[static_cast<size_t>(i)];
}

// The section object at a member end: the start's for a start, the end's for an end.
int section_object(const SteelConnEnd& e, QuerRecord* record = nullptr) {
    QuerRecord q;
    // On this path `record` is left as the caller passed it.
    if (e.section < 1 || dbm_get(CHAP_QUER, e.section, &q) < 1) return -1;
    if (record) *record = q;
    // The clamp keeps the index in range: a count of 0 reads object 0, and a count above
    // SECTION_POSITIONS reads the last place.
    const int count = std::clamp(q.npro, 1, SECTION_POSITIONS);
    return e.member < 0 ? q.pro[0] : q.pro[count - 1];
}

std::string material_text(const MateRecord& m) {
    const std::string name = cp1252_to_utf8(field_text(m.name, sizeof m.name));
    // A kind of 100 or more gives the bare name. Below that the record number is put in front, so
    // number 3 with the name S235 becomes "(3)S235".
    return m.kind / 100 != 0 ? name : format_c("(%i)", m.nr) + name;
}

// The steel block below a member's element: "stahlwerte" made anew from the material of the
// cross-section at the member end.
void write_steel(KvdomElement member, const SteelConnEnd& e) {
    if (!member) return;
    // The old block goes completely, so no value of a former material is left among the new ones.
    KVDOM_DeleteElement(KVDOM_FindFirstChild(member, "stahlwerte"));
    KvdomElement steel = KVDOM_AddChildElement(member, "stahlwerte");
    KVDOM_SetString(steel, "kategorie", "Stahl");
    KVDOM_SetString(steel, "gruppe", "Baustahl");
    QuerRecord q;
    MateRecord m;
    // Without a section or material record the block stays with the category and group alone; the
    // position is still written.
    if (e.section < 1 || dbm_get(CHAP_QUER, e.section, &q) < 1 ||
        dbm_get(CHAP_MATE, q.material, &m) < 1)
        return;
    const std::string spez = material_text(m);
    // Only materials of kind 100 and above get a "din" entry, the same condition under which
    // material_text leaves out the number.
    if (m.kind / 100 != 0) KVDOM_SetString(steel, "din", matkind_text(m.kind, 2));
    KVDOM_SetString(steel, "spez", spez.c_str());
    KvdomElement object = KVDOM_AddChildElement(steel, "objekt");
    KVDOM_SetString(object, "Name", spez.c_str());
    position_write_material(object, m);
}

// Runs for existing files too, so a changed cross-section in the model replaces the dimensions in
// the file.
void write_profile(KvdomElement member, const ConnProfile& p) {
    KvdomElement e = child(member, "profil");
    KVDOM_SetInt(e, "normblech", 1);
    KVDOM_SetDouble(e, "b1", p.b1);
    KVDOM_SetDouble(e, "t1", p.t1);
    KVDOM_SetDouble(e, "b2", p.b2);
    KVDOM_SetDouble(e, "t2", p.t2);
    KVDOM_SetDouble(e, "b3", p.b3);
    KVDOM_SetDouble(e, "t3", p.t3);
    KVDOM_SetDouble(e, "a", p.a);
}

// The result chapter of a result-choice code: chapter, first-record slot, records per object.
struct ResultSet {
    int chapter = 0;
    int slot = -1;
    int count = 0;
};
ResultSet result_set(int code) {
    const SystemRecord sys = system_record();
    // The last digit picks the result chapter; the full code goes to write_load_groups for the
    // superposition. Code 212 reads chapter CHAP_EVNB here.
    switch (code % 10) {
        case 1:
            return {CHAP_EVLB, RES_EVLB, dbm_nrec(CHAP_STLB)};
        case 2:
            return {CHAP_EVNB, RES_EVNB, sys.n_evnb_coll};
        case 3:
            return {CHAP_EVDB, RES_EVDB, dbm_nrec(CHAP_DYNA) + 1};
        case 4:
            return {CHAP_EVN1, RES_EVN1, sys.n_evn1_coll};
        default:
            // Any other digit gives chapter 0 and slot -1. The writers then collect no rows, but
            // the rest of the position is still written.
            return {};
    }
}

// The result records of an object from its first one, up to the count, stopping at a record of
// another object.
std::vector<ResultRecord> records_of(const ResultSet& set, int kind, int obj, int first) {
    std::vector<ResultRecord> out;
    for (int j = 0; set.chapter != 0 && j < set.count; ++j) {
        ResultRecord r;
        // An object without results has a first record below 1 and gives an empty list. With first
        // record 41 and a count of 3, records 41 to 43 are read, fewer if one is missing or
        // belongs to another object.
        if (first + j < 1 || dbm_get(set.chapter, first + j, &r) < 1 || r.kind != kind ||
            r.obj != obj)
            break;
        out.push_back(r);
    }
    return out;
}

// Rows of force values, one per result record, with their case numbers.
struct ForceRows {
    int columns = 0;
    std::vector<int> cases;
    std::vector<double> values;  // rows x columns
    // Grows the table to the row asked for, filling new cells with 0, so slots can be entered one
    // after another. `columns` must be set before the first call, as it fixes the row length.
    void put(size_t row, int column, double v, int case_nr) {
        if (cases.size() <= row) {
            cases.resize(row + 1, 0);
            values.resize((row + 1) * static_cast<size_t>(columns), 0.0);
        }
        // A row has one case number for all its columns, and the last slot written sets it. The
        // slots' records therefore have to come in the same case order.
        cases[row] = case_nr;
        // Values lie row by row: row 2, column 4 of a table with 12 columns is element 28.
        values[row * static_cast<size_t>(columns) + static_cast<size_t>(column)] = v;
    }
};

// Replaces "last" below `parent` keeping the user's factors, then adds one "lastgruppe" per
// extreme value of each present column that reaches kGroupThreshold.
void write_load_groups(KvdomElement parent, const std::vector<const char*>& factors, int code,
                       const std::string& text, const ForceRows& rows,
                       const std::vector<bool>& present, const std::vector<const char*>& labels,
                       const std::function<void(KvdomElement, const double*)>& attributes) {
    // The user's factors are read before the element is deleted below; the other order would lose
    // them.
    KvdomElement old = KVDOM_FindFirstChild(parent, "last");
    std::vector<std::pair<const char*, double>> kept;
    for (const char* f : factors) {
        double v = 0;
        // Only a factor that is present as a number is kept, so a missing one is not written back
        // as 0.
        if (kvdom_read_double(old, f, v) == KvdomValue::number) kept.emplace_back(f, v);
    }
    KVDOM_DeleteElement(old);
    KvdomElement last = KVDOM_AddChildElement(parent, "last");
    for (const auto& [name, value] : kept) KVDOM_SetDouble(last, name, value);

    // Splits the code into its last two digits and the rest: 212 is prepared as 12 and 2.
    combi_prepare(code % 100, code / 100);
    // In mode 0 no groups are made, and "last" is left with just the kept factors.
    if (combi_mode() != 0) {
        const int m = static_cast<int>(rows.cases.size());
        std::vector<double> out(static_cast<size_t>(rows.columns), 0.0);
        for (int c = 0; c < rows.columns; ++c) {
            // Columns of empty slots or inactive directions are not searched for extremes.
            if (!present[static_cast<size_t>(c)]) continue;
            // Each column c has two searches, the maximum at 2c and the minimum at 2c + 1, the
            // same order as the labels. Column 1 is searched with 2 and 3.
            for (int i = 2 * c; i <= 2 * c + 1; ++i) {
                // The call fills `out` for the whole row, so a group holds the extreme together
                // with the other forces that go with it.
                combi_extreme(m, rows.columns, i, rows.cases.data(), rows.values.data(), out.data(),
                              kExtremeThreshold, nullptr);
                // Written as a negated comparison so that a value that is not a number is dropped
                // as well.
                if (!(std::fabs(out[static_cast<size_t>(c)]) >= kGroupThreshold)) continue;
                KvdomElement g = KVDOM_AddChildElement(last, "lastgruppe");
                // The number follows the search, not the groups written. If the maximum of column
                // 0 is too small, the first group has number 2.
                KVDOM_SetInt(g, "lf", i + 1);
                KVDOM_SetString(
                    g, "bez",
                    format_c("%s %s", labels[static_cast<size_t>(i)], text.c_str()).c_str());
                attributes(g, out.data());
            }
        }
    }
    // Closes what combi_prepare opened, also when the mode was 0.
    combi_close();
}

// The elements every kind writes: design code, title, label, the position's identity.
void write_common(KvdomElement root, int type, const std::string& label,
                  const std::array<int, SLOT_COUNT>& slots) {
    const SystemRecord sys = system_record();
    // The hundreds of the design code choose the number for the file: 2xx gives 7, 3xx gives 13
    // and anything else 8.
    const int base = sys.norm / 100;
    KVDOM_SetInt(KVDOM_FindFirstChild(root, "info"), "norm", base == 2 ? 7 : base == 3 ? 13 : 8);
    KvdomElement input = child(root, "input");
    ListRecord list;
    const std::string title =
        dbm_get(CHAP_LIST, 1, &list) > 0
            ? cp1252_or_utf8_to_utf8(field_text(list.title, sizeof list.title))
            : std::string();
    KVDOM_SetString(input, "freeText", title.c_str());
    KvdomElement steu = child(input, "steu");
    KVDOM_SetString(steu, "bezeichnung", label.c_str());
    KVDOM_SetInt(steu, "vorbelegung", type == CONN_COLUMN_BASE ? 0 : 1);
    // Rebuilt at each write, so the file names the ends of the present entry.
    KVDOM_DeleteElement(KVDOM_FindFirstChild(input, "rumo"));
    KvdomElement rumo = KVDOM_AddChildElement(input, "rumo");
    // These five values are what steel_conn_scan_positions reads back. The element names and the
    // type less 1 must agree with the reading there.
    KVDOM_SetInt(rumo, "typ", type - 1);
    KVDOM_SetInt(rumo, "links", slots[SLOT_LEFT]);
    KVDOM_SetInt(rumo, "rechts", slots[SLOT_RIGHT]);
    KVDOM_SetInt(rumo, "unten", slots[SLOT_BOTTOM]);
    KVDOM_SetInt(rumo, "oben", slots[SLOT_TOP]);
}

// "K%i: " and the slot parts "%i%c%c" joined by "-".
std::string connection_label(const std::array<const SteelConnEnd*, SLOT_COUNT>& ends,
                             const char letters[SLOT_COUNT]) {
    std::string label;
    for (size_t k = 0; k < SLOT_COUNT; ++k) {
        if (!ends[k]) continue;
        const SteelConnEnd& e = *ends[k];
        // The first filled slot supplies the node number, later ones only a dash. Ends 7 right and
        // -3 bottom at node 5 give "K5: 7er-3au" with the corner letters.
        label += label.empty() ? format_c("K%i: ", e.node) : std::string("-");
        label += format_c("%i%c%c", e.member_nr(), e.member < 0 ? 'a' : 'e', letters[k]);
    }
    return label;
}

// Opens the file; 0 when it cannot be read (`why` then says so).
int open_position(const std::filesystem::path& path, KvdomElement& root, std::string* why) {
    std::error_code ec;
    // A pipe or device of that name is never opened; a folder is named as what stands in the way
    // of writing.
    if (std::string special;
        !std::filesystem::is_directory(path, ec) && !is_plain_file(path, special)) {
        // Cleared on this early exit so that the caller's root does not keep an old value.
        root = nullptr;
        if (why)
            *why = plox_translate("Die Position kann nicht gelesen werden: ") + path.string() +
                   ": " + special;
        return 0;
    }
    const int doc = KVDOM_OpenDoc(path.c_str());
    root = doc > 0 ? KVDOM_GetRootElement(doc) : nullptr;
    // When a folder has the file's name, the reason given is that of a failed write; otherwise it
    // is the reader's own message.
    if (doc <= 0 && why) {
        *why =
            std::filesystem::is_directory(path, ec)
                ? handover_write_failure(path)
                : plox_translate("Die Position kann nicht gelesen werden: ") + kvdom_last_error();
    }
    // Above 0 the document is open and the caller must end with save_position, which closes it.
    // Otherwise there is nothing to close.
    return doc;
}

// Saves and closes the file; 0 when it could not be written (`why` then names the reason).
int save_position(int doc, const std::filesystem::path& path, std::string* why) {
    const int ok = KVDOM_SaveDoc(doc);
    // Closes the document after a failed save as well, so that it does not stay open.
    KVDOM_CloseDoc(doc);
    if (ok != 1 && why) *why = handover_write_failure(path, kvdom_save_reason());
    return ok == 1 ? 1 : 0;
}

}  // namespace

std::filesystem::path steel_conn_file_name(const SteelConnEntry& entry) {
    std::string suffix = std::string("~S") + kind_digit(entry.type);
    for (size_t k = 0; k < SLOT_COUNT; ++k) {
        // Empty slots add nothing. A corner with right 7 and bottom -3 gets "~S1-7er-3au.kvx", and
        // the same entry leads to the same file at the next run.
        const int s = entry.slots[k];
        if (s != 0) suffix += format_c("-%i%c%c", std::abs(s), s < 0 ? 'a' : 'e', kSlotLetters[k]);
    }
    return handover_file(suffix + ".kvx");
}

std::filesystem::path steel_conn_template(int type) {
    return handover_template(format_c("KV-PLOX_S%c Vorbelegung.kvx", kind_digit(type)));
}

// Gives the profile in millimetres, ten times the section's values. If the section has no design
// dimensions the result is an untouched ConnProfile.
ConnProfile steel_conn_profile(int object) {
    ConnProfile p;
    SqsRecord s;
    if (object < 0 || TEQ_PRO_GetResultSqs(object, s) < 0) return p;
    p.b1 = 10 * s.upper_width;
    p.t1 = 10 * s.upper_thickness;
    p.b2 = 10 * s.lower_width;
    p.t2 = 10 * s.lower_thickness;
    p.b3 = 10 * s.web_height;
    p.t3 = 10 * s.web_width;
    double a = 0;
    const int n = TEQ_PRO_GetnWLine(object);
    for (int i = 0; i < n; ++i) {
        WLine w;
        if (TEQ_PRO_GetWLine(object, i, w) < 0) continue;
        // On each wall line only the radii at its thicker end count, and the largest of all lines
        // is taken. With t1 = 1.2, t2 = 0.8 and r_left1 = 1.5, the line offers 15.
        a = std::max(a, 10 * (w.t1 >= w.t2 ? std::max(w.r_left1, w.r_right1)
                                           : std::max(w.r_left2, w.r_right2)));
    }
    // A section without rounded corners, such as a welded one, gets the web thickness in place of
    // a radius.
    p.a = a > 0 ? a : p.t3;
    return p;
}

// Default end plate for a girder. With flanges 150 x 10.7, web height 278.6 and no incline, hp is
// 300 + 40 = 340, bp 150, dp 15, w1 80, e3 209 and a2 46.
ConnPlate steel_conn_plate(const ConnProfile& p, double incline) {
    // Lengths along the plate grow with the incline by 1 / cos. The incline must stay below 90
    // degrees, where the cosine becomes 0.
    const double g = 1 / std::cos(std::fabs(incline));
    ConnPlate c;
    c.ueo = c.ueu = ceil_mm(20 * g);
    // The overhang is counted twice, for top and bottom, and is rounded by itself first, so that
    // hp agrees with the written ueo and ueu.
    c.hp = ceil_mm((p.b3 + p.t1 + p.t2) * g) + 2 * c.ueo;
    c.bp = ceil_mm(std::min(p.b1, p.b2));
    c.dp = ceil_mm(std::max({15.0, p.t1, p.t2}));
    c.w3 = 35;
    // 70 is twice w3, so w1 and the two edge distances together fill the plate width.
    c.w1 = c.bp - 70;
    c.e3 = ceil_mm((p.b3 - 70) * g);
    c.a2 = ceil_mm((p.t1 + 35) * g);
    return c;
}

// Default cleat and notch of a secondary beam. Take two beams 300 high with flanges 150 x 10.7,
// web 7.1 and radius 15: ho is 0, e rises from 25.7 to 30, n from 71.45 to 75, lw is 240 and ue 0.
ConnCleat steel_conn_cleat(const ConnProfile& beam, const ConnProfile& main) {
    ConnCleat c;
    const double h = beam.height();
    // Half the difference in height, so both beams are taken with their axes level. A taller main
    // beam makes it negative.
    c.ho = (h - main.height()) / 2;
    // Dividing by 5, rounding up and multiplying again gives the next multiple of 5.
    c.e = 5 * ceil_mm((c.ho + main.a + std::max(main.t1, main.t2)) / 5);
    const double clear = h - beam.t1 - beam.t2 - 2 * beam.a;
    if (c.e > 0) {
        c.notch = 4;
        c.n = 5 * ceil_mm((std::max(main.b1, main.b2) - main.t3) / 2 / 5);
        // The cleat must fit between the roundings and also within what the notches leave, so the
        // smaller height counts. It is rounded down to a multiple of 5; the 1e-9 keeps an exact
        // multiple from falling to the next lower one.
        c.lw = 5 * std::floor(std::min(clear, h - 2 * c.e) / 5 + 1e-9);
        c.ue = (h - 2 * c.e - c.lw) / 2;
    } else {
        c.notch = 0;
        // e can be below 0 here when the main beam is much taller, so it is set to 0 for the file.
        c.e = 0;
        c.n = 0;
        // Without a notch only the space between the roundings counts: 248.6 gives a length of 245
        // and leaves 1.8 at each end in ue.
        c.lw = 5 * std::floor(clear / 5 + 1e-9);
        c.ue = (clear - c.lw) / 2;
    }
    return c;
}

// Writes splices as well as frame corners. A splice is measured from its left end, a corner from
// its column, and the remaining slots are described relative to that reference.
int steel_conn_write_corner(const std::filesystem::path& path, bool is_new, int type,
                            const std::array<int, SLOT_COUNT>& slots, int code,
                            const std::string& text, std::string* why) {
    std::array<const SteelConnEnd*, SLOT_COUNT> e{};
    for (size_t k = 0; k < SLOT_COUNT; ++k) e[k] = resolve(slots[k]);
    const bool splice = type == CONN_SPLICE;
    const SteelConnEnd* ref = splice ? e[SLOT_LEFT] : e[SLOT_BOTTOM];
    if (!ref) return 0;

    // The order of the tests matters: no column is 4, a column continuing above is 0, girders on
    // both sides are 1 and a single girder is 2.
    const int layout = !e[SLOT_BOTTOM]                 ? 4
                       : e[SLOT_TOP]                   ? 0
                       : e[SLOT_LEFT] && e[SLOT_RIGHT] ? 1
                                                       : 2;
    // 0 stands for both sides, 1 for left only and 2 for right only; the beam writer uses the same
    // numbers.
    const int side = e[SLOT_LEFT] && e[SLOT_RIGHT] ? 0 : e[SLOT_LEFT] ? 1 : 2;

    std::array<double, SLOT_COUNT> angle{};
    double a0 = 0;
    // Hands over the reference that the calls in the loop below are measured against, so no other
    // mat_frame_angle reference may be set in between.
    mat_frame_angle(0, ref->sign(), ref->angle_x, ref->angle_y, ref->angle_z, &a0);
    for (size_t k = 0; k < SLOT_COUNT; ++k) {
        // The reference keeps the angle 0 set above, which gives it the unturned frame further
        // down.
        if (!e[k] || e[k] == ref || (splice && k == SLOT_LEFT)) continue;
        mat_frame_angle(1, e[k]->sign(), e[k]->angle_x, e[k]->angle_y, e[k]->angle_z, &angle[k]);
    }
    std::array<double, 2> incline{};
    if (splice) {
        // A splice stores half the deviation from a straight line, with the sign opposite to the
        // angle: -175 degrees gives +2.5.
        if (e[SLOT_RIGHT])
            incline[0] = std::copysign(kPi - std::fabs(angle[SLOT_RIGHT]), -angle[SLOT_RIGHT]) / 2;
    } else {
        // Left girders have negative angles and right ones positive, so both formulas give the
        // deviation from a right angle with the same meaning: -95 on the left and +95 on the right
        // both give 5 degrees.
        if (e[SLOT_LEFT]) incline[0] = -angle[SLOT_LEFT] - kPi / 2;
        if (e[SLOT_RIGHT]) incline[1] = angle[SLOT_RIGHT] - kPi / 2;
    }

    double ref_frame[9];
    mat_rotation(ref->angle_x, ref->angle_y, ref->angle_z, ref_frame);
    // The x axis of a member's end runs into the node, that of a start away from it. Half a turn
    // for an end makes the slot frames point away from the node in both cases.
    const double t = ref->member > 0 ? kPi : 0;
    std::array<std::array<double, 9>, SLOT_COUNT> slot_frame{};
    std::array<ConnProfile, 3> profile{};
    std::array<ConnPlate, 2> plate{};
    std::array<double, 2> incline_deg{};
    for (size_t k = 0; k < SLOT_COUNT; ++k) {
        if (!e[k]) continue;
        double turn[9];
        mat_rotation(0, angle[k] + t, 0, turn);
        // The slot frames come from the reference frame turned about its y axis, not from the
        // members' own frames, so the forces of all slots are given in one common plane.
        mat_mul_square(ref_frame, turn, slot_frame[k].data(), 3);
        // The top slot needs its frame for the forces below, but has no profile or plate; both
        // arrays end before it.
        if (k > SLOT_BOTTOM) continue;
        ConnProfile p = steel_conn_profile(section_object(*e[k]));
        // The member end's z axis seen from the slot: flanges A and B by which one is on top.
        double own[9];
        mat_rotation(e[k]->angle_x, e[k]->angle_y, e[k]->angle_z, own);
        // The last row of the rotation is the member's z axis. Taken into the slot frame, the sign
        // of its third component tells whether the section is upright or turned over there.
        double z[3] = {own[6], own[7], own[8]};
        mat_transform_vec3(z, slot_frame[k].data(), 3, +1);
        const bool up = z[2] > 0;
        // The right slot counts the flanges the other way round from the left and the column. An
        // upright section keeps its order on the right and is swapped on the left.
        const bool a_first =
            ((k == SLOT_LEFT || k == SLOT_BOTTOM) && !up) || (k == SLOT_RIGHT && up);
        if (!a_first) {
            std::swap(p.b1, p.b2);
            std::swap(p.t1, p.t2);
        }
        profile[k] = p;
        if (k <= SLOT_RIGHT) {
            plate[k] = steel_conn_plate(p, incline[k]);
            // 45 / atan(1) is 180 / pi, the conversion to degrees.
            incline_deg[k] = incline[k] * 45 / std::atan(1.0);
        }
    }
    // The file gets the full bend between the two girders, so the half used for the plate is
    // doubled: 2.5 becomes 5 degrees.
    if (splice) incline_deg[0] *= 2;

    KvdomElement root = nullptr;
    const int doc = open_position(path, root, why);
    if (doc <= 0) return 0;
    write_common(root, type, connection_label(e, kSlotLetters), slots);
    KvdomElement corner = child(child(root, "input"), "rahmenecke");
    KvdomElement pre = child(corner, "vorbelegung");
    KVDOM_SetInt(pre, "lr_atg", 0);
    KVDOM_SetInt(pre, "lr_typ", layout);
    KVDOM_SetInt(pre, "rr_atg", 0);
    KVDOM_SetInt(pre, "rr_typ", layout);
    KVDOM_SetInt(pre, "platte_awe", 1);
    KvdomElement control = child(corner, "steuerwerte");
    KVDOM_SetInt(control, "anschl_anschluss", side);
    KVDOM_SetDouble(control, "anschl_riegelneigung_l", file_degrees(incline_deg[0]));
    KVDOM_SetDouble(control, "anschl_riegelneigung_r", file_degrees(incline_deg[1]));
    const char* girders[2] = {"linkerriegel", "rechterriegel"};
    for (size_t k = 0; k <= SLOT_RIGHT; ++k) {
        if (!e[k]) continue;
        KvdomElement g = child(corner, girders[k]);
        KVDOM_SetInt(g, "anschlussform", 0);
        write_profile(g, profile[k]);
        // Bolt size and plate are only suggestions for a new file. In an existing one they are
        // left alone, so the user's design survives a new transfer of forces.
        if (is_new) {
            KVDOM_SetInt(g, "schraubengroesse", 12);
            KvdomElement pl = child(g, "platte");
            const ConnPlate& c = plate[k];
            const std::pair<const char*, int> values[] = {
                {"chk", 1}, {"hp", c.hp},    {"bp", c.bp},  {"dp", c.dp},  {"ueo", c.ueo},
                {"ue", 0},  {"ueu", c.ueu},  {"w1", c.w1},  {"w2", 0},     {"w3", c.w3},
                {"e1", 0},  {"e2", 0},       {"e3", c.e3},  {"a1", 0},     {"a2", c.a2},
                {"anz", 2}, {"schweiss", 0}, {"fo_typ", 0}, {"fu_typ", 0}, {"hsym", 1}};
            for (const auto& [name, v] : values) KVDOM_SetInt(pl, name, v);
        }
        write_steel(g, *e[k]);
    }
    // Only corners have a column; a splice skips this part.
    if (e[SLOT_BOTTOM]) {
        KvdomElement column = child(corner, "stuetze");
        write_profile(column, profile[SLOT_BOTTOM]);
        write_steel(column, *e[SLOT_BOTTOM]);
    }

    // Forces along each member in the plane of the connection: N along x, V along z, M about y
    // of the slot frame; the moments of the left girder and the column negated.
    const ResultSet set = result_set(code);
    ForceRows rows;
    // Three columns for each of the four slots, at 3k, 3k + 1 and 3k + 2; the column's moment is
    // in column 8.
    rows.columns = 12;
    std::vector<bool> present(12, false);
    for (size_t k = 0; k < SLOT_COUNT; ++k) {
        if (!e[k]) continue;
        // Marked before the results are read. A slot without results keeps zeros, and its extremes
        // fall below kGroupThreshold.
        for (int c = 0; c < 3; ++c) present[k * 3 + static_cast<size_t>(c)] = true;
        StabRecord s;
        if (dbm_get(CHAP_STAB, e[k]->member_nr(), &s) < 1 || set.slot < 0) continue;
        double member_frame[9];
        // Uses the member's rotation without the section angle, unlike the angles kept in the
        // member end, because the stored forces are turned back out of the member's own axes here.
        mat_rotation(s.phi_x, s.phi_y, s.phi_z, member_frame);
        const std::vector<ResultRecord> recs =
            records_of(set, RESULT_MEMBER, s.nr, s.res_first[set.slot]);
        for (size_t j = 0; j < recs.size(); ++j) {
            double v[6];
            // The six forces at the start begin at value 6 of the record, those at the end at
            // value 18.
            std::copy_n(recs[j].val + (e[k]->member < 0 ? 6 : 18), 6, v);
            // First out of the member's axes into the global ones, then into those of the slot;
            // the two steps cannot change places.
            mat_transform_vec3(v, member_frame, 6, -1);
            mat_transform_vec3(v, slot_frame[k].data(), 6, +1);
            const double sign = k == SLOT_LEFT || k == SLOT_BOTTOM ? -1.0 : 1.0;
            rows.put(j, static_cast<int>(k * 3), v[0], recs[j].case_nr);
            rows.put(j, static_cast<int>(k * 3 + 1), v[2], recs[j].case_nr);
            rows.put(j, static_cast<int>(k * 3 + 2), sign * v[4], recs[j].case_nr);
        }
    }
    // Two labels for each column in the order of the slots, so the label at 2c + 1 belongs to the
    // minimum of column c.
    const std::vector<const char*> labels = {"Nxl+", "Nxl-", "Vzl+", "Vzl-", "Myl+", "Myl-",
                                             "Nxr+", "Nxr-", "Vzr+", "Vzr-", "Myr+", "Myr-",
                                             "Nxu+", "Nxu-", "Vzu+", "Vzu-", "Myu+", "Myu-",
                                             "Nxo+", "Nxo-", "Vzo+", "Vzo-", "Myo+", "Myo-"};
    write_load_groups(
        corner, {"beiwert_stahl"}, code, text, rows, present, labels,
        [](KvdomElement g, const double* out) {
            const char* names[4][3] = {
                {"nl", "vl", "ml"}, {"nr", "vr", "mr"}, {"nu", "vu", "mu"}, {"no", "vo", "mo"}};
            for (int k = 0; k < 4; ++k) {
                // The three names of a slot stand in column order, so "mu" gets out[8]. A group
                // holds all twelve values, with 0 for empty slots.
                KVDOM_SetDouble(g, names[k][0], out[k * 3]);
                KVDOM_SetDouble(g, names[k][2], out[k * 3 + 2]);
                KVDOM_SetDouble(g, names[k][1], out[k * 3 + 1]);
            }
        });
    return save_position(doc, path, why);
}

// The bottom slot is the main beam and must be there; left and right are the secondary beams, of
// which one may be missing.
int steel_conn_write_beam(const std::filesystem::path& path, bool is_new,
                          const std::array<int, SLOT_COUNT>& slots, int code,
                          const std::string& text, std::string* why) {
    std::array<const SteelConnEnd*, SLOT_COUNT> e{};
    for (size_t k = 0; k < SLOT_COUNT; ++k) e[k] = resolve(slots[k]);
    if (!e[SLOT_BOTTOM]) return 0;
    const int side = e[SLOT_LEFT] && e[SLOT_RIGHT] ? 0 : e[SLOT_LEFT] ? 1 : 2;
    std::array<ConnProfile, 3> profile{};
    for (size_t k = 0; k <= SLOT_BOTTOM; ++k)
        if (e[k]) profile[k] = steel_conn_profile(section_object(*e[k]));

    KvdomElement root = nullptr;
    const int doc = open_position(path, root, why);
    if (doc <= 0) return 0;
    // The label marks the main beam with m, while the file name keeps the u of kSlotLetters.
    const char letters[SLOT_COUNT] = {'l', 'r', 'm', ' '};
    write_common(root, CONN_BEAM, connection_label(e, letters), slots);
    KvdomElement beam = child(child(root, "input"), "traegeranschluss");
    KVDOM_SetInt(child(beam, "steuerwerte"), "anschl_anschluss", side);
    const char* names[2] = {"linkerquertraeger", "rechterquertraeger"};
    for (size_t k = 0; k <= SLOT_RIGHT; ++k) {
        if (!e[k]) continue;
        KvdomElement b = child(beam, names[k]);
        write_profile(b, profile[k]);
        // As with the corner plate, the cleat is suggested once from both profiles and not touched
        // in later runs.
        if (is_new) {
            const ConnCleat c = steel_conn_cleat(profile[k], profile[SLOT_BOTTOM]);
            KVDOM_SetInt(b, "ausklinkung", c.notch);
            KVDOM_SetDouble(b, "ho", c.ho);
            KVDOM_SetDouble(b, "e", c.e);
            // Adds 10 to the notch length, the same amount as "s" below; n = 75 is written as 85,
            // and a beam without a notch gets 10.
            KVDOM_SetDouble(b, "a", c.n + 10);
            KVDOM_SetDouble(b, "ue", c.ue);
            KVDOM_SetInt(b, "s", 10);
            KVDOM_SetString(b, "winkelserie", "LG");
            KVDOM_SetString(b, "bezeichnung", "100x10");
            KVDOM_SetDouble(b, "lw", c.lw);
            KVDOM_SetInt(b, "reihigqt", 1);
            // Both distances follow from the cleat length: with 240 they are 80 here and 120 for
            // "e1ht".
            KVDOM_SetDouble(b, "e1qt", c.lw / 3);
            KVDOM_SetDouble(b, "e1ht", c.lw / 2);
            KVDOM_SetInt(b, "anzqt", 2);
            KVDOM_SetDouble(b, "hs", c.lw);
            KVDOM_SetInt(b, "bs", 200);
            KVDOM_SetInt(b, "ts", 10);
            KVDOM_SetDouble(b, "hl", c.lw);
            KVDOM_SetInt(b, "bl", 200);
            KVDOM_SetInt(b, "tl", 10);
        }
        write_steel(b, *e[k]);
    }
    KvdomElement main = child(beam, "haupttraeger");
    write_profile(main, profile[SLOT_BOTTOM]);
    if (is_new) {
        KVDOM_SetInt(main, "reihight", 1);
        KVDOM_SetInt(main, "anzht", 1);
    }
    write_steel(main, *e[SLOT_BOTTOM]);
    if (is_new) KVDOM_SetInt(child(beam, "schrauben"), "schraubengroesse", 12);

    // Shear of each secondary beam in its section's principal axes.
    const ResultSet set = result_set(code);
    ForceRows rows;
    // One column per side, since only the shear force is handed over.
    rows.columns = 2;
    std::vector<bool> present(2, false);
    for (size_t k = 0; k <= SLOT_RIGHT; ++k) {
        if (!e[k]) continue;
        present[k] = true;
        StabRecord s;
        if (dbm_get(CHAP_STAB, e[k]->member_nr(), &s) < 1 || set.slot < 0) continue;
        double shear[9];
        // Only the section angle is turned in, because the stored forces are already in the
        // member's axes and no common plane is needed as at a corner.
        mat_rotation(e[k]->section_angle, 0, 0, shear);
        const std::vector<ResultRecord> recs =
            records_of(set, RESULT_MEMBER, s.nr, s.res_first[set.slot]);
        for (size_t j = 0; j < recs.size(); ++j) {
            double f[3];
            std::copy_n(recs[j].val + (e[k]->member < 0 ? 6 : 18), 3, f);
            mat_transform_vec3(f, shear, 3, +1);
            rows.put(j, static_cast<int>(k), f[2], recs[j].case_nr);
        }
    }
    write_load_groups(beam, {"beiwert_stahl"}, code, text, rows, present,
                      {"Vzl+", "Vzl-", "Vzr+", "Vzr-"}, [](KvdomElement g, const double* out) {
                          KVDOM_SetDouble(g, "vl", out[0]);
                          KVDOM_SetDouble(g, "vr", out[1]);
                      });
    return save_position(doc, path, why);
}

// Writes a column base. Its loads come from the results of the node and not from those of the
// column, and a database with the turned section is saved next to the file.
int steel_conn_write_base(const std::filesystem::path& path, bool is_new,
                          const std::array<int, SLOT_COUNT>& slots, int code,
                          const std::string& text, std::string* why) {
    const SteelConnEnd* column = slots[SLOT_BOTTOM] != 0 ? resolve(slots[SLOT_BOTTOM]) : nullptr;
    // Returns before anything is opened or cloned, so there is nothing to release and no reason is
    // given.
    if (!column) return 0;
    KnotRecord node;
    QuerRecord q;
    if (dbm_get(CHAP_KNOT, column->node, &node) < 1) return 0;
    const int object = section_object(*column, &q);
    double frame[9];
    mat_rotation(column->angle_x, column->angle_y, column->angle_z, frame);
    // Reverses the reactions for a column that starts at the node and keeps them for one that ends
    // there, as the x axis points the other way in the two cases.
    const double s = column->member < 0 ? -1.0 : 1.0;

    // The section turned into its principal axes, and its extents in them.
    const int turned = object >= 0 ? TEQEXT_Clone(object) : -1;
    double extent1 = 0, extent2 = 0;
    if (turned >= 0) {
        TEQEXT_Transform(turned, 0, -column->section_angle);
        TEQ_PRO_Calculate(turned);
        SectionValues v;
        // If the values cannot be read, both extents stay 0.
        if (TEQ_PRO_GetResultTqs(turned, 0, v) >= 0) {
            extent1 = 10 * (v.v[SV_YMAX] - v.v[SV_YMIN]);
            extent2 = 10 * (v.v[SV_ZMAX] - v.v[SV_ZMIN]);
        }
    }
    const std::string name = std::string(field_text(q.name, sizeof q.name));

    KvdomElement root = nullptr;
    const int doc = open_position(path, root, why);
    if (doc <= 0) {
        if (turned >= 0) TEQ_PRO_Delete(turned);
        return 0;
    }
    write_common(
        root, CONN_COLUMN_BASE,
        format_c("K%i: %i%c", column->node, column->member_nr(), column->member < 0 ? 'a' : 'e'),
        slots);
    KvdomElement base = child(child(root, "input"), "fusspunkte");
    KVDOM_SetInt(child(base, "vorbelegung"), "typ", 3);
    if (is_new) {
        KvdomElement plate = child(base, "platte");
        // The plate is 30 longer than the section in each direction: an extent of 300 gives 330.
        KVDOM_SetDouble(plate, "frei_a", extent2 + 30);
        KVDOM_SetDouble(plate, "frei_b", extent1 + 30);
        KVDOM_SetInt(plate, "form", 0);
        KvdomElement anchor = child(base, "anker");
        KVDOM_SetInt(anchor, "lage", 0);
        KVDOM_SetInt(child(anchor, "ankergruppe"), "ey", 25);
    }
    KvdomElement col = child(base, "stuetze");
    KvdomElement profile = child(col, "profil");
    // Unlike the other connections, the profile is not given by its plates but by series and name,
    // which lead to the section saved in the database below.
    KVDOM_SetInt(profile, "normblech", 0);
    KVDOM_SetString(profile, "serie", "kv-rumo");
    KVDOM_SetString(profile, "nummer", cp1252_to_utf8(name).c_str());
    write_steel(col, *column);

    // The support reactions in the column's frame, times s.
    const SystemRecord sys = system_record();
    const ResultSet set = result_set(code);
    ForceRows rows;
    rows.columns = 6;
    std::vector<bool> present(6, false);
    // A direction that the system does not have gets no load groups, though its value is still
    // written in the others.
    for (int c = 0; c < 6; ++c) present[static_cast<size_t>(c)] = sys.dof_active[c] != 0;
    if (set.slot >= 0) {
        const std::vector<ResultRecord> recs =
            records_of(set, RESULT_NODE, node.nr, node.res_first[set.slot]);
        for (size_t j = 0; j < recs.size(); ++j) {
            double v[6];
            // The reactions are the six values from place 6 of the node's record; they are turned
            // into the column's frame, section angle included.
            std::copy_n(recs[j].val + 6, 6, v);
            mat_transform_vec3(v, frame, 6, +1);
            for (int c = 0; c < 6; ++c) rows.put(j, c, s * v[c], recs[j].case_nr);
        }
    }
    write_load_groups(
        base, {"beiwert_stahl", "beiwert_beton", "designfaktor"}, code, text, rows, present,
        {"Nx+", "Nx-", "Vy+", "Vy-", "Vz+", "Vz-", "Mx+", "Mx-", "My+", "My-", "Mz+", "Mz-"},
        [](KvdomElement g, const double* out) {
            const char* names[6] = {"nd", "vy", "vz", "mx", "my", "mz"};
            for (int c = 0; c < 6; ++c) KVDOM_SetDouble(g, names[c], out[c]);
        });
    int written = save_position(doc, path, why);

    // The section database beside the file holds the turned section under the name the file gives.
    if (turned >= 0) {
        std::filesystem::path teq = path;
        teq.replace_extension(".teq");
        // Same name as the position file with another extension, which is why
        // steel_conn_write_positions checks the owner of both paths.
        const int db = TEQ_DB_Open(teq.string(), TEQ_DB_CREATE);
        bool saved = false;
        if (db >= 0) {
            TEQ_DB_MakeFolder(db, "\\kv-rumo");
            // Folder and name must match "serie" and "nummer" above. The name goes in as the
            // stored bytes, while the position file has it in UTF-8.
            TEQ_DB_AddProject(db, "\\kv-rumo\\" + name, turned);
            saved = TEQ_DB_Save(db) == 0;
            TEQ_DB_Close(db);
        }
        // A position without its section database counts as not written. If the position file
        // itself failed, its reason is kept and not replaced by this one.
        if (written && !saved) {
            written = 0;
            if (why) *why = handover_write_failure(teq, TEQ_DB_LastReason());
        }
        TEQ_PRO_Delete(turned);
    }
    return written;
}

// Returns how many positions were written. One failure does not stop the rest; the reasons are
// collected and shown in a single warning at the end.
int steel_conn_write_positions(int code, const std::string& text) {
    // Holds the types already warned about, so ten new column bases without a template give one
    // message and not ten.
    std::set<int> warned;
    std::vector<std::string> failures;
    int written = 0;
    for (const SteelConnEntry& entry : g_steel_conn_positions) {
        if (entry.type == CONN_NONE) continue;
        const std::filesystem::path path = steel_conn_file_name(entry);
        if (path.empty()) continue;
        std::error_code ec;
        bool is_new = false;
        std::string why;
        // The position file and its section database may belong to another position
        // ("<P>~S3-1au" beside P): neither is touched.
        std::filesystem::path teq = path;
        teq.replace_extension(".teq");
        // The database is looked at only when the position file is free; the first reason found is
        // the one reported.
        if (why = other_position_file(path); why.empty()) why = other_position_file(teq);
        if (!why.empty()) {
            failures.push_back(why);
            continue;
        }
        if (!std::filesystem::exists(path, ec)) {
            const std::filesystem::path file = steel_conn_template(entry.type);
            // Tested before the check for a missing file, so that a special file is reported as
            // what it is and not as missing.
            if (std::string special; !is_plain_file(file, special)) {
                if (warned.insert(entry.type).second)
                    msg_out(MSGKIND_WARNING, (file.string() + ": " + special).c_str());
                continue;
            }
            if (!std::filesystem::is_regular_file(file, ec)) {
                if (warned.insert(entry.type).second)
                    msg_out(MSGKIND_WARNING, (file.string() + plox_translate(" fehlt!")).c_str());
                continue;
            }
            if (!handover_copy_template(file, path, &why)) {
                failures.push_back(why);
                continue;
            }
            // Set only after the template was copied in this run. It lets the writers add their
            // suggested dimensions, which would overwrite the user's values in an older file.
            is_new = true;
        }
        int ok = 0;
        switch (entry.type) {
            case CONN_COLUMN_BASE:
                ok = steel_conn_write_base(path, is_new, entry.slots, code, text, &why);
                break;
            case CONN_BEAM:
                ok = steel_conn_write_beam(path, is_new, entry.slots, code, text, &why);
                break;
            default:
                ok = steel_conn_write_corner(path, is_new, entry.type, entry.slots, code, text,
                                             &why);
                break;
        }
        // A writer that cannot find its member ends returns 0 without a reason; the position is
        // then not counted and adds no line to the warning.
        if (!ok && !why.empty()) failures.push_back(why);
        written += ok;
    }
    if (!failures.empty()) msg_out(MSGKIND_WARNING, steel_conn_failure_text(failures).c_str());
    return written;
}

std::string steel_conn_failure_text(const std::vector<std::string>& failures) {
    std::string text;
    // With 7 failures the text has 5 lines and a sixth that gives the remaining 2 as a number;
    // with 5 or fewer there is no such line.
    const size_t shown = std::min(failures.size(), kFailuresShown);
    for (size_t i = 0; i < shown; ++i) text += (i ? "\n" : "") + failures[i];
    if (failures.size() > shown)
        text += "\n" + format_c(plox_translate("… und %i weitere Positionen").c_str(),
                                static_cast<int>(failures.size() - shown));
    return text;
}

}  // namespace rumo
