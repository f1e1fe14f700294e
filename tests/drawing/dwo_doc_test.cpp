// Loading the model into the project: one project member per segment with y and z negated, the
// section values taken over (factors of 0 made 1, six decimals), the groups, the store emptied
// and the section database closed with this program's graphic options, the defaults file read;
// damaged and incomplete models refused with their messages; the sample position.
#include "drawing/dwo_doc.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include <unistd.h>

#include "drawing/byte_stream.h"
#include "drawing/draw_messages.h"
#include "drawing/draw_paths.h"
#include "drawing/drawing_file.h"
#include "platform/host/atomic_file.h"
#include "platform/host/host.h"
#include "platform/host/plain_file.h"
#include "platform/sections_db/section_db.h"
#include "store/chapters.h"
#include "store/messages.h"
#include "store/model_load.h"
#include "store/record_store.h"
#include "store/records.h"
#include "store/section_link.h"
#include "tests/drawing/drawing_fixture.h"
#include "tests/drawing/geometry_struct_io.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

namespace fs = std::filesystem;

// Loads models through CDwoDoc::OnNewDocument and checks the project members, messages and files
// that result. A test fills the global record store with the small helpers, then save_position
// writes it to a temporary folder, names it as the current position and empties the store, so that
// the document can only get its data from the file. The store, the section database handles, the
// two drawing paths and the settings are global, so set-up and tear-down bring them to a known
// state around each test. The helpers must run in that order: model_init first, then the records,
// then save_position.
class DwoDocTest : public ::testing::Test {
  protected:
    void SetUp() override {
        host_set_config_dir(dir / "config");
        RTFX_InitHost();
        // An earlier test in the same process may have left databases open or chapters filled.
        close_dbs();
        dbm_free_chapters();
        msg_out('I', "KV-RUMO");
        keepCf = g_cfDir;
        keepDwo = g_dwoPath;
        // The folder starts without a defaults file, so a load adds a message about it. Tests that
        // count messages write RUMOZE.CFG first or expect that message.
        g_cfDir = dir / "CF";
        fs::create_directories(g_cfDir);
        g_dwoPath = dir / "Halle.dwo";
    }
    void TearDown() override {
        // The databases are closed while their folder still exists; the temporary folder goes only
        // when the fixture itself is destroyed, after this method.
        close_dbs();
        dbm_free_chapters();
        messages_reset();
        g_cfDir = keepCf;
        g_dwoPath = keepDwo;
    }
    static void close_dbs() {
        // A negative handle means that no database is open. Resetting the struct afterwards keeps
        // a second call from closing the same handle twice.
        if (g_section_db.project >= 0) TEQ_DB_Close(g_section_db.project);
        if (g_section_db.global >= 0) TEQ_DB_Close(g_section_db.global);
        g_section_db = SectionDatabases{};
    }

