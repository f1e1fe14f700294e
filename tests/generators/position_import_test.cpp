// Merging another position: fixtures of every old layout (packed by
// tests/data/model_load/make_old_models.py, not by our writer) added with offset 50, each field
// against the same file read on its own; a section name that the position holds with another
// definition; a source that cannot be read; and the sample frame merged and solved like the
// original.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/calc_run.h"
#include "engine/calc_state.h"
#include "generators/position_import.h"
#include "platform/host/plain_file.h"
#include "platform/sections_db/section_db.h"
#include "platform/text/cp1252.h"
#include "store/chapters.h"
#include "store/messages.h"
#include "store/model_file.h"
#include "store/model_load.h"
#include "store/model_rules.h"
#include "store/record_store.h"
#include "store/section_link.h"
#include "tests/generators/gen_fakes.h"
#include "tests/support/odd_files.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

namespace fs = std::filesystem;

// Shared by pi_mapped and pi_merge_with_offset, so the expected and the merged numbers shift
// together: source node 7 must turn up as node 57. The section tests look up 51 and 52 as literals
// and have to follow when this changes.
constexpr int kPiOffset = 50;

std::string pi_fixture(const char* name) {
    return (fs::path(RUMO_TEST_DATA_DIR) / "model_load" / name).string();
}

// The number an object or reference of `ic` gets: its own plus 50; a number outside the
// chapter's range (the fixtures of layouts read as stored hold pattern bytes there) is refused.
int pi_mapped(int nr, int ic) {
    // The range is checked on the source's own number, before the offset is added. A reference of
    // 0 stays 0 and does not become 50, so "none" is still "none" after the merge; 3 becomes 53.
    if (nr < 1 || nr > imp_chapter_limit(ic)) return 0;
    return nr + kPiOffset;
}

std::string pi_name(const char* field, size_t size) {
    return std::string(field_text(field, size));
}

// Records of `ic` in the reference store, in sort order.
template <class R>
std::vector<R> pi_records(const RecordStore& store, int ic) {
    // Sort positions count from 1. A position that cannot be read is left out, so the result can
    // be shorter than nrec says.
    std::vector<R> out;
    for (int i = 1; i <= store.nrec(ic); ++i) {
        R r;
        if (store.sget(ic, i, &r) > 0) out.push_back(r);
    }
    return out;
}

// Adds the file to an empty model with every offset 50 and prefix "A".
void pi_merge_with_offset(FakeGenServices& gen, const std::string& path, int with_loads) {
    // Works on the program's global model, which the dbm_ calls of the tests read afterwards. The
    // function returns void because the ASSERT macros need that; a fatal failure in here ends this
    // helper only, not the calling test.
    model_init(SYS_SPACE_FRAME);
    gen.generate_answer = IMPORT_ADD_ALL;
    // Stands in for the user's entries, and true accepts them. CHAP_LAST has no offset in the
    // list: a load is found by its sort position, and only its target and load case are
    // renumbered.
    gen.insert_answer = [](InsertChoice& c) {
        for (int ic : {CHAP_KOSY, CHAP_GELE, CHAP_MATE, CHAP_QUER, CHAP_KNOT, CHAP_KOPP, CHAP_STAB,
                       CHAP_STLB})
            c.offset[ic] = kPiOffset;
        c.prefix = "A";
        return true;
    };
    // The source has to stay alive until the merge is done, since imp_merge_source works on a
    // reference to it.
    const auto source = imp_read_source(gen, path);
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(imp_ask_mode(gen, SYS_SPACE_FRAME, -1, source->counts()), IMPORT_ADD_ALL);
    imp_merge_source(gen, *source, with_loads);
}

// Bytes of two records from `from` on, leaving the first `skip` ints and the ranges given out.
template <class R>
void pi_expect_bytes(const R& merged, const R& ref, std::vector<std::pair<size_t, size_t>> skip,
                     const char* what) {
    // Comparing bytes also covers the fields that have no expectation of their own. Unlike ==, it
    // takes two NaNs with the same bits as equal and tells 0.0 from -0.0.
    const auto* a = reinterpret_cast<const unsigned char*>(&merged);
    const auto* b = reinterpret_cast<const unsigned char*>(&ref);
    for (size_t i = 0; i < sizeof(R); ++i) {
        bool skipped = false;
        // Ranges are half open and count in bytes: {0, 4} leaves out bytes 0 to 3, and byte 4 is
        // compared again.
        for (const auto& [from, to] : skip) skipped = skipped || (i >= from && i < to);
        if (!skipped) {
            // ASSERT stops at the first differing byte, so a shifted record gives one failure and
            // not one for each byte.
            ASSERT_EQ(a[i], b[i]) << what << " byte " << i;
        }
    }
}

// One chapter's comparison, run after the merge. The check gets the reference store and fetches
// the merged side itself from the global model.
struct PiChapterRow {
    const char* name;
    int chapter;
    std::function<void(const RecordStore& ref)> check;
};

