// The three panes of the main window over the Qt-free pane logic of drawing/view_panes.h.
#include "drawing/ui/dwo_views.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPainter>
#include <QPolygonF>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>

#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "drawing/draw_paths.h"
#include "drawing/drawing_access.h"
#include "drawing/drawing_file.h"
#include "drawing/drawing_output.h"
#include "drawing/dwo_doc.h"
#include "drawing/ui/draw_area.h"
#include "drawing/ui/edit_area.h"
#include "drawing/ui/option_tool_bar.h"
#include "drawing/ui/view_dialog.h"
#include "drawing/undo.h"
#include "drawing/view_layout.h"
#include "drawing/view_panes.h"
#include "platform/host/sinks.h"
#include "platform/text/cp1252.h"

namespace rumo {

namespace {

// Maps a document's address to its panes. The map is created at first use. RegisterPane erases an
// entry once its panes are gone, so a later document at the same address does not inherit old
// pointers.
std::map<const CDwoDoc*, DocumentPanes>& registry() {
    static std::map<const CDwoDoc*, DocumentPanes> panes;
    return panes;
}

// The view dialog's own editing area, started from the main area: its settings taken over, its
// counts and modes reset, bound to the dialog drawing without a template and without updates of
// the other panes.
class DialogEditArea : public ViewDialogArea {
  public:
    // The resets come after CopyFrom, so that they also cover what was taken over from the main
    // area. The dialog drawing is bound by address and has to outlive this area.
    DialogEditArea(const EditAreaLogic& main, CDrawing& dialogDrawing) : area_(new CEditArea()) {
        EditAreaLogic& l = area_->Logic();
        l.CopyFrom(main);
        l.ResetCounts();
        l.ResetModes();
        area_->update = 0;
        area_->Bind(&dialogDrawing, nullptr);
    }
    QWidget* Widget() override { return area_; }
    void FitAndRedraw() override { area_->Logic().FitAndRedraw(); }
    void Redraw() override { area_->Logic().Draw(1); }
    void ToolsOff() override { area_->Logic().ToolsOff(); }
    void ToggleGrid() override { area_->Logic().ToggleGrid(); }
    void ToggleGridSnap() override { area_->Logic().ToggleGridSnap(); }
    void TogglePointSnap() override { area_->Logic().TogglePointSnap(); }
    void ToggleLabels() override { area_->Logic().ToggleLabels(); }
    // Modes below AREA_MODE_ORIGIN are view modes and the others edit modes, and each kind has its
    // own toggle in the logic. Both expect a command id, hence the offset.
    void ToggleMode(int mode) override {
        if (mode < AREA_MODE_ORIGIN)
            area_->Logic().ToggleViewMode(AREA_CMD_FIRST_MODE + mode);
        else
            area_->Logic().ToggleEditMode(AREA_CMD_FIRST_MODE + mode);
    }
    // The range test comes first, so a mode outside the array reads as off instead of being looked
    // up.
    bool ModeOn(int mode) const override {
        return mode >= 0 && mode < AREA_MODE_COUNT && area_->Logic().modes[mode] != 0;
    }

  private:
    CEditArea* area_;  // owned by the dialog once it is shown there
};

// The list's button cell: a small push button with a downward arrow.
class ButtonCellDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (index.row() < VIEW_LIST_FIRST_VIEW_ROW) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        painter->fillRect(option.rect, option.palette.button());
        // The button is a square with a margin, at most 18 pixels: a cell of 12 by 20 gives 10, a
        // cell of 40 by 30 gives 18. Below 6 the cell stays a plain ground.
        const int side = std::min({option.rect.width() - 2, option.rect.height() - 2, 18});
        if (side < 6) return;
        QStyleOptionButton button;
        button.rect = QRect(0, 0, side, side);
        button.rect.moveCenter(option.rect.center());
        button.state = QStyle::State_Enabled | QStyle::State_Raised;
        button.palette = option.palette;
        QStyle* style = option.widget ? option.widget->style() : nullptr;
        if (!style) return;
        style->drawControl(QStyle::CE_PushButtonBevel, &button, painter, option.widget);
        // The arrow of bitmap 250: a small black triangle pointing down.
        const QRectF r =
            QRectF(button.rect).adjusted(side * 0.3, side * 0.38, -side * 0.3, -side * 0.38);
        // With a side of 18 the triangle is 7.2 wide and 4.32 high, and its tip lies at the middle
        // of the lower edge.
        const QPointF tip(r.center().x(), r.bottom());
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(Qt::NoPen);
        painter->setBrush(Qt::black);
        painter->drawPolygon(QPolygonF({r.topLeft(), r.topRight(), tip}));
        painter->restore();
    }
};

}  // namespace

