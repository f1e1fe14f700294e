// The steel-connection work dialog; see steel_conn_dialog.h.
#include "handover/ui/steel_conn_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "frame/app_settings.h"
#include "frame/toolbox/dialog_toolbox.h"
#include "handover/steel_conn_files.h"
#include "handover/ui/conn_highlights.h"
#include "handover/ui/steel_conn_check_page.h"
#include "handover/ui/steel_conn_pictures.h"
#include "handover/ui/tab_stop_text.h"
#include "platform/host/host.h"
#include "platform/host/sinks.h"
#include "platform/translate/translate.h"

namespace rumo {

namespace {

using Highlighter = std::function<void(const std::vector<SteelConnHighlight>&)>;

QString tr_p(const char* text) {
    return QString::fromStdString(LOC_Translate("Brix Eingabe", "rumo_i", "rumo_ploxx", text));
}

// The text has to be UTF-8, which is what fromStdString decodes.
QString q(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// The id as object name is unique only within a page: 1620 and 2300, for example, occur on
// several. That works because show_tab() deletes the old page before it makes the next.
template <class W>
W* named(QWidget* parent, int id) {
    auto* w = new W(parent);
    w->setObjectName(QString::number(id));
    return w;
}

QLabel* text_label(QWidget* parent, const char* name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

// The picture is centred in a sunken frame, so the label may grow with the layout without
// stretching the bitmap.
QLabel* picture(QWidget* parent, int id, int bitmap) {
    auto* l = named<QLabel>(parent, id);
    l->setPixmap(steel_conn_picture(bitmap));
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// Tab stops of the list of chosen positions, in dialog units.
const QList<int> kPositionStops = {28 * CONN_UNIT_PX, 52 * CONN_UNIT_PX, 76 * CONN_UNIT_PX,
                                   100 * CONN_UNIT_PX, 120 * CONN_UNIT_PX};

// What sets the four candidate pages apart; the layout and the behaviour are shared in
// CandidatePage. The tabs in the column heading run to the same stops as the lines of the list
// below it.
struct CandidatePageSetup {
    // Becomes the object name of the page.
    int templ;
    // Handed to the model and to slot_present(), so it governs both the candidates and which slot
    // boxes exist.
    int type;
    const char* heading;  // over the picture
    int picture;
    const char* note;     // text 2501
    const char* columns;  // heading line of list 1621
};

const char* const kWebOnly = " KV-PLOX berückichtigt nur die Schnittgrößen in Stegebene";

// show_tab() uses the page kind as index into this table, so the rows must stay in the order of
// the kinds from PAGE_BASES to PAGE_CORNERS.
const CandidatePageSetup kCandidates[4] = {
    {142, CONN_COLUMN_BASE, "Fußpunkt", 283, " KV-PLOX berücksichtigt alle Schnittgrößen",
     "\t\t  Stab\t      "},
    {143, CONN_BEAM, "gelenkiger Anschluss", 284, kWebOnly, "     links\t  rechts\t  mitte\t   "},
    {144, CONN_SPLICE, "biegesteifer Stoß", 285, kWebOnly, "     links\t  rechts\t\t"},
    {145, CONN_CORNER, "biegesteifer Knoten", 286, kWebOnly,
     "     links\t  rechts\t  unten\t oben      "},
};

// A candidate page: the nodes with candidates, the slot boxes around the picture and the
// positions chosen on this page.
class CandidatePage final : public QWidget {
  public:
    // The widgets have to exist before the two show methods fill them. show_state() comes last and
    // draws the first highlights through the callback.
    CandidatePage(QWidget* parent, const CandidatePageSetup& setup, Highlighter draw)
        : QWidget(parent), model_(setup.type), draw_(std::move(draw)) {
        setObjectName(QString::number(setup.templ));
        build(setup);
        show_positions();
        show_state();
    }
    // Takes the page's highlights out of the view. The callback leads into the dialog, which must
    // therefore still be whole when the page goes.
    ~CandidatePage() override {
        if (draw_) draw_({});
    }

    // The model turns the picked member end into a node row; a negative row means that nothing on
    // this page fits, and the page stays as it is.
    void pick(int member, int kind) {
        const int row = model_.pick(member, kind);
        if (row < 0) return;
        show_state();
        // The picked node's line becomes the third visible one.
        nodes_->verticalScrollBar()->setValue(std::max(0, row - 2));
    }

  private:
    // Builds the widgets and then connects them. The handlers pass the user's action to model_ and
    // show its new state; the widgets hold no state of their own that the model does not know,
    // apart from the selection in the list of chosen positions.
    void build(const CandidatePageSetup& setup) {
        auto* grid = new QGridLayout(this);
        grid->addWidget(text_label(this, "l1620", tr_p("Knoten")), 0, 0);
        nodes_ = named<QListWidget>(this, 1620);
        // Scrolling by item makes the scroll bar count rows, which pick() relies on: for row 10 it
        // sets 8, so that rows 8 and 9 stand above the picked one.
        nodes_->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
        nodes_->setMinimumWidth(nodes_->fontMetrics().horizontalAdvance("000000") + 36);
        nodes_->setMaximumWidth(nodes_->minimumWidth() + 20);
        grid->addWidget(nodes_, 1, 0, 2, 1);

        auto* heading = text_label(this, "l2500", tr_p(setup.heading));
        heading->setAlignment(Qt::AlignCenter);
        grid->addWidget(heading, 0, 1);
        auto* slots = new QGridLayout;
        // Row and column in a grid of three by three whose centre cell holds the picture.
        const int at[SLOT_COUNT][2] = {{1, 0}, {1, 2}, {2, 1}, {0, 1}};  // left, right, bottom, top
        for (int s = 0; s < SLOT_COUNT; ++s) {
            // A slot this connection type lacks leaves a null pointer in slots_, which
            // show_state() checks for.
            if (!SteelConnCandidates::slot_present(setup.type, s)) continue;
            auto* box = named<QComboBox>(this, 2300 + s);
            // The width follows the minimum length below and not the entries, so the layout around
            // the picture stays still when the boxes are refilled.
            box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            box->setMinimumContentsLength(7);
            slots_[static_cast<size_t>(s)] = box;
            slots->addWidget(box, at[s][0], at[s][1], Qt::AlignCenter);
            // Clearing a box reports row -1, which is no choice of the user. A choice in one slot
            // can change what the others offer, so the whole state is shown again and not just
            // this box.
            connect(box, &QComboBox::currentIndexChanged, this, [this, s](int row) {
                if (filling_ || row < 0) return;
                model_.select_slot(s, row);
                show_state();
            });
        }
        slots->addWidget(picture(this, 2500, setup.picture), 1, 1);
        grid->addLayout(slots, 1, 1, 2, 1);

        auto* buttons = new QVBoxLayout;
        buttons->addStretch();
        add_ = named<QPushButton>(this, 2359);
        add_->setText(">>");
        tool_tooltip(this, add_, 40223);
        remove_ = named<QPushButton>(this, 2360);
        remove_->setText("<<");
        tool_tooltip(this, remove_, 40224);
        for (QPushButton* b : {add_, remove_}) {
            // In a dialog push buttons are auto-default, and Return in another field would press
            // one of them.
            b->setAutoDefault(false);
            buttons->addWidget(b);
        }
        buttons->addStretch();
        grid->addLayout(buttons, 1, 2, 2, 1);

        grid->addWidget(text_label(this, "l1621", tr_p("ausgewählte Nachweise")), 0, 3);
        // The heading and the delegate of the list use the same stops, which keeps the heads over
        // their columns.
        auto* columns = new TabStopLabel(this, kPositionStops, 4);
        columns->setObjectName("c1621");
        columns->setText(tr_p(setup.columns));
        grid->addWidget(columns, 1, 3);
        chosen_ = named<QListWidget>(this, 1621);
        chosen_->setSelectionMode(QAbstractItemView::ExtendedSelection);
        chosen_->setItemDelegate(new TabStopDelegate(chosen_, kPositionStops));
        // Room for the last tab stop, a sample of the longest expected last column and some space
        // for frame and scroll bar.
        chosen_->setMinimumWidth(kPositionStops.back() +
                                 chosen_->fontMetrics().horizontalAdvance("  99999a      ") + 24);
        grid->addWidget(chosen_, 2, 3);
        grid->setRowStretch(2, 1);

        auto* note = named<QLabel>(this, 2501);
        note->setText(tr_p(setup.note));
        note->setFont(frame_font_bold());
        grid->addWidget(note, 3, 0, 1, 4);

        connect(nodes_, &QListWidget::currentRowChanged, this, [this](int row) {
            if (filling_ || row < 0) return;
            model_.select_node(row);
            show_state();
        });
        // The marked rows take part in the highlights, so the model is told first and then asked
        // for the ends to draw.
        connect(chosen_, &QListWidget::itemSelectionChanged, this, [this] {
            if (filling_) return;
            model_.mark(selected_rows());
            if (draw_) draw_(model_.highlights());
        });
        // A negative result means that nothing was added, and the list can stay, together with its
        // selection.
        connect(add_, &QPushButton::clicked, this, [this] {
            if (model_.add() >= 0) show_positions();
        });
        // The rows are read before the list is rebuilt, because the rebuild loses the selection.
        // It also runs under filling_, so the selection handler stays silent and the highlights
        // have to be drawn here.
        connect(remove_, &QPushButton::clicked, this, [this] {
            model_.remove(selected_rows());
            show_positions();
            if (draw_) draw_(model_.highlights());
        });
    }

    // The rows come in ascending order and equal the indexes in model_.positions(), because
    // show_positions() fills the list in that order. Sorting the list widget would break this.
    std::vector<int> selected_rows() const {
        std::vector<int> rows;
        for (int i = 0; i < chosen_->count(); ++i)
            if (chosen_->item(i)->isSelected()) rows.push_back(i);
        return rows;
    }

    // Rebuilds the whole list from the model. filling_ keeps the vanishing selection from being
    // reported to the model as a wish of the user.
    void show_positions() {
        filling_ = true;
        chosen_->clear();
        for (const SteelConnLine& line : model_.positions())
            tool_list_add_item(chosen_, line.data, q(line.text));
        filling_ = false;
    }

    // Brings the nodes, slot boxes, add button and highlights in line with the model. It runs
    // after each change of node or slot; filling_ keeps the index changes made here from reaching
    // the model as new choices.
    void show_state() {
        filling_ = true;
        // The node list is refilled only when its length differs, which keeps its scroll position
        // during ordinary choices. The count stands for the content, so this relies on the nodes
        // staying the same while their number does.
        if (nodes_->count() != static_cast<int>(model_.nodes().size())) {
            nodes_->clear();
            for (const SteelConnLine& line : model_.nodes())
                tool_list_add_item(nodes_, line.data, q(line.text));
        }
        nodes_->setEnabled(nodes_->count() > 0);
        if (model_.node_row() >= 0) nodes_->setCurrentRow(model_.node_row());
        for (int s = 0; s < SLOT_COUNT; ++s) {
            QComboBox* box = slots_[static_cast<size_t>(s)];
            if (!box) continue;
            const SteelConnSlotBox& state = model_.slot(s);
            // The entries are replaced before the selection is set, because clear() resets the
            // index. A selection of -1 leaves the box without a chosen entry.
            box->clear();
            for (const SteelConnLine& line : state.lines)
                tool_combo_add_item(box, line.data, q(line.text));
            box->setCurrentIndex(state.selected);
            box->setVisible(state.visible);
            box->setEnabled(state.enabled);
        }
        add_->setEnabled(model_.can_add());
        filling_ = false;
        if (draw_) draw_(model_.highlights());
    }

    SteelConnCandidates model_;
    Highlighter draw_;
    // True while the code itself changes the widgets; the handlers of lists and boxes then return
    // at once.
    bool filling_ = false;
    QListWidget* nodes_ = nullptr;
    // Indexed by slot number and null where the connection type has no such slot.
    std::array<QComboBox*, SLOT_COUNT> slots_{};
    QPushButton* add_ = nullptr;
    QPushButton* remove_ = nullptr;
    QListWidget* chosen_ = nullptr;
};

// The positions page: the result set of the hand-over and the position files beside the model.
class PositionsPage final : public QWidget {
  public:
    explicit PositionsPage(QWidget* parent) : QWidget(parent) {
        setObjectName("146");
        auto* grid = new QGridLayout(this);
        grid->addWidget(text_label(this, "l2300", tr_p(" Schnittgrößen aus")), 0, 0);
        choice_ = named<QComboBox>(this, 2300);
        choice_->setMinimumWidth(195 * CONN_UNIT_PX);
        grid->addWidget(choice_, 0, 1, 1, 2);
        grid->addWidget(
            text_label(this, "l1620", tr_p(" KV-PLOX Positionen zur Bearbeitung im Projektcenter")),
            1, 0, 1, 3);
        files_ = named<QListWidget>(this, 1620);
        files_->setSelectionMode(QAbstractItemView::ExtendedSelection);
        files_->setMinimumSize(200 * CONN_UNIT_PX, 90 * CONN_UNIT_PX);
        grid->addWidget(files_, 2, 0, 1, 3);
        remove_ = named<QPushButton>(this, 1600);
        remove_->setText(tr_p("markierte löschen"));
        tool_tooltip(this, remove_, 40146);
        write_ = named<QPushButton>(this, 1601);
        write_->setText(tr_p("erstellen/aktualisieren"));
        tool_tooltip(this, write_, 40147);
        for (QPushButton* b : {remove_, write_}) b->setAutoDefault(false);
        grid->addWidget(remove_, 3, 1);
        grid->addWidget(write_, 3, 2);
        grid->setColumnStretch(0, 1);

        // The choices depend on the program's test flags and can be empty; the box is then
        // disabled and the write button passes 0 as its code.
        for (const ChoiceItem& item : steel_conn_position_choices(g_app.test_flags))
            tool_combo_add_item(choice_, item.data, q(item.text));
        if (choice_->count() > 0) choice_->setCurrentIndex(0);
        choice_->setEnabled(choice_->count() > 0);

        // All marked paths are collected before the first file goes, since fill_files() throws the
        // list items away. The path of a file travels in its item's user data, not in the shown
        // text.
        connect(remove_, &QPushButton::clicked, this, [this] {
            std::vector<std::filesystem::path> marked;
            for (int i = 0; i < files_->count(); ++i)
                if (files_->item(i)->isSelected())
                    marked.emplace_back(
                        files_->item(i)->data(Qt::UserRole).toString().toStdString());
            steel_conn_delete_files(marked);
            fill_files();
        });
        // The list is read anew after writing, so it shows the files that are there and not those
        // that were asked for.
        connect(write_, &QPushButton::clicked, this, [this] {
            const int code = choice_->count() > 0 ? tool_combo_get_data(choice_) : 0;
            steel_conn_write_positions(code, choice_->currentText().toStdString());
            fill_files();
        });
        fill_files();
    }

  protected:
    // Shown again after a save that named another position ("Speichern unter"): the list
    // follows it, so that "markierte löschen" never reaches the old position's files.
    void showEvent(QShowEvent* event) override {
        // The constructor has already listed the files, so the first showing reads them again only
        // if the position has changed in between.
        QWidget::showEvent(event);
        if (host_current_position() != listed_) fill_files();
    }

  private:
    // Notes the position together with its files; showEvent() compares against this note, so the
    // two must be set in one place.
    void fill_files() {
        listed_ = host_current_position();
        files_->clear();
        for (const SteelConnFileLine& line : steel_conn_list_files()) {
            // An item made with the list as parent is appended to it and owned by it.
            auto* item = new QListWidgetItem(q(line.text), files_);
            item->setData(Qt::UserRole, QString::fromStdString(line.path.string()));
        }
    }

    QComboBox* choice_ = nullptr;
    QListWidget* files_ = nullptr;
    QPushButton* remove_ = nullptr;
    QPushButton* write_ = nullptr;
    std::filesystem::path listed_;  // the position whose files are listed
};

// The tolerance angles of the rules.
class SettingsPage final : public QWidget {
  public:
    // The three columns show angles that live in g_steel_conn_list. The page keeps no copy: the
    // fields are bound to the global values directly, and changes are reported through
    // steel_conn_tolerances_changed().
    explicit SettingsPage(QWidget* parent) : QWidget(parent) {
        setObjectName("147");
        auto* grid = new QGridLayout(this);
        auto* heading = text_label(
            this, "l147",
            tr_p(" Anschlussmöglichkeiten werden innerhalb folgender Toleranzwinkel gesucht:"));
        grid->addWidget(heading, 0, 0, 1, 3);
        const char* const titles[3] = {"gelenkiger Anschluss", "biegesteifer Stoß",
                                       "biegesteife Rahmenecke"};
        // The column number ties together title, picture and tolerance entry: column 1 has title
        // 2501, picture 288 and kSteelConnTolerances[1]. A new order in one of them has to be
        // followed by the others.
        for (int c = 0; c < 3; ++c) {
            const SteelConnToleranceField& f = kSteelConnTolerances[static_cast<size_t>(c)];
            auto* title =
                text_label(this, ("l" + std::to_string(2500 + c)).c_str(), tr_p(titles[c]));
            title->setAlignment(Qt::AlignCenter);
            grid->addWidget(title, 1, c);
            grid->addWidget(picture(this, 2500 + c, 287 + c), 2, c, Qt::AlignCenter);
            auto* row = new QHBoxLayout;
            row->addStretch();
            row->addWidget(new QLabel(" ± ", this));
            auto* edit = named<QLineEdit>(this, f.id);
            edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance("0000") + 16);
            row->addWidget(edit);
            row->addWidget(new QLabel(" °", this));
            row->addStretch();
            grid->addLayout(row, 3, c);
            // The field shows the angle in whole degrees. f.angle is a pointer to member, so the
            // same entry names the value to show here and the one to write in the next call.
            tool_set_number(edit, 1, "%.0lf", g_steel_conn_list.*f.angle);
            tool_watch_number(this, edit, 0, &(g_steel_conn_list.*f.angle), f.min, f.max,
                              [](QLineEdit*) { steel_conn_tolerances_changed(); });
        }
        grid->setRowStretch(4, 1);
    }
};

}  // namespace

// Opens the hand-over before the tabs are chosen and the first page reads its data; finish()
// closes it again. The nodes reported as overfull are kept until the dialog stands.
SteelConnDialog::SteelConnDialog(QWidget* parent, int placement_x)
    : ModelessDialog(parent, placement_x) {
    setObjectName("140");
    setWindowTitle(tr_p(" Stahlbauanschlüsse mt KV-PLOX"));
    const std::vector<int> overfull = steel_conn_dialog_open(g_app.test_flags);
    // The set of tabs depends on whether results exist, so a tab index has a meaning only together
    // with this list.
    tab_list_ = steel_conn_tabs(steel_conn_results_exist());
    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabBar(this);
    tabs_->setObjectName("1073");
    tabs_->setIconSize(QSize(16, 16));
    // Every tab in view: the dialog is at least as wide as the tab strip.
    tabs_->setUsesScrollButtons(false);
    for (const SteelConnTab& t : tab_list_)
        tabs_->addTab(steel_conn_tab_icon(t.image), tr_p(t.text));
    layout->addWidget(tabs_);
    host_ = new QVBoxLayout;
    layout->addLayout(host_);
    // The tab remembered from the last time can lie beyond a shorter list: with index 6 and four
    // tabs, the last one, 3, is opened.
    const int kept = std::clamp(g_steel_conn_tab, 0, tabs_->count() - 1);
    tabs_->setCurrentIndex(kept);
    // The signal is connected after this, and choosing tab 0 would not send it anyway, so the
    // first page is made by a direct call.
    show_tab(kept);
    connect(tabs_, &QTabBar::currentChanged, this, [this](int tab) { show_tab(tab); });
    // Comes last because the box waits for the user, with the finished page behind it.
    if (!overfull.empty())
        show_box(BoxKind::warning, host_get("KV-Name/").value_or(""),
                 steel_conn_overfull_text(overfull));
}

// The page has to go while the dialog's members still live, as its destructor calls highlight().
// Left to the base class, it would be deleted after highlights_ is gone.
SteelConnDialog::~SteelConnDialog() {
    finish();
}

// Replaces the page by a new one for the given tab. The tab is remembered for the next opening
// even if its page is already shown. After finish() no page may be made, because nothing would
// close the hand-over for it.
void SteelConnDialog::show_tab(int tab) {
    if (finished_ || tab < 0 || tab >= static_cast<int>(tab_list_.size())) return;
    g_steel_conn_tab = tab;
    if (tab == shown_) return;
    if (page_) {
        // A number typed in a field that still has the focus is taken over now; after the delete
        // the field is gone.
        tool_take_numbers(page_);
        host_->removeWidget(page_);
        // The old page goes before the new one is made: its destructor clears the highlights and
        // would otherwise wipe those the new page has just drawn.
        delete page_.data();
    }
    shown_ = tab;
    // The tab index is a place in the strip, while the kind says which page belongs there; the two
    // can differ when tabs are left out.
    const int kind = tab_list_[static_cast<size_t>(tab)].kind;
    QWidget* page = nullptr;
    Highlighter draw = [this](const std::vector<SteelConnHighlight>& ends) { highlight(ends); };
    if (kind >= PAGE_BASES && kind <= PAGE_CORNERS) {
        page = new CandidatePage(this, kCandidates[kind], draw);
    } else if (kind == PAGE_POSITIONS) {
        page = new PositionsPage(this);
    } else if (kind == PAGE_CHECK) {
        auto* check = new SteelConnCheckPage(this);
        // The check page marks member ends in its own way, so the ends remembered from a candidate
        // page are dropped first.
        check->set_highlight_hook([this](const ForceList& list) {
            highlights_.clear();
            conn_highlight_marks(list.marked_first, list.marked_other);
        });
        // This page places its controls by fixed geometry and has no layout to report a size.
        // Without the minimum the dialog could shrink over it.
        check->setMinimumSize(check->size());
        page = check;
    } else {
        page = new SettingsPage(this);
    }
    // The QPointer turns null when the page is deleted, so later calls can test it.
    page_ = page;
    host_->addWidget(page);
    // A layout leaves hidden widgets out of its size, so the page is shown before the dialog
    // adjusts to it.
    page->show();
    adjustSize();
}

// Keeps the ends as well as drawing them. An empty list from a page that is closing removes what
// was drawn for it.
void SteelConnDialog::highlight(const std::vector<SteelConnHighlight>& ends) {
    highlights_ = ends;
    conn_highlight_ends(ends);
}

// The page shown decides what a pick means; the positions and settings pages ignore it. The casts
// are dynamic_cast because CandidatePage has no Q_OBJECT, and they give null when there is no
// page.
void SteelConnDialog::on_pick(int number, int kind, int /*modifier*/) {
    if (auto* candidates = dynamic_cast<CandidatePage*>(page_.data()))
        candidates->pick(number, kind);
    else if (auto* check = dynamic_cast<SteelConnCheckPage*>(page_.data()))
        check->pick(number, kind);
}

// Called from reject() and from the destructor, whichever is first; the flag is set at the start
// so that the second call does nothing. The steps go from the page inward: typed numbers, the
// page, its highlights, then the hand-over itself.
void SteelConnDialog::finish() {
    if (finished_) return;
    finished_ = true;
    // An angle typed and not left counts as it stands.
    tool_take_numbers(page_);
    delete page_.data();
    highlights_.clear();
    conn_highlight_clear();
    steel_conn_dialog_close();
}

// Closes the hand-over at once and not only when the dialog object is deleted, which may be later.
void SteelConnDialog::reject() {
    finish();
    ModelessDialog::reject();
}

// F1 takes the help topic from the tab list by the index of the page shown; before the first page
// that index is -1 and there is no topic.
void SteelConnDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        if (shown_ >= 0) tool_help(this, tab_list_[static_cast<size_t>(shown_)].help);
        return;
    }
    // Return in a field takes the typed value; it must not press a button of the page.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
    ModelessDialog::keyPressEvent(event);
}

}  // namespace rumo