    void node(int nr, double x, double y, double z) {
        KnotRecord k;
        k.nr = nr;
        k.x = x;
        k.y = y;
        k.z = z;
        dbm_put(CHAP_KNOT, nr, &k);
    }
    void section(int nr, const char* name, int iqt, const double (&fv)[8], int npro,
                 double dphi = 0, int mirr = 0) {
        QuerRecord q;
        q.nr = nr;
        q.IQT = iqt;
        std::strcpy(q.name, name);
        // Sizes that depend on the number let a test tell which section a member took: section 1
        // gives 21 and 11.
        q.hy = 20 + nr;
        q.hz = 10 + nr;
        q.dphi = dphi;
        q.npro = npro;
        q.mirr = mirr;
        // The parameter is a reference to an array of eight, so sizeof covers all 64 bytes; with a
        // plain pointer it would give only the size of the pointer.
        std::memcpy(q.fv, fv, sizeof fv);
        dbm_put(CHAP_QUER, nr, &q);
    }
    void member(int nr, int a, int b, std::initializer_list<std::pair<int, float>> segments,
                double phi = 0) {
        StabRecord s;
        s.nr = nr;
        s.node_a = a;
        s.node_b = b;
        s.phi_x = phi;
        for (const auto& [quer, len] : segments) {
            // nseg serves as the write index and ends as the count, so the segments keep the order
            // of the list. The caller must not give more than the record's arrays hold.
            s.seg_quer[s.nseg] = quer;
            s.seg_len[s.nseg] = len;
            ++s.nseg;
        }
        dbm_put(CHAP_STAB, nr, &s);
    }
    void group(int nr, const char* name, int state) {
        AgrpRecord g;
        g.nr = nr;
        std::strcpy(g.name, name);
        g.state = state;
        dbm_put(CHAP_AGRP, nr, &g);
    }
    // Saves the model built in the store as the current position, with its section database
    // beside it, and empties the store.
    fs::path save_position(bool withTeq = true) {
        const fs::path pos = dir / "Halle.rmo";
        // An EXPECT, because the ASSERT macros return without a value and cannot be used in a
        // function that returns a path.
        EXPECT_GE(model_save(pos.c_str()), 0);
        const std::string teq = section_db_path(pos.string());
        // A database already beside the position is kept; otherwise an empty one is created and
        // saved, so that the load finds a file to open.
        if (withTeq && !fs::exists(teq)) {
            const int db = TEQ_DB_Open(teq, TEQ_DB_CREATE);
            EXPECT_EQ(TEQ_DB_Save(db), 0);
            TEQ_DB_Close(db);
        }
        // The path stays set while the store is emptied, so the next load has to read the file
        // just written.
        RTFX_SetCurrentFile(pos.c_str());
        close_dbs();
        dbm_free_chapters();
        return pos;
    }
    // The hall: a girder of two segments between (1, 2, 3) and (6, 2, 3), a column whose
    // segments reach past its top, a member without length and two groups.
    fs::path hall(bool withTeq = true) {
        model_init(SYS_SPACE_FRAME);
        node(1, 1, 2, 3);
        node(2, 6, 2, 3);
        node(3, 0, 0, 0);
        node(4, 0, 0, 4);
        // The zeros among the first four factors and the long decimal in the next section are
        // there for the rounding and replacement rules; the 11 against the 1 in the next section
        // decides which segment counts as haunched.
        section(1, "HEA 200", 100, {0, 0.5, 0, 2, 0, 0, 0, 0}, 11, 0.1, 2);
        section(2, "IPE 300", 300, {1, 0.12345678, 1, 1, 0.2, 0.2, 0.2, 0.2}, 1);
        member(1, 1, 2, {{1, 2.0f}, {2, 3.0f}}, 0.5);
        // The segments add up to 5 m while the nodes are 4 m apart.
        member(2, 3, 4, {{2, 3.0f}, {1, 2.0f}});
        member(3, 4, 4, {{1, 1.0f}});
        // Group 5 is taken out by reading the stored record, changing it and putting it back, as
        // the member helper has no argument for groups.
        StabRecord s;
        dbm_get(CHAP_STAB, 1, &s);
        s.grp.set_member(5, false);
        dbm_put(CHAP_STAB, 1, &s);
        group(1, "Stiele", GROUP_SOME_IN);
        group(2, "Riegel", GROUP_ALL_IN);
        return save_position(withTeq);
    }

    test::TempDir dir;
    test::DrawGlobalsGuard globals;
    test::RecordingMessages messages;
    fs::path keepCf, keepDwo;
};

::testing::AssertionResult same_point(const CPoint3D& got, const CPoint3D& want) {
    // Positions come from divisions and float lengths, so they are compared within a small
    // distance instead of exactly.
    if (got.Distance(want) < 1e-6) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << got.x << ", " << got.y << ", " << got.z << ") is not (" << want.x << ", "
           << want.y << ", " << want.z << ")";
}