// The list's selection: ranges the user makes are taken only below the base view's row; what the
// program selects from the marks passes unchecked.
class ViewRowSelection : public QItemSelectionModel {
  public:
    using QItemSelectionModel::QItemSelectionModel;
    // A single index takes the same way as a range, so the row check stands in one place.
    void select(const QModelIndex& index, SelectionFlags command) override {
        select(QItemSelection(index, index), command);
    }
    // One refused range drops the whole command. For a ClearAndSelect that includes the clearing,
    // so the earlier selection stays.
    void select(const QItemSelection& selection, SelectionFlags command) override {
        if (!programmatic && (command & Select)) {
            for (const QItemSelectionRange& r : selection)
                if (!ViewListRowsSelectable(r.top(), r.bottom())) return;
        }
        QItemSelectionModel::select(selection, command);
    }
    // Set by the list around its own changes. It lifts the row check and also makes
    // OnChangedSelection ignore the change; otherwise marks shown in the list would be written
    // back as if the user had chosen them.
    bool programmatic = false;
};

// Returns a copy, and an empty set for an unknown document. Callers have to test each pane before
// using it, since the panes come and go independently.
DocumentPanes PanesOf(const CDwoDoc& doc) {
    const auto it = registry().find(&doc);
    return it == registry().end() ? DocumentPanes{} : it->second;
}

// The entry is created on demand, changed by the callback and erased when no pane is left in it.
// The callback must not keep the reference beyond its call.
void RegisterPane(const CDwoDoc& doc, const std::function<void(DocumentPanes&)>& change) {
    DocumentPanes& p = registry()[&doc];
    change(p);
    if (!p.first && !p.list && !p.overview && !p.optionBar) registry().erase(&doc);
}

bool ExecViewDialog(CViewDlg& dialog) {
    return dialog.exec() == QDialog::Accepted;
}

// ---------------------------------------------------------------------------------------------
// CDwoView1

CDwoView1::CDwoView1(CDwoDoc& doc, QWidget* parent)
    : QWidget(parent), doc_(doc), area_(new CEditArea(this)) {
    setObjectName(QStringLiteral("101"));
    area_->update = 1;
    area_->onOtherPanes = [this] { UpdateOtherPanes(); };
    area_->onCommand = [this](int command) { OnCommand(command); };
    // The document borrows the address of this pane's own drawing, and the destructor takes it
    // back.
    doc_.firstPaneDrawing = &drawing_;
    Bind();
    RegisterPane(doc_, [this](DocumentPanes& p) { p.first = this; });
}

// Both entries are cleared only if they still point to this pane, so that a newer pane of the same
// document keeps its registration.
CDwoView1::~CDwoView1() {
    if (doc_.firstPaneDrawing == &drawing_) doc_.firstPaneDrawing = nullptr;
    RegisterPane(doc_, [this](DocumentPanes& p) {
        if (p.first == this) p.first = nullptr;
    });
}

// Ties the area's logic to this pane's drawing and template. The commands call it before they use
// the logic and give up on 0; RunDialog calls it again after a dialog has closed.
int CDwoView1::Bind() {
    return area_->Bind(&drawing_, &template_);
}

// This runs at every showing. The flags initialised_ and fitted_ keep a second showing from
// starting over or fitting again. Qt drops the queued call if the pane is destroyed before it
// runs.
void CDwoView1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    area_->setGeometry(rect());
    // A frame that shows the pane before its first update gets one now.
    if (!initialised_) OnInitialUpdate();
    // The area's controls are placed once the children are shown.
    QMetaObject::invokeMethod(
        this, [this] { FitOnce(); }, Qt::QueuedConnection);
}

