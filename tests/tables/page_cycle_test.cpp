// The page life of the table input's sheet: made and loaded on first showing, loaded on every
// later showing, saved when left; at close the active page and the pages changed since their last
// save write back, and no stale page does.
#include "tables/page_cycle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rumo::tables {
namespace {

// Records every hook call as "c0", "l0", "s0"; pages listed in `refuse` refuse to save.
struct CycleLog {
    std::vector<std::string> calls;
    std::vector<int> refuse;
    PageCycle make(int count) {
        return PageCycle(count, {[this](int p) { calls.push_back("c" + std::to_string(p)); },
                                 [this](int p) { calls.push_back("l" + std::to_string(p)); },
                                 [this](int p) {
                                     calls.push_back("s" + std::to_string(p));
                                     for (int r : refuse)
                                         if (r == p) return false;
                                     return true;
                                 }});
    }
    std::string take() {
        std::string out;
        for (const std::string& c : calls) out += (out.empty() ? "" : " ") + c;
        calls.clear();
        return out;
    }
};

TEST(PageCycle, FirstShowingMakesAndLoadsLaterShowingsLoadLeavingSaves) {
    CycleLog log;
    PageCycle cycle = log.make(8);
    ASSERT_TRUE(cycle.activate(0));
    EXPECT_EQ(log.take(), "c0 l0");
    ASSERT_TRUE(cycle.activate(4));
    EXPECT_EQ(log.take(), "s0 c4 l4");
    ASSERT_TRUE(cycle.activate(0));
    EXPECT_EQ(log.take(), "s4 l0") << "made once, loaded on every activation";
    ASSERT_TRUE(cycle.activate(0));
    EXPECT_EQ(log.take(), "") << "the active page again changes nothing";
    EXPECT_FALSE(cycle.activate(8));
    EXPECT_FALSE(cycle.activate(-1));
    EXPECT_EQ(cycle.active(), 0);
    EXPECT_TRUE(cycle.created(4));
    EXPECT_FALSE(cycle.created(7));
}

// A page that was left saved then; at close it must not write its old rows back over references
// that another page has rewritten in the store since.
TEST(PageCycle, CloseSavesTheActivePageAndOnlyPagesChangedSinceTheirLastSave) {
    CycleLog log;
    PageCycle cycle = log.make(8);
    cycle.activate(4);
    cycle.activate(6);
    cycle.activate(3);
    log.take();
    ASSERT_TRUE(cycle.close());
    EXPECT_EQ(log.take(), "s3") << "pages 4 and 6 are stale and stay quiet";

    // A page changed while it was not shown (the material page writes at once, generators
    // reload) saves as well; marking a page never made is ignored.
    cycle.mark_modified(6);
    cycle.mark_modified(7);
    ASSERT_TRUE(cycle.close());
    EXPECT_EQ(log.take(), "s3 s6");
    EXPECT_FALSE(cycle.modified(6));
    ASSERT_TRUE(cycle.close());
    EXPECT_EQ(log.take(), "s3");
}

TEST(PageCycle, APageThatRefusesToSaveIsKept) {
    CycleLog log;
    PageCycle cycle = log.make(8);
    cycle.activate(1);
    log.take();
    log.refuse = {1};
    EXPECT_FALSE(cycle.activate(2));
    EXPECT_EQ(cycle.active(), 1);
    EXPECT_FALSE(cycle.created(2));
    EXPECT_FALSE(cycle.close());
    EXPECT_EQ(log.take(), "s1 s1");

    // A changed page that is not shown and refuses becomes the active one, unloaded, so that
    // the sheet shows it with the user's rows.
    log.refuse = {};
    cycle.activate(5);
    cycle.mark_modified(1);
    log.refuse = {1};
    log.take();
    EXPECT_FALSE(cycle.close());
    EXPECT_EQ(log.take(), "s5 s1");
    EXPECT_EQ(cycle.active(), 1);
    EXPECT_TRUE(cycle.modified(1));
}

TEST(PageCycle, ReloadLoadsTheActivePageAgain) {
    CycleLog log;
    PageCycle cycle = log.make(8);
    cycle.reload_active();
    EXPECT_EQ(log.take(), "") << "no page yet";
    cycle.activate(2);
    cycle.mark_modified(2);
    log.take();
    cycle.reload_active();
    EXPECT_EQ(log.take(), "l2");
    EXPECT_FALSE(cycle.modified(2));
}

}  // namespace
}  // namespace rumo::tables