// The checks walk the reference records and look up each one under its mapped number. A chapter
// that is empty in the fixture therefore compares nothing here; records too many are caught by the
// count in the test body.
const PiChapterRow kPiRows[] = {
    {"coordinate_systems", CHAP_KOSY,
     [](const RecordStore& ref) {
         for (const KosyRecord& r : pi_records<KosyRecord>(ref, CHAP_KOSY)) {
             KosyRecord m;
             ASSERT_GT(dbm_get(CHAP_KOSY, pi_mapped(r.nr, CHAP_KOSY), &m), 0) << r.nr;
             EXPECT_EQ(m.nr, pi_mapped(r.nr, CHAP_KOSY));
             pi_expect_bytes(m, r, {{0, 4}}, "KOSY");
         }
     }},
    {"supports_and_hinges", CHAP_GELE,
     [](const RecordStore& ref) {
         for (const GeleRecord& r : pi_records<GeleRecord>(ref, CHAP_GELE)) {
             GeleRecord m;
             ASSERT_GT(dbm_get(CHAP_GELE, pi_mapped(r.nr, CHAP_GELE), &m), 0) << r.nr;
             pi_expect_bytes(m, r, {{0, 4}}, "GELE");
         }
     }},
    {"materials", CHAP_MATE,
     [](const RecordStore& ref) {
         for (const MateRecord& r : pi_records<MateRecord>(ref, CHAP_MATE)) {
             MateRecord m;
             ASSERT_GT(dbm_get(CHAP_MATE, pi_mapped(r.nr, CHAP_MATE), &m), 0) << r.nr;
             // These fields lie within the bytes compared below as well; checked first, they let a
             // failure name the field and not just a byte offset.
             EXPECT_EQ(m.kind, r.kind);
             EXPECT_EQ(m.extra1, r.extra1);
             EXPECT_EQ(m.service_class, r.service_class);
             pi_expect_bytes(m, r, {{0, 4}}, "MATE");
         }
     }},
    {"cross_sections", CHAP_QUER,
     [](const RecordStore& ref) {
         for (const QuerRecord& r : pi_records<QuerRecord>(ref, CHAP_QUER)) {
             QuerRecord m;
             ASSERT_GT(dbm_get(CHAP_QUER, pi_mapped(r.nr, CHAP_QUER), &m), 0) << r.nr;
             // The material is a reference and moves with its own chapter's mapping, so it is
             // checked here, and the byte comparison below leaves out a second range, bytes 8 to
             // 11.
             EXPECT_EQ(m.material, pi_mapped(r.material, CHAP_MATE));
             EXPECT_EQ(pi_name(m.name, sizeof m.name), pi_name(r.name, sizeof r.name));
             pi_expect_bytes(m, r, {{0, 4}, {8, 12}}, "QUER");
         }
     }},
    {"nodes", CHAP_KNOT,
     [](const RecordStore& ref) {
         for (const KnotRecord& r : pi_records<KnotRecord>(ref, CHAP_KNOT)) {
             KnotRecord m;
             ASSERT_GT(dbm_get(CHAP_KNOT, pi_mapped(r.nr, CHAP_KNOT), &m), 0) << r.nr;
             // The two references are mapped through different chapters, each with its own limit.
             // Coordinates and mass are compared exactly, because the merge must copy them and not
             // recompute them.
             EXPECT_EQ(m.kosy, pi_mapped(r.kosy, CHAP_KOSY));
             EXPECT_EQ(m.support, pi_mapped(r.support, CHAP_GELE));
             EXPECT_EQ(m.x, r.x);
             EXPECT_EQ(m.y, r.y);
             EXPECT_EQ(m.z, r.z);
             EXPECT_EQ(m.mass, r.mass);
             EXPECT_EQ(std::memcmp(&m.grp, &r.grp, sizeof m.grp), 0);
             // Expected to be 0 even though this merge brings the loads along: the source's count
             // is not carried over.
             EXPECT_EQ(m.load_count, 0);
         }
     }},
    {"couplings", CHAP_KOPP,
     [](const RecordStore& ref) {
         for (const KoppRecord& r : pi_records<KoppRecord>(ref, CHAP_KOPP)) {
             KoppRecord m;
             ASSERT_GT(dbm_get(CHAP_KOPP, pi_mapped(r.nr, CHAP_KOPP), &m), 0) << r.nr;
             EXPECT_EQ(m.node_a, pi_mapped(r.node_a, CHAP_KNOT));
             EXPECT_EQ(m.node_b, pi_mapped(r.node_b, CHAP_KNOT));
             EXPECT_EQ(m.kosy, pi_mapped(r.kosy, CHAP_KOSY));
             EXPECT_EQ(m.hinge, pi_mapped(r.hinge, CHAP_GELE));
             EXPECT_EQ(m.hinge_pos, r.hinge_pos);
             EXPECT_EQ(m.dist, r.dist);
             for (int k = 0; k < 9; ++k) EXPECT_EQ(m.rot[k], r.rot[k]);
             // The expected name comes from the import's own imp_prefixed_name, so this checks
             // that the name is prefixed with "A", not how prefix and name are joined.
             EXPECT_EQ(pi_name(m.name, sizeof m.name),
                       imp_prefixed_name("A", pi_name(r.name, sizeof r.name), 15));
             EXPECT_FALSE(m.grp.is_new_object());
         }
     }},
    {"members", CHAP_STAB,
     [](const RecordStore& ref) {
         for (const StabRecord& r : pi_records<StabRecord>(ref, CHAP_STAB)) {
             StabRecord m;
             ASSERT_GT(dbm_get(CHAP_STAB, pi_mapped(r.nr, CHAP_STAB), &m), 0) << r.nr;
             EXPECT_EQ(m.node_a, pi_mapped(r.node_a, CHAP_KNOT));
             EXPECT_EQ(m.node_b, pi_mapped(r.node_b, CHAP_KNOT));
             EXPECT_EQ(m.hinge_a, pi_mapped(r.hinge_a, CHAP_GELE));
             EXPECT_EQ(m.hinge_b, pi_mapped(r.hinge_b, CHAP_GELE));
             // A stored count above MAX_SEGMENTS must come out cut to MAX_SEGMENTS. The loop below
             // runs to the merged count, so it stays within the segment arrays of both records.
             EXPECT_EQ(m.nseg, std::min(r.nseg, MAX_SEGMENTS));
             for (int k = 0; k < m.nseg; ++k) {
                 // Each segment refers to its own cross section, so every entry in use has to be
                 // renumbered, not just the first one.
                 EXPECT_EQ(m.seg_quer[k], pi_mapped(r.seg_quer[k], CHAP_QUER)) << k;
                 EXPECT_EQ(m.seg_len[k], r.seg_len[k]) << k;
             }
             EXPECT_EQ(m.length, r.length);
             EXPECT_EQ(m.phi_x, r.phi_x);
             EXPECT_EQ(pi_name(m.name, sizeof m.name),
                       imp_prefixed_name("A", pi_name(r.name, sizeof r.name), 15));
             EXPECT_FALSE(m.grp.is_new_object());
         }
     }},
    {"loads", CHAP_LAST,
     [](const RecordStore& ref) {
         const auto loads = pi_records<LastRecord>(ref, CHAP_LAST);
         // Loads are paired by sort position, so the merge has to keep their order. The count must
         // match before the loop, or position i would compare unrelated loads.
         ASSERT_EQ(dbm_nrec(CHAP_LAST), static_cast<int>(loads.size()));
         for (size_t i = 0; i < loads.size(); ++i) {
             const LastRecord& r = loads[i];
             LastRecord m;
             ASSERT_GT(dbm_sget(CHAP_LAST, static_cast<int>(i) + 1, &m), 0);
             // The kind of target decides which chapter the number belongs to: nodes for
             // LOAD_ON_NODE, otherwise members. Target 2 becomes 52 either way, but the two
             // chapters' limits are looked up separately.
             EXPECT_EQ(m.target,
                       pi_mapped(r.target, r.target_kind == LOAD_ON_NODE ? CHAP_KNOT : CHAP_STAB));
             EXPECT_EQ(m.lc, pi_mapped(r.lc, CHAP_STLB));
             EXPECT_EQ(m.type, r.type);
             EXPECT_EQ(m.ref, r.ref);
             EXPECT_EQ(m.a, r.a);
             EXPECT_EQ(m.b, r.b);
             EXPECT_EQ(m.x, r.x);
             EXPECT_EQ(m.z, r.z);
         }
     }},
    {"load_cases", CHAP_STLB,
     [](const RecordStore& ref) {
         for (const StlbRecord& r : pi_records<StlbRecord>(ref, CHAP_STLB)) {
             StlbRecord m;
             ASSERT_GT(dbm_get(CHAP_STLB, pi_mapped(r.nr, CHAP_STLB), &m), 0) << r.nr;
             EXPECT_EQ(pi_name(m.name, sizeof m.name),
                       imp_prefixed_name("A", pi_name(r.name, sizeof r.name), 23));
             // Renumbered, the load case keeps its classification.
             EXPECT_EQ(m.action, r.action);
             EXPECT_EQ(m.load_group, r.load_group);
             EXPECT_EQ(m.load_cat, r.load_cat);
             EXPECT_EQ(m.kled, r.kled);
             // A fixed 1 and not r.output: the merged load case has this value whatever the source
             // holds.
             EXPECT_EQ(m.output, 1);
         }
     }},
};