void CDwoView1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    area_->setGeometry(rect());
    FitOnce();
}

// fitted_ is set only when the fit succeeds, so a failed attempt is repeated at the next showing
// or resizing. After a success, resizing no longer changes the fit.
void CDwoView1::FitOnce() {
    if (!initialised_ || fitted_ || !isVisible() || !Bind()) return;
    fitted_ = area_->Logic().FitToArea() != 0;
    area_->Logic().Draw(1);
}

// Fills the drawing from the file or with a default view, resets the area and then brings the
// other panes up to date. Those come last because the list reads its rows from this pane's
// drawing.
void CDwoView1::OnInitialUpdate() {
    InstallViewLayout();
    initialised_ = true;
    area_->setGeometry(rect());
    if (Bind()) {
        // With the error code, exists() reports a failing file system as false instead of
        // throwing.
        std::error_code ec;
        bool read = false;
        if (g_firstLayout && !g_dwoNewDrawing && !g_dwoPath.empty() &&
            std::filesystem::exists(g_dwoPath, ec)) {
            drawing_.Init(&doc_.project, 1);
            read = ReadDwoFile(g_dwoPath.string(), &drawing_) != 0;
        }
        // Reached when there was nothing to read and also when reading failed. Init is therefore
        // called again, because a failed read may have stopped halfway.
        if (!read) {
            drawing_.Init(&doc_.project, 1);
            drawing_.AddDefaultView();
        }
        EditAreaLogic& l = area_->Logic();
        l.ResetModes();
        l.ResetCounts();
        // A pane that is not shown yet has no size to fit into: it fits when it is shown.
        fitted_ = isVisible() && l.FitToArea() != 0;
        l.Draw(1);
        const DocumentPanes panes = PanesOf(doc_);
        // The list's OnInitialUpdate returns at once if the list was set up before, so Refill is
        // called as well.
        if (panes.list) {
            panes.list->OnInitialUpdate();
            panes.list->Refill();
        }
        if (panes.overview) {
            panes.overview->BuildOverview(doc_);
            panes.overview->Redraw();
        }
        if (panes.optionBar) {
            // OnInitialUpdate can run more than once. The unique connection keeps the option bar
            // from being updated several times for one signal.
            connect(this, &CDwoView1::stateChanged, panes.optionBar, &OptionToolBar::UpdateCmdUI,
                    Qt::UniqueConnection);
            panes.optionBar->ShowSpacings();
            panes.optionBar->UpdateCmdUI();
        }
        // The file is read only while this flag is set, so a further initial update starts with
        // the default view.
        g_firstLayout = false;
    }
    headingProposal_.clear();
    Q_EMIT stateChanged();
}

// The result says whether the id counts as a command of this pane. If binding fails, ids in the
// command ranges are still reported as handled although nothing is done. Deleting, changing and
// the edit modes emit stateChanged themselves too, so listeners may get it twice for one command.
bool CDwoView1::OnCommand(int id) {
    if (!Bind())
        return id == 3104 || id == 3107 || (id >= 3100 && id <= 3110) || (id >= 3200 && id <= 3205);
    EditAreaLogic& l = area_->Logic();
    switch (id) {
        case 3100:
            l.ToggleGrid();
            break;
        case 3101:
            l.ToggleGridSnap();
            break;
        case 3102:
            l.TogglePointSnap();
            break;
        case 3103:
            l.FitAndRedraw();
            break;
        case 3104:
            OnDeleteViews();
            break;
        case 3107:
            OnChangeView();
            break;
        case 3108:
            l.ToggleLabels();
            break;
        case 3110:
            l.ToolsOff();
            break;
        case 3200:
        case 3201:
        case 3202:
            l.ToggleViewMode(id);
            break;
        case 3203:
        case 3204:
        case 3205:
            OnEditMode(id);
            break;
        default:
            return false;
    }
    Q_EMIT stateChanged();
    return true;
}

