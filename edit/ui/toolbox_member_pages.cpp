// The divide and intersect pages of the toolbox; see toolbox_member_pages.h.
#include "edit/ui/toolbox_member_pages.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "edit/edit_texts.h"
#include "edit/ui/page_parts.h"

namespace rumo {

namespace {

constexpr int PICK_MEMBER = 6;
constexpr int CTRL = 1;
constexpr int FIELD_WIDTH = 64;
constexpr int LIST_WIDTH = 70;

QString qs(const char* text) {
    return QString::fromStdString(tbx_translate(text));
}

QString utf8(const std::string& text) {
    return QString::fromStdString(text);
}

QLabel* label(QWidget* parent, const QString& text, const char* id = nullptr) {
    auto* l = new QLabel(text, parent);
    if (id) l->setObjectName(id);
    return l;
}

QLineEdit* field(QWidget* parent, const char* id) {
    auto* f = new QLineEdit(parent);
    f->setObjectName(id);
    f->setFixedWidth(FIELD_WIDTH);
    f->setAlignment(Qt::AlignRight);
    return f;
}

QListWidget* list(QWidget* parent, const char* id) {
    auto* l = new QListWidget(parent);
    l->setObjectName(id);
    l->setFont(QFont("monospace"));
    l->setFixedWidth(LIST_WIDTH);
    return l;
}

QRadioButton* radio(QWidget* parent, QButtonGroup* group, int id, const char* text) {
    auto* r = new QRadioButton(qs(text), parent);
    r->setObjectName(QString::number(1300 + id));
    group->addButton(r, id);
    return r;
}

// Fills `list` when its entries changed and selects entry `index`.
void show_list(QListWidget* list, const std::vector<ListEntry>& entries, int index) {
    bool same = list->count() == static_cast<int>(entries.size());
    for (int i = 0; same && i < list->count(); ++i)
        same = list->item(i)->data(Qt::UserRole).toInt() == entries[static_cast<size_t>(i)].data;
    if (!same) {
        list->clear();
        for (const ListEntry& e : entries) {
            auto* item = new QListWidgetItem(utf8(e.text), list);
            item->setData(Qt::UserRole, e.data);
        }
    }
    list->setCurrentRow(index);
}

int list_data(QListWidget* list, int row) {
    const QListWidgetItem* item = row >= 0 ? list->item(row) : nullptr;
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

}  // namespace

void MemberToolboxPage::watch(QLineEdit* f, Enter enter) {
    fields_.emplace_back(f, std::move(enter));
    f->installEventFilter(this);
    connect(f, &QLineEdit::returnPressed, this, [this, f] { take(f); });
}

bool MemberToolboxPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut)
        if (auto* f = qobject_cast<QLineEdit*>(watched)) take(f);
    return ToolboxPage::eventFilter(watched, event);
}

void MemberToolboxPage::take(QLineEdit* f) {
    if (updating_ || refusing_ || !f->isEnabled()) return;
    for (const auto& [watched, enter] : fields_) {
        if (watched != f) continue;
        const Entry e = enter(f->text().toStdString());
        if (!e.accepted) {
            refusing_ = true;
            if (!e.message.empty()) services().message(e.message);
            refusing_ = false;
            f->setFocus();
            f->selectAll();
            return;
        }
        f->setText(utf8(e.shown));
        if (e.changed) show_state();
        return;
    }
}

