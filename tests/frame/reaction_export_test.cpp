// The support-reaction export of a simply supported beam solved by the engine, read back by
// xmllint and by Python's xml.etree, against the beam's closed-form reactions.
#include "frame/reaction_export.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "frame/position_start.h"
#include "platform/host/host.h"
#include "platform/host/plain_file.h"
#include "platform/host/position_lock.h"
#include "platform/text/c_format.h"
#include "store/model_rules.h"
#include "tests/engine/model_fixture.h"
#include "tests/support/temp_dir.h"

namespace rumo::test {
namespace {
namespace fs = std::filesystem;

// Runs a command and returns its standard output and exit status.
std::pair<std::string, int> run_command(const std::string& command) {
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return {out, -1};
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    return {out, ::pclose(p)};
}

std::string quoted(const fs::path& p) {
    return "'" + p.string() + "'";
}

// One value of the export as Python read it.
struct Value {
    std::string desc, var_name, val, unit;
};

struct Export {
    std::string root, set;
    std::vector<std::string> nodes, groups;
    // By node folder and case folder.
    std::map<std::pair<std::string, std::string>, std::vector<Value>> values;
};

Export read_back(const fs::path& file) {
    Export e;
    const auto [lint, lint_status] = run_command("xmllint --noout " + quoted(file) + " 2>&1");
    EXPECT_EQ(lint_status, 0) << lint;
    const auto [text, status] =
        run_command("python3 " + quoted(RUMO_EXPORT_CHECK) + " " + quoted(file) + " 2>&1");
    EXPECT_EQ(status, 0) << text;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::istringstream fields(line);
        for (std::string s; std::getline(fields, s, '|');) f.push_back(s);
        if (f[0] == "root") e.root = line.substr(5);
        if (f[0] == "set") e.set = f[1];
        if (f[0] == "node") e.nodes.push_back(f[1]);
        if (f[0] == "group") e.groups.push_back(f[1] + "/" + f[2]);
        if (f[0] == "value" && f.size() == 7)
            e.values[{f[1], f[2]}].push_back({f[3], f[4], f[5], f[6]});
    }
    return e;
}

// A plane beam of span L on a pin (node 1) and a roller (node 12) with an inner node 2 at a.
// Load case 3: a vertical force P and a horizontal force H at node 2 and a uniform load q over the
// span; load cases 1 and 2 carry a small force whose reactions the test replaces by boundary
// values of its own.
class ReactionExport : public LinearFixture {
  protected:
    static constexpr double L = 6.0, a = 2.0, P = 30.0, H = 5.0, q = 4.0;

    void SetUp() override {
        LinearFixture::SetUp();
        host_set_config_dir(dir / "config");
        RTFX_SetCurrentFile((dir / "Träger.rmo").c_str());
        use_system(SYS_PLANE_FRAME);
        section(1, Section{});
        gele(1, {RIGID, FREE, RIGID, FREE, FREE, FREE});
        gele(2, {FREE, FREE, RIGID, FREE, FREE, FREE});
        node(1, 0, 0, 0, 1);
        node(2, a, 0, 0);
        node(12, L, 0, 0, 2);
        member(1, 1, 2);
        member(2, 2, 12);
        node_force(2, 1, 0, 0, 1);
        node_force(2, 2, 0, 0, 1);
        node_force(2, 3, H, 0, P);
        member_line_load(1, 3, 2, q);
        member_line_load(2, 3, 2, q);
        ListRecord list;
        dbm_get(CHAP_LIST, 1, &list);
        list.result_sel = 11 * 1000;  // linear load cases, global frame
        dbm_put(CHAP_LIST, 1, &list);
    }
    void TearDown() override {
        LinearFixture::TearDown();
        host_set_config_dir(dir / "gone");
    }

    // Replaces the reactions of node 12 in load case `lc` (all six components, also inactive ones).
    static void set_reactions(int lc, std::array<double, 6> r) {
        KnotRecord k;
        dbm_get(CHAP_KNOT, 12, &k);
        ResultRecord row;
        const int irec = k.res_first[RES_EVLB] + lc - 1;
        ASSERT_GT(dbm_get(CHAP_EVLB, irec, &row), 0);
        ASSERT_EQ(row.case_nr, lc);
        for (int i = 0; i < 6; ++i) row.val[6 + i] = r[static_cast<size_t>(i)];
        dbm_put(CHAP_EVLB, irec, &row);
    }

    fs::path file() const { return dir / "Träger~last.kvx"; }

