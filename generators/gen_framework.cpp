// Replace or add, number maps, name prefix, groups and the end report of an insertion.
#include "generators/gen_framework.h"

#include <algorithm>
#include <cmath>

#include "engine/combinations.h"
#include "generators/gen_texts.h"
#include "platform/text/c_format.h"
#include "platform/text/cp1252.h"
#include "store/chapters.h"
#include "store/model_rules.h"
#include "store/record_store.h"
#include "store/section_link.h"

namespace rumo {

namespace {

// Fits a generated or imported system into the current model. imp_ask_mode comes first: it settles
// replace or add, checks the room, pushes the undo step and, when adding, builds the number maps.
// imp_map_number then turns source numbers into model numbers while records are written.
// imp_group_new sorts the written couplings and members into groups, and imp_end reports what was
// lost and drops the maps. The steps share the ImportState in GenServices, and the grouping has to
// start before imp_end, because it reads the mapping flag that imp_end clears.
struct ChapterLimit {
    int chapter;
    int limit;
    const char* label;  // German, translated when reported
};

// The chapters an insertion maps, in chapter order.
constexpr ChapterLimit kLimits[] = {
    {CHAP_KOSY, MAX_KOSY_NR, "Ko.-systeme"}, {CHAP_GELE, MAX_GELE_NR, "Lager- und Gelenke"},
    {CHAP_MATE, MAX_MATE_NR, "Materialien"}, {CHAP_QUER, MAX_QUER_NR, "Querschnitte"},
    {CHAP_KNOT, MAX_OBJECT_NR, "Knoten"},    {CHAP_KOPP, MAX_OBJECT_NR, "Kopplungen"},
    {CHAP_STAB, MAX_OBJECT_NR, "Stäbe"},     {CHAP_STLB, MAX_LOAD_CASES, "Lastfälle"},
};

// CHAP_LAST has no row in kLimits because its numbers are not mapped, yet imp_end reports loads it
// removed, so it needs a label here.
const char* chapter_label(int chapter) {
    for (const ChapterLimit& c : kLimits)
        if (c.chapter == chapter) return c.label;
    return chapter == CHAP_LAST ? "Lasten" : "";
}

// Groups count from 0 here but their records from 1. A group without a record reads as
// GROUP_ALL_IN and so counts as free.
int group_state(int g) {
    AgrpRecord a;
    if (dbm_get(CHAP_AGRP, g + 1, &a) < 1) return GROUP_ALL_IN;
    return a.state;
}

void write_group(int g, const std::string& prefix, const std::string& name) {
    AgrpRecord a;
    a.nr = g + 1;
    const std::string text = imp_prefixed_name(prefix, name, 15);
    set_field_text(a.name, sizeof a.name, text);
    // This state marks the group as in use for every later group_state test, so anything that
    // depends on the earlier state has to be read before write_group.
    a.state = GROUP_SOME_IN;
    dbm_put(CHAP_AGRP, g + 1, &a);
}

// Keeps one entry per chapter and kind. The reference points into the vector and is invalid once
// another issue is added.
ImportIssue& issue(ImportState& imp, int chapter, ImportIssue::Kind kind) {
    for (ImportIssue& i : imp.issues)
        if (i.chapter == chapter && i.kind == kind) return i;
    imp.issues.push_back({chapter, kind, {}});
    return imp.issues.back();
}

void note_number(ImportState& imp, int chapter, ImportIssue::Kind kind, int number) {
    std::vector<int>& n = issue(imp, chapter, kind).numbers;
    if (std::find(n.begin(), n.end(), number) == n.end()) n.push_back(number);
}

bool record_exists(int chapter, int nr) {
    return dbm_get(chapter, nr, nullptr) > 0;
}

// What does not fit into the chapters' limits, as the lines of the refusal; empty when it fits.
std::string room_lines(const ObjectCounts& need, bool add) {
    std::string lines;
    for (const ChapterLimit& c : kLimits) {
        // When replacing, present objects count as 0 since they go away. A chapter that receives
        // nothing is skipped, however full it is.
        const int present = add ? dbm_nrec(c.chapter) : 0;
        const int wanted = need[c.chapter];
        if (wanted <= 0 || present + wanted <= c.limit) continue;
        lines += "\n  " + gen_translate(c.label) + ": ";
        if (add)
            lines += format_c(gen_translate_format("%i vorhanden, %i neu, höchstens %i").c_str(),
                              present, wanted, c.limit);
        else
            lines +=
                format_c(gen_translate_format("%i neu, höchstens %i").c_str(), wanted, c.limit);
    }
    return lines;
}

bool fits(GenServices& s, const ObjectCounts& need, bool add) {
    const std::string lines = room_lines(need, add);
    if (lines.empty()) return true;
    s.message(gen_translate("Das System wird nicht eingefügt, es passt nicht in das Modell:") +
              lines);
    return false;
}

void free_maps(ImportState& imp) {
    // Also sets each limit to 0, which makes imp_map_number pass numbers through unchanged.
    for (ImportNumberMap& m : imp.maps) m = ImportNumberMap{};
    imp.mapping = false;
}

std::string number_list(const std::vector<int>& numbers) {
    std::vector<int> sorted = numbers;
    std::sort(sorted.begin(), sorted.end());
    std::string text;
    const size_t shown = std::min<size_t>(sorted.size(), 10);
    for (size_t i = 0; i < shown; ++i) text += (i ? ", " : "") + std::to_string(sorted[i]);
    if (sorted.size() > shown) text += ", ...";
    return text;
}

// Inside GenServices the name combi_generate finds the member function, which would call itself;
// this free function reaches the engine's one.
int engine_combi_generate(int code, int verification, int protocol, int plus, int minus,
                          int duration, int replace, int letter, double h, double gamma_g) {
    return combi_generate(code, verification, protocol, plus, minus, duration, replace, letter, h,
                          gamma_g);
}

}  // namespace

int GenServices::combi_generate(int code, int verification, int protocol, int plus, int minus,
                                int duration, int replace, int letter, double h, double gamma_g) {
    return engine_combi_generate(code, verification, protocol, plus, minus, duration, replace,
                                 letter, h, gamma_g);
}

void GenServices::section_keep(const std::string& name, const SectionEntry& definition) {
    const int db = g_section_db.project;
    if (db < 0 || name.empty()) return;
    SectionEntry present;
    // A result of 0 ends the call, so an entry already there under this name is not replaced by
    // `definition`.
    if (TEQ_DB_GetProject(db, "\\" + name, present) == 0) return;
    TEQ_DB_AddProject(db, "\\" + name, definition);
}

void GenServices::sections_update() {
    ::rumo::sections_update();
}

int imp_chapter_limit(int chapter) {
    for (const ChapterLimit& c : kLimits)
        if (c.chapter == chapter) return c.limit;
    // 0 stands for a chapter that is not mapped; imp_map_number hands such numbers back as they
    // are.
    return 0;
}

int imp_mode_flags(bool model_has_nodes, int source) {
    int flags = 0;
    if (model_has_nodes) flags |= IMPORT_FLAG_MODEL;
    if (source == 0) flags |= IMPORT_FLAG_SYSTEM_ONLY;
    if (source < 0) flags |= IMPORT_FLAG_POSITION;
    return flags;
}

InsertChoice imp_insert_prepare(const ImportState& state) {
    InsertChoice c;
    for (const ChapterLimit& l : kLimits) {
        // Sorting comes first because the number at the last sorted position is taken as the
        // chapter's highest. It becomes the suggested offset: with 40 there, source number 3 aims
        // at 43.
        dbm_sort(l.chapter, "pack");
        const int n = dbm_nrec(l.chapter);
        c.present[l.chapter] = n > 0 ? dbm_store().sorted_record(l.chapter, n) : 0;
        c.offset[l.chapter] = c.present[l.chapter];
    }
    c.prefix = state.prefix;
    // The last group is the fallback when groups 1 and up are all in use. Group 0 is not
    // suggested.
    c.group = MAX_GROUPS - 1;
    for (int j = 1; j < MAX_GROUPS; ++j) {
        if (group_state(j) != GROUP_SOME_IN) {
            c.group = j;
            break;
        }
    }
    c.keep_groups = state.keep_groups;
    return c;
}

int imp_ask_mode(GenServices& s, int system_type, int source, const ObjectCounts& need) {
    ImportState& imp = s.imp;
    const int flags = imp_mode_flags(dbm_nrec(CHAP_KNOT) > 0, source);
    int result;
    // Without nodes in the model and without a position to ask for, there is nothing to choose, so
    // the system replaces the model without a question.
    if (flags & (IMPORT_FLAG_MODEL | IMPORT_FLAG_POSITION))
        result = s.ask_generate_mode(flags);
    else
        result = source > 0 ? IMPORT_REPLACE_ALL : IMPORT_REPLACE_SYSTEM;

    if (result == IMPORT_REPLACE_ALL || result == IMPORT_REPLACE_SYSTEM) {
        // The room check precedes the undo step, and the undo step precedes new_model, so a
        // refusal for lack of room leaves the model as it was.
        if (!fits(s, need, false)) return IMPORT_CANCELLED;
        if (!s.push_undo()) return IMPORT_CANCELLED;
        // Read before new_model, so that norm and superposition code carry over into the fresh
        // header.
        const SystemRecord before = s.header();
        if (!s.new_model(system_type)) return IMPORT_CANCELLED;
        SystemRecord fresh = s.header();
        fresh.norm = before.norm;
        fresh.superposition = before.superposition;
        s.set_header(fresh);
        free_maps(imp);
        imp.issues.clear();
        imp.prefix.clear();
        imp.new_group = 0;
        imp.keep_groups = 1;
    } else if (result == IMPORT_ADD_ALL || result == IMPORT_ADD_SYSTEM) {
        InsertChoice choice = imp_insert_prepare(imp);
        if (!s.ask_insert(choice)) return IMPORT_CANCELLED;
        if (!fits(s, need, true)) return IMPORT_CANCELLED;
        const int group = std::clamp(choice.group, 0, MAX_GROUPS - 1);
        // Choosing a group in use needs a second confirmation, still ahead of the undo step, so
        // declining changes nothing.
        if (group_state(group) == GROUP_SOME_IN &&
            !s.ask(format_c(gen_translate_format("Die Gruppe %i enthält bereits Objekte.\nSoll das "
                                                 "eingefügte System trotzdem in diese Gruppe?")
                                .c_str(),
                            group + 1)))
            return IMPORT_CANCELLED;
        if (!s.push_undo()) return IMPORT_CANCELLED;
        free_maps(imp);
        imp.issues.clear();
        imp.prefix = choice.prefix.substr(0, 5);
        imp.new_group = group;
        imp.keep_groups = choice.keep_groups ? 1 : 0;
        for (const ChapterLimit& l : kLimits) {
            ImportNumberMap& m = imp.maps[l.chapter];
            m.limit = l.limit;
            m.offset = std::clamp(choice.offset[l.chapter], 0, l.limit);
            // `table` is indexed by source number minus 1 and holds the target, 0 for none yet.
            // `handed` is indexed by the target itself, hence one element more.
            m.table.assign(static_cast<size_t>(l.limit), 0);
            m.handed.assign(static_cast<size_t>(l.limit) + 1, 0);
            m.free_from = 1;
        }
        imp.mapping = true;
        SystemRecord sys = s.header();
        // Two different system types can only share a model as a space frame, so the header is
        // raised to that type unless it already has it.
        if (sys.sys_type != SYS_SPACE_FRAME && sys.sys_type != system_type)
            set_system_type(sys, SYS_SPACE_FRAME);
        sys.current_group = imp.new_group;
        s.set_header(sys);
        s.show_whole_system();
    } else {
        result = IMPORT_CANCELLED;
    }
    imp.mode = result;
    return result;
}

int imp_map_number(GenServices& s, int chapter, int number) {
    if (chapter == -1) return imp_end(s);
    // 0 means no reference and stays 0 without being reported.
    if (number == 0) return 0;
    const int limit = imp_chapter_limit(chapter);
    if (limit == 0) return number;
    ImportState& imp = s.imp;
    // Checked even when no mapping is active, since the table below is indexed with this number.
    if (number < 0 || number > limit) {
        note_number(imp, chapter, ImportIssue::out_of_range, number);
        return 0;
    }
    if (!imp.mapping) return number;
    ImportNumberMap& m = imp.maps[chapter];
    if (m.limit == 0) return number;
    int32_t& entry = m.table[static_cast<size_t>(number) - 1];
    // A number seen before gets the same target again, so references may be mapped before or after
    // the object itself.
    if (entry != 0) return entry;

    // A number handed out may not have its record yet, so both the mark and the store are asked.
    const auto free = [&](int n) { return !m.handed[n] && !record_exists(chapter, n); };
    int target = 0;
    const int64_t candidate = int64_t{m.offset} + number;
    // The offset position is preferred, and the lowest free number is the substitute. With offset
    // 40, source 3 becomes 43; if 43 is taken and 1 to 5 are too, it becomes 6. free_from only
    // moves up, so numbers already passed are not searched again.
    if (candidate <= m.limit && free(static_cast<int>(candidate))) {
        target = static_cast<int>(candidate);
    } else {
        while (m.free_from <= m.limit && !free(m.free_from)) ++m.free_from;
        if (m.free_from <= m.limit) target = m.free_from;
    }
    if (target == 0) {
        // The table entry stays 0, so the next reference to this number searches again;
        // note_number lists it once all the same.
        note_number(imp, chapter, ImportIssue::did_not_fit, number);
        return 0;
    }
    m.handed[target] = 1;
    entry = target;
    return target;
}

int imp_end(GenServices& s) {
    ImportState& imp = s.imp;
    if (imp.mapping) {
        for (const ChapterLimit& l : kLimits) {
            const ImportNumberMap& m = imp.maps[l.chapter];
            if (m.limit == 0) continue;
            for (int src = 1; src <= m.limit; ++src) {
                const int target = m.table[static_cast<size_t>(src) - 1];
                // A target without a record means that something referred to the source number but
                // no object was written for it.
                if (target != 0 && !record_exists(l.chapter, target))
                    note_number(imp, l.chapter, ImportIssue::never_written, src);
            }
            // Numbers are never handed out above the limit; a record there came another way.
            const int mrec = dbm_mrec(l.chapter);
            int removed = 0;
            for (int n = l.limit + 1; n <= mrec; ++n) removed += dbm_del(l.chapter, n) > 0;
            // The 0 is a marker, not an object number: it makes `lost` true below, and the report
            // leaves it out of its list.
            if (removed > 0) issue(imp, l.chapter, ImportIssue::did_not_fit).numbers.push_back(0);
        }
        free_maps(imp);
    }
    const bool lost = std::any_of(imp.issues.begin(), imp.issues.end(), [](const ImportIssue& i) {
        return i.kind == ImportIssue::did_not_fit;
    });
    if (lost) {
        // What refers to objects that found no number goes too, and is counted. References to
        // objects the source never had stay as the source had them; they are only reported.
        const int chapters[] = {CHAP_KOPP, CHAP_STAB, CHAP_LAST};
        int before[3];
        for (int i = 0; i < 3; ++i) before[i] = dbm_nrec(chapters[i]);
        // Counts taken before and after the purge give the number removed per chapter. That count,
        // not an object number, is what dependant_removed stores.
        model_purge(1);
        for (int i = 0; i < 3; ++i) {
            const int gone = before[i] - dbm_nrec(chapters[i]);
            if (gone > 0) issue(imp, chapters[i], ImportIssue::dependant_removed).numbers = {gone};
        }
    }
    const std::string text = imp_report_text(imp.issues);
    if (!text.empty()) s.message(text);
    // Cleared after the report so that a second call does not repeat it.
    imp.issues.clear();
    return 0;
}

std::string imp_report_text(const std::vector<ImportIssue>& issues) {
    if (issues.empty()) return {};
    // Sorted by chapter, then kind, on a copy, as the caller's list is const.
    std::vector<ImportIssue> sorted = issues;
    std::stable_sort(sorted.begin(), sorted.end(), [](const ImportIssue& a, const ImportIssue& b) {
        return a.chapter != b.chapter ? a.chapter < b.chapter : a.kind < b.kind;
    });
    std::string text = gen_translate("Folgende Objekte wurden nicht vollständig importiert:");
    for (const ImportIssue& i : sorted) {
        text += "\n  " + gen_translate(chapter_label(i.chapter));
        std::vector<int> numbers;
        // Drops the 0 markers of imp_end; a did_not_fit entry with nothing else then shows just
        // its chapter.
        for (int n : i.numbers)
            if (n != 0) numbers.push_back(n);
        switch (i.kind) {
            case ImportIssue::did_not_fit:
                if (!numbers.empty())
                    text +=
                        ": " + gen_translate("keine freie Nummer für") + " " + number_list(numbers);
                break;
            case ImportIssue::never_written:
                text += ": " + gen_translate("verwiesen, aber nicht enthalten:") + " " +
                        number_list(numbers);
                break;
            case ImportIssue::out_of_range:
                text += ": " + gen_translate("Nummern außerhalb des Bereichs:") + " " +
                        number_list(numbers);
                break;
            case ImportIssue::dependant_removed:
                text += ": " + format_c(gen_translate_format("%i ohne Bezug entfernt").c_str(),
                                        i.numbers.empty() ? 0 : i.numbers[0]);
                break;
        }
    }
    return text;
}

std::string imp_prefixed_name(const std::string& prefix, const std::string& name, int max_len) {
    std::string out = prefix;
    if (!name.empty()) {
        if (!out.empty()) out += '_';
        // The name is cut, not the prefix: "HALLE" and "Rahmen links" with max_len 15 leave 9
        // characters after the separator and give "HALLE_Rahmen li".
        const int room = max_len - static_cast<int>(out.size());
        if (room > 0) out += name.substr(0, static_cast<size_t>(room));
    }
    // A prefix that fills the field leaves no room for the separator either.
    const size_t room = static_cast<size_t>(std::clamp(max_len, 0, 31));
    if (out.size() > room) out.resize(room);
    return out;
}

int imp_group_new(GenServices& s, int k, const std::string& name) {
    ImportState& imp = s.imp;
    ImportGroupState& g = imp.groups;
    // k = 0 starts the grouping, once the new couplings and members are in the store with their
    // new-object mark. k >= 1 asks for a group for source group k, and a negative k assigns the
    // objects and finishes. A positive result is the number of the group made, 0 or -1 that none
    // was.
    if (k == 0) {
        g = ImportGroupState{};
        g.started = true;
        g.coupling_count = dbm_nrec(CHAP_KOPP);
        g.member_count = dbm_nrec(CHAP_STAB);
        // Starting with all bits set lets the intersection narrow with each new object, while
        // outside_any starts empty and collects their union.
        for (uint32_t& w : g.outside_all.bits) w = ~uint32_t{0};
        const auto gather = [&](const GroupMask& mask) {
            if (!mask.is_new_object()) return;
            for (int w = 0; w < GROUP_MASK_WORDS; ++w) {
                g.outside_any.bits[w] |= mask.bits[w];
                g.outside_all.bits[w] &= mask.bits[w];
            }
        };
        for (int i = 1; i <= g.coupling_count; ++i) {
            KoppRecord r;
            if (dbm_sget(CHAP_KOPP, i, &r)) gather(r.grp);
        }
        for (int i = 1; i <= g.member_count; ++i) {
            StabRecord r;
            if (dbm_sget(CHAP_STAB, i, &r)) gather(r.grp);
        }
        // This and main_was_used must be settled before write_group below, which marks the main
        // group as in use.
        for (int j = 0; j < MAX_GROUPS; ++j)
            g.groups_taken.set_member(j, !(j == 0 || group_state(j) > GROUP_ALL_IN));
        const int main = std::clamp(imp.new_group, 0, MAX_GROUPS - 1);
        g.main_was_used = imp.mapping && group_state(main) == GROUP_SOME_IN;
        g.group_source.fill(-1);
        write_group(main, imp.prefix, name);
        g.made.push_back(main);
        return main + 1;
    }
    if (k >= 1) {
        // -1 also results when the user chose not to keep the source's groups.
        if (!g.started || imp.keep_groups == 0) return -1;
        const int b = k - 1;
        if (b >= MAX_GROUPS) return 0;
        // 0 tells that this source group gets no group of its own, judged by the masks gathered at
        // the start.
        if (g.outside_any.contains(b) || !g.outside_all.contains(b)) return 0;
        // Groups that hold objects are never taken over: their members would leave them.
        int next = g.made.back() + 1;
        while (next < MAX_GROUPS && group_state(next) == GROUP_SOME_IN) ++next;
        if (next >= MAX_GROUPS) return -1;
        g.group_source[static_cast<size_t>(next)] = b;
        write_group(next, imp.prefix, name);
        g.made.push_back(next);
        return next + 1;
    }
    if (!g.started) return 0;
    dbm_sort(CHAP_AGRP, "pack");
    const int main = g.made.front();
    const auto assign = [&](GroupMask& mask) {
        if (mask.is_new_object()) {
            // The copy is needed because the mask is overwritten next, while the source
            // memberships are still read from it. If source group 2 became group 6, an object that
            // was in 2 is put into 6.
            const GroupMask source = mask;
            mask = g.groups_taken;
            for (size_t i = 1; i < g.made.size(); ++i) {
                const int group = g.made[i];
                const int from = g.group_source[static_cast<size_t>(group)];
                mask.set_member(group, from < 0 || source.contains(from));
            }
            mask.set_new_object(false);
            mask.set_member(main, true);
        } else {
            for (size_t i = 0; i < g.made.size(); ++i) {
                // Older objects leave the groups just made, but stay as they are in a main group
                // that was already in use before the insertion.
                if (i == 0 && g.main_was_used) continue;
                mask.set_member(g.made[i], false);
            }
        }
    };
    // Runs over the sorted positions counted at k = 0, so no coupling or member should be added or
    // deleted between the start and this call.
    for (int i = 1; i <= g.coupling_count; ++i) {
        KoppRecord r;
        if (!dbm_sget(CHAP_KOPP, i, &r)) continue;
        assign(r.grp);
        dbm_sput(CHAP_KOPP, i, &r);
    }
    for (int i = 1; i <= g.member_count; ++i) {
        StabRecord r;
        if (!dbm_sget(CHAP_STAB, i, &r)) continue;
        assign(r.grp);
        dbm_sput(CHAP_STAB, i, &r);
    }
    g.started = false;
    return 0;
}

bool gen_model_has_collectives() {
    const int m = dbm_mrec(CHAP_KOLL);
    // Starts at 2: number 1 alone does not count as having collectives.
    for (int nr = 2; nr <= m; ++nr)
        if (dbm_get(CHAP_KOLL, nr, nullptr) > 0) return true;
    return false;
}

bool gen_value_present(double value) {
    // The sign does not matter: -0.5 is present, 0.009 is not, and nan fails the comparison and
    // counts as absent.
    return std::fabs(value) >= 0.01;
}

int32_t gen_whole_count(double value) {
    if (std::isnan(value)) return 0;
    // In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    // The limits are tested before the cast, which is undefined for values outside int32_t.
    const double whole = std::nearbyint(value);
    if (whole <= static_cast<double>(INT32_MIN)) return INT32_MIN;
    if (whole >= static_cast<double>(INT32_MAX)) return INT32_MAX;
    return static_cast<int32_t>(whole);
}

std::string gen_value_refused(const std::string& label, double value, double min, double max,
                              int decimals) {
    // Handled first because comparisons with nan are false, which would word it as above the
    // maximum.
    if (std::isnan(value)) return label + ": nan !";
    const bool low = value < min;
    if (!low && value <= max) return {};
    // From 1e9 on the short form is used, so 1e300 reads "1e+300" and not as a row of 301 digits.
    // 0.3 against a minimum of 0.5 with 3 decimals reads "0.300 < 0.500 !".
    const std::string shown =
        std::fabs(value) < 1e9 ? format_c("%.*lf", decimals, value) : format_c("%g", value);
    return label + ": " + shown +
           format_c(" %s %.*lf !", low ? "<" : ">", decimals, low ? min : max);
}

std::string gen_name(const char* german) {
    return utf8_to_cp1252(gen_translate(german));
}

}  // namespace rumo
