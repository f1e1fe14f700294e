// Page "Kontrolle + Ausgabe"; see steel_conn_check_page.h.
#include "handover/ui/steel_conn_check_page.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

#include "frame/toolbox/dialog_toolbox.h"
#include "handover/handover_files.h"
#include "platform/host/sinks.h"
#include "platform/rtf/rtf_document.h"
#include "platform/translate/translate.h"
#include "store/chapters.h"
#include "store/record_store.h"

namespace rumo {

namespace {

// Dialog units of the page's template in pixels.
constexpr double kUnitX = 2.0;
// With a scale of 2 both ways the page of 276 by 121 units becomes 552 by 242 pixels.
constexpr double kUnitY = 2.0;

// The local or global choice outlives the page for the program run.
bool g_check_global = false;

QString tr_in(const char* text) {
    return QString::fromStdString(LOC_Translate("Brix Eingabe", "rumo_i", "rumo_ploxx", text));
}

// Position and size come in template units and are cut to whole pixels after scaling. The parent
// owns the widget, so the pointer the page keeps is valid as long as the page itself.
template <class W>
W* make(QWidget* parent, const char* id, double x, double y, double w, double h) {
    auto* widget = new W(parent);
    widget->setObjectName(id);
    widget->setGeometry(static_cast<int>(x * kUnitX), static_cast<int>(y * kUnitY),
                        static_cast<int>(w * kUnitX), static_cast<int>(h * kUnitY));
    return widget;
}

QLabel* label(QWidget* parent, const char* id, double x, double y, double w, double h,
              const QString& text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* l = make<QLabel>(parent, id, x, y, w, h);
    l->setText(text);
    l->setAlignment(align);
    return l;
}

// Characters of the member column and of each value column of the force list.
constexpr int kMemberChars = 7;
// Six value columns after the member column make a line of 7 + 6 * 9 = 61 characters; build()
// places the heads from the same two constants, so list and heads move together.
constexpr int kValueChars = 9;

// A line of the force list in the list's fixed-pitch font, the columns under their heads.
QString shown_line(const ForceLine& line) {
    // A line with a member number shows the number and its end, so member 12 at its start gives "
    // 12a". A line without one shows its text up to the first space, or the whole text if it has
    // no space.
    QString text = line.member > 0
                       ? QString::asprintf("%5i%c", line.member, line.start ? 'a' : 'e')
                       : QString::fromStdString(line.text.substr(0, line.text.find(' ')));
    // Padding does not cut: a text longer than the column pushes the values to the right of their
    // heads.
    text = text.leftJustified(kMemberChars);
    // Values that would round to zero are replaced by 0.0, since -0.003 would otherwise print as
    // "-0.00".
    if (line.has_values)
        for (const double v : line.values)
            text += QString::asprintf("%*.2f", kValueChars, std::fabs(v) < 0.005 ? 0.0 : v);
    return text;
}

}  // namespace

SteelConnCheckPage::SteelConnCheckPage(QWidget* parent) : QWidget(parent) {
    setObjectName("141");
    resize(static_cast<int>(276 * kUnitX), static_cast<int>(121 * kUnitY));
    // The default question. Whatever is not a clear yes or no, such as closing the box, counts as
    // cancel, so a document is neither continued nor replaced by accident.
    ask_ = [this] {
        QMessageBox box(QMessageBox::Question, "KV-RUMO", tr_in("Vorhandenes Dokument fortsetzen?"),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
        box.setDefaultButton(QMessageBox::Cancel);
        const int answer = box.exec();
        return answer == QMessageBox::Yes  ? ContinueAnswer::yes
               : answer == QMessageBox::No ? ContinueAnswer::no
                                           : ContinueAnswer::cancel;
    };
    // fill() works on the widgets that build() creates and ends by selecting the first node, which
    // already runs a full refresh.
    build();
    fill();
}

// From here on the signal handlers do nothing. The empty list lets the hook take its marks away;
// the hook still calls its owner, so the owner has to outlive the page.
SteelConnCheckPage::~SteelConnCheckPage() {
    closing_ = true;
    if (highlight_) highlight_(ForceList{});
}

void SteelConnCheckPage::build() {
    label(this, "l2300", 0, 0, 35, 12, tr_in(" Ursache"));
    cause_ = make<QComboBox>(this, "2300", 35, 0, 240, 12);
    local_ = make<QRadioButton>(this, "1300", 35, 13, 110, 11);
    local_->setText(tr_in("lokale Stabendschnittgrößen"));
    global_ = make<QRadioButton>(this, "1301", 150, 13, 125, 11);
    global_->setText(tr_in("globale Schnittgrößen am Knoten"));
    // The group makes the two buttons exclude each other; its parent owns it, so no member is
    // needed.
    auto* group = new QButtonGroup(this);
    group->addButton(local_);
    group->addButton(global_);
    heads_[0] = label(this, "2500", 35, 25, 30, 10, {}, Qt::AlignRight | Qt::AlignVCenter);
    // The temporary string lives to the end of the call and setObjectName keeps its own copy. The
    // x positions are provisional: they are set again below, once the list's font is known.
    for (int c = 0; c < 6; ++c)
        heads_[c + 1] = label(this, QString::number(2501 + c).toLatin1().constData(), 65 + c * 35,
                              25, 35, 10, {}, Qt::AlignRight | Qt::AlignVCenter);
    label(this, "l1621", 0, 25, 35, 10, tr_in("Knoten"));
    nodes_ = make<QListWidget>(this, "1621", 0, 35, 35, 59);
    members_ = make<QListWidget>(this, "1622", 35, 35, 240, 59);
    members_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Each head right-aligned over its column of the list.
    const QFontMetrics fm(members_->font());
    // The frame and a small text margin are added so that the heads start where the text of the
    // list lines starts.
    const int left = members_->x() + members_->frameWidth() + 3;
    // In a fixed-pitch font one digit's width stands for all characters, so a column is nine
    // digits wide and head c + 1 starts after 7 + 9 * c digits.
    const int column = fm.horizontalAdvance(QString(kValueChars, '0'));
    heads_[0]->setGeometry(left, heads_[0]->y(), fm.horizontalAdvance(QString(kMemberChars, '0')),
                           heads_[0]->height());
    heads_[0]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (int c = 0; c < 6; ++c)
        heads_[c + 1]->setGeometry(
            left + fm.horizontalAdvance(QString(kMemberChars, '0')) + c * column,
            heads_[c + 1]->y(), column, heads_[c + 1]->height());
    label(this, "l2301", 0, 95, 35, 12, tr_in(" Ausgabe"));
    choice_ = make<QComboBox>(this, "2301", 35, 95, 190, 12);
    create_ = make<QPushButton>(this, "1600", 228, 95, 47, 12);
    create_->setText(tr_in("Erstellen"));
    base_ = label(this, "2510", 35, 108, 100, 12, {}, Qt::AlignRight | Qt::AlignVCenter);
    name_ = make<QLineEdit>(this, "1400", 135, 108, 70, 12);
    name_->setMaxLength(31);
    label(this, "l1400", 205, 108, 22, 12, " .rtf");
    show_ = make<QPushButton>(this, "1601", 228, 108, 47, 12);
    show_->setText(tr_in("Anzeigen"));

    connect(nodes_, &QListWidget::currentRowChanged, this, [this] {
        if (closing_ || filling_) return;
        select_node(tool_list_get_data(nodes_));
    });
    // A line without a member leaves member_ as it was; the refresh then puts the selection back
    // on the line that belongs to it.
    connect(members_, &QListWidget::currentRowChanged, this, [this] {
        if (closing_ || filling_) return;
        const int picked = tool_list_get_data(members_);
        if (picked > 0) member_ = picked;
        refresh();
    });
    connect(cause_, &QComboBox::currentIndexChanged, this, [this] {
        if (!closing_ && !filling_) refresh();
    });
    // Switching fires toggled on both buttons. Ignoring the one that goes off leaves one refresh
    // for each change.
    for (QRadioButton* r : {local_, global_})
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (closing_ || filling_ || !on) return;
            g_check_global = global_->isChecked();
            refresh();
        });
    // Unlike the other handlers this one ignores filling_, because select_node() and pick() rely
    // on it to bring path_ in line with the name they set.
    connect(name_, &QLineEdit::textChanged, this, [this] {
        if (!closing_) name_changed();
    });
    connect(create_, &QPushButton::clicked, this, [this] {
        if (!closing_) write_document();
    });
    connect(show_, &QPushButton::clicked, this, [this] {
        if (!closing_) RTFX_ShowDoc(path_.c_str(), -1);
    });
}