struct PiFileRow {
    const char* name;
    const char* file;
};

// GoogleTest finds this overload through the type's namespace, so it must stay in the same one as
// PiFileRow. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const PiFileRow& row, std::ostream* os) {
    *os << row.name;
}

class PositionMerge : public ::testing::TestWithParam<PiFileRow> {};

TEST_P(PositionMerge, EveryFieldFollowsItsObjects) {
    test::RecordingMessages boxes;
    const std::string path = pi_fixture(GetParam().file);
    // The reference goes into a store of its own, because the global model is cleared and filled
    // by the merge that follows.
    RecordStore ref;
    ASSERT_EQ(model_read_into(ref, path.c_str()), 1);
    FakeGenServices gen;
    pi_merge_with_offset(gen, path, 1);
    for (const PiChapterRow& row : kPiRows) {
        // The checks are lambdas in a table, so the trace adds to each failure which chapter was
        // being compared.
        SCOPED_TRACE(row.name);
        // The loads row asserts its own count, since its pairing depends on it.
        if (row.chapter != CHAP_LAST) {
            EXPECT_EQ(dbm_nrec(row.chapter), ref.nrec(row.chapter));
        }
        row.check(ref);
    }
    // One refresh for the whole merge, not one for each chapter.
    EXPECT_EQ(gen.refreshes, 1);
    // The main group is named after the file.
    AgrpRecord main;
    // The record number is one above new_group, so a new_group of 0 means record 1. For v1.rmo the
    // expected name is "A_v1", the prefix and the file name without its extension.
    dbm_get(CHAP_AGRP, gen.state.new_group + 1, &main);
    EXPECT_EQ(pi_name(main.name, sizeof main.name),
              "A_" + fs::path(GetParam().file).stem().string());
}