TEST_F(DwoDocTest, EverySegmentBecomesAProjectMember) {
    hall();
    CDwoDoc doc;
    ASSERT_TRUE(doc.OnNewDocument()) << (messages.boxes.empty() ? "" : messages.boxes[0].text);
    const CProject& p = doc.project;
    ASSERT_EQ(p.GetMemberCount(), 4) << "two segments each, the member without length skipped";

    // Girder: 2.0 + 3.0 m over 5.0 m splits at t = 0.4; y and z negated.
    const CModelMember& g1 = p.members[0];
    const CModelMember& g2 = p.members[1];
    EXPECT_TRUE(same_point(g1.axis.PointAt(0), {1, -2, -3}));
    // The first segment ends at x = 1 + 0.4 * 5 = 3, which is where the second one starts.
    EXPECT_TRUE(same_point(g1.axis.PointAt(1), {1 + 0.4 * 5, -2, -3}));
    EXPECT_TRUE(same_point(g2.axis.PointAt(0), {3, -2, -3}));
    EXPECT_TRUE(same_point(g2.axis.PointAt(1), {6, -2, -3}));
    // Only the first segment of a member carries the segment count; the following one has 0, which
    // marks it as a continuation.
    EXPECT_EQ(g1.segmentCount, 2);
    EXPECT_EQ(g2.segmentCount, 0);
    EXPECT_STREQ(g1.sectionName, "HEA 200");
    // The type numbers of the store are mapped: 100 becomes 0 and 300 becomes 2.
    EXPECT_EQ(g1.sectionType, 0);
    EXPECT_EQ(g2.sectionType, 2);
    EXPECT_EQ(g1.hy, 21);
    EXPECT_EQ(g1.hz, 11);
    // The member's own rotation and that of its section are added.
    EXPECT_DOUBLE_EQ(g1.rotation, 0.5 + 0.1);
    EXPECT_EQ(g1.haunched, 1);
    EXPECT_EQ(g2.haunched, 0);
    EXPECT_EQ(g1.mirr, 2);
    // Zeros at places 0 and 2 become 1, while the zeros at places 4 to 7 stay 0. In the second
    // section 0.12345678 is rounded to 0.123457.
    const double fv1[8] = {1, 0.5, 1, 2, 0, 0, 0, 0};
    const double fv2[8] = {1, 0.123457, 1, 1, 0.2, 0.2, 0.2, 0.2};
    for (int f = 0; f < 8; ++f) {
        EXPECT_EQ(g1.fv[f], fv1[f]) << f;
        EXPECT_DOUBLE_EQ(g2.fv[f], fv2[f]) << f;
    }
    EXPECT_EQ(g1.GroupBitClear(5), 0);
    EXPECT_EQ(g1.GroupBitClear(4), 1);
    EXPECT_EQ(g2.GroupBitClear(5), 0) << "every segment carries the member's groups";

    // Column: 3.0 + 2.0 m over 4.0 m ends a metre beyond its top.
    EXPECT_TRUE(same_point(p.members[2].axis.PointAt(1), {0, 0, -3}));
    EXPECT_TRUE(same_point(p.members[3].axis.PointAt(1), {0, 0, -5}));

    // The list has 300 entries however many groups the model names; the rest have empty names.
    ASSERT_EQ(p.groups.size(), 300u);
    EXPECT_STREQ(p.groups[0].name, "Stiele");
    // The group with only some members in counts as used, the one with all members in does not,
    // which leaves a usedGroups of 1.
    EXPECT_EQ(p.groups[0].used, 1);
    EXPECT_STREQ(p.groups[1].name, "Riegel");
    EXPECT_EQ(p.groups[1].used, 0);
    EXPECT_STREQ(p.groups[299].name, "");
    EXPECT_EQ(p.usedGroups, 1);

    EXPECT_EQ(doc.pathName, g_dwoPath.string());
    EXPECT_EQ(doc.title, "Halle.dwo");
}