DividePageWidget::DividePageWidget(QWidget* parent, EditServices& services)
    : MemberToolboxPage(parent, services), page_(services) {
    setObjectName("page_183");
    auto* grid = new QGridLayout(this);
    grid->setVerticalSpacing(4);
    grid->addWidget(label(this, qs(" Stab")), 0, 0);
    members_ = list(this, "2449");
    grid->addWidget(members_, 1, 0, 7, 1);

    auto* ref_row = new QHBoxLayout;
    ref_row->addWidget(label(this, qs("Bezugslänge ")));
    reference_ = new QComboBox(this);
    reference_->setObjectName("2300");
    ref_row->addWidget(reference_, 1);
    reference_length_ = label(this, {}, "2509");
    reference_length_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    reference_length_->setMinimumWidth(56);
    ref_row->addWidget(reference_length_);
    units_[0] = label(this, {}, "2519");
    ref_row->addWidget(units_[0]);
    grid->addLayout(ref_row, 0, 1, 1, 4);

    modes_ = new QButtonGroup(this);
    const char* texts[] = {"teilen bei", "anfügen Anfang", "anfügen Ende", "gleichmäßig teilen in",
                           "teilen an vorhandenen Knoten"};
    for (int m = DIVIDE_AT; m <= DIVIDE_AT_NODES; ++m)
        grid->addWidget(radio(this, modes_, m, texts[m]), 1 + m, 1, 1,
                        m == DIVIDE_AT_NODES ? 4 : 1);
    position_ = field(this, "1400");
    extension_start_ = field(this, "1401");
    extension_end_ = field(this, "1402");
    parts_ = field(this, "1403");
    QLineEdit* fields[] = {position_, extension_start_, extension_end_};
    for (int i = 0; i < 3; ++i) {
        position_labels_[i] = label(this, {}, i == 0 ? "2500" : i == 1 ? "2501" : "2502");
        position_labels_[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        units_[i + 1] = label(this, {}, i == 0 ? "2510" : i == 1 ? "2511" : "2512");
        grid->addWidget(position_labels_[i], 1 + i, 2);
        grid->addWidget(fields[i], 1 + i, 3);
        grid->addWidget(units_[i + 1], 1 + i, 4);
    }
    grid->addWidget(parts_, 4, 3);
    grid->addWidget(label(this, qs(" Stäbe")), 4, 4);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(6, 1);
    ok_ = ok_button();
    grid->addWidget(ok_, 7, 1, 1, 4, Qt::AlignRight);

    connect(members_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (updating_ || row < 0) return;
        page_.select_member(list_data(members_, row));
        show_state();
    });
    connect(reference_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (updating_ || i < 0) return;
        page_.choose_reference(i + 1);
        show_state();
    });
    connect(modes_, &QButtonGroup::idClicked, this, [this](int mode) {
        page_.choose_mode(mode);
        show_state();
    });
    watch(position_, [this](const std::string& t) { return page_.enter_position(t); });
    watch(extension_start_, [this](const std::string& t) { return page_.enter_extension(t); });
    watch(extension_end_, [this](const std::string& t) { return page_.enter_extension(t); });
    watch(parts_, [this](const std::string& t) { return page_.enter_parts(t); });
    connect(ok_, &QPushButton::clicked, this, [this] {
        page_.ok();
        show_state();
    });
    page_.open();
    show_state();
}

DividePageWidget::~DividePageWidget() {
    updating_ = true;
    page_.close();
}

void DividePageWidget::pick(int number, int kind, int /*modifier*/) {
    if (kind == PICK_MEMBER && page_.on_pick(kind, number)) show_state();
}

void DividePageWidget::reread() {
    page_.open();
    show_state();
}

void DividePageWidget::show_state() {
    const DividePageState st = page_.state();
    updating_ = true;
    show_list(members_, st.members, st.member_index);
    if (reference_->count() != 8)
        for (const std::string& name : st.reference_names) reference_->addItem(utf8(name));
    reference_->setCurrentIndex(st.reference - 1);
    reference_length_->setText(utf8(st.reference_length));
    for (QLabel* unit : units_) unit->setText(utf8(st.unit));
    for (QLabel* l : position_labels_) l->setText(utf8(st.position_label));
    if (QAbstractButton* b = modes_->button(st.mode)) b->setChecked(true);
    show_field(position_, st.position);
    show_field(extension_start_, st.extension);
    show_field(extension_end_, st.extension);
    extension_start_->setEnabled(st.extension_start_enabled);
    extension_end_->setEnabled(st.extension_end_enabled);
    show_field(parts_, st.parts);
    ok_->setEnabled(st.ok_enabled);
    updating_ = false;
    show_preview(page_.preview());
}

