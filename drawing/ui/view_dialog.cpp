/*
 * Lets the user set heading, direction and scale of view 0 of a drawing while an area above the
 * controls shows the result. The constructor fills the controls from that view, lays them out for
 * a first size and records their distances from the right and bottom edges, by which each resize
 * places them again. Changes go straight into the caller's drawing, after which the area is
 * redrawn or refitted. Tool bar commands go to the area, and the buttons take their state back
 * from the drawing and the area. The window's placement is loaded on construction and saved on
 * destruction.
 */
#include "drawing/ui/view_dialog.h"

#include <QAction>
#include <QComboBox>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <optional>
#include <string>

#include "drawing/ui/command_icons.h"
#include "drawing/ui/help_button.h"
#include "drawing/ui/option_sheets.h"
#include "drawing/view_dialog_logic.h"
#include "platform/qt/record_text.h"
#include "platform/text/cp1252.h"

namespace rumo {

namespace {

constexpr int kMargin = 8;
constexpr int kGap = 6;

QString ui_text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The typed heading in Windows-1252; a character it cannot hold is named, and the field shows
// the stored heading again.
std::optional<std::string> typed_heading(QLineEdit* field, const CDrawing& drawing) {
    CDrawingView view;
    const bool stored = drawing.GetView(0, view) != 0;
    std::optional<std::string> typed =
        typed_record_text(field->text(), sizeof view.heading.text - 1);
    // A refused text yields nullopt, on which OnHeadingChanged leaves the drawing alone and
    // accept() keeps the dialog open. Without a view 0 there is no heading to put back, so the
    // typed text stays.
    if (!typed && stored)
        field->setText(record_qstring(view.heading.text, sizeof view.heading.text));
    return typed;
}

}  // namespace

// showCmd is 3 for maximized, 2 for minimized and 1 otherwise. For the first two the rectangle is
// the one the window returns to, not the one it has now.
WindowPlacement PlacementOf(const QWidget* window) {
    WindowPlacement placement;
    if (window->isMaximized()) placement.flags = WindowPlacement::RESTORE_TO_MAXIMIZED;
    placement.showCmd = window->isMaximized() ? 3 : window->isMinimized() ? 2 : 1;
    const QRect normal = window->isMaximized() || window->isMinimized() ? window->normalGeometry()
                                                                        : window->geometry();
    // Right and bottom are exclusive: left 100 and width 640 give 740, where QRect::right() would
    // say 739.
    placement.normal = {normal.left(), normal.top(), normal.left() + normal.width(),
                        normal.top() + normal.height()};
    return placement;
}

void ApplyPlacement(QWidget* window, const WindowPlacement& placement) {
    std::vector<PlacementRect> screens;
    for (const QScreen* s : QGuiApplication::screens()) {
        const QRect r = s->availableGeometry();
        screens.push_back({r.left(), r.top(), r.left() + r.width(), r.top() + r.height()});
    }
    const PlacementRect r = BringOntoScreens(placement.normal, screens);
    // Widened before subtracting, so that extreme stored edges cannot overflow an int.
    const long long width = static_cast<long long>(r.right) - r.left;
    const long long height = static_cast<long long>(r.bottom) - r.top;
    // A side outside 1 to 65536 pixels drops the whole placement, and the window keeps its size
    // and state.
    if (width < 1 || height < 1 || width > (1 << 16) || height > (1 << 16)) return;
    window->setGeometry(r.left, r.top, static_cast<int>(width), static_cast<int>(height));
    // The normal geometry is set first, so leaving the maximized state leads back to it. A
    // minimized showCmd is not repeated: the window opens normal unless the flag is set.
    if (placement.showCmd == 3 || (placement.flags & WindowPlacement::RESTORE_TO_MAXIMIZED))
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
}

CViewDlg::CViewDlg(QWidget* parent, CDrawing& dialogDrawing, std::unique_ptr<ViewDialogArea> area,
                   CDrawSettings& settings)
    : QDialog(parent), drawing_(dialogDrawing), settings_(settings), area_(std::move(area)) {
    setObjectName("401");
    setWindowTitle(ui_text("Ansicht Neu/Ändern"));
    setSizeGripEnabled(true);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    drawing_.sheetFrameOn = 0;
    // Members are not marked inside the dialog.
    drawing_.markingOn = 0;

    CDrawingView view;
    std::string heading;
    if (drawing_.GetView(0, view)) {
        heading = cp1252_to_utf8(field_text(view.heading.text, sizeof view.heading.text));
        direction_ = ViewDirectionIndex(view);
        scale_ = ViewScaleIndex(view.scale);
    }

    toolBar_ = new CDlgToolBar(this);
    const int slots[12] = {3100, 3101, 3102, 0, 3108, 0, 3110, 3103, 3200, 3201, 3202, 3203};
    for (int id : slots) {
        if (id == 0) {
            toolBar_->addSeparator();
            continue;
        }
        // 3110 and 3103 act once and hold no state; the other commands are switches or modes with
        // a check mark.
        const bool checkable = id != 3110 && id != 3103;
        toolBar_->AddCommand(id, CommandIcon(id),
                             QString::fromStdString(CommandToolTip(ViewDialogCommandText(id))),
                             checkable);
    }
    toolBar_->SetStateQuery([this](int id) { return CommandState(id); });
    toolBar_->SetCommandHandler([this](int id) { OnCommand(id); });

    if (area_) {
        QWidget* w = area_->Widget();
        w->setParent(this);
        w->setObjectName("1200");
        w->installEventFilter(this);
        // Mouse events go to the child under the pointer first, so a filter on the area's widget
        // alone could miss clicks there.
        for (QWidget* child : w->findChildren<QWidget*>()) child->installEventFilter(this);
    }

    // The controls below the drawing band: two rows, laid out for the first size.
    auto* headingLabel = new QLabel(ui_text("Überschrift"), this);
    headingLabel->setObjectName("1251");
    heading_ = new QLineEdit(QString::fromStdString(heading), this);
    heading_->setObjectName("1050");
    heading_->setMaxLength(32);
    heading_->installEventFilter(this);
    headingLabel->setBuddy(heading_);
    auto* directionLabel = new QLabel(ui_text("Richtung:"), this);
    directionLabel->setObjectName("1252");
    directions_ = new QComboBox(this);
    directions_->setObjectName("1150");
    for (const char* text : kViewDirectionTexts) directions_->addItem(ui_text(text));
    // With a negative `direction_` no entry is shown and the list is disabled. A scale outside the
    // list also shows no entry, but that list stays enabled.
    directions_->setCurrentIndex(direction_);
    directions_->setEnabled(direction_ >= 0);
    directionLabel->setBuddy(directions_);
    auto* scaleLabel = new QLabel(ui_text("Maßstab 1:"), this);
    scaleLabel->setObjectName("1253");
    scales_ = new QComboBox(this);
    scales_->setObjectName("1151");
    for (const char* text : kViewScaleTexts) scales_->addItem(ui_text(text));
    scales_->setCurrentIndex(scale_ < VIEW_SCALE_COUNT ? scale_ : -1);
    scaleLabel->setBuddy(scales_);
    auto* layout = new QPushButton(ui_text("&Layout"), this);
    layout->setObjectName("1000");
    layout->setAutoDefault(false);
    auto* ok = new QPushButton(ui_text("&OK"), this);
    ok->setObjectName("1");
    ok->setDefault(true);
    auto* cancel = new QPushButton(ui_text("&Abbrechen"), this);
    cancel->setObjectName("2");
    cancel->setAutoDefault(false);
    QPushButton* help = AddHelpButton(this);

    connect(directions_, &QComboBox::activated, this, &CViewDlg::OnDirectionChanged);
    connect(scales_, &QComboBox::activated, this, &CViewDlg::OnScaleChanged);
    connect(layout, &QPushButton::clicked, this, &CViewDlg::OnLayout);
    connect(ok, &QPushButton::clicked, this, &CViewDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CViewDlg::reject);

    heading_->setMinimumWidth(heading_->fontMetrics().horizontalAdvance(QString(24, QChar('M'))));
    const auto sized = [](QWidget* w) {
        w->resize(w->sizeHint());
        return w->sizeHint();
    };
    const int rowHeight =
        std::max({sized(heading_).height(), sized(directions_).height(), sized(layout).height()});
    heading_->resize(heading_->minimumWidth(), rowHeight);
    // Row one: heading, direction, scale; row two: the buttons, right-aligned.
    int x = kMargin;
    const int row1 = kMargin;
    const int row2 = row1 + rowHeight + kGap;
    for (QWidget* w : std::initializer_list<QWidget*>{headingLabel, heading_, directionLabel,
                                                      directions_, scaleLabel, scales_}) {
        const QSize s = qobject_cast<QLabel*>(w) ? sized(w) : w->size();
        // Centres lower controls in the row: in a row of 24 pixels a label of 16 sits 4 pixels
        // down.
        w->setGeometry(x, row1 + (rowHeight - s.height()) / 2, s.width(), s.height());
        // Three pixels follow a label and twelve follow a control, which keeps each label close to
        // its own field.
        x += s.width() + (qobject_cast<QLabel*>(w) ? kGap / 2 : 2 * kGap);
    }
    const int rowWidth = x - 2 * kGap + kMargin;
    int buttonsWidth = 0;
    for (QPushButton* b : {layout, ok, cancel, help}) buttonsWidth += sized(b).width() + kGap;
    const int clientWidth = std::max({rowWidth, buttonsWidth + kMargin, 640});
    // `buttonsWidth` holds one gap too many, after the last button; adding it back makes that
    // button end exactly kMargin before the right edge.
    int bx = clientWidth - kMargin - buttonsWidth + kGap;
    for (QPushButton* b : {layout, ok, cancel, help}) {
        b->setGeometry(bx, row2, b->sizeHint().width(), rowHeight);
        bx += b->width() + kGap;
    }
    bandHeight_ = row2 + rowHeight + kMargin;
    const int clientHeight = std::max(bandHeight_ + 360, 480);
    // The band was laid out from the top of the band: its controls keep their distances from the
    // right and bottom edges of the first size.
    bottom_ = {headingLabel, directionLabel, scaleLabel, heading_, directions_,
               scales_,      layout,         ok,         cancel,   help};
    for (QWidget* w : bottom_) {
        w->move(w->x(), w->y() + clientHeight - bandHeight_);
        // Kept at the same index as in `bottom_`. A control at x = 8 in a client 640 wide gets
        // 632; at width 800 MoveBottomControls puts it at 168, so the whole band follows the right
        // edge.
        distances_.push_back({clientWidth - w->x(), clientHeight - w->y()});
    }
    resize(clientWidth, clientHeight);

    WindowPlacement placement;
    int unused1 = 0, unused2 = 0;
    if (LoadWindowPlacement(placement, PLACEMENT_VIEW_DIALOG, unused1, unused2, 0, 0))
        ApplyPlacement(this, placement);
    // A window not yet shown gets its resize event only on showing, so the controls are placed
    // here for the size now in force.
    MoveBottomControls();
}

CViewDlg::~CViewDlg() {
    // Runs after OK and after cancelling alike. A minimized window saves nothing here.
    if (!isMinimized()) SaveWindowPlacement(PlacementOf(this), PLACEMENT_VIEW_DIALOG);
}

void CViewDlg::MoveBottomControls() {
    const int w = width();
    const int h = height();
    for (size_t i = 0; i < bottom_.size(); ++i)
        bottom_[i]->move(w - distances_[i].x(), h - distances_[i].y());
    const int barHeight = toolBar_->sizeHint().height();
    toolBar_->setGeometry(0, 0, w, barHeight);
    // In a window lower than the bar and the band together the height would turn negative; it
    // stops at 0.
    if (area_)
        area_->Widget()->setGeometry(0, barHeight, w, std::max(0, h - bandHeight_ - barHeight));
}

void CViewDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    MoveBottomControls();
    update();
}

void CViewDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first showing fits the drawing, after the controls and the area have been given
    // their places; later showings just refresh the buttons.
    if (!fitted_) {
        fitted_ = true;
        MoveBottomControls();
        if (area_) area_->FitAndRedraw();
    }
    RefreshToolBar();
}

void CViewDlg::RefreshToolBar() {
    toolBar_->OnIdleUpdateCmdUI(true);
}

std::optional<CommandUiState> CViewDlg::CommandState(int id) const {
    // 3110 is enabled only while one of the four modes is on; without an area none is. Modes are
    // numbered from 3200, so 3202 asks for mode 2.
    const bool any =
        area_ && (area_->ModeOn(0) || area_->ModeOn(1) || area_->ModeOn(2) || area_->ModeOn(3));
    switch (id) {
        case 3100:
            return CommandUiState{true, drawing_.gridOn != 0};
        case 3101:
            return CommandUiState{true, drawing_.gridSnapOn != 0};
        case 3102:
            return CommandUiState{true, drawing_.pointSnapOn != 0};
        case 3108:
            return CommandUiState{true, drawing_.screenLabels != 0};
        case 3103:
            return CommandUiState{true, false};
        case 3110:
            return CommandUiState{any, false};
        case 3200:
        case 3201:
        case 3202:
        case 3203:
            return CommandUiState{true, area_ && area_->ModeOn(id - 3200)};
        default:
            return std::nullopt;
    }
}

