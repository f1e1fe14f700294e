// The connection-program work dialog; see idea_conn_dialog.h.
#include "handover/ui/idea_conn_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>

#include "frame/position_file_owner.h"
#include "frame/toolbox/dialog_toolbox.h"
#include "handover/ui/conn_highlights.h"
#include "handover/ui/tab_stop_text.h"
#include "platform/host/host.h"
#include "platform/host/sinks.h"
#include "platform/translate/translate.h"
#include "platform/xml/kvdom.h"
#include "store/chapters.h"
#include "store/record_store.h"

namespace rumo {

// Shows a tab bar over a single page that is built when its tab is chosen and destroyed when the
// dialog closes. The page holds a node and a member; a click in either list or a pick in the view
// changes them and then runs list(), which fetches the lines again, refills the member list and
// marks the ends in the view. The button passes the node and the chosen result set to the file
// writer. The page's destructor takes the marks away, so whoever ends the page also cleans up the
// view.
int g_idea_conn_tab = 0;

namespace {

QString tr_s(const char* text) {
    return QString::fromStdString(LOC_Translate("Brix Eingabe", "rumo_i", "rumo_stcon", text));
}

template <class W>
W* named(QWidget* parent, int id) {
    auto* w = new W(parent);
    w->setObjectName(QString::number(id));
    return w;
}

// Used by both the heading label and the list's delegate, so that section and material stand under
// their headings. Change the stops here, not at one of the two places.
const QList<int> kMemberStops = {40 * CONN_UNIT_PX, 140 * CONN_UNIT_PX};

// Page 235: node, member ends, result set and the file.
class NodesPage final : public QWidget {
  public:
    explicit NodesPage(QWidget* parent) : QWidget(parent) {
        setObjectName("235");
        // Nodes and members are listed in slot order.
        dbm_sort(CHAP_KNOT, "pack");
        dbm_sort(CHAP_STAB, "pack");
        build();
        for (const ChoiceItem& item : idea_conn_result_choices())
            tool_combo_add_item(choice_, item.data, QString::fromStdString(item.text));
        if (choice_->count() > 0) choice_->setCurrentIndex(0);
        KnotRecord k;
        // Walks the slots by number and leaves out those that hold no node. With no node at all,
        // node_ stays 0 and list() still runs.
        for (int nr = 1; nr <= dbm_mrec(CHAP_KNOT); ++nr)
            if (dbm_get(CHAP_KNOT, nr, &k) > 0)
                tool_list_add_item(nodes_, nr, QString::asprintf("%5i", nr));
        if (nodes_->count() > 0) node_ = nodes_->item(0)->data(Qt::UserRole).toInt();
        list();
    }
    ~NodesPage() override {
        // Set before anything is torn down: the list and button handlers and pick() return at once
        // from here on, so none of them can mark ends again after the clearing.
        closing_ = true;
        conn_highlight_clear();
    }

    const IdeaConnMembers& members() const { return members_; }

    // Takes over a member end picked in the view: kind 8 leads to the member's node_a, kind 9 to
    // its node_b, and other kinds are ignored. If member 12 runs from node 5 to node 9, kind 9
    // makes node 9 current with member 12 selected. A number without a record changes nothing.
    void pick(int member, int kind) {
        if (closing_ || (kind != 8 && kind != 9)) return;
        StabRecord s;
        if (member < 1 || dbm_get(CHAP_STAB, member, &s) < 1) return;
        node_ = kind == 8 ? s.node_a : s.node_b;
        member_ = member;
        list();
    }

  private:
    void build() {
        auto* grid = new QGridLayout(this);
        auto* node_head = new QLabel(tr_s("Knoten"), this);
        node_head->setObjectName("l1621");
        grid->addWidget(node_head, 0, 0);
        auto* heads = new TabStopLabel(this, kMemberStops, 4);
        heads->setObjectName("l1622");
        heads->setText(tr_s("Stab") + "\t" + tr_s(" Querschnitt") + "\t" + tr_s(" Material"));
        grid->addWidget(heads, 0, 1, 1, 2);
        nodes_ = named<QListWidget>(this, 1621);
        nodes_->setMinimumWidth(nodes_->fontMetrics().horizontalAdvance("000000") + 36);
        nodes_->setMaximumWidth(nodes_->minimumWidth() + 20);
        nodes_->setMinimumHeight(85 * CONN_UNIT_PX);
        grid->addWidget(nodes_, 1, 0);
        members_list_ = named<QListWidget>(this, 1622);
        members_list_->setItemDelegate(new TabStopDelegate(members_list_, kMemberStops));
        members_list_->setMinimumWidth(239 * CONN_UNIT_PX);
        grid->addWidget(members_list_, 1, 1, 1, 2);
        auto* out = new QLabel(tr_s(" Ausgabe"), this);
        out->setObjectName("l2301");
        grid->addWidget(out, 2, 0);
        choice_ = named<QComboBox>(this, 2301);
        choice_->setMinimumWidth(190 * CONN_UNIT_PX);
        grid->addWidget(choice_, 2, 1);
        create_ = named<QPushButton>(this, 1600);
        create_->setText(tr_s("Erstellen"));
        create_->setAutoDefault(false);
        grid->addWidget(create_, 2, 2);
        note_ = named<QLabel>(this, 2510);
        note_->setText(QString::fromStdString(idea_conn_placeholder_text()));
        note_->setWordWrap(true);
        note_->setFrameShape(QFrame::Panel);
        note_->setFrameShadow(QFrame::Sunken);
        grid->addWidget(note_, 3, 0, 1, 3);
        grid->setColumnStretch(1, 1);

        connect(nodes_, &QListWidget::currentRowChanged, this, [this](int row) {
            if (closing_ || filling_ || row < 0) return;
            node_ = nodes_->item(row)->data(Qt::UserRole).toInt();
            // The old member need not end at the new node, so the choice is dropped and list()
            // takes the one that idea_conn_list_members selects.
            member_ = -1;
            list();
        });
        connect(members_list_, &QListWidget::currentRowChanged, this, [this](int row) {
            if (closing_ || filling_ || row < 0) return;
            member_ = members_list_->item(row)->data(Qt::UserRole).toInt();
            list();
        });
        connect(create_, &QPushButton::clicked, this, [this] {
            if (!closing_) write();
        });
    }