// filling_ keeps the handlers quiet while boxes and lists get their first entries; otherwise
// refresh() would run on a half-filled page.
void SteelConnCheckPage::fill() {
    filling_ = true;
    for (const ChoiceItem& item : steel_conn_cause_items())
        tool_combo_add_item(cause_, item.data, QString::fromStdString(item.text));
    if (cause_->count() > 0) cause_->setCurrentIndex(0);
    for (const ChoiceItem& item : steel_conn_result_choices())
        tool_combo_add_item(choice_, item.data, QString::fromStdString(item.text));
    choice_->setCurrentIndex(0);
    // Record numbers can have gaps, so each number up to the highest is tried and just the nodes
    // that can be read are listed.
    KnotRecord k;
    for (int nr = 1; nr <= dbm_mrec(CHAP_KNOT); ++nr)
        if (dbm_get(CHAP_KNOT, nr, &k) > 0)
            tool_list_add_item(nodes_, nr, QString::asprintf("%5i", nr));
    (g_check_global ? global_ : local_)->setChecked(true);
    // The path for a blank name supplies the fixed part shown before the name field, without its
    // extension and with "~" added.
    std::filesystem::path blank;
    steel_conn_report_path("", blank);
    base_->setText(QString::fromStdString(blank.replace_extension().filename().string()) + "~");
    // The flag has to be down before the selection below, since refresh() ends by clearing it
    // rather than restoring its former state.
    filling_ = false;
    if (nodes_->count() > 0) select_node(nodes_->item(0)->data(Qt::UserRole).toInt());
}

