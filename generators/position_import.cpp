// Merging another position.
#include "generators/position_import.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "generators/gen_texts.h"
#include "generators/gen_writers.h"
#include "platform/sections_db/section_db.h"
#include "platform/text/c_format.h"
#include "platform/text/cp1252.h"
#include "store/chapters.h"
#include "store/messages.h"
#include "store/model_file.h"
#include "store/model_load.h"
#include "store/section_link.h"
#include "store/value_limits.h"

namespace rumo {

namespace {

// Takes the records of a second model out of a separate store and writes them chapter by chapter
// into the current one. The read half ends with either a complete, accepted source or a null
// pointer and leaves the model's chapters alone; the merge half then does the writing with dbm_put
// and sorts each chapter once its records are in. The two ends of a reference agree because both
// go through imp_map_number with the same chapter, and a record whose own number maps to 0 is left
// out. Section definitions are settled before the section records, since a name clash decides what
// those records are called.
constexpr int kSteps = 21;

// Visits the records by position from 1 to nrec, not by their number, and passes over those sget
// does not deliver. Each visit gets a freshly constructed R, so nothing of the previous record
// shows through. The callback cannot end the loop: a return inside it only skips to the next
// record.
template <class R, class F>
void each_record(const RecordStore& src, int ic, F f) {
    const int n = src.nrec(ic);
    for (int i = 1; i <= n; ++i) {
        R r;
        if (src.sget(ic, i, &r) > 0) f(r);
    }
}

void step(int n) {
    status_out(STATUS_PROGRESS, n, kSteps);
}

std::string name_of(const char* field, size_t size) {
    return std::string(field_text(field, size));
}

// The source's section definitions into the position's database. A name the position holds with
// other content keeps its definition; the source's comes in under the prefixed name, and the
// records of this insertion that use it are renamed (returned: old name -> new name).
std::vector<std::pair<std::string, std::string>> merge_sections(GenServices& s,
                                                                const std::string& model_path,
                                                                const RecordStore& src,
                                                                std::vector<std::string>& clashes) {
    std::vector<std::pair<std::string, std::string>> renamed;
    const int project = g_section_db.project;
    // A negative handle means the position has no open section database to receive definitions.
    // The empty list returned here lets the caller copy the section records with their names
    // unchanged.
    if (project < 0) return renamed;
    const std::string teq = section_db_path(model_path);
    const int db = TEQ_DB_Open(teq, TEQ_DB_OPEN);
    if (db < 0) {
        // None at all is the usual case; one that is there but cannot be read is named.
        std::error_code ec;
        if (std::filesystem::exists(teq, ec) || std::filesystem::is_symlink(teq, ec))
            s.message(format_c(gen_translate_format("Die Querschnittsdatenbank %s kann nicht "
                                                    "gelesen werden:")
                                   .c_str(),
                               teq.c_str()) +
                      "\n" + TEQ_DB_LastError() + "\n" +
                      gen_translate("Die Querschnitte werden ohne ihre Definitionen übernommen."));
        return renamed;
    }
    std::vector<std::string> done;
    each_record<QuerRecord>(src, CHAP_QUER, [&](const QuerRecord& q) {
        const std::string name = name_of(q.name, sizeof q.name);
        if (q.IQT == IQT_STATIC || name.empty()) return;
        // Several section records may share one name. Handling the name once keeps a clash from
        // being entered in the rename list, and reported to the user, once per record.
        if (std::find(done.begin(), done.end(), name) != done.end()) return;
        done.push_back(name);
        SectionEntry entry, present;
        if (TEQ_DB_GetProject(db, "\\" + name, entry) != 0) return;
        // A name the position does not hold yet takes the definition as it is, so the records need
        // no new name. Only a name present with different content goes on to the renaming below.
        if (TEQ_DB_GetProject(project, "\\" + name, present) != 0) {
            TEQ_DB_AddProject(project, "\\" + name, entry);
            return;
        }
        if (present == entry) return;
        // An empty prefix is replaced by "A", as the aim here is a name that differs from the one
        // already taken.
        std::string other = imp_prefixed_name(s.imp.prefix.empty() ? "A" : s.imp.prefix, name, 31);
        for (int k = 2; k < 100; ++k) {
            SectionEntry taken;
            // A candidate is accepted when it is free or already holds exactly this definition, so
            // importing the same source again finds its earlier name instead of making another.
            // With prefix "B" the candidates are formed from "B", then "B2", "B3" and so on.
            if (TEQ_DB_GetProject(project, "\\" + other, taken) != 0 || taken == entry) break;
            other = imp_prefixed_name(s.imp.prefix + std::to_string(k), name, 31);
        }
        TEQ_DB_AddProject(project, "\\" + other, entry);
        renamed.push_back({name, other});
        clashes.push_back(cp1252_to_utf8(name) + " -> " + cp1252_to_utf8(other));
    });
    TEQ_DB_Close(db);
    return renamed;
}

// Copies a chapter as raw bytes of the length its definition gives, changing only the number. This
// relies on the record starting with a 32-bit number, and it suits only chapters whose records
// refer to no others: a reference inside would keep the source's numbering. Sections, nodes,
// couplings and members therefore have loops of their own.
void copy_with_mapped_number(GenServices& s, const RecordStore& src, int ic) {
    const ChapterDef* def = chapter_def(ic);
    std::vector<std::byte> r(static_cast<size_t>(def->lrec));
    const int n = src.nrec(ic);
    for (int i = 1; i <= n; ++i) {
        if (src.sget(ic, i, r.data()) <= 0) continue;
        int32_t nr;
        // memcpy reads and writes the number because the byte buffer holds no int32_t object that
        // could be accessed directly.
        std::memcpy(&nr, r.data(), 4);
        nr = imp_map_number(s, ic, nr);
        if (nr == 0) continue;
        std::memcpy(r.data(), &nr, 4);
        dbm_put(ic, nr, r.data());
    }
    dbm_sort(ic, "pack");
}


}  // namespace

std::vector<std::string> imp_values_beyond_limits(const RecordStore& source) {
    return values_beyond_limits(source, gen_translate);
}

ObjectCounts PositionSource::counts() const {
    // Value initialisation sets the entries of the chapters not listed here to 0, so loads and
    // groups do not count.
    ObjectCounts c{};
    for (int ic :
         {CHAP_KOSY, CHAP_GELE, CHAP_MATE, CHAP_QUER, CHAP_KNOT, CHAP_KOPP, CHAP_STAB, CHAP_STLB})
        c[ic] = store->nrec(ic);
    return c;
}

std::unique_ptr<PositionSource> imp_read_source(GenServices& s, const std::string& path) {
    auto source = std::make_unique<PositionSource>();
    source->path = path;
    source->store = std::make_unique<RecordStore>();
    LoadReport report;
    int read = 0;
    {
        // A file refused for what it is (a pipe, not a model file) is said in the one message
        // below, not in a box of the reader's own besides.
        const DbfRefusalAsReason one_message;
        read = model_read_into(*source->store, path.c_str(), &report);
    }
    if (read < 0) {
        const std::string why = model_open_error();
        // The sentence is completed by the reason when there is one: "... gelesen werden: reason."
        // and otherwise just "... gelesen werden."
        s.message(format_c(
            gen_translate_format("Die Position \"%s\" kann nicht gelesen werden%s").c_str(),
            path.c_str(), why.empty() ? "." : (": " + why + ".").c_str()));
        return nullptr;
    }
    // A source that lost records (a file cut short, damaged chapters) would replace or join the
    // model as less than it is: only with the user's yes.
    if (!report.complete()) {
        const std::string question =
            format_c(gen_translate_format("Die Position \"%s\" konnte nicht vollständig gelesen "
                                          "werden:")
                         .c_str(),
                     path.c_str()) +
            "\n" + model_load_report_lines(report, false) + "\n" +
            gen_translate("Soll sie trotzdem mit dem, was gelesen wurde, importiert werden?");
        if (!s.ask(question)) return nullptr;
    } else if (const std::string corrected = model_load_report_lines(report, true);
               !corrected.empty()) {
        s.message(gen_translate("Die RUMO-Datei enthält ungültige Daten:") + "\n" + corrected);
    }
    // Values the input would refuse (a coordinate of 1e300 gives members of infinite length)
    // refuse the merge before anything is asked or changed.
    if (const std::vector<std::string> beyond = imp_values_beyond_limits(*source->store);
        !beyond.empty()) {
        std::string text =
            format_c(gen_translate_format("Die Position \"%s\" wird nicht importiert, das Modell "
                                          "bleibt unverändert.\nDiese Werte liegen außerhalb des "
                                          "zulässigen Bereichs:")
                         .c_str(),
                     path.c_str());
        for (const std::string& line : beyond) text += "\n  " + line;
        s.message(text);
        return nullptr;
    }
    return source;
}

int imp_merge_source(GenServices& s, const PositionSource& source, int with_loads) {
    const RecordStore& src = *source.store;
    status_out(STATUS_TEXT, 0, 0, gen_translate("Datenbank einlesen").c_str());

    copy_with_mapped_number(s, src, CHAP_KOSY);
    step(2);
    copy_with_mapped_number(s, src, CHAP_GELE);
    step(3);
    copy_with_mapped_number(s, src, CHAP_MATE);
    step(4);

    std::vector<std::string> clashes;
    const auto renamed = merge_sections(s, source.path, src, clashes);
    // The record is taken by value, unlike in the other loops, because it is altered in place and
    // then stored.
    each_record<QuerRecord>(src, CHAP_QUER, [&](QuerRecord q) {
        q.nr = imp_map_number(s, CHAP_QUER, q.nr);
        if (q.nr == 0) return;
        q.material = imp_map_number(s, CHAP_MATE, q.material);
        const std::string name = name_of(q.name, sizeof q.name);
        // The comparison uses the name read before the loop, so a record is renamed at most once.
        // With the pairs X -> AX and AX -> AAX, a record named X ends as AX and does not run on to
        // AAX.
        for (const auto& [from, to] : renamed)
            if (from == name) set_field_text(q.name, sizeof q.name, to);
        // These entries are reset instead of copied, so that no value belonging to the source's
        // own store reaches the new record.
        std::fill(std::begin(q.pro), std::end(q.pro), -1);
        dbm_put(CHAP_QUER, q.nr, &q);
    });
    dbm_sort(CHAP_QUER, "pack");
    step(5);

    each_record<KnotRecord>(src, CHAP_KNOT, [&](const KnotRecord& in) {
        // Only what describes the node comes along: equation numbers, load and result links
        // belong to the source's calculation.
        KnotRecord k;
        k.nr = imp_map_number(s, CHAP_KNOT, in.nr);
        if (k.nr == 0) return;
        k.kosy = imp_map_number(s, CHAP_KOSY, in.kosy);
        k.support = imp_map_number(s, CHAP_GELE, in.support);
        k.x = in.x;
        k.y = in.y;
        k.z = in.z;
        k.mass = in.mass;
        k.grp = in.grp;
        k.grp.set_new_object(false);
        dbm_put(CHAP_KNOT, k.nr, &k);
    });
    dbm_sort(CHAP_KNOT, "pack");
    step(6);

    each_record<KoppRecord>(src, CHAP_KOPP, [&](const KoppRecord& in) {
        // Here the whole record is copied first, so whatever belongs to the source's calculation
        // has to be cleared explicitly; a field added to the record later comes along unless it is
        // reset below. Nodes work the other way round and take over only the fields named.
        KoppRecord k = in;
        k.nr = imp_map_number(s, CHAP_KOPP, in.nr);
        if (k.nr == 0) return;
        k.node_a = imp_map_number(s, CHAP_KNOT, in.node_a);
        k.node_b = imp_map_number(s, CHAP_KNOT, in.node_b);
        k.kosy = imp_map_number(s, CHAP_KOSY, in.kosy);
        k.hinge = imp_map_number(s, CHAP_GELE, in.hinge);
        k.unused20 = 0;
        std::fill(std::begin(k.res_first), std::end(k.res_first), 0);
        k.grp.set_new_object(true);
        set_field_text(k.name, sizeof k.name,
                       imp_prefixed_name(s.imp.prefix, name_of(in.name, sizeof in.name), 15));
        dbm_put(CHAP_KOPP, k.nr, &k);
    });
    dbm_sort(CHAP_KOPP, "pack");
    step(7);

    each_record<StabRecord>(src, CHAP_STAB, [&](const StabRecord& in) {
        StabRecord m = in;
        m.nr = imp_map_number(s, CHAP_STAB, in.nr);
        if (m.nr == 0) return;
        m.node_a = imp_map_number(s, CHAP_KNOT, in.node_a);
        m.node_b = imp_map_number(s, CHAP_KNOT, in.node_b);
        m.hinge_a = imp_map_number(s, CHAP_GELE, in.hinge_a);
        m.hinge_b = imp_map_number(s, CHAP_GELE, in.hinge_b);
        // The count comes from a file and is used as a bound for seg_quer, so it is limited before
        // use: -3 becomes 0 and a count above MAX_SEGMENTS becomes MAX_SEGMENTS. Entries past the
        // count are set to 0; with two segments, the first two are mapped and the rest cleared.
        m.nseg = std::clamp(in.nseg, 0, MAX_SEGMENTS);
        for (int i = 0; i < MAX_SEGMENTS; ++i)
            m.seg_quer[i] = i < m.nseg ? imp_map_number(s, CHAP_QUER, in.seg_quer[i]) : 0;
        // The source's load links do not hold in this model, and without loads in the import there
        // would be nothing for them to refer to.
        m.load_count = m.load_first = 0;
        std::fill(std::begin(m.res_first), std::end(m.res_first), 0);
        m.grp.set_new_object(true);
        set_field_text(m.name, sizeof m.name,
                       imp_prefixed_name(s.imp.prefix, name_of(in.name, sizeof in.name), 15));
        dbm_put(CHAP_STAB, m.nr, &m);
    });
    dbm_sort(CHAP_STAB, "pack");
    step(8);

    // The file name without folder and extension becomes a group name: "Halle" for a file
    // "Halle.x". It is converted because the names kept in the records are in code page 1252.
    const std::string stem = utf8_to_cp1252(std::filesystem::path(source.path).stem().string());
    imp_group_new(s, 0, stem);
    bool more = true;
    each_record<AgrpRecord>(src, CHAP_AGRP, [&](const AgrpRecord& g) {
        // After the first refusal no further group is requested. The loop still runs over the
        // remaining records, since each_record cannot be stopped, and the closing call with -1 is
        // made in either case.
        if (more && imp_group_new(s, g.nr, name_of(g.name, sizeof g.name)) < 0) more = false;
    });
    imp_group_new(s, -1, "");
    step(1);

    if (with_loads == 1) {
        each_record<LastRecord>(src, CHAP_LAST, [&](const LastRecord& in) {
            LastRecord l;
            l.target_kind = in.target_kind;
            // Node and member numbers have separate maps, so the kind of target must choose the
            // chapter. Every kind other than LOAD_ON_NODE is looked up as a member.
            l.target = imp_map_number(s, in.target_kind == LOAD_ON_NODE ? CHAP_KNOT : CHAP_STAB,
                                      in.target);
            l.lc = imp_map_number(s, CHAP_STLB, in.lc);
            // A load needs both its target and its load case. If either maps to 0 the load is
            // dropped, as it would otherwise refer to nothing.
            if (l.target == 0 || l.lc == 0) return;
            l.type = in.type;
            l.ref = in.ref;
            l.a = in.a;
            l.b = in.b;
            l.x = in.x;
            l.y = in.y;
            l.z = in.z;
            // The 0 stands where the other chapters pass a mapped number; a load is given none of
            // its own here.
            dbm_put(CHAP_LAST, 0, &l);
        });
        dbm_sort(CHAP_LAST, "pack");
        step(9);
        each_record<StlbRecord>(src, CHAP_STLB, [&](const StlbRecord& in) {
            // The classification stays with the load case, whatever number it gets.
            StlbRecord lc;
            lc.nr = imp_map_number(s, CHAP_STLB, in.nr);
            if (lc.nr == 0) return;
            lc.output = 1;
            set_field_text(lc.name, sizeof lc.name,
                           imp_prefixed_name(s.imp.prefix, name_of(in.name, sizeof in.name), 23));
            lc.action = in.action;
            lc.load_group = in.load_group;
            lc.load_cat = in.load_cat;
            lc.kled = in.kled;
            dbm_put(CHAP_STLB, lc.nr, &lc);
        });
        dbm_sort(CHAP_STLB, "pack");
        step(12);
    }
    // This has to follow the last imp_map_number call, because it ends the insertion whose maps
    // the loops above use.
    imp_end(s);
    status_out(STATUS_PROGRESS, 0, kSteps);
    if (!clashes.empty()) {
        std::string text = gen_translate(
            "Querschnitte, die die Position unter demselben Namen "
            "anders enthält, wurden umbenannt:");
        for (const std::string& c : clashes) text += "\n  " + c;
        s.message(text);
    }
    s.app_refresh();
    return g_section_db.project;
}

int imp_read_model(GenServices& s, const std::string& path, int with_loads) {
    const std::unique_ptr<PositionSource> source = imp_read_source(s, path);
    if (!source) {
        // Ends the insertion on the failure path; on success imp_merge_source does it, so it
        // happens once either way.
        imp_end(s);
        return -1;
    }
    return imp_merge_source(s, *source, with_loads);
}

}  // namespace rumo
