// The support-reaction export "~last.kvx".
#include "frame/reaction_export.h"

#include <cmath>
#include <filesystem>
#include <optional>

#include "engine/combinations.h"
#include "engine/result_iter.h"
#include "frame/position_file_owner.h"
#include "frame/position_names.h"
#include "platform/combinations/ladex.h"
#include "platform/host/host.h"
#include "platform/host/plain_file.h"
#include "platform/text/c_format.h"
#include "platform/translate/translate.h"
#include "platform/xml/kvdom.h"
#include "store/chapters.h"
#include "store/messages.h"
#include "store/record_store.h"
#include "store/records.h"

namespace rumo {
namespace {

// Turns the reactions of the displayed result set into a tree of folders and values and saves it
// beside the position. file_export_reactions removes the old file, decodes the selection and has
// set_text decide whether there is anything to export; only then does it create a document. The
// result iterator then hands the nodes to a NodeWriter, which adds a folder per case or per
// extreme, depending on the combination mode. That mode is shared state, so the iteration has to
// run between combi_prepare and combi_close.
constexpr double LIMIT = 0.01;  // smaller reactions are left out [kN, kNm]

const char* const kGlobalNames[6] = {"Ax", "Ay", "Az", "Mx", "My", "Mz"};
const char* const kLocalNames[6] = {"Axl", "Ayl", "Azl", "Mxl", "Myl", "Mzl"};

std::string tr(const char* text) {
    return LOC_Translate("Brix Eingabe", "rumo_i", "rumo_file", text);
}

// The set's description and its case word; none when the set has nothing to export.
struct SetText {
    // Heads the folder of the whole set.
    std::string desc;
    // Precedes the case number in a case's description; its first character also goes into the
    // variable names.
    std::string word;
};

// The search ends at the first load case with an action above 0. file_export_reactions sorts the
// chapter before this runs.
bool some_load_case_combined() {
    const int n = dbm_nrec(CHAP_STLB);
    for (int lr = 1; lr <= n; ++lr) {
        StlbRecord s;
        if (dbm_sget(CHAP_STLB, lr, &s) > 0 && s.action > 0) return true;
    }
    return false;
}

// The name of verification `set` (1-based) of the design code, when the code offers it.
std::optional<std::string> verification_name(int superposition, int set) {
    // The session is closed on every path, and the name is copied into a string before that, so
    // the result does not depend on the library's pointer.
    const int session = LADEX_StartSession();
    std::optional<std::string> name;
    if (LADEX_SetNorm(session, norm_name(superposition)) == 1 && set >= 1 &&
        LADEX_GetNumOfNachweise(session) >= set) {
        // Sets count from 1 and the library from 0, so set 1 reads index 0. A null name still
        // counts as offered and becomes an empty text; only a missing verification gives none.
        const char* n = LADEX_GetNachweis(session, set - 1);
        name = n ? n : "";
    }
    LADEX_CloseSession(session);
    return name;
}

std::optional<SetText> set_text(const ReactionSelection& s, const SystemRecord& sys) {
    const std::string nb = tr("NB"), n1 = tr("N1");
    const auto group = [&](const std::string& source) {
        // Here the set counts from 0, unlike the verification number: set 0 is group A, set 2 is
        // group C.
        return format_c("%s %s %c %s", source.c_str(), tr("Gruppe").c_str(), 'A' + s.set,
                        tr("alternativ").c_str());
    };
    const auto single = [&](const std::string& source) {
        return format_c("%s %s %s", source.c_str(), tr("Kollektive").c_str(),
                        tr("einzeln").c_str());
    };
    switch (s.kind) {
        case 11:
            if (dbm_nrec(CHAP_EVLB) == 0) return std::nullopt;
            return SetText{
                format_c("%s %s", tr("LB").c_str(), tr("Lastfälle einzeln (char.)").c_str()),
                tr("Lastfall")};
        case 12:
            // Both have to be present: the collective count in the caller's record and results in
            // the chapter. Either one at zero means no export.
            if (sys.n_evnb_coll == 0 || dbm_nrec(CHAP_EVNB) == 0) return std::nullopt;
            return SetText{single(nb), tr("Kollektiv")};
        case 14:
            if (sys.n_evn1_coll == 0 || dbm_nrec(CHAP_EVN1) == 0) return std::nullopt;
            return SetText{single(n1), tr("Kollektiv")};
        case RSET_NB_GROUP:
            if (sys.n_evnb_coll == 0 || dbm_nrec(CHAP_EVNB) == 0) return std::nullopt;
            return SetText{group(nb), tr("Kollektiv")};
        case RSET_N1_GROUP:
            if (sys.n_evn1_coll == 0 || dbm_nrec(CHAP_EVN1) == 0) return std::nullopt;
            return SetText{group(n1), tr("Kollektiv")};
        case RSET_DB_QUAKE:
            if (dbm_nrec(CHAP_EVDB) == 0) return std::nullopt;
            return SetText{format_c("%s %s", tr("DB").c_str(), tr("Überlagerung Erdbeben").c_str()),
                           tr("Kombination")};
        case RSET_LB_LADEX: {
            // Results alone are not enough for this kind: a load case must have an action, and the
            // verification number must exist under the current superposition rule.
            if (dbm_nrec(CHAP_EVLB) == 0 || !some_load_case_combined()) return std::nullopt;
            const auto name = verification_name(sys.superposition, s.set);
            if (!name) return std::nullopt;
            return SetText{format_c("%s %s", tr("LB").c_str(), tr(name->c_str()).c_str()),
                           tr("Kombination")};
        }
        // An unknown kind ends the export without a document; the old file is already gone by
        // then.
        default:
            return std::nullopt;
    }
}

class NodeWriter {
  public:
    // The system record is kept by reference and must outlive the writer.
    NodeWriter(KvdomElement set_folder, const SystemRecord& sys, std::string word)
        : set_(set_folder), sys_(sys), word_(std::move(word)) {}