void CDwoView1::OnDeleteViews() {
    if (!Bind()) return;
    // The bracket puts the deletion of the marked views, however many they are, into one undo
    // action.
    drawing_.BeginUndoAction(UNDO_DELETE);
    area_->Logic().DeleteMarkedViews(1);
    drawing_.EndUndoAction();
    Q_EMIT stateChanged();
}

// Switching on the new-view mode opens the dialog at once. If it is cancelled the mode is reset;
// after OK it stays on, with the new view in template_. Switching the mode off opens nothing.
void CDwoView1::OnEditMode(int id) {
    if (!Bind()) return;
    EditAreaLogic& l = area_->Logic();
    l.ToggleEditMode(id);
    if (l.modes[AREA_MODE_NEW_VIEW] && !NewViewFromMarks()) l.ResetModes();
    Bind();
    Q_EMIT stateChanged();
}

// Without a runViewDialog function the dialog counts as cancelled. The area is bound again
// afterwards, whatever the outcome.
bool CDwoView1::RunDialog(CViewDlg& dialog) {
    const bool ok = runViewDialog ? runViewDialog(dialog) : false;
    Bind();
    return ok;
}

// Builds the view from the marked members in template_, with the proposed heading, and lets the
// dialog edit it there. The template has to be ready before DialogEditArea is bound to it.
int CDwoView1::NewViewFromMarks() {
    PrepareTemplateDrawing(template_, drawing_);
    MakeViewFromMarks(template_, drawing_, area_->Logic().markedMembers, headingProposal_);
    CViewDlg dialog(this, template_, std::make_unique<DialogEditArea>(area_->Logic(), template_),
                    g_settings);
    return RunDialog(dialog) ? 1 : 0;
}

void CDwoView1::OnChangeView() {
    if (!Bind()) return;
    // lastMarkedView counts from 1, with 0 for none: 3 gives index 2, and 0 gives -1, which is
    // refused below.
    const int i = area_->Logic().lastMarkedView - 1;
    // CopyViewForDialog fills this point and StoreDialogView takes it back, so it has to pass
    // through the dialog unchanged.
    CPoint3D kept;
    PrepareTemplateDrawing(template_, drawing_);
    if (i < 0 || !CopyViewForDialog(template_, drawing_, i, true, kept)) return;
    CViewDlg dialog(this, template_, std::make_unique<DialogEditArea>(area_->Logic(), template_),
                    g_settings);
    // The dialog works on template_, so leaving here on Cancel skips storing anything in drawing_.
    if (!RunDialog(dialog)) return;
    StoreDialogView(drawing_, i, template_, kept);
    EditAreaLogic& l = area_->Logic();
    l.ResetCounts();
    l.ToolsOff();
    Redraw();
    const DocumentPanes panes = PanesOf(doc_);
    if (panes.list) panes.list->Refill();
    if (panes.overview) panes.overview->ShowMarks(drawing_);
    Q_EMIT stateChanged();
}

// True means the key is used up. Delete without a marked view is not, so keyPressEvent passes it
// on to the base class. The type test lets a caller hand in key releases too, which are refused.
bool CDwoView1::RelayKey(const QKeyEvent& event) {
    if (event.type() != QEvent::KeyPress || !Bind()) return false;
    if (event.key() == Qt::Key_Escape) {
        area_->Logic().ToolsOff();
        Q_EMIT stateChanged();
        return true;
    }
    if (event.key() == Qt::Key_Delete && area_->Logic().markedViews > 0) {
        OnDeleteViews();
        return true;
    }
    return false;
}

