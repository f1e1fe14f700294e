// The clean-up engine and the group delete; see toolbox_cleanup.h.
#include "edit/toolbox_cleanup.h"

#include <set>
#include <string_view>

#include "edit/edit_texts.h"
#include "platform/sections_db/section_db.h"
#include "platform/text/c_format.h"
#include "platform/text/cp1252.h"
#include "store/chapters.h"
#include "store/model_rules.h"
#include "store/record_store.h"
#include "store/records.h"
#include "store/section_link.h"

namespace rumo {

namespace {

// Removes store records that nothing uses any more, and records whose references lead nowhere.
// Tasks that look for unused records first collect the referenced numbers in a Marks object and
// then delete the slots of the target chapter that carry no mark. tbx_cleanup runs the chosen
// tasks so that what one deletes can free records for a later one, and all of them write the
// removed numbers into one CleanupReport. The group delete removes the group's members and
// couplings itself, hands the rest to tbx_cleanup and updates the view from the merged report.
constexpr int CLEANED_CHAPTERS[] = {CHAP_KOSY, CHAP_GELE, CHAP_MATE, CHAP_QUER,
                                    CHAP_KNOT, CHAP_KOPP, CHAP_STAB, CHAP_LAST};

// Passes no buffer to dbm_get, as only its result matters: above 0 means that the slot holds a
// record.
bool exists(int ic, int nr) {
    return nr >= 1 && nr <= dbm_mrec(ic) && dbm_get(ic, nr, nullptr) > 0;
}

// One flag per record number of a chapter; numbers outside 1..slots are ignored.
class Marks {
  public:
    // One entry more than the chapter has slots, so that a record number is its own index and
    // entry 0 stays unused: 5 slots give 6 flags, and set(6) does nothing.
    explicit Marks(int ic) : flags_(static_cast<size_t>(dbm_mrec(ic)) + 1, 0) {}
    void set(int nr) {
        if (nr >= 1 && static_cast<size_t>(nr) < flags_.size()) flags_[static_cast<size_t>(nr)] = 1;
    }
    bool has(int nr) const {
        return nr >= 1 && static_cast<size_t>(nr) < flags_.size() &&
               flags_[static_cast<size_t>(nr)];
    }