    TempDir dir;
};

TEST_F(ReactionExport, SimplySupportedBeamOnSave) {
    ASSERT_EQ(run(), RUN_OK) << ::testing::PrintToString(texts());
    set_reactions(1, {0.004, 5.0, 0.004, 7.0, -0.004, 9.0});  // below the limit or inactive
    set_reactions(2, {0.0, 0.0, 0.01, 0.0, 0.0, 0.0});
    header_read();
    ASSERT_EQ(file_save(4), 1);
    ASSERT_TRUE(fs::exists(file()));

    const Export e = read_back(file());
    EXPECT_EQ(e.root.substr(0, 8), "RUMO|LW|");
    EXPECT_EQ(e.set, "LB Lastfälle einzeln (char.)");
    EXPECT_EQ(e.nodes, (std::vector<std::string>{"Knoten 1", "Knoten 12"}));
    // Every load case has its folder, also without a value above the limit.
    for (const char* node : {"Knoten 1", "Knoten 12"})
        for (const char* lc : {"Lastfall 1", "Lastfall 2", "Lastfall 3"})
            EXPECT_NE(std::find(e.groups.begin(), e.groups.end(), std::string(node) + "/" + lc),
                      e.groups.end())
                << node << " " << lc;

    // A plane frame exports Ax, Az and My only, whatever the other components hold.
    std::set<std::string> components;
    for (const auto& [where, values] : e.values)
        for (const Value& v : values) components.insert(v.desc);
    for (const std::string& c : components) EXPECT_TRUE(c == "Ax" || c == "Az" || c == "My") << c;

    EXPECT_TRUE(e.values.count({"Knoten 12", "Lastfall 1"}) == 0);
    ASSERT_EQ(e.values.count({"Knoten 12", "Lastfall 2"}), 1u);
    const auto& lc2 = e.values.at({"Knoten 12", "Lastfall 2"});
    ASSERT_EQ(lc2.size(), 1u);
    EXPECT_EQ(lc2[0].val, "0.01");
    EXPECT_EQ(lc2[0].var_name, "12_L2_Az");

    // Load case 3 against the closed form: Az = P (L - a) / L + q L / 2 at the pin, P a / L +
    // q L / 2 at the roller; the pin takes H.
    struct Expected {
        const char* node;
        const char* var_name;
        const char* desc;
        double value;
        const char* unit;
    };
    const Expected rows[] = {
        {"Knoten 1", "1_L3_Ax", "Ax", H, "kN"},
        {"Knoten 1", "1_L3_Az", "Az", P * (L - a) / L + q * L / 2, "kN"},
        {"Knoten 12", "12_L3_Az", "Az", P * a / L + q * L / 2, "kN"},
    };
    for (const Expected& x : rows) {
        SCOPED_TRACE(x.var_name);
        const auto it = e.values.find({x.node, "Lastfall 3"});
        ASSERT_NE(it, e.values.end());
        const auto v = std::find_if(it->second.begin(), it->second.end(),
                                    [&](const Value& w) { return w.var_name == x.var_name; });
        ASSERT_NE(v, it->second.end());
        EXPECT_EQ(v->desc, x.desc);
        EXPECT_EQ(v->unit, x.unit);
        EXPECT_EQ(v->val, format_c("%.2f", x.value));
    }
    EXPECT_EQ(e.values.at({"Knoten 12", "Lastfall 3"}).size(), 1u);  // the roller takes no Ax
}

// Whatever stands under the export's name that is no file of ours: a folder, or a pipe or device
// whose bytes a plain file would replace, itself or through a link.
enum class InTheWay { folder, link_to_folder, fifo, link_to_dev_zero };
struct InTheWayRow {
    const char* name;
    InTheWay kind;
    const char* reason;
};
void PrintTo(const InTheWayRow& row, std::ostream* os) {
    *os << row.name;
}

class ReactionExportInTheWay : public ReactionExport,
                               public ::testing::WithParamInterface<InTheWayRow> {
  protected:
    void make(const fs::path& at) const {
        switch (GetParam().kind) {
            case InTheWay::folder:
                fs::create_directories(at / "belegt");
                break;
            case InTheWay::link_to_folder:
                fs::create_directories(dir / "Ordner" / "belegt");
                fs::create_directory_symlink(dir / "Ordner", at);
                break;
            case InTheWay::fifo:
                ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0);
                break;
            case InTheWay::link_to_dev_zero:
                fs::create_symlink("/dev/zero", at);
                break;
        }
    }
    // The same kind of thing as make() left, unchanged.
    bool unchanged(const fs::path& at) const {
        switch (GetParam().kind) {
            case InTheWay::folder:
                return fs::is_directory(fs::symlink_status(at)) && fs::exists(at / "belegt");
            case InTheWay::link_to_folder:
                return fs::is_symlink(at) && fs::read_symlink(at) == dir / "Ordner" &&
                       fs::exists(dir / "Ordner" / "belegt");
            case InTheWay::fifo:
                return fs::is_fifo(fs::symlink_status(at));
            case InTheWay::link_to_dev_zero:
                return fs::is_symlink(at) && fs::read_symlink(at) == "/dev/zero";
        }
        return false;
    }
};