TEST_F(DwoDocTest, TheStoreIsEmptiedAndTheDatabaseClosedWithItsGraphicOptions) {
    const fs::path pos = hall();
    CDwoDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(dbm_nrec(CHAP_STAB), 0);
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), 0);
    EXPECT_EQ(g_section_db.project, -1);
    GraficOptions options{};
    // The project still holds the old handle, and a negative answer shows that it no longer refers
    // to an open database.
    EXPECT_LT(TEQ_DB_GetGraficOptions(doc.project.sectionDb, options), 0) << "closed";
    // Opening the file again shows that the options reached the disk and not just the database in
    // memory.
    const int db = TEQ_DB_Open(section_db_path(pos.string()), TEQ_DB_OPEN);
    ASSERT_GE(db, 0);
    ASSERT_GE(TEQ_DB_GetGraficOptions(db, options), 0);
    EXPECT_EQ(load_i32(options.data()), 1);
    EXPECT_EQ(load_f64(options.data() + 32), 1.0);
    TEQ_DB_Close(db);
}

// The graphic options written into the database beside the position: a write that fails is
// said with the file and the reason, and the drawing loads all the same.
TEST_F(DwoDocTest, AGraphicOptionsSaveThatFailsIsSaid) {
    const fs::path pos = hall();
    const std::string teq = section_db_path(pos.string());
    const std::string before = test::slurp_bytes(teq);
    // With the defaults file in place, the failed database write is the only reason for a message.
    ASSERT_EQ(WriteDwoFile((g_cfDir / "RUMOZE.CFG").string(), nullptr), 1);
    // Only the database's writes fail: the settings written on the way are not the point here.
    AtomicFile::set_write_hook([teq](int fd, const void* data, size_t size) -> ssize_t {
        std::error_code ec;
        // Linux lists the open files of the process here, so the link gives the path behind the
        // descriptor.
        const fs::path written = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
        // Comparing only the beginning also catches a temporary file whose name starts with the
        // database's path. Other writes go through unchanged.
        if (written.string().rfind(teq, 0) != 0) return ::write(fd, data, size);
        // The hook behaves like a failed system call, returning -1 with errno set; this error
        // becomes the text "Datei zu groß" in the message.
        errno = EFBIG;
        return -1;
    });
    CDwoDoc doc;
    const bool loaded = doc.OnNewDocument();
    // Taken out before the first assertion, because a failed ASSERT leaves the test at once and
    // the hook would then act on later tests.
    AtomicFile::set_write_hook(nullptr);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(doc.project.GetMemberCount(), 4);
    ASSERT_EQ(messages.boxes.size(), 1u) << messages.boxes.front().text;
    EXPECT_EQ(messages.boxes[0].kind, BoxKind::warning);
    EXPECT_NE(messages.boxes[0].text.find(teq), std::string::npos) << messages.boxes[0].text;
    EXPECT_NE(messages.boxes[0].text.find("Datei zu groß"), std::string::npos)
        << messages.boxes[0].text;
    // A failed save must leave the previous database whole, down to the last byte.
    EXPECT_EQ(test::slurp_bytes(teq), before);
}

TEST_F(DwoDocTest, NoSectionDatabaseIsMadeBesideAPositionWithoutOne) {
    const fs::path pos = hall(false);
    // Saving the model made no database of its own, so one found after the load could only come
    // from the load.
    ASSERT_FALSE(fs::exists(section_db_path(pos.string())));
    CDwoDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(doc.project.GetMemberCount(), 4);
    EXPECT_FALSE(fs::exists(section_db_path(pos.string())));
}