void CViewDlg::OnCommand(int id) {
    if (area_) {
        switch (id) {
            case 3100:
                area_->ToggleGrid();
                break;
            case 3101:
                area_->ToggleGridSnap();
                break;
            case 3102:
                area_->TogglePointSnap();
                break;
            case 3103:
                area_->FitAndRedraw();
                break;
            case 3108:
                area_->ToggleLabels();
                break;
            case 3110:
                area_->ToolsOff();
                break;
            case 3200:
            case 3201:
            case 3202:
            case 3203:
                area_->ToggleMode(id - 3200);
                break;
            default:
                break;
        }
    }
    // Refreshed even when nothing was done, so that the buttons show what CommandState reports and
    // not what the click left.
    RefreshToolBar();
}

void CViewDlg::OnHeadingChanged() {
    const std::optional<std::string> heading = typed_heading(heading_, drawing_);
    if (!heading) return;
    ChangeViewHeading(drawing_, *heading);
    if (area_) area_->Redraw();
}

void CViewDlg::OnDirectionChanged(int index) {
    // Only an index the drawing took over is remembered; when the change is refused, `direction_`
    // and the area stay as they are.
    if (!ChangeViewDirection(drawing_, index)) return;
    direction_ = index;
    if (area_) area_->FitAndRedraw();
    RefreshToolBar();
}