INSTANTIATE_TEST_SUITE_P(Files, PositionMerge,
                         ::testing::Values(PiFileRow{"version1", "v1.rmo"},
                                           PiFileRow{"version1_old", "v1_old.rmo"},
                                           PiFileRow{"version2", "v2.rmo"},
                                           PiFileRow{"version3", "v3.rmo"},
                                           PiFileRow{"indexed", "old_indexed.rdb"}),
                         GenRowName{});

TEST(PositionMergeLoads, SystemOnlyLeavesLoadsAndLoadCases) {
    test::RecordingMessages boxes;
    FakeGenServices gen;
    pi_merge_with_offset(gen, pi_fixture("v2.rmo"), 0);
    // Members must have arrived; otherwise the two zeros below would also hold for a merge that
    // did nothing.
    EXPECT_GT(dbm_nrec(CHAP_STAB), 0);
    EXPECT_EQ(dbm_nrec(CHAP_LAST), 0);
    EXPECT_EQ(dbm_nrec(CHAP_STLB), 0);
}

TEST(PositionMergeFailure, AnUnreadableSourceIsReportedBeforeAnythingIsAsked) {
    test::TempDir dir;
    const fs::path bad = dir / "kaputt.rmo";
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the import opens it.
    std::ofstream(bad, std::ios::binary) << "not a model";
    model_init(SYS_PLANE_FRAME);
    KnotRecord k;
    k.nr = 3;
    dbm_put(CHAP_KNOT, 3, &k);
    // Taken after the node is stored, so the comparison below covers a model that has something to
    // lose.
    const std::string before = gen_store_bytes();
    FakeGenServices gen;
    test::RecordingMessages boxes;
    EXPECT_EQ(imp_read_model(gen, bad.string(), 1), -1);
    // No recorded flags means the question for the import mode was never reached, and no undo step
    // was pushed for an import that did not happen.
    EXPECT_TRUE(gen.generate_flags.empty());
    EXPECT_EQ(gen.undo_pushes, 0);
    EXPECT_EQ(gen_store_bytes(), before);
    ASSERT_EQ(gen.messages.size(), 1u);
    EXPECT_NE(gen.messages[0].find("kann nicht gelesen werden"), std::string::npos);
}

class PositionMergeOddSource : public ::testing::TestWithParam<test::OddFile> {};

// A source that is no plain file is refused in one message that names it and says why, with no
// box of the reader's own besides; nothing is asked and the model stays as it was.
TEST_P(PositionMergeOddSource, IsRefusedInOneMessageWithTheReason) {
    test::TempDir dir;
    const fs::path odd = dir / "Quelle.rmo";
    test::make_odd_file(odd, GetParam());
    model_init(SYS_PLANE_FRAME);
    KnotRecord k;
    k.nr = 3;
    dbm_put(CHAP_KNOT, 3, &k);
    const std::string before = gen_store_bytes();
    test::RecordingMessages boxes;
    msg_out('I', "rumo");  // the store's boxes on, as in the program
    FakeGenServices gen;
    EXPECT_EQ(imp_read_model(gen, odd.string(), 1), -1);
    EXPECT_TRUE(gen.questions.empty());
    EXPECT_EQ(gen_store_bytes(), before);
    // The texts are gathered beforehand so that a failure shows every box, not just that there was
    // one.
    std::string all;
    for (const auto& b : boxes.boxes) all += b.text + "\n";
    EXPECT_TRUE(boxes.boxes.empty()) << all;
    ASSERT_EQ(gen.messages.size(), 1u);
    EXPECT_NE(gen.messages[0].find(odd.string()), std::string::npos) << gen.messages[0];
    EXPECT_NE(gen.messages[0].find(kNotPlainFile), std::string::npos) << gen.messages[0];
}

INSTANTIATE_TEST_SUITE_P(Kinds, PositionMergeOddSource, ::testing::ValuesIn(test::kOddFiles),
                         [](const auto& kind) { return test::odd_file_name(kind.param); });

// The sample cut short: its directory says more records than the file holds.
fs::path pi_cut_sample(const fs::path& dir, size_t bytes) {
    std::ifstream in(RUMO_SAMPLE_POSITION, std::ios::binary);
    // The extra parentheses around the first iterator are needed: without them the line would
    // declare a function named whole.
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // EXPECT and not ASSERT, because this function returns a value. If the sample were shorter,
    // substr would just give all of it, and the file would not be cut at all.
    EXPECT_GT(whole.size(), bytes);
    const fs::path cut = dir / ("cut" + std::to_string(bytes) + ".rmo");
    std::ofstream(cut, std::ios::binary) << whole.substr(0, bytes);
    return cut;
}

// The parameter is the number of bytes kept from the start of the sample.
class PositionMergeCut : public ::testing::TestWithParam<size_t> {};