  private:
    std::vector<char> flags_;
};

// Calls `body(record)` for every record of the chapter by slot.
template <class R, class F>
void each(int ic, F body) {
    // One buffer serves all slots, so the reference given to `body` shows this record only until
    // the next read. Bodies in this file delete at most the record they were called for and leave
    // sorting until the loop, which counts slots, is over.
    R rec;
    for (int nr = 1; nr <= dbm_mrec(ic); ++nr)
        if (dbm_get(ic, nr, &rec) > 0) body(nr, rec);
}

// Deletes every record of `ic` that `keep` does not mark, into `removed`.
void delete_unmarked(int ic, const Marks& keep, std::vector<int>& removed) {
    // The marks must be complete before this runs, since any record without one is deleted.
    for (int nr = 1; nr <= dbm_mrec(ic); ++nr) {
        if (keep.has(nr) || dbm_get(ic, nr, nullptr) <= 0) continue;
        dbm_del(ic, nr);
        removed.push_back(nr);
    }
}

// Bits 0 and 1: members or couplings with an end that does not exist.
template <class R>
void delete_at_missing_nodes(int ic, std::vector<int>& removed) {
    each<R>(ic, [&](int nr, const R& rec) {
        // Both ends are needed: a member from node 4 to node 9 goes as soon as one of them is
        // missing, and an end of 0 counts as missing.
        if (exists(CHAP_KNOT, rec.node_a) && exists(CHAP_KNOT, rec.node_b)) return;
        dbm_del(ic, nr);
        removed.push_back(nr);
    });
}

// Bit 2: every node that no member or coupling uses. Its loads go with it, so that no load is
// left pointing at a node that is gone.
void delete_unused_nodes(CleanupReport& report) {
    // Loads are not asked here, so a node that carries a load but no member or coupling is unused
    // and goes.
    Marks used(CHAP_KNOT);
    each<StabRecord>(CHAP_STAB, [&](int, const StabRecord& s) {
        used.set(s.node_a);
        used.set(s.node_b);
    });
    each<KoppRecord>(CHAP_KOPP, [&](int, const KoppRecord& c) {
        used.set(c.node_a);
        used.set(c.node_b);
    });
    // Marks where this call's numbers begin, so that the set below holds only nodes deleted here,
    // whatever the report contained before.
    const size_t first = report.nodes.size();
    delete_unmarked(CHAP_KNOT, used, report.nodes);
    if (report.nodes.size() == first) return;
    const std::set<int> gone(report.nodes.begin() + static_cast<std::ptrdiff_t>(first),
                             report.nodes.end());
    each<LastRecord>(CHAP_LAST, [&](int nr, const LastRecord& l) {
        // The kind is tested before the number, because a load on member 7 must survive the
        // deletion of node 7.
        if (l.target_kind != LOAD_ON_NODE || gone.count(l.target) == 0) return;
        dbm_del(CHAP_LAST, nr);
        report.loads.push_back(nr);
    });
    // The caller packs only the node chapter after this task, so the load chapter has to be packed
    // here.
    dbm_sort(CHAP_LAST, "pack");
}

// Bit 3: sections that no slot within a member's segment count names. Their section objects go
// with them.
void delete_unused_sections(CleanupReport& report) {
    Marks used(CHAP_QUER);
    each<StabRecord>(CHAP_STAB, [&](int, const StabRecord& s) {
        // With nseg = 2 only slots 0 and 1 keep a section; a number left in slot 2 does not. The
        // second limit holds the index below MAX_SEGMENTS if a record states more.
        for (int k = 0; k < s.nseg && k < MAX_SEGMENTS; ++k) used.set(s.seg_quer[k]);
    });
    QuerRecord q;
    for (int nr = 1; nr <= dbm_mrec(CHAP_QUER); ++nr) {
        if (used.has(nr) || dbm_get(CHAP_QUER, nr, &q) <= 0) continue;
        // The release works from the record just read, which is why the full record is fetched and
        // released before its slot is deleted.
        report.section_objects_released += section_record_release(q);
        dbm_del(CHAP_QUER, nr);
        report.sections.push_back(nr);
    }
}

// Bit 13: profiles of the project database that no remaining section names, then two saves
// (none when the position's database file could not be read). A position that may not be
// written keeps its database whole.
void clean_project_database(const CleanupScope& scope, CleanupReport& report) {
    const int db = scope.section_db;
    if (db < 0) {
        report.failures.push_back(
            tbx_translate("Die Projekt-Querschnittsdatenbank ist nicht geöffnet."));
        return;
    }
    if (!scope.write_refusal.empty()) {
        report.failures.push_back(
            tbx_translate("Die Projekt-Querschnittsdatenbank bleibt unverändert:") + "\n" +
            scope.write_refusal);
        return;
    }
    // Collected after the unused sections were deleted, so that a profile named only by one of
    // those is free to go in the same run.
    std::set<std::string, std::less<>> names;
    each<QuerRecord>(CHAP_QUER, [&](int, const QuerRecord& q) {
        names.emplace(field_text(q.name, sizeof q.name));
    });
    std::string name;
    for (int r = TEQ_DB_GetFirstFolderMember(db, "\\", name); r >= 0;
         r = TEQ_DB_GetNextFolderMember(db, name)) {
        // A negative result ends the walk; one above 0 passes over the entry and goes on to the
        // next.
        if (r != 0 || names.count(name) > 0) continue;
        const std::string path = "\\" + name;
        if (TEQ_DB_DeleteProject(db, path) == 0)
            report.profiles.push_back(path);
        else
            report.failures.push_back(format_c(
                tbx_translate("Profil %s konnte nicht aus der Projektdatenbank gelöscht werden.")
                    .c_str(),
                path.c_str()));
    }
    // Tested only after the loop, so the profiles are already gone from the database in memory
    // when the saves are left out.
    if (scope.db_file_unread) {
        report.failures.push_back(
            tbx_translate("Die Projektdatenbank der Position konnte beim Laden nicht gelesen "
                          "werden; sie wird erst beim Speichern der Position ersetzt."));
        return;
    }
    auto save = [&](const std::string& path) {
        if (TEQ_DB_Save(db, path) == 0) {
            ++report.db_saves;
            return;
        }
        report.failures.push_back(format_c(
            tbx_translate("Die Projektdatenbank konnte nicht gespeichert werden: %s").c_str(),
            TEQ_DB_LastError().c_str()));
    };
    // The saves do not depend on each other: if the first fails, its message is noted and the
    // second is still tried, so db_saves ends at 0, 1 or 2.
    save({});
    if (!scope.db_copy_path.empty()) save(scope.db_copy_path);
}

// Sections are the only users asked, so a material goes in the same run as the last section that
// named it, provided the sections were cleaned first.
void delete_unused_materials(std::vector<int>& removed) {
    Marks used(CHAP_MATE);
    each<QuerRecord>(CHAP_QUER, [&](int, const QuerRecord& q) { used.set(q.material); });
    delete_unmarked(CHAP_MATE, used, removed);
}

// Node supports, coupling hinges and the hinges at both member ends share one chapter, so all of
// them must be marked before anything is deleted.
void delete_unused_types(std::vector<int>& removed) {
    Marks used(CHAP_GELE);
    each<KnotRecord>(CHAP_KNOT, [&](int, const KnotRecord& k) { used.set(k.support); });
    each<KoppRecord>(CHAP_KOPP, [&](int, const KoppRecord& c) { used.set(c.hinge); });
    each<StabRecord>(CHAP_STAB, [&](int, const StabRecord& s) {
        used.set(s.hinge_a);
        used.set(s.hinge_b);
    });
    delete_unmarked(CHAP_GELE, used, removed);
}

void delete_unused_kosy(std::vector<int>& removed) {
    Marks used(CHAP_KOSY);
    each<KnotRecord>(CHAP_KNOT, [&](int, const KnotRecord& k) { used.set(k.kosy); });
    each<KoppRecord>(CHAP_KOPP, [&](int, const KoppRecord& c) { used.set(c.kosy); });
    delete_unmarked(CHAP_KOSY, used, removed);
}

// A load stays only if its kind is node or member and that target exists; a load of another kind
// is deleted too.
void delete_dangling_loads(std::vector<int>& removed) {
    each<LastRecord>(CHAP_LAST, [&](int nr, const LastRecord& l) {
        if ((l.target_kind == LOAD_ON_NODE && exists(CHAP_KNOT, l.target)) ||
            (l.target_kind == LOAD_ON_MEMBER && exists(CHAP_STAB, l.target)))
            return;
        dbm_del(CHAP_LAST, nr);
        removed.push_back(nr);
    });
}

}  // namespace

// Counts store records only: 2 members, 1 node and 3 database profiles give 3.
int CleanupReport::removed() const {
    return static_cast<int>(members.size() + couplings.size() + nodes.size() + sections.size() +
                            materials.size() + types.size() + kosy.size() + loads.size());
}

CleanupReport tbx_cleanup(int mask, const CleanupScope& scope) {
    CleanupReport report;
    // Runs for all listed chapters whatever the mask, so even a mask of 0 packs them.
    for (int ic : CLEANED_CHAPTERS) dbm_sort(ic, "pack");
    // Packs the task's own chapter before the next task reads it, even when nothing was deleted.
    auto task = [&](int bit, int ic, auto body) {
        if (!(mask & bit)) return;
        body();
        dbm_sort(ic, "pack");
    };
    task(CLEAN_MEMBERS_AT_MISSING_NODES, CHAP_STAB,
         [&] { delete_at_missing_nodes<StabRecord>(CHAP_STAB, report.members); });
    task(CLEAN_COUPLINGS_AT_MISSING_NODES, CHAP_KOPP,
         [&] { delete_at_missing_nodes<KoppRecord>(CHAP_KOPP, report.couplings); });
    task(CLEAN_UNUSED_NODES, CHAP_KNOT, [&] { delete_unused_nodes(report); });
    task(CLEAN_UNUSED_SECTIONS, CHAP_QUER, [&] {
        delete_unused_sections(report);
        if (mask & CLEAN_PROJECT_DATABASE) clean_project_database(scope, report);
    });
    task(CLEAN_UNUSED_MATERIALS, CHAP_MATE, [&] { delete_unused_materials(report.materials); });
    task(CLEAN_UNUSED_TYPES, CHAP_GELE, [&] { delete_unused_types(report.types); });
    task(CLEAN_UNUSED_KOSY, CHAP_KOSY, [&] { delete_unused_kosy(report.kosy); });
    // Last, because the node task takes only loads on nodes; loads on members deleted by bit 0 are
    // found here.
    task(CLEAN_DANGLING_LOADS, CHAP_LAST, [&] { delete_dangling_loads(report.loads); });
    return report;
}

int tbx_set_hinge_positions(double a_over_l) {
    // -0.3 becomes -1, while 0 and 0.5 are stored as they are.
    const double stored = a_over_l < 0 ? -1.0 : a_over_l;
    int set = 0;
    KoppRecord c;
    for (int nr = 1; nr <= dbm_mrec(CHAP_KOPP); ++nr) {
        if (dbm_get(CHAP_KOPP, nr, &c) <= 0) continue;
        // Changes one field of the record just read, so the rest of the coupling goes back as it
        // was.
        c.hinge_pos = stored;
        dbm_put(CHAP_KOPP, nr, &c);
        ++set;
    }
    return set;
}

CleanupReport tbx_group_delete(EditServices& services, bool full, CleanupScope scope) {
    services.push_undo();
    std::vector<int> members, couplings;
    // `record` is passed only for its type, which selects the record read by each().
    auto remove_inside = [&](int ic, std::vector<int>& removed, auto record) {
        using R = decltype(record);
        each<R>(ic, [&](int nr, const R&) {
            if (services.is_outside(ic, nr)) return;
            dbm_del(ic, nr);
            removed.push_back(nr);
        });
        dbm_sort(ic, "pack");
    };
    remove_inside(CHAP_STAB, members, StabRecord{});
    remove_inside(CHAP_KOPP, couplings, KoppRecord{});
    // The masks are 255 + 8192 = 8447 for the full delete and 4 + 128 = 132 otherwise; neither
    // contains bit 8, so hinge positions stay untouched.
    const int mask =
        full ? CLEAN_TASKS | CLEAN_PROJECT_DATABASE : CLEAN_UNUSED_NODES | CLEAN_DANGLING_LOADS;
    CleanupReport report = tbx_cleanup(mask, scope);
    // tbx_cleanup starts a report of its own, so the group's numbers are added in front; without
    // them the view would not be told of these objects.
    report.members.insert(report.members.begin(), members.begin(), members.end());
    report.couplings.insert(report.couplings.begin(), couplings.begin(), couplings.end());
    lastfall_sync(services.header().self_weight_lc);
    services.update_group_states();
    tbx_cleanup_update_view(services.view(), report);
    return report;
}

// Needs the deletions to be finished. Only members, couplings and nodes are passed on by number;
// other removed records reach the view through rebuild_all at most.
void tbx_cleanup_update_view(ViewSink& view, const CleanupReport& report) {
    for (int nr : report.members) view.build_member(nr);
    for (int nr : report.couplings) view.build_coupling(nr);
    for (int nr : report.nodes) view.build_node(nr);
    view.rebuild_all();
    view.fit_view();
    view.repaint();
}

}  // namespace rumo