void CDwoView1::keyPressEvent(QKeyEvent* event) {
    if (RelayKey(*event)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The list calls this after it has written its selection into the drawing's marks. A heading
// proposed by an earlier group selection is replaced, as it no longer fits the marks.
void CDwoView1::CommitListMarks(int update) {
    if (!Bind()) return;
    area_->Logic().CommitMarks(update);
    headingProposal_ = kUntitledHeading;
    Q_EMIT stateChanged();
}

void CDwoView1::SelectGroup(const CProject& project, int group) {
    if (!Bind()) return;
    area_->Logic().SelectGroup(project, group);
    area_->Logic().CommitMarks(1);
    // A group number outside the project's groups still goes to the logic above, but the heading
    // proposal stays as it was.
    if (group >= 0 && group < static_cast<int>(project.groups.size())) {
        const CSelGroup& g = project.groups[static_cast<size_t>(group)];
        headingProposal_ = std::string(field_text(g.name, sizeof g.name));
        if (headingProposal_.size() > HEADING_PROPOSAL_MAX)
            headingProposal_.resize(HEADING_PROPOSAL_MAX);
    }
    Q_EMIT stateChanged();
}

void CDwoView1::Redraw() {
    if (Bind()) area_->Logic().Draw(1);
}

// Refilling the list sets its selection from the marks under the programmatic flag, so this update
// does not come back as a user's selection.
void CDwoView1::UpdateOtherPanes() {
    const DocumentPanes panes = PanesOf(doc_);
    if (panes.list) panes.list->Refill();
    if (panes.overview) panes.overview->ShowMarks(drawing_);
}

// True only after a complete output, when the window is also asked to close. A refusal or a failed
// report leaves it open, even if the report has no message to show.
bool CDwoView1::RunOutput() {
    if (RefuseDrawingOutput()) return false;
    const OutputReport report = RunDrawingOutput(drawing_, g_dwoPath, CurrentSectionDb());
    if (!report.Ok()) {
        // With the CAD drawing written only the drawing file is amiss: a warning, not an error.
        if (const std::string text = report.Message(); !text.empty())
            show_box(report.cadWritten ? BoxKind::warning : BoxKind::error, "KV-RUMO/ZE", text);
        Q_EMIT stateChanged();
        return false;
    }
    Q_EMIT closeRequested();
    return true;
}

// ---------------------------------------------------------------------------------------------
// CDwoView2

CDwoView2::CDwoView2(CDwoDoc& doc, QWidget* parent) : QTableWidget(parent), doc_(doc) {
    setObjectName(QStringLiteral("Ansichten"));
    setFrameShape(QFrame::NoFrame);
    horizontalHeader()->hide();
    // The narrow columns of the width rule must not be widened by the header's minimum.
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->hide();
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setItemDelegateForColumn(2, new ButtonCellDelegate(this));
    connect(this, &QTableWidget::cellClicked, this, &CDwoView2::OnCellClicked);
    RegisterPane(doc_, [this](DocumentPanes& p) { p.list = this; });
}

// ready_ is cleared first, so that handlers testing it do nothing while the list is taken down.
CDwoView2::~CDwoView2() {
    ready_ = false;
    RegisterPane(doc_, [this](DocumentPanes& p) {
        if (p.list == this) p.list = nullptr;
    });
}

// The first pane is looked up at each use and not stored, since it may be created later or
// destroyed earlier than the list.
CDwoView1* CDwoView2::First() const {
    return PanesOf(doc_).first;
}

void CDwoView2::OnInitialUpdate() {
    if (ready_) return;
    // The selection model is replaced before anything is selected.
    selection_ = new ViewRowSelection(model(), this);
    // setSelectionModel does not delete the model it replaces, so the old one is fetched
    // beforehand and released here.
    QItemSelectionModel* old = selectionModel();
    setSelectionModel(selection_);
    if (old && old != selection_) old->deleteLater();
    connect(selection_, &QItemSelectionModel::selectionChanged, this,
            [this] { OnChangedSelection(); });
    // Has to be set before the Refill at the end, which returns at once while it is false.
    ready_ = true;

    setColumnCount(3);
    setRowCount(2);
    setSpan(VIEW_LIST_TITLE_ROW, 0, 1, 3);
    const auto fixed = [this](int row, int column, const QString& text) {
        auto* item = new QTableWidgetItem(text);
        // Title and heads take no current cell and no selection.
        item->setFlags(Qt::ItemIsEnabled);
        item->setTextAlignment(Qt::AlignCenter);
        setItem(row, column, item);
        return item;
    };
    fixed(VIEW_LIST_TITLE_ROW, 0, QStringLiteral("Ansichten"));
    const QString heads[3] = {QStringLiteral(" "), QStringLiteral("Bezeichnung"),
                              QStringLiteral("P")};
    for (int c = 0; c < 3; ++c) {
        QTableWidgetItem* item = fixed(VIEW_LIST_HEAD_ROW, c, heads[c]);
        item->setBackground(palette().button());
    }
    SetTitleColours(false);
    Refill();
}

// Only the number cells get an item here. FillRow creates the other two when it first fills the
// row.
void CDwoView2::AddRows(int n) {
    const int first = rowCount();
    setRowCount(first + n);
    for (int r = first; r < first + n; ++r) {
        auto* number = new QTableWidgetItem();
        number->setBackground(palette().button());
        setItem(r, 0, number);
    }
}

// Matches the rows to the views of the first pane's drawing. Rows are added or removed at the end
// and then all view rows are filled again, so a view that has moved up shows in its new row.
void CDwoView2::Refill() {
    CDwoView1* first = First();
    if (!ready_ || first == nullptr) return;
    const CDrawing& drawing = first->Drawing();
    const int rows = VIEW_LIST_FIRST_VIEW_ROW + drawing.GetViewCount();
    // Rows removed here change the selection: that is the program's, not the user's.
    const bool was = selection_->programmatic;
    selection_->programmatic = true;
    // Rows that exist keep their items, so a drag in progress keeps its place.
    if (rowCount() > rows) setRowCount(rows);
    if (rowCount() < rows) AddRows(rows - rowCount());
    for (int i = 0; i < drawing.GetViewCount(); ++i) FillRow(i, VIEW_LIST_FIRST_VIEW_ROW + i);
    selection_->programmatic = was;
    SetColumnWidths();
    viewport()->update();
}

// Writes view viewIndex, counted from 0, into a table row; the number shown counts from 1, so
// index 0 appears as 1. Missing items are created, and the row's selection follows the view's
// mark.
void CDwoView2::FillRow(int viewIndex, int row) {
    CDwoView1* first = First();
    CDrawingView view;
    if (first == nullptr || !first->Drawing().GetView(viewIndex, view)) return;
    const auto cell = [this, row](int column) {
        QTableWidgetItem* item = this->item(row, column);
        if (item == nullptr) {
            item = new QTableWidgetItem();
            setItem(row, column, item);
        }
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        return item;
    };
    QTableWidgetItem* number = cell(0);
    number->setText(QString::number(viewIndex + 1));
    number->setBackground(palette().button());
    number->setTextAlignment(Qt::AlignCenter);
    QTableWidgetItem* heading = cell(1);
    // The heading is held as cp1252 bytes in a field of fixed size, so it is bounded by that size
    // and converted to UTF-8 for Qt.
    heading->setText(QString::fromStdString(
        cp1252_to_utf8(field_text(view.heading.text, sizeof view.heading.text))));
    heading->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QTableWidgetItem* button = cell(2);
    button->setData(Qt::UserRole, QStringLiteral("#BMP(250)"));
    button->setBackground(palette().button());
    SelectRow(row, view.marked != 0);
}

void CDwoView2::SelectRow(int row, bool on) {
    if (QTableWidgetItem* number = item(row, 0)) number->setBackground(palette().button());
    if (!selection_) return;
    const QModelIndex left = model()->index(row, 0);
    const QModelIndex right = model()->index(row, columnCount() - 1);
    if (!left.isValid()) return;
    // The former value is put back instead of false: Refill has the flag set while it calls
    // FillRow, and it must still be set when this method returns.
    const bool was = selection_->programmatic;
    selection_->programmatic = true;
    selection_->select(QItemSelection(left, right),
                       on ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
    selection_->programmatic = was;
}

// The scroll bar's extent goes into the calculation whether or not the bar is showing, so the
// columns do not jump when it appears.
void CDwoView2::SetColumnWidths() {
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const ViewListColumns c = ViewListColumnWidths(ViewListUsableWidth(width(), bar));
    setColumnWidth(0, c.number);
    setColumnWidth(1, c.heading);
    setColumnWidth(2, c.button);
}

void CDwoView2::SetTitleColours(bool active) {
    QTableWidgetItem* title = item(VIEW_LIST_TITLE_ROW, 0);
    if (title == nullptr) return;
    // Both states take their colours from the Active group, so the title depends on the list's
    // focus and not on which group the palette currently uses.
    const QPalette& p = palette();
    // The title row looks like the caption of the pane that has the focus.
    title->setBackground(active ? p.color(QPalette::Active, QPalette::Highlight)
                                : p.color(QPalette::Active, QPalette::Mid));
    title->setForeground(active ? p.color(QPalette::Active, QPalette::HighlightedText)
                                : p.color(QPalette::Active, QPalette::Window));
}

// For a list shown after the first pane's initial update. In the other order, the first pane sets
// up the list itself.
void CDwoView2::showEvent(QShowEvent* event) {
    QTableWidget::showEvent(event);
    CDwoView1* first = First();
    if (!ready_ && first && first->InitialUpdateDone()) OnInitialUpdate();
}

void CDwoView2::resizeEvent(QResizeEvent* event) {
    QTableWidget::resizeEvent(event);
    if (ready_) SetColumnWidths();
}

void CDwoView2::focusInEvent(QFocusEvent* event) {
    QTableWidget::focusInEvent(event);
    if (ready_) SetTitleColours(true);
}

void CDwoView2::focusOutEvent(QFocusEvent* event) {
    QTableWidget::focusOutEvent(event);
    if (ready_) SetTitleColours(false);
}

// Keyboard moves are held to the view rows and to columns from 1: a move to row 0, column 0 ends
// in column 1 of the first view row. An invalid index is passed on unchanged.
QModelIndex CDwoView2::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const QModelIndex to = QTableWidget::moveCursor(action, modifiers);
    if (!to.isValid()) return to;
    return model()->index(std::max(to.row(), VIEW_LIST_FIRST_VIEW_ROW), std::max(to.column(), 1));
}

// Catches the ways to a forbidden cell that do not go through moveCursor, such as a mouse click.
void CDwoView2::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableWidget::currentChanged(current, previous);
    if (fixingCurrent_ || !current.isValid() || !selection_) return;
    if (current.row() >= VIEW_LIST_FIRST_VIEW_ROW && current.column() >= 1) return;
    // The current cell never stands in the title, the heads or the number column.
    const int row = std::max(current.row(), VIEW_LIST_FIRST_VIEW_ROW);
    // Without any view there is no permitted row to move to.
    if (row >= rowCount()) return;
    // setCurrentIndex leads back into this method, and the flag ends that second call early.
    // NoUpdate moves the current cell without touching the selection.
    fixingCurrent_ = true;
    selection_->setCurrentIndex(model()->index(row, 1), QItemSelectionModel::NoUpdate);
    fixingCurrent_ = false;
}

// Carries a selection made by the user into the drawing's marks. A pending Return is dropped, so
// that its release does not open a dialog after the selection has changed.
void CDwoView2::OnChangedSelection() {
    CDwoView1* first = First();
    if (!ready_ || !selection_ || selection_->programmatic || first == nullptr) return;
    returnPending_ = false;
    // The selection comes as cells, up to three for a row. The set reduces them to ascending row
    // numbers: six cells in rows 4 and 3 become 3, 4. These are table rows, not view indexes.
    std::set<int> rows;
    for (const QModelIndex& i : selection_->selectedIndexes()) rows.insert(i.row());
    ApplyListSelection(first->Drawing(), std::vector<int>(rows.begin(), rows.end()));
    first->CommitListMarks(1);
}

// Only the button column of a view row opens the dialog. The view index is the row less the rows
// above the first view.
void CDwoView2::OnCellClicked(int row, int column) {
    const QTableWidgetItem* cell = item(row, column);
    if (column != 2 || row < VIEW_LIST_FIRST_VIEW_ROW || !cell ||
        !(cell->flags() & Qt::ItemIsEnabled))
        return;
    ChangeView(row - VIEW_LIST_FIRST_VIEW_ROW, row);
}

void CDwoView2::keyPressEvent(QKeyEvent* event) {
    // The list's texts are not for the clipboard.
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut) ||
        event->matches(QKeySequence::Paste)) {
        event->ignore();
        return;
    }
    // Return on the button column works like a push button: pressing arms it, and keyReleaseEvent
    // opens the dialog.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentColumn() == 2) {
        returnPending_ = true;
        event->accept();
        return;
    }
    QTableWidget::keyPressEvent(event);
}