// A source that lost records at its end is named with what it lost, and without the user's yes
// nothing is asked further or changed; with it, what was read comes in.
TEST_P(PositionMergeCut, LostRecordsAreNamedAndMergedOnlyWithTheUsersYes) {
    test::TempDir dir;
    const fs::path cut = pi_cut_sample(dir.path(), GetParam());
    model_init(SYS_PLANE_FRAME);
    // Three nodes of the position's own, with different x, so that a record lost, added or
    // replaced would show in the byte comparison.
    for (int n : {1, 2, 3}) {
        KnotRecord k;
        k.nr = n;
        k.x = n;
        dbm_put(CHAP_KNOT, n, &k);
    }
    const std::string before = gen_store_bytes();
    test::RecordingMessages boxes;
    msg_out('I', "rumo");  // the store's boxes on, as in the program
    FakeGenServices no;
    // The user's no. The import must then end with -1 after this one question, before it asks for
    // the mode or pushes an undo step.
    no.ask_answer = false;
    EXPECT_EQ(imp_read_model(no, cut.string(), 1), -1);
    ASSERT_EQ(no.questions.size(), 1u);
    const std::string& q = no.questions[0];
    EXPECT_NE(q.find("konnte nicht vollständig gelesen werden"), std::string::npos) << q;
    EXPECT_NE(q.find(cut.string()), std::string::npos) << q;
    // The complete sample has 4 nodes and 3 members. Both cut lengths lose all of them, so the
    // same counts are expected for 600 and for 1200 bytes.
    EXPECT_NE(q.find("Knoten: 0 Datensätze gelesen, 4 am Dateiende verloren"), std::string::npos)
        << q;
    EXPECT_NE(q.find("Stäbe: 0 Datensätze gelesen, 3 am Dateiende verloren"), std::string::npos)
        << q;
    EXPECT_TRUE(no.generate_flags.empty());
    EXPECT_EQ(no.undo_pushes, 0);
    EXPECT_EQ(gen_store_bytes(), before);
    // The question is the only box: the reader's own warning is not shown as well.
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes[0].text;
    EXPECT_TRUE(no.messages.empty());
    messages_reset();

    // The user's yes: the source is taken with what it holds.
    FakeGenServices yes;
    // Relies on the fake answering yes unless told otherwise. Only the source is read here;
    // nothing is merged into the model.
    const std::unique_ptr<PositionSource> source = imp_read_source(yes, cut.string());
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(yes.questions.size(), 1u);
    // An accepted source may be empty in a chapter: the directory announced 4 nodes, but the store
    // reports the 0 that were read.
    EXPECT_EQ(source->store->nrec(CHAP_KNOT), 0);
}

INSTANTIATE_TEST_SUITE_P(Sample, PositionMergeCut, ::testing::Values(size_t{600}, size_t{1200}),
                         [](const ::testing::TestParamInfo<size_t>& row) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, and each must be unique; the length gives both.
                             return "cut_to_" + std::to_string(row.param) + "_bytes";
                         });

TEST(PositionMergeComplete, ACompleteSourceAsksNothing) {
    test::TempDir dir;
    const fs::path sample = dir / "portal_frame.rmo";
    fs::copy_file(RUMO_SAMPLE_POSITION, sample);
    FakeGenServices gen;
    test::RecordingMessages boxes;
    const std::unique_ptr<PositionSource> source = imp_read_source(gen, sample.string());
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(gen.questions.empty());
    EXPECT_TRUE(gen.messages.empty());
    EXPECT_EQ(source->store->nrec(CHAP_KNOT), 4);
}

// A source position whose input value lies past what the input takes is refused before anything
// is asked, with the object, the field and the value in a short form; the model stays as it was.
// A value just inside comes along.
struct PiLimitRow {
    const char* name;
    std::function<void(RecordStore&)> change;  // on the source of two nodes, a member, a load
    const char* named;                         // the line naming the value; nullptr: taken
};

void PrintTo(const PiLimitRow& row, std::ostream* os) {
    *os << row.name;
}

// Reads a record, lets f change it and writes it back, so that all other fields stay as the test
// set them up. R has to be named in the call, because it cannot be deduced from a lambda. If the
// record is missing, nothing is written.
template <class R>
void pi_change(RecordStore& src, int ic, int nr, const std::function<void(R&)>& f) {
    R r;
    ASSERT_GT(src.get(ic, nr, &r), 0);
    f(r);
    src.put(ic, nr, &r);
}

// Rows come in on both sides of a limit: 1e37 is taken as a coordinate and 2e37 refused, while a
// material's E is still taken at 3.4e38. A change to the limits has to move these values with
// them.
const PiLimitRow kPiLimitRows[] = {
    {"node_x_1e300",
     [](RecordStore& s) {
         pi_change<KnotRecord>(s, CHAP_KNOT, 2, [](KnotRecord& k) { k.x = 1e300; });
     },
     "Knoten 2, x: 1e+300"},
    {"node_z_minus_infinity",
     [](RecordStore& s) {
         pi_change<KnotRecord>(s, CHAP_KNOT, 1, [](KnotRecord& k) { k.z = -HUGE_VAL; });
     },
     "Knoten 1, z: -inf"},
    {"node_y_nan",
     [](RecordStore& s) {
         // NaN compares false with everything, so a plain test for "greater than the limit" would
         // let it through; this row requires it to be named like the others.
         pi_change<KnotRecord>(s, CHAP_KNOT, 1, [](KnotRecord& k) { k.y = std::nan(""); });
     },
     "Knoten 1, y: nan"},
    {"node_x_past_the_coordinate_limit",
     [](RecordStore& s) {
         pi_change<KnotRecord>(s, CHAP_KNOT, 2, [](KnotRecord& k) { k.x = 2e37; });
     },
     "Knoten 2, x: 2e+37"},
    {"node_x_just_inside",
     [](RecordStore& s) {
         pi_change<KnotRecord>(s, CHAP_KNOT, 2, [](KnotRecord& k) { k.x = 1e37; });
     },
     nullptr},
    {"material_e_infinite",
     [](RecordStore& s) {
         pi_change<MateRecord>(s, CHAP_MATE, 1, [](MateRecord& m) { m.E = HUGE_VAL; });
     },
     "Material 1, E: inf"},
    {"material_e_just_inside",
     [](RecordStore& s) {
         pi_change<MateRecord>(s, CHAP_MATE, 1, [](MateRecord& m) { m.E = 3.4e38; });
     },
     nullptr},
    {"segment_length_infinite",
     [](RecordStore& s) {
         // The segment length is a float, hence the float infinity. Index 0 appears in the message
         // as L.1, counted from 1.
         pi_change<StabRecord>(s, CHAP_STAB, 1, [](StabRecord& m) {
             m.seg_len[0] = std::numeric_limits<float>::infinity();
         });
     },
     "Stab 1, L.1: inf"},
    {"load_value_1e39",
     [](RecordStore& s) {
         // A load is fetched and stored by sort position, not by number, so pi_change does not fit
         // here.
         LastRecord l;
         ASSERT_GT(s.sget(CHAP_LAST, 1, &l), 0);
         l.x = 1e39;
         s.sput(CHAP_LAST, 1, &l);
     },
     "Last 1, X: 1e+39"},
};

