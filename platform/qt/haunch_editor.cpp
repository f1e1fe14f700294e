// The editor of a section record's eight haunch parameters, with the outlines they give at the
// start and the end of the member.
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <string>
#include <vector>

#include "platform/qt/decimal_spin_box.h"
#include "platform/qt/section_dialogs.h"
#include "platform/qt/section_outline.h"
#include "platform/qt/section_texts.h"

namespace rumo {
namespace {

constexpr double kFactorMin = 0.1;
constexpr double kFactorMax = 10.0;

}  // namespace

HaunchValuesEditor::HaunchValuesEditor(int db, std::string_view name, bool read_only,
                                       const double values[8], QWidget* parent)
    : QDialog(parent), db_(db), name_(name) {
    setObjectName("haunch_editor");
    setWindowTitle(section_text("Voute") + " - " + shown_name(name));

    static const char* const kLabels[8] = {
        "Streckung y am Anfang",      "Streckung y am Ende",        "Streckung z am Anfang",
        "Streckung z am Ende",        "Anteil unter der Zone in y", "Anteil über der Zone in y",
        "Anteil unter der Zone in z", "Anteil über der Zone in z"};
    auto* box = new QGroupBox(section_text("Voutenparameter"), this);
    auto* grid = new QGridLayout(box);
    for (int i = 0; i < 8; ++i) {
        auto* spin = new DecimalSpinBox(box);
        spin->setObjectName(QString("factor_%1").arg(i));
        spin->setDecimals(3);
        spin->setSingleStep(i < 4 ? 0.1 : 0.05);
        if (i < 4)
            spin->setRange(kFactorMin, kFactorMax);
        else
            spin->setRange(0.0, 1.0);
        spin->setEnabled(!read_only);
        factors_[i] = spin;
        const int row = i < 4 ? i : i - 4;
        const int column = i < 4 ? 0 : 2;
        grid->addWidget(new QLabel(section_text(kLabels[i]), box), row, column);
        grid->addWidget(spin, row, column + 1);
    }
    set_values(values);
    grid->addWidget(new QLabel(section_text("Streckung: 0.1 bis 10; Anteile: 0 bis 1, "
                                            "je Achse zusammen höchstens 1"),
                               box),
                    4, 0, 1, 4);

    outline_ = new SectionOutlineView(this);
    outline_->setObjectName("outline");

    QPushButton* ok = nullptr;
    QDialogButtonBox* buttons = ok_cancel_buttons(this, &ok);

    auto* picture = new QVBoxLayout;
    picture->addWidget(outline_, 1);
    picture->addWidget(new QLabel(section_text("Anfang: gefüllt, Ende: gestrichelt"), this));
    auto* body = new QHBoxLayout;
    body->addWidget(box);
    body->addLayout(picture, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addWidget(buttons);

    for (QDoubleSpinBox* spin : factors_) {
        connect(spin, &QDoubleSpinBox::valueChanged, this, [this] {
            if (filling_) return;
            limit_parts();
            refresh();
        });
    }
    refresh();
    resize(760, 360);
}

void HaunchValuesEditor::show_section(std::string_view name, const double values[8]) {
    name_ = std::string(name);
    setWindowTitle(section_text("Voute") + " - " + shown_name(name));
    set_values(values);
    refresh();
}

void HaunchValuesEditor::set_values(const double values[8]) {
    // The parts are set with their whole range open, so that a pair is limited as a pair.
    filling_ = true;
    for (int i = 0; i < 8; ++i) {
        if (i >= 4) factors_[i]->setMaximum(1.0);
        factors_[i]->setValue(i < 4 && values[i] == 0.0 ? 1.0 : values[i]);  // 0 stands for 1
    }
    filling_ = false;
    limit_parts();
}

void HaunchValuesEditor::values(double out[8]) const {
    for (int i = 0; i < 8; ++i) out[i] = factors_[i]->value();
}

void HaunchValuesEditor::limit_parts() {
    // The zone between the two parts of an axis must not be negative.
    filling_ = true;
    for (int first : {4, 6}) {
        QDoubleSpinBox* below = factors_[first];
        QDoubleSpinBox* above = factors_[first + 1];
        above->setMaximum(1.0 - below->value());
        below->setMaximum(1.0 - above->value());
    }
    filling_ = false;
}

void HaunchValuesEditor::refresh() {
    double v[8];
    values(v);
    int start = -1, end = -1;
    std::vector<SectionObject> shown;
    if (TEQEXT_OpenSection(db_, name_, 0, 0.0, v, start, end) > 0) {
        for (int h : {start, end}) {
            SectionObject s;
            if (h >= 0 && section_object_get(h, s)) shown.push_back(std::move(s));
        }
    }
    for (int h : {start, end})
        if (h >= 0) TEQ_PRO_Delete(h);
    outline_->set_sections(shown);
}

}  // namespace rumo