    // `values` holds six components per row, so component 2 of row 1 is values[8]. The node is
    // counted before its values are looked at: one whose reactions all lie below LIMIT still gets
    // its folder and still causes a file to be written.
    int node(int frame, int nr, int rows, const int* cases, const double* values) {
        ++nodes_;
        const char* const* names = frame == NODE_REACTIONS ? kLocalNames : kGlobalNames;
        KvdomElement folder = KVDOM_AddChildElement(set_, "folder");
        KVDOM_SetString(
            folder, "desc",
            format_c(
                LOC_TranslateFormat("Brix Eingabe", "rumo_i", "rumo_file", "Knoten %i").c_str(), nr)
                .c_str());
        if (combi_mode() == 0) {
            for (int r = 0; r < rows; ++r) {
                KvdomElement c = KVDOM_AddChildElement(folder, "folder");
                KVDOM_SetString(c, "desc", format_c("%s %i", word_.c_str(), cases[r]).c_str());
                for (int i = 0; i < 6; ++i) {
                    const double v = values[6 * r + i];
                    if (!sys_.dof_active[i] || std::fabs(v) < LIMIT) continue;
                    // For node 12, word "Lastfall", case 3 and the first global component the
                    // variable name is "12_L3_Ax".
                    value(c, names, i, v,
                          format_c("%i_%c%i_%s", nr, word_.empty() ? '?' : word_[0], cases[r],
                                   names[i]));
                }
            }
            return 1;
        }
        // Two extremes per component, even k the maximum and odd k the minimum: k = 5 is the
        // minimum of component 2, "min.Az" in the global frame.
        for (int k = 0; k < 12; ++k) {
            const int comp = k / 2;
            if (!sys_.dof_active[comp]) continue;
            double out[6] = {};
            combi_extreme(rows, 6, k, cases, values, out, 0.001, nullptr);
            // The leading component decides whether the extreme gets a folder at all. The other
            // components in `out` are those that go with it, named for example "12_min.Az_Mx".
            if (std::fabs(out[comp]) < LIMIT) continue;
            const char* extreme = k % 2 == 0 ? "max" : "min";
            KvdomElement e = KVDOM_AddChildElement(folder, "folder");
            KVDOM_SetString(e, "desc", format_c("%s.%s", extreme, names[comp]).c_str());
            for (int j = 0; j < 6; ++j) {
                if (!sys_.dof_active[j] || std::fabs(out[j]) < LIMIT) continue;
                value(e, names, j, out[j],
                      format_c("%i_%s.%s_%s", nr, extreme, names[comp], names[j]));
            }
        }
        return 1;
    }

    int nodes() const { return nodes_; }

  private:
    // Components 0 to 2 are forces, 3 to 5 moments. Callers drop everything below LIMIT, so two
    // decimals never show a kept value as 0.00.
    static void value(KvdomElement parent, const char* const* names, int i, double v,
                      const std::string& var_name) {
        KvdomElement e = KVDOM_AddChildElement(parent, "value");
        KVDOM_SetString(e, "desc", names[i]);
        KVDOM_SetString(e, "varName", var_name.c_str());
        KVDOM_SetString(e, "val", format_c("%.2f", v).c_str());
        KVDOM_SetString(e, "unit", i < 3 ? "kN" : "kNm");
    }

