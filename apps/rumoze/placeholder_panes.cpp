// Stand-in panes.
#include "apps/rumoze/placeholder_panes.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>

#include <filesystem>

#include "apps/rumoze/frame_commands.h"
#include "drawing/draw_paths.h"
#include "drawing/drawing_file.h"
#include "drawing/dwo_doc.h"
#include "drawing/ui/edit_area.h"
#include "drawing/view_layout.h"

namespace rumo {

namespace {

// Supplies simple panes for the main frame: an editing area with its own drawing on the left and
// plain labels for the other two. RumozePanes packs them into a PaneFactory whose functions cast
// the first pane back to its class and act on its area. The frame makes the panes first and then
// calls initialUpdate, which loads or creates the drawing and binds it to the area. Fitting is
// repeated when the pane is first shown.
class FirstPane final : public QWidget {
  public:
    FirstPane(CDwoDoc& doc, QWidget* parent) : QWidget(parent), doc_(doc) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        area_ = new CEditArea(this);
        layout->addWidget(area_);
        // Focus given to the pane, as ActivateFirstPane does, lands in the editing area.
        setFocusProxy(area_);
    }

    void InitialUpdate() {
        std::error_code ec;
        drawing_.Init(&doc_.project, 1);
        // The tests run in order, so the file is read only on the first layout and if it exists.
        // The error_code form of exists does not throw; an error counts as no file.
        if (!g_firstLayout || !std::filesystem::exists(g_dwoPath, ec) ||
            !ReadDwoFile(g_dwoPath.string(), &drawing_)) {
            // Starts afresh, so nothing from a failed read mixes with the default view.
            drawing_.Init(&doc_.project, 1);
            drawing_.AddDefaultView();
        }
        // Binding comes first because the calls below work on the bound drawing.
        area_->Bind(&drawing_, &template_);
        area_->Logic().ResetModes();
        area_->Logic().ResetCounts();
        area_->Logic().FitToArea();
        area_->Logic().Draw(1);
        // While this stays false, a further initial update makes the default drawing instead of
        // reading the file again.
        g_firstLayout = false;
    }

    CEditArea* area_;
    CDrawing drawing_;
    CDrawing template_;

  protected:
    // The area has its size only once the window is shown: the drawing is fitted then.
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        // Later show events leave the zoom alone; only the first one fits the drawing.
        if (fitted_) return;
        fitted_ = true;
        area_->Logic().FitAndRedraw();
    }

  private:
    bool fitted_ = false;
    CDwoDoc& doc_;
};

QWidget* empty_pane(const char* text, QWidget* parent) {
    auto* pane = new QLabel(QString::fromUtf8(text), parent);
    pane->setAlignment(Qt::AlignCenter);
    pane->setFrameShape(QFrame::StyledPanel);
    return pane;
}

FirstPane* first(QWidget* view1) {
    // The cast is unchecked and holds only for a view1 made by this factory.
    return static_cast<FirstPane*>(view1);
}

}  // namespace

PaneFactory RumozePanes() {
    // Functions not set here stay empty; the frame tests updateUi before it calls it.
    PaneFactory f;
    f.view1 = [](CDwoDoc& doc, QWidget* parent) { return new FirstPane(doc, parent); };
    f.view2 = [](CDwoDoc&, QWidget* parent) { return empty_pane("Ansichten", parent); };
    f.view3 = [](CDwoDoc&, QWidget* parent) { return empty_pane("", parent); };
    f.optionBar = [](CDwoDoc&, QWidget* parent) { return new QToolBar(parent); };
    f.initialUpdate = [](const FramePanes& panes) { first(panes.view1)->InitialUpdate(); };
    f.area = [](QWidget* view1) { return first(view1)->area_; };
    f.drawing = [](QWidget* view1) { return &first(view1)->drawing_; };
    f.command = [](QWidget* view1, int id) {
        CEditArea& area = *first(view1)->area_;
        // Ids other than these three do nothing here.
        if (id == ID_DELETE_VIEWS) area.DeleteMarkedViewsCommand();
        if (id == ID_ORIGIN || id == ID_MOVE_VIEWS) area.Logic().ToggleEditMode(id);
    };
    f.refresh = [](const FramePanes& panes) { first(panes.view1)->area_->Logic().Draw(1); };
    f.relayKey = [](QWidget* view1, QKeyEvent* key) {
        CEditArea& area = *first(view1)->area_;
        if (key->key() == Qt::Key_Escape) area.Logic().ToolsOff();
        // Without marked views Delete does nothing here, and the frame passes the key on either
        // way.
        if (key->key() == Qt::Key_Delete && area.Logic().markedViews > 0)
            area.DeleteMarkedViewsCommand();
    };
    return f;
}

}  // namespace rumo