// A database beside the position that cannot be read is said once and stays byte for byte: the
// drawing loads on a new one in memory, which takes the graphic options without being saved.
TEST_F(DwoDocTest, ASectionDatabaseThatCannotBeReadIsLeftAsItIs) {
    const fs::path pos = hall();
    const std::string teq = section_db_path(pos.string());
    std::string damaged(20000, '\0');
    // A fixed pattern instead of random bytes, so that each run damages the file in the same way.
    for (size_t i = 0; i < damaged.size(); ++i) damaged[i] = static_cast<char>(i * 7919 % 251);
    std::ofstream(teq, std::ios::binary) << damaged;
    ASSERT_EQ(WriteDwoFile((g_cfDir / "RUMOZE.CFG").string(), nullptr), 1);
    CDwoDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(doc.project.GetMemberCount(), 4);
    ASSERT_EQ(messages.boxes.size(), 1u) << messages.boxes.back().text;
    EXPECT_NE(messages.boxes[0].text.find("kann nicht gelesen werden"), std::string::npos)
        << messages.boxes[0].text;
    // Compared inside EXPECT_TRUE so that a failure does not print both contents of 20000 bytes.
    EXPECT_TRUE(test::slurp_bytes(teq) == damaged) << "the database was written over";
}

TEST_F(DwoDocTest, TheDefaultsFileIsReadAfterTheModel) {
    hall();
    g_settings.viewScale = 0.2;
    // Without a drawing the file holds the settings. They are reset right after, so the 0.2 found
    // after the load must have been read from the file.
    ASSERT_EQ(WriteDwoFile((g_cfDir / "RUMOZE.CFG").string(), nullptr), 1);
    g_settings = CDrawSettings();
    CDwoDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(g_settings.viewScale, 0.2);
    EXPECT_TRUE(messages.boxes.empty());

    // Without the file: message 2008 with why, the loading still succeeds and the settings stay.
    fs::remove(g_cfDir / "RUMOZE.CFG");
    // A value other than the 0.2 from the file shows that the failed reading neither resets the
    // settings nor brings back earlier ones.
    g_settings.viewScale = 0.4;
    CDwoDoc again;
    ASSERT_TRUE(again.OnNewDocument());
    EXPECT_EQ(g_settings.viewScale, 0.4);
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].text, DrawString(MSG_DWO_OPEN, (g_cfDir / "RUMOZE.CFG").string()) +
                                          "\nDatei oder Verzeichnis nicht gefunden"
                                          "\nDie Einstellungen bleiben, wie sie sind.");
}

struct BadModelRow {
    // Used twice: it selects the branch that prepares the file, and it names the test.
    std::string name;
    // Number of the message text that opens the box; the path and the reason follow on lines of
    // their own.
    int message;
    // The reason that follows the path, in German.
    std::string reason;
};

void PrintTo(const BadModelRow& row, std::ostream* os) {
    *os << row.name;
}

// DwoDocTest is already a test fixture, so only the parameter interface is added; TestWithParam
// would bring in the Test base a second time.
class DwoDocBadModels : public DwoDocTest, public ::testing::WithParamInterface<BadModelRow> {};

