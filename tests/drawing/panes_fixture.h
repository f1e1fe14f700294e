// The three panes and the option tool bar of one document side by side, as the main window holds
// them, over a project of its own: the plan of a frame (members 0-3 around a 6 by 4 m rectangle)
// with a column seen end-on (4); group 3 "Dach" holds members 0 and 2.
#pragma once

#include <QApplication>
#include <QWidget>

#include <cstring>
#include <filesystem>

#include "drawing/cad_context.h"
#include "drawing/draw_paths.h"
#include "drawing/dwo_doc.h"
#include "drawing/ui/dwo_views.h"
#include "drawing/ui/option_tool_bar.h"
#include "drawing/view_layout.h"
#include "platform/host/host.h"
#include "tests/drawing/drawing_fixture.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/temp_dir.h"

namespace rumo::test {

// Builds a small project, creates the tool bar and the three panes on it inside one window, lays
// them out and runs the event loop once, so a test starts with shown panes. The panes take the
// same document, so what a test does in one can be checked in another. The globals and the config
// directory are set before any pane is built, and the destructor puts back the two globals kept
// here.
class PanesFixture {
  public:
    PanesFixture() {
        host_set_config_dir(dir / "config");
        keepDwo_ = g_dwoPath;
        keepFirst_ = g_firstLayout;
        g_dwoPath = dir / "Halle.dwo";
        g_firstLayout = true;
        InstallViewLayout();
        // Members 0 to 3 run round the rectangle from (0, 0) through (6, -4) and back; member 4
        // runs 3 m along z, which is why the plan shows it as an end section.
        const CPoint3D ends[][2] = {{{0, 0, 0}, {6, 0, 0}},
                                    {{6, 0, 0}, {6, -4, 0}},
                                    {{6, -4, 0}, {0, -4, 0}},
                                    {{0, -4, 0}, {0, 0, 0}},
                                    {{0, 0, 0}, {0, 0, -3}}};
        CProject& p = doc.project;
        for (int i = 0; i < 5; ++i) {
            CModelMember m;
            m.axis.SetPoints(ends[i][0], ends[i][1]);
            std::strcpy(m.sectionName, i == 4 ? "HEB 200" : "IPE 300");
            for (int g = 0; g < DRAW_GROUP_COUNT; ++g) m.groups.set_member(g, false);
            if (i == 0 || i == 2) m.groups.set_member(2, true);
            p.AddMember(m);
        }
        p.groups.assign(DRAW_GROUP_COUNT, CSelGroup());
        std::strcpy(p.groups[2].name, "Dach");
        p.groups[2].used = 1;
        p.usedGroups = 1;

        window.resize(1000, 640);
        bar = new OptionToolBar(doc, &window);
        first = new CDwoView1(doc, &window);
        list = new CDwoView2(doc, &window);
        overview = new CDwoView3(doc, &window);
        const int top = bar->sizeHint().height();
        bar->setGeometry(0, 0, 1000, top);
        first->setGeometry(0, top, 640, 640 - top);
        list->setGeometry(640, top, 360, (640 - top) / 2);
        // The right column is halved with integer division: a bar 41 high leaves 599, so both
        // panes get 299 and one row stays empty.
        overview->setGeometry(640, top + (640 - top) / 2, 360, (640 - top) / 2);
        first->OnInitialUpdate();
        window.show();
        QApplication::processEvents();
    }
    ~PanesFixture() {
        g_dwoPath = keepDwo_;
        g_firstLayout = keepFirst_;
    }
    CDrawing& drawing() { return first->Drawing(); }

    TempDir dir;
    DrawGlobalsGuard globals;
    RecordingMessages messages;
    CDwoDoc doc;
    // Declared after doc so that it is destroyed first, while the document its child panes refer
    // to still exists.
    QWidget window;
    OptionToolBar* bar = nullptr;
    CDwoView1* first = nullptr;
    CDwoView2* list = nullptr;
    CDwoView3* overview = nullptr;

  private:
    std::filesystem::path keepDwo_;
    bool keepFirst_ = true;
};

}  // namespace rumo::test
