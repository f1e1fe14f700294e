// Record operations of the object pages; see record_ops.h.
#include "edit/record_ops.h"

#include <algorithm>

#include "store/chapters.h"

namespace rumo {

// Finds free numbers, computes group masks and carries node changes from the store to the view.
// Creating and moving a node write the record first and redraw afterwards, looking up the attached
// members and couplings in the store. Deletion differs: its caller passes the attached numbers in,
// gathered before the purge removes those records. Load slots reuse gaps: with 1, 2 and 4 filled,
// the first free one is 3.
int first_free_load_slot() {
    int nr = 1;
    while (dbm_get(CHAP_LAST, nr, nullptr) > 0) ++nr;
    return nr;
}

int next_free_number(int chapter, int current, int max_nr) {
    for (int nr = std::max(current + 1, 1); nr <= max_nr; ++nr)
        if (dbm_get(chapter, nr, nullptr) < 1) return nr;
    // Wraps round to the numbers below the current one: with current 5, a limit of 6 and 1, 5 and
    // 6 taken, it returns 2.
    for (int nr = 1; nr < current && nr <= max_nr; ++nr)
        if (dbm_get(chapter, nr, nullptr) < 1) return nr;
    return 0;
}

GroupMask new_object_group_mask(int group_b) {
    GroupMask mask;
    if (group_b < 0 || group_b >= MAX_GROUPS) return mask;
    for (int g = 0; g < MAX_GROUPS; ++g) {
        AgrpRecord rec;
        // Group g has its record at number g + 1; a group without a record keeps its default place
        // in the mask.
        if (g == group_b || !read_record(CHAP_AGRP, g + 1, rec)) continue;
        if (rec.state > 0) mask.set_member(g, false);
    }
    return mask;
}

double store_coordinate(double value) {
    // The round trip through float drops the extra digits, so 0.1 is stored as about 0.1000000015.
    return static_cast<double>(static_cast<float>(value));
}

std::vector<int> members_at_node(int node) {
    std::vector<int> out;
    StabRecord m;
    for (int nr = 1; nr <= dbm_mrec(CHAP_STAB); ++nr)
        if (read_record(CHAP_STAB, nr, m) && (m.node_a == node || m.node_b == node))
            out.push_back(nr);
    return out;
}

std::vector<int> couplings_at_node(int node) {
    std::vector<int> out;
    KoppRecord c;
    for (int nr = 1; nr <= dbm_mrec(CHAP_KOPP); ++nr)
        if (read_record(CHAP_KOPP, nr, c) && (c.node_a == node || c.node_b == node))
            out.push_back(nr);
    return out;
}

namespace {

void redraw_attached(const std::vector<int>& members, const std::vector<int>& couplings,
                     ViewSink& view) {
    for (const int m : members) {
        // A member purged with the node has no geometry to compute, but build_member still runs so
        // that its old display list goes.
        if (dbm_get(CHAP_STAB, m, nullptr) > 0) view.update_member_geometry(m);
        view.build_member(m);
    }
    for (const int c : couplings) view.build_coupling(c);
}

}  // namespace

void node_redraw(int node, ViewSink& view) {
    view.build_node(node);
    redraw_attached(members_at_node(node), couplings_at_node(node), view);
}

KnotRecord node_create(const KnotRecord& node, int nr, EditServices& services) {
    KnotRecord rec = node;
    rec.nr = nr;
    dbm_put(CHAP_KNOT, nr, &rec);
    dbm_sort(CHAP_KNOT, "pack");
    services.update_group_states();
    node_redraw(nr, services.view());
    return rec;
}

void node_move(KnotRecord& node, const double xyz[3], EditServices& services) {
    node.x = store_coordinate(xyz[0]);
    node.y = store_coordinate(xyz[1]);
    node.z = store_coordinate(xyz[2]);
    dbm_put(CHAP_KNOT, node.nr, &node);
    node_redraw(node.nr, services.view());
    services.view().repaint();
}

void node_deleted(int nr, const std::vector<int>& members, const std::vector<int>& couplings,
                  EditServices& services) {
    dbm_sort(CHAP_KNOT, "pack");
    // The purge runs before the lists are redrawn, so the lists of the members and couplings it
    // deletes are removed with the node's.
    services.purge(1);
    services.update_group_states();
    services.view().build_node(nr);
    redraw_attached(members, couplings, services.view());
}

}  // namespace rumo