// Every model that cannot be loaded is named with its path and what is wrong with it.
TEST_P(DwoDocBadModels, AreRefusedWithTheirPathAndReasonAndLeaveTheStoreEmpty) {
    const std::string& row = GetParam().name;
    std::string path = (dir / "Halle.rmo").string();
    if (row == "damaged_file") {
        // The complete position is built first and its file then overwritten, so the section
        // database and the current path are valid and only the model is bad.
        const fs::path pos = hall();
        std::ofstream(pos, std::ios::binary | std::ios::trunc) << "RUMO but not really a model";
    } else if (row == "empty_file") {
        const fs::path pos = hall();
        // Opening with trunc and closing at once leaves a file of zero bytes.
        std::ofstream(pos, std::ios::binary | std::ios::trunc);
    } else if (row == "missing_file") {
        path = (dir / "Nirgends.rmo").string();
        RTFX_SetCurrentFile(path.c_str());
    } else if (row == "folder") {
        path = (dir / "Ordner.rmo").string();
        fs::create_directories(path);
        RTFX_SetCurrentFile(path.c_str());
    } else if (row == "pipe") {
        path = (dir / "Pipe.rmo").string();
        // Opening a pipe for reading normally waits for a writer. None exists here, so the loader
        // has to recognise the pipe beforehand or the test would hang.
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        RTFX_SetCurrentFile(path.c_str());
    } else if (row == "device") {
        path = (dir / "Null.rmo").string();
        // The link has an ordinary model name but leads to a device that delivers bytes without
        // end; reading to the end of it would never finish.
        fs::create_symlink("/dev/zero", path);
        RTFX_SetCurrentFile(path.c_str());
    } else if (row == "no_position") {
        path.clear();
        RTFX_SetCurrentFile("");
    } else {
        // These models can be read but are incomplete. The row "no_members" matches none of the
        // conditions below and so keeps its nodes and section without a member.
        model_init(SYS_SPACE_FRAME);
        node(1, 0, 0, 0);
        node(2, 1, 0, 0);
        const double fv[8] = {1, 1, 1, 1, 0, 0, 0, 0};
        if (row != "no_sections") section(1, "IPE 100", 300, fv, 1);
        // Only section 1 exists, so 7 leads nowhere; in the next row node 9 is missing in the same
        // way.
        if (row == "missing_section") member(1, 1, 2, {{7, 1.0f}});
        if (row == "missing_node") member(1, 1, 9, {{1, 1.0f}});
        if (row == "no_sections") member(1, 1, 2, {{1, 1.0f}});
        save_position();
    }
    CDwoDoc doc;
    test::fill_project(doc.project, 2);
    // Makes sure that the branch above really set the position the messages are compared with.
    ASSERT_EQ(host_current_position().string(), path);
    EXPECT_FALSE(doc.OnNewDocument());
    // One message names the file and the reason; the reader adds none of its own.
    ASSERT_EQ(messages.boxes.size(), 1u) << messages.boxes.front().text;
    // Without a position there is no path to name, and its line is left out instead of showing
    // empty quotes.
    const std::string named = path.empty() ? std::string() : "\n\"" + path + "\"";
    EXPECT_EQ(messages.boxes.back().text,
              DrawString(GetParam().message) + named + "\n" + GetParam().reason);
    EXPECT_EQ(messages.boxes.back().kind, BoxKind::error);
    // A refusal must empty the store as well, also in the rows where the model had been read
    // before the error was found.
    EXPECT_EQ(dbm_nrec(CHAP_STAB), 0);
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), 0);
}

// MSG_MODEL_OPEN covers files that cannot be taken as a model at all, MSG_MODEL_READ those whose
// contents lack something. Pipe and device share one reason, while a folder has its own.
INSTANTIATE_TEST_SUITE_P(
    Drawing, DwoDocBadModels,
    ::testing::Values(
        BadModelRow{"no_position", MSG_MODEL_OPEN, "Es ist keine Position angegeben."},
        BadModelRow{"damaged_file", MSG_MODEL_OPEN, "Die Datei ist keine RUMO-Datei."},
        BadModelRow{"pipe", MSG_MODEL_OPEN, kNotPlainFile},
        BadModelRow{"device", MSG_MODEL_OPEN, kNotPlainFile},
        BadModelRow{"empty_file", MSG_MODEL_OPEN, "Die Datei ist leer."},
        BadModelRow{"missing_file", MSG_MODEL_OPEN, "Datei oder Verzeichnis nicht gefunden"},
        BadModelRow{"folder", MSG_MODEL_OPEN, "Der Name bezeichnet einen Ordner, keine Datei."},
        BadModelRow{"no_members", MSG_MODEL_READ, "Die Position enthält keine Stäbe."},
        BadModelRow{"no_sections", MSG_MODEL_READ, "Die Position enthält keine Querschnitte."},
        BadModelRow{"missing_section", MSG_MODEL_READ,
                    "Stab 1 verweist auf einen Querschnitt, den es nicht "
                    "gibt."},
        BadModelRow{"missing_node", MSG_MODEL_READ,
                    "Stab 1 verweist auf einen Knoten, den es nicht gibt."}),
    [](const ::testing::TestParamInfo<BadModelRow>& p) { return p.param.name; });