// Forgets the member of the former node, so that steel_conn_list_forces() settles the selection
// anew. Setting the name also updates path_ through name_changed(): node 17 proposes the name
// "17".
void SteelConnCheckPage::select_node(int node) {
    node_ = node;
    member_ = -1;
    name_->setText(QString::number(node));
    refresh();
}

// For a member from node 2 to node 7, kind 9 selects node 7. The member is kept, so the refresh
// marks its line instead of starting without a selection. A member that cannot be read changes
// nothing.
void SteelConnCheckPage::pick(int member, int kind) {
    if (closing_ || (kind != 8 && kind != 9)) return;
    StabRecord s;
    if (dbm_get(CHAP_STAB, member, &s) < 1) return;
    node_ = kind == 8 ? s.node_a : s.node_b;
    member_ = member;
    name_->setText(QString::number(node_));
    refresh();
}

void SteelConnCheckPage::name_changed() {
    // A refused name keeps "Erstellen" to be pressed: it then says why, and so does the field.
    std::string why;
    // path_ is renewed with each change of the name. The reason starts empty each time, so the
    // tooltip of an earlier refusal does not stay behind.
    const bool ok = steel_conn_report_path(name_->text().toStdString(), path_, &why);
    name_->setToolTip(QString::fromStdString(why));
    std::error_code ec;
    // The error_code form reports a failed file query as false instead of throwing, which here
    // just disables the button.
    show_->setEnabled(ok && std::filesystem::is_regular_file(path_, ec));
}

// Rebuilds the force list from node_, member_, the cause and the local or global choice. Callers
// set the node and member first. filling_ stops the clearing and reselecting below from calling
// back into this method.
void SteelConnCheckPage::refresh() {
    filling_ = true;
    const bool global = global_->isChecked();
    const ForceList list =
        steel_conn_list_forces(node_, tool_combo_get_data(cause_), global, member_);
    // The list decides which member is really selected, so the wish passed in is replaced by its
    // answer.
    member_ = list.selected;
    // There are seven head labels, so the list may bring at most seven headers.
    for (size_t i = 0; i < list.headers.size(); ++i)
        heads_[i]->setText(QString::fromStdString(list.headers[i]));
    members_->clear();
    int row = -1;
    for (const ForceLine& line : list.lines) {
        // If a member has several lines, the first one gets the selection.
        const int index = tool_list_add_item(members_, line.member, shown_line(line));
        if (line.member == member_ && row < 0) row = index;
    }
    if (row >= 0) members_->setCurrentRow(row);
    // After a pick in the 3D view the node list still stands on the old node; this brings it
    // along.
    tool_list_select_data(nodes_, node_);
    filling_ = false;
    if (highlight_) highlight_(list);
}

void SteelConnCheckPage::write_document() {
    std::string why;
    // The name is checked again here because a refused name leaves the button enabled; the user
    // learns the reason and nothing is written.
    if (!steel_conn_report_path(name_->text().toStdString(), path_, &why)) {
        show_box(BoxKind::warning, "KV-RUMO", why);
        return;
    }
    std::error_code ec;
    // Stays false for a new file and for the answer no; just the answer yes continues the existing
    // document.
    bool append = false;
    if (std::filesystem::is_regular_file(path_, ec)) {
        const ContinueAnswer answer = ask_();
        if (answer == ContinueAnswer::cancel) {
            refresh();
            return;
        }
        append = answer == ContinueAnswer::yes;
    }
    const int written = steel_conn_write_report(append ? 1 : 0, node_, global_->isChecked() ? 1 : 0,
                                                tool_combo_get_data(choice_),
                                                choice_->currentText().toStdString(), path_);
    if (!written)
        show_box(BoxKind::warning, "KV-RUMO",
                 handover_write_failure(path_, rtf_last_error().reason));
    // Checked after failure as well as success, since a document from before may still be there to
    // show.
    show_->setEnabled(std::filesystem::is_regular_file(path_, ec));
}

}  // namespace rumo
