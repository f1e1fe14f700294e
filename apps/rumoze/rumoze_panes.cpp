/*
 * Fills a table of captureless callbacks that build the panes and option bar and later drive them.
 * The creating callbacks hand out plain widget pointers, and the later ones get these back and
 * cast them to the concrete class. Commands, keys, the first update and redraws all go through the
 * first view, which in turn updates the other panes.
 */
#include "apps/rumoze/rumoze_panes.h"

#include <QKeyEvent>

#include "apps/rumoze/frame_commands.h"
#include "apps/rumoze/main_window.h"
#include "drawing/dwo_doc.h"
#include "drawing/ui/dwo_views.h"
#include "drawing/ui/edit_area.h"
#include "drawing/ui/option_tool_bar.h"

namespace rumo {

namespace {

// The cast is unchecked: view1 must be the widget that f.view1 made, and not null.
CDwoView1* first(QWidget* view1) {
    return static_cast<CDwoView1*>(view1);
}

}  // namespace

PaneFactory RumozePanes() {
    PaneFactory f;
    f.view1 = [](CDwoDoc& doc, QWidget* parent) {
        auto* view = new CDwoView1(doc, parent);
        // The output saved the drawing and wrote the CAD drawing: the program ends.
        QObject::connect(view, &CDwoView1::closeRequested, view,
                         [view] { view->window()->close(); });
        return view;
    };
    f.view2 = [](CDwoDoc& doc, QWidget* parent) { return new CDwoView2(doc, parent); };
    f.view3 = [](CDwoDoc& doc, QWidget* parent) { return new CDwoView3(doc, parent); };
    f.optionBar = [](CDwoDoc& doc, QWidget* parent) -> QToolBar* {
        auto* bar = new OptionToolBar(doc, parent);
        // Under a parent that is not a CMainFrame the bar is still made, but its commands are not
        // connected.
        if (auto* frame = qobject_cast<CMainFrame*>(parent))
            QObject::connect(bar, &OptionToolBar::commandTriggered, frame, &CMainFrame::OnCommand);
        return bar;
    };
    f.initialUpdate = [](const FramePanes& panes) { first(panes.view1)->OnInitialUpdate(); };
    f.area = [](QWidget* view1) { return &first(view1)->Area(); };
    f.drawing = [](QWidget* view1) { return &first(view1)->Drawing(); };
    f.command = [](QWidget* view1, int id) {
        // ID_OUTPUT goes to RunOutput; every other id goes to the view's OnCommand.
        if (id == ID_OUTPUT)
            first(view1)->RunOutput();
        else
            first(view1)->OnCommand(id);
    };
    f.refresh = [](const FramePanes& panes) {
        first(panes.view1)->Redraw();
        first(panes.view1)->UpdateOtherPanes();
    };
    f.relayKey = [](QWidget* view1, QKeyEvent* key) { first(view1)->RelayKey(*key); };
    f.updateUi = [](const FramePanes& panes) {
        // qobject_cast gives null for a missing bar or one of another class, so the call then does
        // nothing.
        if (auto* bar = qobject_cast<OptionToolBar*>(panes.optionBar)) bar->UpdateCmdUI();
    };
    f.showSpacings = [](QToolBar* optionBar) {
        if (auto* bar = qobject_cast<OptionToolBar*>(optionBar)) bar->ShowSpacings();
    };
    return f;
}

}  // namespace rumo