    // Brings both lists and the marks in the view in line with node_ and member_. Clearing and
    // selecting move the current row, which would call the row handlers and so list() again;
    // filling_ holds them off until both lists are done.
    void list() {
        filling_ = true;
        members_ = idea_conn_list_members(node_, member_);
        // The selection is read back because it may differ from the one asked for, for example
        // after -1.
        member_ = members_.selected;
        members_list_->clear();
        for (const IdeaConnLine& line : members_.lines)
            tool_list_add_item(members_list_, line.member, QString::fromStdString(line.text));
        if (members_.selected_row >= 0) members_list_->setCurrentRow(members_.selected_row);
        // Needed after a pick in the view, where the node did not come from this list.
        tool_list_select_data(nodes_, node_);
        filling_ = false;
        conn_highlight_marks(members_.marked_first, members_.marked_other);
    }

    // Writes the file; an existing one only after the engineer agreed.
    void write() {
        const std::filesystem::path file = idea_conn_file();
        const std::string caption = host_get("KV-Name/").value_or("");
        // "<P>~conn.xml" beside a position "<P>~conn" is that position's file: refused before
        // the question.
        if (const std::string other = other_position_file(file); !other.empty()) {
            show_box(BoxKind::warning, caption, other);
            return;
        }
        std::error_code ec;
        // With the error code, exists() reports false instead of throwing, so a path that cannot
        // be examined goes on to the writer without a question. Only the answer 1 lets an existing
        // file be replaced.
        if (!file.empty() && std::filesystem::exists(file, ec) &&
            show_box(BoxKind::question, caption, idea_conn_replace_question(file)) != 1)
            return;
        if (idea_conn_write_file(node_, tool_combo_get_data(choice_)) != 1)
            show_box(BoxKind::warning, caption, idea_conn_failed_text(file, kvdom_save_reason()));
    }

    QListWidget* nodes_ = nullptr;
    QListWidget* members_list_ = nullptr;
    QComboBox* choice_ = nullptr;
    QPushButton* create_ = nullptr;
    QLabel* note_ = nullptr;
    IdeaConnMembers members_;
    int node_ = 0;
    // -1 while no member is chosen.
    int member_ = -1;
    bool closing_ = false;
    bool filling_ = false;
};

}  // namespace

IdeaConnDialog::IdeaConnDialog(QWidget* parent, int placement_x)
    : ModelessDialog(parent, placement_x) {
    setObjectName("234");
    setWindowTitle(tr_s(" Stahlbauanschlüsse mit Idea-Connect"));
    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabBar(this);
    tabs_->setObjectName("1073");
    tabs_->addTab(tr_s("Knotenauswahl"));
    layout->addWidget(tabs_);
    host_ = new QVBoxLayout;
    layout->addLayout(host_);
    // The kept index is limited to the tabs there are. The signal is connected only after the
    // first page stands, so show_tab is called directly here.
    const int kept = std::clamp(g_idea_conn_tab, 0, tabs_->count() - 1);
    tabs_->setCurrentIndex(kept);
    show_tab(kept);
    connect(tabs_, &QTabBar::currentChanged, this, [this](int tab) { show_tab(tab); });
}

IdeaConnDialog::~IdeaConnDialog() {
    // Does nothing after reject(), since the QPointer is null once the page is gone.
    delete page_.data();
}

// The reference points into the page: its content changes with the next list() and it ends with
// the page. Without a page an empty static object is returned.
const IdeaConnMembers& IdeaConnDialog::members() const {
    static const IdeaConnMembers none;
    const auto* p = dynamic_cast<const NodesPage*>(page_.data());
    return p ? p->members() : none;
}

void IdeaConnDialog::show_tab(int tab) {
    if (tab < 0 || tab >= tabs_->count()) return;
    g_idea_conn_tab = tab;
    if (tab == shown_) return;
    if (page_) {
        // The old page must go before the new one is built: its destructor clears the marks and
        // would otherwise wipe those the new page has just set.
        host_->removeWidget(page_);
        delete page_.data();
    }
    shown_ = tab;
    page_ = new NodesPage(this);
    host_->addWidget(page_);
    page_->show();
    adjustSize();
}

void IdeaConnDialog::on_pick(int number, int kind, int /*modifier*/) {
    if (auto* p = dynamic_cast<NodesPage*>(page_.data())) p->pick(number, kind);
}

void IdeaConnDialog::reject() {
    // Closing need not destroy the dialog, so the page is deleted here to remove its marks from
    // the view at once.
    delete page_.data();
    ModelessDialog::reject();
}

// Help is not offered here; Return must not press "Erstellen".
void IdeaConnDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1 || event->key() == Qt::Key_Return ||
        event->key() == Qt::Key_Enter)
        return;
    ModelessDialog::keyPressEvent(event);
}

}  // namespace rumo