// An export that cannot be written is said with its reason; the save of the position goes on,
// and what stands under the name stays.
TEST_P(ReactionExportInTheWay, IsReportedAndLeftAlone) {
    ASSERT_EQ(run(), RUN_OK) << ::testing::PrintToString(texts());
    make(file());
    header_read();
    boxes.boxes.clear();
    EXPECT_EQ(file_save(4), 1);
    ASSERT_EQ(boxes.boxes.size(), 1u) << ::testing::PrintToString(texts());
    EXPECT_EQ(boxes.boxes[0].text, "Die Auflagerkräfte können nicht nach \"" + file().string() +
                                       "\" exportiert werden.\n" + GetParam().reason);
    EXPECT_TRUE(unchanged(file()));
}
INSTANTIATE_TEST_SUITE_P(
    Kinds, ReactionExportInTheWay,
    ::testing::Values(InTheWayRow{"Folder", InTheWay::folder, "Ist ein Verzeichnis"},
                      InTheWayRow{"LinkToFolder", InTheWay::link_to_folder, "Ist ein Verzeichnis"},
                      InTheWayRow{"Fifo", InTheWay::fifo, kNotPlainFile},
                      InTheWayRow{"LinkToDevZero", InTheWay::link_to_dev_zero, kNotPlainFile}),
    [](const auto& row) { return std::string(row.param.name); });

// Beside a position "Träger~last" (its model file in any spelling, or the live lock of a new
// one) the export's name is that position's: with reactions to export nothing is written or
// removed, and the box names that position, whether a file stands under the name or not.
TEST_F(ReactionExport, BesideThePositionItsNameExtendsNothingIsWritten) {
    ASSERT_EQ(run(), RUN_OK) << ::testing::PrintToString(texts());
    const fs::path other = dir / "Träger~last.rmo";
    const struct {
        const char* name;
        const char* model;  // nullptr: a new position held by its lock
        bool old_file;
    } rows[] = {
        {"model file", "Träger~last.rmo", false},
        {"model file and an old file", "Träger~last.rmo", true},
        {"old database in capitals", "Träger~last.RDB", false},
        {"live lock", nullptr, false},
        {"live lock and an old file", nullptr, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        PositionLock lock;
        if (row.model)
            std::ofstream(dir / row.model) << "position";
        else
            ASSERT_EQ(lock.acquire(other), PositionLock::Result::taken);
        if (row.old_file) std::ofstream(file()) << "<other/>";
        boxes.boxes.clear();
        EXPECT_EQ(file_export_reactions(system()), 0);
        ASSERT_EQ(boxes.boxes.size(), 1u) << ::testing::PrintToString(texts());
        EXPECT_EQ(boxes.boxes[0].text, "Das Dokument \"" + file().string() +
                                           "\" gehört zur Position \"" + other.string() +
                                           "\"; bitte einen anderen Namen wählen.");
        if (row.old_file) {
            std::ifstream in(file());
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "<other/>");
        } else {
            EXPECT_FALSE(fs::exists(fs::symlink_status(file())));
        }
        lock.release();
        std::error_code ec;
        fs::remove(file(), ec);
        if (row.model) fs::remove(dir / row.model, ec);
    }
}

TEST_F(ReactionExport, WithoutResultsTheOldFileGoes) {
    std::ofstream(file()) << "<old/>";
    EXPECT_EQ(file_export_reactions(system()), 0);
    EXPECT_FALSE(fs::exists(file()));

    ASSERT_EQ(run(), RUN_OK) << ::testing::PrintToString(texts());
    ListRecord list;
    dbm_get(CHAP_LIST, 1, &list);
    list.result_sel = 12 * 1000;  // nonlinear collectives: none calculated
    dbm_put(CHAP_LIST, 1, &list);
    std::ofstream(file()) << "<old/>";
    EXPECT_EQ(file_export_reactions(system()), 0);
    EXPECT_FALSE(fs::exists(file()));

    // An empty folder of the user's under the name is no export of ours.
    fs::create_directory(file());
    EXPECT_EQ(file_export_reactions(system()), 0);
    EXPECT_TRUE(fs::is_directory(file()));
}