    KvdomElement set_;
    const SystemRecord& sys_;
    std::string word_;
    // Zero after the iteration means that no document is saved.
    int nodes_ = 0;
};

}  // namespace

ReactionSelection decode_reaction_selection(int result_sel) {
    // 214020 gives set 2, kind 14 and frame 2. A tens digit other than 2 selects the global frame,
    // 3.
    return {result_sel / 100000, (result_sel / 1000) % 100, (result_sel / 10) % 10 == 2 ? 2 : 3};
}

int file_export_reactions(const SystemRecord& sys) {
    const std::filesystem::path position = host_current_position();
    if (position.empty()) return 0;
    const std::string path = position_base(position).string() + "~last.kvx";
    // Reactions of an earlier calculation must not outlive it; whatever else has the name (a
    // folder of the user's) is no export of ours and stays. So does a link to a folder, pipe or
    // device: the write below refuses it with its reason, as it refuses the thing itself.
    // "<P>~last.kvx" beside a position "<P>~last" is that position's file: neither removed nor
    // written, and said when there would have been an export. Whose it is is asked only when
    // there is something to remove or write, not at every save.
    std::optional<std::string> other;
    // The optional tells "not asked yet" from "asked, and no other position owns it", which is an
    // empty string. The answer is looked up once and reused for removing and writing.
    const auto owner = [&]() -> const std::string& {
        if (!other) other = other_position_file(path);
        return *other;
    };
    std::error_code ec;
    const auto kind = std::filesystem::symlink_status(path, ec).type();
    if ((kind == std::filesystem::file_type::regular ||
         (kind == std::filesystem::file_type::symlink && !is_special_file(path))) &&
        owner().empty())
        std::filesystem::remove(path, ec);

    dbm_sort(CHAP_STLB, "pack");
    dbm_sort(CHAP_STNB, "pack");
    ListRecord list;
    if (dbm_get(CHAP_LIST, 1, &list) < 1) return 0;
    const ReactionSelection sel = decode_reaction_selection(list.result_sel);
    const auto text = set_text(sel, sys);
    if (!text) return 0;

    // The first two characters of the stored value are cut off below; a value of two characters or
    // fewer gives an empty version.
    const std::string version = host_get("KV-Version/").value_or("");
    const int doc = KVDOM_CreateDoc(path.c_str());
    KvdomElement root = KVDOM_GetRootElement(doc);
    KVDOM_SetString(root, "progname", "RUMO");
    KVDOM_SetString(root, "modulename", "LW");
    KVDOM_SetString(root, "version", version.size() > 2 ? version.c_str() + 2 : "");
    KvdomElement set = KVDOM_AddChildElement(KVDOM_AddChildElement(root, "exports"), "folder");
    KVDOM_SetString(set, "desc", text->desc.c_str());

    // NodeWriter::node asks for the combination mode during the iteration, so this has to come
    // before it.
    combi_prepare(sel.kind, sel.set);
    NodeWriter writer(set, sys, text->word);
    // The iterator takes only the last digit of the kind, 4 for kind 14. The frame it passes on to
    // node() picks the local or global component names.
    result_iter_nodes(sel.kind % 10, sel.frame == 2 ? NODE_REACTIONS : NODE_REACTIONS_GLOBAL, 0, 0,
                      [&](int, int frame, int nr, int rows, const int* cases, const double* values,
                          double) { return writer.node(frame, nr, rows, cases, values); });
    combi_close();
    // The owner matters only when there are nodes to report, so an empty result gives no warning.
    // The document is closed here too, since this path returns early.
    if (writer.nodes() > 0 && !owner().empty()) {
        KVDOM_CloseDoc(doc);
        msg_out('W', owner().c_str());
        return 0;
    }
    // Without nodes nothing is saved and the result is 0, which is not treated as a failure below.
    const int written = writer.nodes() > 0 ? KVDOM_SaveDoc(doc) : 0;
    KVDOM_CloseDoc(doc);
    // The save goes on without the export, but not unsaid.
    if (writer.nodes() > 0 && written != 1)
        warn_file("Die Auflagerkräfte können nicht nach \"%s\" exportiert werden.", path,
                  kvdom_save_reason());
    return written == 1 ? 1 : 0;
}

}  // namespace rumo