class PositionMergeLimit : public ::testing::TestWithParam<PiLimitRow> {};

TEST_P(PositionMergeLimit, AValuePastTheInputIsNamedAndNothingChanges) {
    test::TempDir dir;
    // The source is built in a store of its own, apart from the global model that must stay
    // unchanged.
    RecordStore src;
    model_init(src, SYS_SPACE_FRAME);
    for (int nr : {1, 2}) {
        KnotRecord k;
        k.nr = nr;
        // The nodes lie at x = 4 and x = 8, which agrees with the member's single segment of
        // length 4 below.
        k.x = nr * 4.0;
        src.put(CHAP_KNOT, nr, &k);
    }
    MateRecord mat;
    mat.nr = 1;
    mat.E = 210000;
    src.put(CHAP_MATE, 1, &mat);
    StabRecord m;
    m.nr = 1;
    m.node_a = 1;
    m.node_b = 2;
    m.nseg = 1;
    m.seg_len[0] = 4;
    src.put(CHAP_STAB, 1, &m);
    StlbRecord lc;
    lc.nr = 1;
    src.put(CHAP_STLB, 1, &lc);
    LastRecord load;
    load.target_kind = LOAD_ON_NODE;
    load.target = 2;
    load.lc = 1;
    load.x = 10;
    // The load is stored under number 0; after the sort below it is reached at sort position 1, as
    // the load row does.
    src.put(CHAP_LAST, 0, &load);
    // Sorting has to come before the row's change, because the load row addresses its record by
    // sort position.
    for (int ic : {CHAP_KNOT, CHAP_MATE, CHAP_STAB, CHAP_STLB, CHAP_LAST}) src.sort(ic, "pack");
    GetParam().change(src);
    const fs::path path = dir / "quelle.rmo";
    // The writer must accept the extreme value, so that the refusal further down comes from the
    // import and not from a file that was never written.
    ASSERT_EQ(write_model_file(src, path.string()), 1);

    model_init(SYS_SPACE_FRAME);
    KnotRecord ours;
    ours.nr = 7;
    ours.x = 1;
    dbm_put(CHAP_KNOT, 7, &ours);
    const std::string before = gen_store_bytes();
    FakeGenServices gen;
    gen.generate_answer = IMPORT_ADD_ALL;
    test::RecordingMessages boxes;
    const std::unique_ptr<PositionSource> source = imp_read_source(gen, path.string());
    // A row without an expected line ends here: the source was taken and nothing was reported. All
    // that follows is about refusal.
    if (!GetParam().named) {
        ASSERT_NE(source, nullptr) << ::testing::PrintToString(gen.messages);
        EXPECT_TRUE(gen.messages.empty());
        return;
    }
    EXPECT_EQ(source, nullptr);
    EXPECT_TRUE(gen.generate_flags.empty());
    EXPECT_EQ(gen.undo_pushes, 0);
    EXPECT_EQ(gen_store_bytes(), before);
    ASSERT_EQ(gen.messages.size(), 1u);
    const std::string& text = gen.messages[0];
    EXPECT_NE(text.find("wird nicht importiert, das Modell bleibt unverändert"), std::string::npos)
        << text;
    // With line breaks added around it, the expected text must fill a whole indented line, so
    // "Knoten 2, x: 1e+300" would not match a longer value. The break appended to the text lets
    // the last line match too.
    EXPECT_NE((text + "\n").find(std::string("\n  ") + GetParam().named + "\n"), std::string::npos)
        << text;
    // The whole path (imp_read_model, as the menu runs it) changes nothing either.
    EXPECT_EQ(imp_read_model(gen, path.string(), 1), -1);
    EXPECT_EQ(gen_store_bytes(), before);
}

INSTANTIATE_TEST_SUITE_P(Values, PositionMergeLimit, ::testing::ValuesIn(kPiLimitRows),
                         GenRowName{});

// A source position with one section "HEB 200" whose definition differs from the position's.
class PositionMergeSections : public ::testing::Test {
  protected:
    // The project database is a global handle, so it is closed and set back to -1 for the next
    // test. TearDown also runs after a fatal failure, and before dir_ removes the folder holding
    // the file.
    void TearDown() override {
        if (g_section_db.project >= 0) TEQ_DB_Close(g_section_db.project);
        g_section_db.project = -1;
    }
    test::TempDir dir_;
};