TEST_F(DwoDocTest, UnsavedChangesAreAskedForFirst) {
    hall();
    // The pane shows a project of its own, so loading into the document does not change the
    // drawing whose checksum is compared.
    CProject shown;
    test::fill_project(shown, 3);
    CDrawing pane;
    pane.Init(&shown, 1);
    pane.AddView(test::sample_view(pane, {0, 1}));

    CDwoDoc doc;  // a new document forgets the checksum of the one before
    EXPECT_EQ(g_drawingChecksum, 0);
    // Stands for a save: the checksum matches the pane until the view is moved in the next step.
    g_drawingChecksum = pane.Checksum();
    pane.views[0].position.x += 1;  // a change since the last save
    // Three members here against four in the hall, so the count tells whether a load took place.
    test::fill_project(doc.project, 3);
    doc.firstPaneDrawing = &pane;
    std::string asked;
    doc.askSaveChanges = [&asked](const std::string& text) {
        asked = text;
        return SAVE_CANCEL;
    };
    // Cancel makes the load return false before anything is touched: no drawing file appears and
    // the three members stay.
    EXPECT_FALSE(doc.OnNewDocument());
    EXPECT_EQ(asked, "Änderungen in \"" + g_dwoPath.string() + "\" speichern?");
    EXPECT_EQ(doc.project.GetMemberCount(), 3) << "Cancel loads nothing";
    EXPECT_FALSE(fs::exists(g_dwoPath));

    doc.askSaveChanges = [](const std::string&) { return SAVE_YES; };
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_TRUE(fs::exists(g_dwoPath));
    // Yes saves the pane's drawing first and takes its checksum as the saved state, then the load
    // goes on.
    EXPECT_EQ(g_drawingChecksum, pane.Checksum());
    EXPECT_EQ(doc.project.GetMemberCount(), 4);
}

// A model file that gives a node number twice loads with the later record, and the store's
// warning about it is shown once, as rumo and rumod show it.
TEST_F(DwoDocTest, DoubledNodeNumbersAreNamedOnce) {
    model_init(SYS_SPACE_FRAME);
    node(1, 0, 0, 0);
    node(2, 5, 0, 0);
    // Its number is changed to 2 in the saved file, because the store keeps records by number and
    // so cannot hold the doubled one itself.
    node(3, 9, 9, 9);  // no member uses it
    const double fv[8] = {1, 1, 1, 1, 0, 0, 0, 0};
    section(1, "IPE 100", 300, fv, 1);
    member(1, 1, 2, {{1, 5.0f}});
    const fs::path pos = save_position();
    std::string bytes = test::slurp_bytes(pos.string());
    int32_t entries = 0;
    std::memcpy(&entries, bytes.data() + 12, 4);
    int32_t offset = -1, length = 0;
    // The count stands at byte 12 and the table begins at byte 32 with 32 bytes an entry: the name
    // first, the position of the data at 20 and the record length at 24. The values are copied
    // with memcpy because the string gives no alignment for an int32_t.
    for (int32_t j = 0; j < entries; ++j) {
        if (std::strncmp(bytes.data() + 32 + 32 * j, "KNOT", 4) != 0) continue;
        std::memcpy(&offset, bytes.data() + 32 + 32 * j + 20, 4);
        std::memcpy(&length, bytes.data() + 32 + 32 * j + 24, 4);
    }
    // Stays -1 when the table has no such chapter; the next write would then land in the wrong
    // place.
    ASSERT_GT(offset, 0);
    const int32_t two = 2;
    // Two record lengths past the start lies the third record, and its number fills the first four
    // bytes.
    std::memcpy(bytes.data() + offset + 2 * length, &two, 4);  // node 3 numbered 2
    test::spill_bytes(pos.string(), bytes);
    ASSERT_EQ(WriteDwoFile((g_cfDir / "RUMOZE.CFG").string(), nullptr), 1);

    CDwoDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    ASSERT_EQ(messages.boxes.size(), 1u) << messages.boxes.back().text;
    EXPECT_EQ(messages.boxes[0].kind, BoxKind::warning);
    // Named by the chapter's name, and no empty line after it.
    EXPECT_EQ(messages.boxes[0].text,
              "Die RUMO-Datei enthält ungültige Daten:\n"
              "Knoten: Nummer 2 mehrfach, 1 Datensatz durch den letzten gleicher Nummer ersetzt");
    // The later record holds the number: the member runs towards (9, 9, 9), its segment 5 long.
    ASSERT_EQ(doc.project.GetMemberCount(), 1);
    // The new axis is sqrt(243) = 15.59 long, so a segment of 5 ends at t = 0.321, about 2.89
    // along each direction, with y and z negated.
    const double t = 5.0 / std::sqrt(3.0 * 81.0);
    EXPECT_TRUE(same_point(doc.project.members[0].axis.PointAt(1), {9 * t, -9 * t, -9 * t}));
}