void CDwoView2::keyReleaseEvent(QKeyEvent* event) {
    if (returnPending_ && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        returnPending_ = false;
        // The row is read at the release, so the view opened is the one that is current then.
        const int row = currentRow();
        if (row >= VIEW_LIST_FIRST_VIEW_ROW) ChangeView(row - VIEW_LIST_FIRST_VIEW_ROW, row);
        event->accept();
        return;
    }
    QTableWidget::keyReleaseEvent(event);
}

// Edits one view from the list in scratch_, so the first pane's template_ keeps its content. The
// drawing is changed only after OK. The first pane is redrawn in either case, and after OK again
// with the stored view.
void CDwoView2::ChangeView(int viewIndex, int row) {
    CDwoView1* first = First();
    if (first == nullptr) return;
    CDrawing& drawing = first->Drawing();
    CPoint3D kept;
    PrepareTemplateDrawing(scratch_, drawing);
    if (!CopyViewForDialog(scratch_, drawing, viewIndex, false, kept)) return;
    CViewDlg dialog(first, scratch_,
                    std::make_unique<DialogEditArea>(first->Area().Logic(), scratch_), g_settings);
    const bool ok = runViewDialog ? runViewDialog(dialog) : false;
    first->Redraw();
    if (!ok) return;
    StoreDialogView(drawing, viewIndex, scratch_, kept);
    first->Area().Logic().ToolsOff();
    first->Redraw();
    // The number of views is unchanged, so refreshing this one row is enough.
    FillRow(viewIndex, row);
}