TEST_F(PositionMergeSections, AClashingSectionKeepsBothDefinitionsApart) {
    // The first value is the same in all three entries, so only the bytes make the definitions
    // differ.
    const SectionEntry ours{1, {std::byte{1}, std::byte{2}}};
    const SectionEntry theirs{1, {std::byte{3}, std::byte{4}, std::byte{5}}};
    const SectionEntry fresh{1, {std::byte{9}}};
    // The source: a section record using "HEB 200" and "Neu", both in its database.
    RecordStore src;
    model_init(src, SYS_PLANE_FRAME);
    for (int nr : {1, 2}) {
        QuerRecord q;
        q.nr = nr;
        q.IQT = 100;
        set_field_text(q.name, sizeof q.name, nr == 1 ? "HEB 200" : "Neu");
        src.put(CHAP_QUER, nr, &q);
    }
    src.sort(CHAP_QUER, "pack");
    const fs::path model = dir_ / "quelle.rmo";
    ASSERT_EQ(write_model_file(src, model.string()), 1);
    // The database is created at the path derived from the model's, which is where the import
    // looks for the definitions belonging to that model.
    const int teq = TEQ_DB_Open(section_db_path(model.string()), TEQ_DB_CREATE);
    ASSERT_GE(teq, 0);
    // Keys in the database carry a leading backslash; the names in the section records do not.
    TEQ_DB_AddProject(teq, "\\HEB 200", theirs);
    TEQ_DB_AddProject(teq, "\\Neu", fresh);
    // Saved and closed before the merge, which opens the file by its path.
    ASSERT_EQ(TEQ_DB_Save(teq, section_db_path(model.string())), 0);
    TEQ_DB_Close(teq);

    // The position's own database, made the global project handle, because the merge adds
    // definitions there.
    g_section_db.project = TEQ_DB_Open((dir_ / "ziel.teq").string(), TEQ_DB_CREATE);
    ASSERT_GE(g_section_db.project, 0);
    TEQ_DB_AddProject(g_section_db.project, "\\HEB 200", ours);
    test::RecordingMessages boxes;
    FakeGenServices gen;
    pi_merge_with_offset(gen, model.string(), 0);

    SectionEntry got;
    // The position's definition must survive under its name, while the source's goes to the
    // prefixed one. "Neu" clashes with nothing and so keeps its name despite the prefix.
    ASSERT_EQ(TEQ_DB_GetProject(g_section_db.project, "\\HEB 200", got), 0);
    EXPECT_EQ(got, ours);
    ASSERT_EQ(TEQ_DB_GetProject(g_section_db.project, "\\A_HEB 200", got), 0);
    EXPECT_EQ(got, theirs);
    ASSERT_EQ(TEQ_DB_GetProject(g_section_db.project, "\\Neu", got), 0);
    EXPECT_EQ(got, fresh);
    QuerRecord q;
    // Source sections 1 and 2 are now 51 and 52. The record of the clashing one must carry the new
    // name, or it would point to the position's definition instead of its own.
    ASSERT_GT(dbm_get(CHAP_QUER, 51, &q), 0);
    EXPECT_EQ(pi_name(q.name, sizeof q.name), "A_HEB 200");
    ASSERT_GT(dbm_get(CHAP_QUER, 52, &q), 0);
    EXPECT_EQ(pi_name(q.name, sizeof q.name), "Neu");
    ASSERT_EQ(gen.messages.size(), 1u);
    EXPECT_NE(gen.messages[0].find("HEB 200 -> A_HEB 200"), std::string::npos) << gen.messages[0];
}

// A folder, a pipe nobody writes into or a link to an endless device in place of the source's
// section database: the records come in without their definitions, and one message names the
// database and why; nothing blocks or runs away.
class PositionMergeOddSections : public ::testing::TestWithParam<test::OddFile> {
  protected:
    void TearDown() override {
        if (g_section_db.project >= 0) TEQ_DB_Close(g_section_db.project);
        g_section_db.project = -1;
    }
    test::TempDir dir_;
};

