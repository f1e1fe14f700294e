// The connection-program hand-over; see idea_conn.h.
#include "handover/idea_conn.h"

#include <algorithm>

#include "frame/position_file_owner.h"
#include "frame/toolbox_logic.h"
#include "handover/handover_files.h"
#include "platform/text/c_format.h"
#include "platform/text/cp1252.h"
#include "platform/translate/translate.h"
#include "platform/xml/kvdom.h"
#include "store/chapters.h"
#include "store/record_store.h"

namespace rumo {

namespace {

std::string tr(std::string_view text) {
    return LOC_Translate("Brix Eingabe", "rumo_i", "rumo_stcon", text);
}

// The names of the section `quer` and of its material, UTF-8; empty when they do not exist.
void section_names(int quer, std::string& section, std::string& material) {
    // Cleared first, so an early return leaves both empty. With a section but no material record,
    // only the material stays empty.
    section.clear();
    material.clear();
    QuerRecord q;
    if (quer < 1 || dbm_get(CHAP_QUER, quer, &q) < 1) return;
    section = cp1252_to_utf8(field_text(q.name, sizeof q.name));
    MateRecord m;
    if (q.material >= 1 && dbm_get(CHAP_MATE, q.material, &m) > 0)
        material = cp1252_to_utf8(field_text(m.name, sizeof m.name));
}

}  // namespace

// Collects one line per member touching `node`, in the store's sorted order, until
// IDEA_CONN_MAX_ENDS lines are reached. With a negative `member` the first one found becomes the
// selected one; a given member that does not touch the node gets no line, and every end then goes
// to `marked_other`.
IdeaConnMembers idea_conn_list_members(int node, int member) {
    IdeaConnMembers out;
    out.selected = member;
    StabRecord s;
    const int n = dbm_nrec(CHAP_STAB);
    for (int lr = 1; lr <= n && static_cast<int>(out.lines.size()) < IDEA_CONN_MAX_ENDS; ++lr) {
        const int nr = dbm_store().sorted_record(CHAP_STAB, lr);
        if (nr < 1 || dbm_get(CHAP_STAB, nr, &s) < 1) continue;
        // The start is tested first, so a member with both ends at the node is listed once, as a
        // start.
        const bool start = s.node_a == node;
        if (!start && s.node_b != node) continue;
        if (out.selected < 0) out.selected = nr;
        // Keeps the index below valid even for a segment count of 0. The section shown is the one
        // at the node: the first segment for a start, the last for an end, so seg_quer[2] with
        // three segments.
        const int nseg = std::clamp(s.nseg, 1, MAX_SEGMENTS);
        std::string section, material;
        section_names(start ? s.seg_quer[0] : s.seg_quer[nseg - 1], section, material);
        IdeaConnLine line;
        line.member = nr;
        tool_format_spaced(line.text, start ? "%5.0lfa" : "%5.0lfe", nr);
        line.text += "\t " + section + "\t " + material;
        // The sign tells which end meets the node: member 12 is -12 when it starts there and 12
        // when it ends there. The letters "a" and "e" in the line say the same.
        const int end = start ? -nr : nr;
        if (nr == out.selected) {
            if (out.selected_row < 0) out.selected_row = static_cast<int>(out.lines.size());
            out.marked_first.push_back(end);
        } else {
            out.marked_other.push_back(end);
        }
        out.lines.push_back(std::move(line));
    }
    return out;
}

std::vector<ChoiceItem> idea_conn_result_choices() {
    return steel_conn_result_choices("rumo_stcon", false);
}

std::filesystem::path idea_conn_file() {
    return handover_file("~conn.xml");
}

// Returns 0 without creating anything when no position is current or the path belongs to another
// position. Otherwise the result is that of saving, kept aside so that the document is closed
// after a failed save too.
int idea_conn_write_file(int /*node*/, int /*code*/) {
    const std::filesystem::path path = idea_conn_file();
    if (path.empty() || !other_position_file(path).empty()) return 0;
    const int doc = KVDOM_CreateDoc(path.c_str());
    if (doc <= 0) return 0;
    KVDOM_GetRootElement(doc);
    const int saved = KVDOM_SaveDoc(doc);
    KVDOM_CloseDoc(doc);
    return saved;
}

std::string idea_conn_placeholder_text() {
    return tr(
        " Die Datei \"~conn.xml\" ist vorerst ein leeres Dokument: Knoten, Stäbe und "
        "Schnittgrößen werden noch nicht übergeben.");
}

std::string idea_conn_replace_question(const std::filesystem::path& file) {
    return tr("Die Datei") + " \"" + file.filename().string() + "\" " +
           tr("ist schon vorhanden. Soll sie durch ein leeres Dokument ersetzt werden?");
}

// Names the full path, unlike the replace question, which shows only the file name. A known reason
// goes on a line of its own.
std::string idea_conn_failed_text(const std::filesystem::path& file, const std::string& reason) {
    return tr("Die Datei") + " \"" + file.string() + "\" " +
           tr("konnte nicht geschrieben werden.") + (reason.empty() ? "" : "\n" + reason);
}

}  // namespace rumo