// "Ergebnisse löschen" clears the result chapters and the collective counts of the program's
// system record, while the stored record 1 still counts them until the next save: the export
// follows the program's record and the chapters, and the old file goes instead of an empty one.
TEST_F(ReactionExport, AfterDeletingTheResultsTheOldFileGoes) {
    ASSERT_EQ(run(), RUN_OK) << ::testing::PrintToString(texts());
    koll_set_factor(1, 0, 1.0);
    koll_set_factor(1, 3, 1.0);
    ASSERT_EQ(run(RUN_NONLINEAR), RUN_OK) << ::testing::PrintToString(texts());
    struct Row {
        const char* name;
        int sel;
    };
    const Row rows[] = {{"nonlinear single", 12000},
                        {"first iteration single", 14000},
                        {"nonlinear group A", 22000},
                        {"first iteration group A", 24000},
                        {"linear load cases", 11000}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ListRecord list;
        dbm_get(CHAP_LIST, 1, &list);
        list.result_sel = r.sel;
        dbm_put(CHAP_LIST, 1, &list);
        ASSERT_EQ(file_export_reactions(system()), 1) << "written while the results exist";
        EXPECT_FALSE(read_back(file()).nodes.empty());
    }
    const SystemRecord stored = system();
    ASSERT_NE(stored.n_evnb_coll, 0);
    ASSERT_NE(stored.n_evn1_coll, 0);
    for (const int ic : {CHAP_EVLB, CHAP_EVN1, CHAP_EVNB, CHAP_EVDB, CHAP_DYNA}) dbm_clear(ic);
    SystemRecord current = stored;
    current.n_evn1_coll = 0;
    current.n_evnb_coll = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ListRecord list;
        dbm_get(CHAP_LIST, 1, &list);
        list.result_sel = r.sel;
        dbm_put(CHAP_LIST, 1, &list);
        for (const SystemRecord& sys : {current, stored}) {
            std::ofstream(file()) << "<old/>";
            EXPECT_EQ(file_export_reactions(sys), 0);
            EXPECT_FALSE(fs::exists(file()));
        }
    }
}

// The set folder's description follows the chosen kind and set; a kind without its results, or
// one the export does not serve, writes no file.
TEST_F(ReactionExport, DescribesTheChosenSet) {
    koll_set_factor(1, 0, 1.0);
    koll_set_factor(1, 3, 1.0);
    ASSERT_EQ(run(RUN_NONLINEAR), RUN_OK) << ::testing::PrintToString(texts());
    struct Row {
        const char* name;
        int sel, evnb, evn1;
        const char* desc;  // nullptr: no file
    };
    const Row rows[] = {
        {"nonlinear group B", 122000, 3, 0, "NB Gruppe B alternativ"},
        {"first iteration group A", 24000, 0, 2, "N1 Gruppe A alternativ"},
        {"nonlinear single", 12000, 3, 0, "NB Kollektive einzeln"},
        {"first iteration single", 14000, 0, 1, "N1 Kollektive einzeln"},
        {"nonlinear without collectives", 22000, 0, 2, nullptr},
        {"modal kind", 33000, 3, 2, nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        SystemRecord sys = system();
        sys.n_evnb_coll = r.evnb;
        sys.n_evn1_coll = r.evn1;
        ListRecord list;
        dbm_get(CHAP_LIST, 1, &list);
        list.result_sel = r.sel;
        dbm_put(CHAP_LIST, 1, &list);
        EXPECT_EQ(file_export_reactions(sys), r.desc ? 1 : 0);
        EXPECT_EQ(fs::exists(file()), r.desc != nullptr);
        if (r.desc) {
            EXPECT_EQ(read_back(file()).set, r.desc);
        }
    }
}

TEST(ReactionSelection, Decoding) {
    struct Row {
        int sel, set, kind, frame;
    };
    const Row rows[] = {{11000, 0, 11, 3},
                        {11020, 0, 11, 2},
                        {122030, 1, 22, 3},
                        {351021, 3, 51, 2},
                        {43000, 0, 43, 3}};
    for (const Row& r : rows) {
        const ReactionSelection s = decode_reaction_selection(r.sel);
        EXPECT_EQ(s.set, r.set) << r.sel;
        EXPECT_EQ(s.kind, r.kind) << r.sel;
        EXPECT_EQ(s.frame, r.frame) << r.sel;
    }
}

}  // namespace
}  // namespace rumo::test