IntersectPageWidget::IntersectPageWidget(QWidget* parent, EditServices& services)
    : MemberToolboxPage(parent, services), page_(services) {
    setObjectName("page_189");
    auto* grid = new QGridLayout(this);
    grid->setVerticalSpacing(4);
    grid->addWidget(label(this, qs(" 1.Stab")), 0, 0);
    grid->addWidget(label(this, qs(" 2.Stab")), 0, 1);
    members_ = list(this, "1620");
    candidates_ = list(this, "1621");
    grid->addWidget(members_, 1, 0, 9, 1);
    grid->addWidget(candidates_, 1, 1, 9, 1);

    modes_ = new QButtonGroup(this);
    const char* texts[] = {"mit Stabachse", "mit Stab",  "1.Stab: y",
                           "1.Stab: z",     "2.Stab: y", "2.Stab: z"};
    for (int m = INTERSECT_EXTEND; m <= INTERSECT_M2_Z; ++m)
        grid->addWidget(radio(this, modes_, m, texts[m - INTERSECT_EXTEND]),
                        1 + m - INTERSECT_EXTEND, 2, 1, 2);
    tolerance_ = field(this, "1401");
    distance_ = field(this, "1400");
    grid->addWidget(label(this, qs("Toleranz max. ")), 7, 2);
    grid->addWidget(tolerance_, 7, 3);
    grid->addWidget(label(this, qs("Abstand max. ")), 8, 2);
    grid->addWidget(distance_, 8, 3);
    coupling_ = new QCheckBox(qs("Kopplung erzeugen"), this);
    coupling_->setObjectName("1200");
    grid->addWidget(coupling_, 9, 2, 1, 2);
    ok_ = ok_button();
    grid->addWidget(ok_, 10, 2, 1, 2, Qt::AlignRight);
    grid->setColumnStretch(2, 1);

    connect(members_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (updating_ || row < 0) return;
        page_.select_member(list_data(members_, row));
        show_state();
    });
    connect(candidates_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (updating_ || row < 0) return;
        page_.select_candidate(list_data(candidates_, row));
        show_state();
    });
    connect(modes_, &QButtonGroup::idClicked, this, [this](int mode) {
        page_.choose_mode(mode);
        show_state();
    });
    connect(coupling_, &QCheckBox::clicked, this, [this](bool on) { page_.set_coupling(on); });
    watch(tolerance_, [this](const std::string& t) { return page_.enter_tolerance(t); });
    watch(distance_, [this](const std::string& t) { return page_.enter_distance(t); });
    connect(ok_, &QPushButton::clicked, this, [this] {
        page_.ok();
        show_state();
    });
    page_.open();
    show_state();
}

IntersectPageWidget::~IntersectPageWidget() {
    updating_ = true;
    page_.close();
}

void IntersectPageWidget::pick(int number, int kind, int modifier) {
    if (kind == PICK_MEMBER && page_.on_pick(kind, number, modifier == CTRL)) show_state();
}

void IntersectPageWidget::reread() {
    page_.open();
    show_state();
}

void IntersectPageWidget::show_state() {
    const IntersectPageState st = page_.state();
    updating_ = true;
    show_list(members_, st.members, st.member_index);
    show_list(candidates_, st.candidates, st.candidate_index);
    candidates_->setEnabled(st.candidates_enabled);
    if (QAbstractButton* b = modes_->button(st.mode)) b->setChecked(true);
    show_field(tolerance_, st.tolerance);
    show_field(distance_, st.distance);
    coupling_->setChecked(st.coupling_checked);
    coupling_->setEnabled(st.coupling_enabled);
    ok_->setEnabled(st.ok_enabled);
    updating_ = false;
    // The candidates' points and the selected candidate's guide lines go into one list.
    ToolboxPreview shown = page_.preview();
    const ToolboxPreview& guides = page_.guides();
    shown.lines.insert(shown.lines.end(), guides.lines.begin(), guides.lines.end());
    shown.points.insert(shown.points.end(), guides.points.begin(), guides.points.end());
    show_preview(shown);
}

}  // namespace rumo