TEST_F(DwoDocTest, TheSamplePositionGivesOneMemberPerSegment) {
    const fs::path pos = dir / "portal_frame.rmo";
    fs::copy_file(RUMO_SAMPLE_POSITION, pos);
    // What the store holds of the sample, read on its own.
    ASSERT_EQ(model_read(pos.c_str()), 1);
    int segments = 0;
    // Goes up to the highest number and skips the gaps, for which dbm_get returns false.
    for (int i = 1; i <= dbm_mrec(CHAP_STAB); ++i) {
        StabRecord s;
        if (dbm_get(CHAP_STAB, i, &s)) segments += s.nseg;
    }
    StabRecord first;
    KnotRecord a;
    // After sorting, dbm_sget takes a place in the order and not a record number. The first record
    // in this order is the one expected to become project member 0.
    dbm_sort(CHAP_STAB, "pack");
    ASSERT_TRUE(dbm_sget(CHAP_STAB, 1, &first));
    ASSERT_TRUE(dbm_get(CHAP_KNOT, first.node_a, &a));
    // Emptied so that the document must read the sample itself and cannot profit from the records
    // loaded here.
    dbm_free_chapters();
    ASSERT_GT(segments, 0);

    RTFX_SetCurrentFile(pos.c_str());
    CDwoDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(doc.project.GetMemberCount(), segments);
    EXPECT_TRUE(same_point(doc.project.members[0].axis.PointAt(0), {a.x, -a.y, -a.z}));
    EXPECT_EQ(doc.project.groups.size(), 300u);
}

TEST(DrawHelpers, RoundDecimals) {
    struct Row {
        double x;
        uint16_t n;
        double want;
    };
    // Halves go upwards, for negative values too: -1.25 becomes -1.2 while 2.345 becomes 2.35. At
    // six decimals the step up comes between 0.1234563 and 0.1234564, and a number without
    // decimals to keep stays as it is.
    for (const Row& r : {Row{2.345, 2, 2.35}, Row{-1.25, 1, -1.2}, Row{0.12345678, 6, 0.123457},
                         Row{0.1234563, 6, 0.123456}, Row{0.1234564, 6, 0.123457},
                         Row{-0.12345678, 6, -0.123457}, Row{7, 0, 7}}) {
        EXPECT_DOUBLE_EQ(RoundDecimals(r.x, r.n), r.want) << r.x << " to " << r.n;
    }
}

}  // namespace
}  // namespace rumo
