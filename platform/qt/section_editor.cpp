// The section editor: lines or outlines of a project database entry, a parametric form that
// builds them, and the values and outline while the user edits.
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <initializer_list>
#include <vector>

#include "platform/qt/record_text.h"
#include "platform/qt/section_dialogs.h"
#include "platform/qt/section_outline.h"
#include "platform/qt/section_texts.h"
#include "platform/sections/parametric.h"
#include "platform/sections/section_values.h"
#include "platform/sections_db/section_db.h"

namespace rumo {
namespace {

// Table columns after the kind: the line's doubles in mm (the object keeps cm).
constexpr double WLine::*kColumns[10] = {
    &WLine::y1, &WLine::z1,      &WLine::y2,      &WLine::z2,       &WLine::t1,
    &WLine::t2, &WLine::r_left1, &WLine::r_left2, &WLine::r_right1, &WLine::r_right2};
constexpr int kFirstWallOnly = 5;  // thicknesses and radii mean nothing for a solid outline
constexpr double kMm = 10.0;

bool same_line(const WLine& a, const WLine& b) {
    if (a.kind != b.kind) return false;
    for (auto field : kColumns)
        if (a.*field != b.*field) return false;
    return true;
}

}  // namespace

SectionEditor::SectionEditor(int db, std::string_view name, bool read_only, bool rename,
                             QWidget* parent)
    : QDialog(parent), db_(db), read_only_(read_only) {
    setObjectName("section_editor");
    setWindowTitle(section_text("Querschnitt bearbeiten"));

    name_ = new QLineEdit(shown_name(name), this);
    name_->setObjectName("name");
    name_->setMaxLength(static_cast<int>(kSectionNameBytes));
    name_->setEnabled(rename && !read_only);
    kind_ = new QComboBox(this);
    kind_->setObjectName("kind");
    kind_->addItem(section_text("Dünnwandig"), SECTION_THIN_WALLED);
    kind_->addItem(section_text("Vollquerschnitt"), SECTION_SOLID);
    auto* head = new QFormLayout;
    head->addRow(section_text("Name"), name_);
    head->addRow(section_text("Art"), kind_);

    auto* param_box = new QGroupBox(section_text("Parametrisierter Querschnitt"), this);
    auto* param_grid = new QGridLayout(param_box);
    form_ = new QComboBox(param_box);
    form_->setObjectName("form");
    for (const ParametricForm& f : parametric_forms())
        form_->addItem(section_text(f.title) + " (" +
                       QString::fromUtf8(f.prefix.data(), static_cast<qsizetype>(f.prefix.size())) +
                       ")");
    param_grid->addWidget(form_, 0, 0, 1, 12);
    for (int i = 0; i < 6; ++i) {
        number_labels_[i] = new QLabel(param_box);
        numbers_[i] = new QLineEdit(param_box);
        numbers_[i]->setObjectName(QString("number_%1").arg(i));
        numbers_[i]->setMaximumWidth(70);
        param_grid->addWidget(number_labels_[i], 1, 2 * i);
        param_grid->addWidget(numbers_[i], 1, 2 * i + 1);
    }
    auto* generate_button = new QPushButton(section_text("Erzeugen"), param_box);
    generate_button->setObjectName("generate");
    param_grid->addWidget(new QLabel(section_text("Maße in mm"), param_box), 2, 0, 1, 6);
    param_grid->addWidget(generate_button, 2, 10, 1, 2);

    lines_ = new QTableWidget(0, 11, this);
    lines_->setObjectName("lines");
    lines_->setHorizontalHeaderLabels({section_text("Art"), "y1", "z1", "y2", "z2", "t1", "t2",
                                       section_text("r links 1"), section_text("r links 2"),
                                       section_text("r rechts 1"), section_text("r rechts 2")});
    lines_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    lines_->setMinimumWidth(640);
    auto* add_button = new QPushButton(section_text("Linie anfügen"), this);
    add_button->setObjectName("add_line");
    auto* delete_button = new QPushButton(section_text("Linie löschen"), this);
    delete_button->setObjectName("delete_line");
    auto* line_buttons = new QHBoxLayout;
    line_buttons->addWidget(
        new QLabel(section_text("Linien (Koordinaten, Dicken und Radien in mm)"), this), 1);
    line_buttons->addWidget(add_button);
    line_buttons->addWidget(delete_button);

    outline_ = new SectionOutlineView(this);
    outline_->setObjectName("outline");
    auto* values_box = new QGroupBox(section_text("Querschnittswerte"), this);
    auto* values_form = new QFormLayout(values_box);
    static const char* const kValueNames[6] = {"A", "Iy", "Iz", "I1", "I2", "It"};
    static const char* const kValueLabels[6] = {"A [cm²]",  "Iy [cm⁴]", "Iz [cm⁴]",
                                                "I1 [cm⁴]", "I2 [cm⁴]", "It [cm⁴]"};
    for (int i = 0; i < 6; ++i) {
        values_[i] = new QLabel(values_box);
        values_[i]->setObjectName(QString("value_%1").arg(kValueNames[i]));
        values_[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        values_form->addRow(QString::fromUtf8(kValueLabels[i]), values_[i]);
    }

    QDialogButtonBox* buttons = ok_cancel_buttons(this, &ok_);

    auto* left = new QVBoxLayout;
    left->addLayout(head);
    left->addWidget(param_box);
    left->addLayout(line_buttons);
    left->addWidget(lines_, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(outline_, 1);
    right->addWidget(values_box);
    auto* body = new QHBoxLayout;
    body->addLayout(left, 3);
    body->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addWidget(buttons);

    connect(form_, &QComboBox::currentIndexChanged, this, [this] { form_changed(); });
    connect(generate_button, &QPushButton::clicked, this, [this] { generate(); });
    connect(kind_, &QComboBox::currentIndexChanged, this, [this] {
        if (filling_) return;
        section_.kind = kind_->currentData().toInt();
        show_lines();
        refresh();
    });
    connect(lines_, &QTableWidget::itemChanged, this, [this] {
        if (filling_) return;
        read_lines();
        refresh();
    });
    connect(add_button, &QPushButton::clicked, this, [this] {
        WLine line;
        if (!section_.lines.empty()) {
            // Continue from the end of the last line.
            const WLine& last = section_.lines.back();
            line = last;
            line.y1 = last.y2;
            line.z1 = last.z2;
        }
        section_.add_line(line);
        section_.published.reset();
        show_lines();
        refresh();
    });
    connect(delete_button, &QPushButton::clicked, this, [this] {
        const int row = lines_->currentRow();
        if (row < 0 || row >= static_cast<int>(section_.lines.size())) return;
        section_.lines.erase(section_.lines.begin() + row);
        if (row < static_cast<int>(section_.groups.size()))
            section_.groups.erase(section_.groups.begin() + row);
        section_.published.reset();
        show_lines();
        refresh();
    });
    connect(name_, &QLineEdit::textChanged, this,
            [this] { ok_->setEnabled(read_only_ || !name_->text().trimmed().isEmpty()); });

    load(db, name);
    form_changed();
    show_lines();
    refresh();
    ok_->setEnabled(read_only_ || !name_->text().trimmed().isEmpty());

    if (read_only) {
        for (QWidget* w : std::initializer_list<QWidget*>{name_, kind_, form_, generate_button,
                                                          lines_, add_button, delete_button})
            w->setEnabled(false);
        for (QLineEdit* n : numbers_) n->setEnabled(false);
    }
    resize(1040, 560);
}

std::string SectionEditor::name() const {
    std::string n = stored_name(name_->text());
    if (n.size() > kSectionNameBytes) n.resize(kSectionNameBytes);
    while (!n.empty() && n.back() == ' ') n.pop_back();  // the cut may end on a blank
    return n;
}

void SectionEditor::show_section(std::string_view name) {
    name_->setText(shown_name(name));
    for (QLineEdit* n : numbers_) n->clear();
    load(db_, name);
    form_changed();
    show_lines();
    refresh();
}

void SectionEditor::load(int db, std::string_view name) {
    section_.init(SECTION_THIN_WALLED);
    if (name.empty()) return;
    SectionEntry entry;
    if (TEQ_DB_GetProject(db, "\\" + std::string(name), entry) >= 0) {
        if (auto s = SectionObject::deserialise(entry.data)) section_ = std::move(*s);
    }
    // A parametric name presets its form and numbers.
    const ParametricForm* best = nullptr;
    for (const ParametricForm& f : parametric_forms())
        if (name.substr(0, f.prefix.size()) == f.prefix &&
            (!best || f.prefix.size() > best->prefix.size()))
            best = &f;
    if (!best) return;
    const auto numbers = parametric_numbers(name.substr(best->prefix.size()));
    if (!numbers || numbers->size() != best->numbers.size()) return;
    form_->setCurrentIndex(static_cast<int>(best - parametric_forms().data()));
    for (std::size_t i = 0; i < numbers->size(); ++i)
        numbers_[i]->setText(QString::number((*numbers)[i]));
}

void SectionEditor::form_changed() {
    const int index = form_->currentIndex();
    if (index < 0) return;
    const ParametricForm& f = parametric_forms()[static_cast<std::size_t>(index)];
    for (int i = 0; i < 6; ++i) {
        const bool used = i < static_cast<int>(f.numbers.size());
        number_labels_[i]->setVisible(used);
        numbers_[i]->setVisible(used);
        if (used)
            number_labels_[i]->setText(QString::fromUtf8(
                f.numbers[static_cast<std::size_t>(i)].data(),
                static_cast<qsizetype>(f.numbers[static_cast<std::size_t>(i)].size())));
    }
}

void SectionEditor::generate() {
    const int index = form_->currentIndex();
    if (index < 0) return;
    const ParametricForm& f = parametric_forms()[static_cast<std::size_t>(index)];
    std::vector<double> values;
    for (std::size_t i = 0; i < f.numbers.size(); ++i) {
        const auto v = typed_number(numbers_[i]->text());
        if (!v) {
            QMessageBox::warning(this, windowTitle(), section_text("Unzulässiger Wert"));
            numbers_[i]->setFocus();
            return;
        }
        values.push_back(*v);
    }
    const std::string name = parametric_name(f.prefix, values);
    auto shape = parametric_shape(f.prefix, std::string_view(name).substr(f.prefix.size()));
    if (!shape) {
        QMessageBox::warning(this, windowTitle(),
                             section_text("Die Maße ergeben keinen Querschnitt dieser Form."));
        return;
    }
    section_ = std::move(*shape);
    if (name_->isEnabled()) name_->setText(shown_name(name));
    show_lines();
    refresh();
}

void SectionEditor::show_lines() {
    filling_ = true;
    kind_->setCurrentIndex(kind_->findData(section_.kind));
    const bool solid = section_.kind == SECTION_SOLID;
    lines_->setRowCount(static_cast<int>(section_.lines.size()));
    for (int r = 0; r < lines_->rowCount(); ++r) {
        const WLine& l = section_.lines[static_cast<std::size_t>(r)];
        auto* kind = new QComboBox;
        kind->addItem(section_text("Wand"), 0);
        kind->addItem(section_text("Verbindung"), 1);
        kind->setCurrentIndex(l.kind == 1 ? 1 : 0);
        kind->setEnabled(!solid);
        connect(kind, &QComboBox::currentIndexChanged, this, [this] {
            if (filling_) return;
            read_lines();
            refresh();
        });
        lines_->setCellWidget(r, 0, kind);
        for (int c = 0; c < 10; ++c) {
            auto* item = new QTableWidgetItem(shown_number(l.*kColumns[c] * kMm, 2));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (solid && c >= kFirstWallOnly) item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
            lines_->setItem(r, c + 1, item);
        }
    }
    filling_ = false;
}

void SectionEditor::read_lines() {
    bool refused = false;
    for (int r = 0; r < lines_->rowCount() && r < static_cast<int>(section_.lines.size()); ++r) {
        WLine l = section_.lines[static_cast<std::size_t>(r)];
        if (auto* kind = qobject_cast<QComboBox*>(lines_->cellWidget(r, 0)))
            l.kind = static_cast<int8_t>(kind->currentData().toInt());
        for (int c = 0; c < 10; ++c) {
            const QTableWidgetItem* item = lines_->item(r, c + 1);
            const auto v = item ? typed_number(item->text()) : std::nullopt;
            const bool wall_value = c >= 4;
            if (!v || (wall_value && *v < 0.0)) {
                refused = true;  // shown again with the value it had
                continue;
            }
            l.*kColumns[c] = *v / kMm;
        }
        WLine& kept = section_.lines[static_cast<std::size_t>(r)];
        if (!same_line(kept, l)) {
            kept = l;
            section_.published.reset();  // no longer the shape the values were published for
        }
    }
    if (refused) show_lines();
}

void SectionEditor::refresh() {
    SectionResults r;
    const bool ok = compute_section(section_, r);
    const int values[6] = {SV_AREA, SV_IY, SV_IZ, SV_I1, SV_I2, -1};
    for (int i = 0; i < 6; ++i) {
        double v = values[i] >= 0 ? r.values.v[values[i]]
                                  : r.values.v[SV_IT_OPEN] + r.values.v[SV_IT_CELLS];
        values_[i]->setText(ok ? shown_number(v, 2) : QString("-"));
    }
    outline_->set_sections({section_});
}

void SectionEditor::accept() {
    if (read_only_) {
        QDialog::accept();
        return;
    }
    read_lines();
    // A character the database cannot hold is named, never stored as "?".
    if (!typed_record_text(name_->text().trimmed(), kSectionNameBytes)) return;
    const std::string n = name();
    if (n.empty()) return;
    SectionResults r;
    std::string error;
    if (!compute_section(section_, r, &error)) {
        QMessageBox::warning(this, windowTitle(),
                             section_text("Der Querschnitt hat keine Querschnittswerte."));
        return;
    }
    SectionEntry entry;
    entry.type = section_.kind;
    entry.data = section_.serialise();
    if (TEQ_DB_AddProject(db_, "\\" + n, entry) < 0) {
        QMessageBox::warning(this, windowTitle(),
                             section_text("Der Querschnitt konnte nicht gespeichert werden."));
        return;
    }
    stored_ = true;
    QDialog::accept();
}

}  // namespace rumo