// ---------------------------------------------------------------------------------------------
// CDwoView3

CDwoView3::CDwoView3(CDwoDoc& doc, QWidget* parent)
    : QWidget(parent), doc_(doc), area_(new CDrawArea(this)) {
    setObjectName(QStringLiteral("102"));
    area_->Logic().axesOn = 0;
    // No template is given: this pane shows the overview and has no view to place.
    area_->Bind(&overview_);
    RegisterPane(doc_, [this](DocumentPanes& p) { p.overview = this; });
}

CDwoView3::~CDwoView3() {
    RegisterPane(doc_, [this](DocumentPanes& p) {
        if (p.overview == this) p.overview = nullptr;
    });
}

void CDwoView3::BuildOverview(CDwoDoc& doc) {
    // The qualifier is needed because the member of the same name hides the free function. This
    // fills the overview; showing it takes a call of Redraw.
    rumo::BuildOverview(overview_, &doc.project);
}

// Takes the marks over from the main drawing and repaints without fitting again, so the overview
// keeps its scale.
void CDwoView3::ShowMarks(const CDrawing& drawing) {
    ShowOverviewMarks(overview_, drawing);
    area_->Bind(&overview_);
    area_->Logic().Draw(0);
    area_->update();
}

// An overview without views has nothing to fit, so the empty frame is shown instead. SetEmptyFrame
// also requests the repaint.
void CDwoView3::Redraw() {
    area_->Bind(&overview_);
    if (overview_.GetViewCount() > 0) {
        area_->SetEmptyFrame(false);
        area_->Logic().FitToArea();
        area_->Logic().Draw(1);
    } else {
        area_->SetEmptyFrame(true);
    }
}

// Covers an overview pane shown after the first pane's initial update. The view count keeps an
// overview that is already built from being built again.
void CDwoView3::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    const CDwoView1* first = PanesOf(doc_).first;
    if (overview_.GetViewCount() == 0 && first && first->InitialUpdateDone()) {
        BuildOverview(doc_);
        Redraw();
    }
}

void CDwoView3::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // One pixel stays free at the top and at the right: a pane of 200 by 100 gives an area of 199
    // by 99 starting at y 1. The lower bound of 0 avoids negative sizes in a collapsed pane.
    area_->setGeometry(0, 1, std::max(0, width() - 1), std::max(0, height() - 1));
    // Unlike the first pane, which fits once, the overview is fitted anew at each change of size.
    Redraw();
}

}  // namespace rumo