void CViewDlg::OnScaleChanged(int index) {
    if (!ChangeViewScale(drawing_, index)) return;
    scale_ = index;
    if (area_) area_->FitAndRedraw();
    RefreshToolBar();
}

void CViewDlg::OnLayout() {
    CDwoPs1 sheet(this, drawing_, settings_);
    // The sheet works on the same drawing, so after OK a redraw is enough to show its changes;
    // after cancelling the area is not touched.
    if (sheet.exec() == QDialog::Accepted && area_) area_->Redraw();
}

void CViewDlg::accept() {
    // Return presses the default button without taking the focus from the heading field, so its
    // text is read here too instead of relying on the focus loss.
    const std::optional<std::string> heading = typed_heading(heading_, drawing_);
    if (!heading) return;
    ViewDialogOK(drawing_, *heading, settings_);
    QDialog::accept();
}

void CViewDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Escape belongs to the area's tools; it never closes the dialog.
        if (area_) area_->ToolsOff();
        RefreshToolBar();
        // Handled here and not passed on, since QDialog would answer Escape with reject().
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool CViewDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == heading_ && event->type() == QEvent::FocusOut) {
        OnHeadingChanged();
    } else if (watched != heading_) {
        // A click in the area may switch its modes: the buttons follow.
        const QEvent::Type t = event->type();
        // The filter sees the click before the area does; the queued call runs after the area has
        // handled it and so reads the new modes.
        if (t == QEvent::MouseButtonRelease || t == QEvent::MouseButtonDblClick ||
            t == QEvent::MouseButtonPress)
            QMetaObject::invokeMethod(
                this, [this] { RefreshToolBar(); }, Qt::QueuedConnection);
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace rumo