TEST_P(PositionMergeOddSections, RecordsComeWithoutDefinitionsAndTheReasonIsNamed) {
    RecordStore src;
    model_init(src, SYS_PLANE_FRAME);
    QuerRecord q;
    q.nr = 1;
    q.IQT = 100;
    set_field_text(q.name, sizeof q.name, "HEB 200");
    src.put(CHAP_QUER, 1, &q);
    src.sort(CHAP_QUER, "pack");
    const fs::path model = dir_ / "quelle.rmo";
    ASSERT_EQ(write_model_file(src, model.string()), 1);
    // Derived from the model's path, so the odd file stands exactly where the import expects the
    // database.
    const fs::path teq = section_db_path(model.string());
    test::make_odd_file(teq, GetParam());

    g_section_db.project = TEQ_DB_Open((dir_ / "ziel.teq").string(), TEQ_DB_CREATE);
    ASSERT_GE(g_section_db.project, 0);
    test::RecordingMessages boxes;
    FakeGenServices gen;
    pi_merge_with_offset(gen, model.string(), 0);

    QuerRecord got;
    ASSERT_GT(dbm_get(CHAP_QUER, 51, &got), 0);
    // Without a clash the name stays unprefixed, and the record arrives even though its definition
    // does not.
    EXPECT_EQ(pi_name(got.name, sizeof got.name), "HEB 200");
    SectionEntry entry;
    // A return other than 0 means there is no such entry: nothing was added to the position's
    // database.
    EXPECT_NE(TEQ_DB_GetProject(g_section_db.project, "\\HEB 200", entry), 0);
    ASSERT_EQ(gen.messages.size(), 1u) << ::testing::PrintToString(gen.messages);
    // rfind with position 0 can match only at the very start, so this requires the message to
    // begin with the sentence naming the database.
    EXPECT_EQ(gen.messages[0].rfind(
                  "Die Querschnittsdatenbank " + teq.string() + " kann nicht gelesen werden:\n", 0),
              0u)
        << gen.messages[0];
    EXPECT_NE(gen.messages[0].find(kNotPlainFile), std::string::npos) << gen.messages[0];
    EXPECT_NE(gen.messages[0].find("Die Querschnitte werden ohne ihre Definitionen übernommen."),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PositionMergeOddSections, ::testing::ValuesIn(test::kOddFiles),
                         [](const auto& kind) { return test::odd_file_name(kind.param); });

std::vector<std::string> pi_texts(const test::RecordingMessages& boxes) {
    std::vector<std::string> t;
    for (const auto& b : boxes.boxes) t.push_back(b.text);
    return t;
}

// The sample frame solved as loaded and as merged into an empty model: the same results.
class PositionMergeSolve : public ::testing::Test {
  protected:
    // The profile database is needed by both calculations. If it does not open, GoogleTest skips
    // the test body but still runs TearDown.
    void SetUp() override {
        g_section_db.global = TEQ_DB_Open(RUMO_PROFILE_DB, TEQ_DB_OPEN);
        ASSERT_GE(g_section_db.global, 0);
    }
    void TearDown() override {
        // The section objects are released first, while both databases are still open.
        section_objects_release();
        for (int* db : {&g_section_db.project, &g_section_db.global}) {
            if (*db >= 0) TEQ_DB_Close(*db);
            *db = -1;
        }
        dbm_free_chapters();
    }

    // Node results of every node and load case after a linear calculation of the program's model.
    static std::vector<ResultRecord> solve() {
        // The order matters: sections are updated first, then the header is loaded, and its
        // self-weight load case is synchronised before calc_run uses the model.
        sections_update();
        dbm_get(CHAP_RUMO, 1, &g_calc_header);
        SystemRecord sys = g_calc_header;
        lastfall_sync(sys.self_weight_lc);
        // EXPECT, because a function returning a value cannot use ASSERT. After a failed run the
        // results present are still collected, and the comparison in the test shows the rest.
        EXPECT_EQ(calc_run(RUN_LINEAR), RUN_OK);
        std::vector<ResultRecord> out;
        // Runs over record numbers up to the highest one and skips those that cannot be read, so
        // gaps do no harm.
        for (int i = 1; i <= dbm_mrec(CHAP_EVLB); ++i) {
            ResultRecord r;
            if (dbm_get(CHAP_EVLB, i, &r) > 0) out.push_back(r);
        }
        return out;
    }
};

TEST_F(PositionMergeSolve, TheMergedSampleSolvesLikeTheOriginal) {
    test::RecordingMessages boxes;
    test::TempDir dir;
    const fs::path sample = dir / "portal_frame.rmo";
    fs::copy_file(RUMO_SAMPLE_POSITION, sample);
    g_section_db.project = TEQ_DB_Open((dir / "original.teq").string(), TEQ_DB_CREATE);
    ASSERT_EQ(model_read(sample.string().c_str()), 1);
    // The results are copied out of the global model here, since model_init and the merge below
    // replace it.
    const std::vector<ResultRecord> original = solve();
    ASSERT_FALSE(original.empty()) << ::testing::PrintToString(pi_texts(boxes));

    TEQ_DB_Close(g_section_db.project);
    // A fresh database, so the merged run cannot find definitions left by the first one.
    g_section_db.project = TEQ_DB_Open((dir / "merged.teq").string(), TEQ_DB_CREATE);
    FakeGenServices gen;
    gen.generate_answer = IMPORT_ADD_ALL;
    // The offsets stay as offered and the prefix is emptied, so in an empty model the objects are
    // expected to keep their numbers; the comparison of obj below depends on that.
    gen.insert_answer = [](InsertChoice& c) {
        c.prefix.clear();
        return true;
    };
    model_init(SYS_PLANE_FRAME);
    SystemRecord sys;
    RecordStore ref;
    // The system record is taken from the sample and put into the empty model before the import,
    // so that both calculations start from the same settings; solve reads this record as its
    // header.
    ASSERT_EQ(model_read_into(ref, sample.string().c_str()), 1);
    ref.get(CHAP_RUMO, 1, &sys);
    dbm_put(CHAP_RUMO, 1, &sys);
    ASSERT_GE(imp_read_model(gen, sample.string(), 1), 0);
    const std::vector<ResultRecord> merged = solve();
    // Must hold before the loop, which uses one index for both vectors.
    ASSERT_EQ(merged.size(), original.size());
    for (size_t i = 0; i < merged.size(); ++i) {
        EXPECT_EQ(merged[i].kind, original[i].kind);
        EXPECT_EQ(merged[i].obj, original[i].obj);
        // The tolerance is relative above 1 and absolute below: 5000 may differ by 5e-9, 0.001 by
        // 1e-12. That leaves room for rounding, not for a changed model.
        for (int k = 0; k < 26; ++k)
            EXPECT_NEAR(merged[i].val[k], original[i].val[k],
                        1e-12 * std::max(1.0, std::fabs(original[i].val[k])))
                << "result " << i << " value " << k;
    }
}

}  // namespace
}  // namespace rumo
