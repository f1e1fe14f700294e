// Pieces the generator dialogs share.
#include "generators/ui/gen_dialog_parts.h"

#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include <algorithm>
#include <vector>

#include "generators/gen_texts.h"
#include "platform/text/cp1252.h"
#include "store/material_db.h"
#include "store/section_link.h"

namespace rumo {

// Supplies the translated texts, small widgets and database choices from which the generator
// dialogs are put together. Controls are named "ctl_<id>", which lets a dialog find them again
// without keeping pointers. GenMaterialChoice creates and fills its combos, gen_material_box then
// lays them out, and record() reads the selection on OK. A section button passes its code to the
// dialog's callback, which is expected to hand it on to gen_pick_section.
QString gen_tr(const char* german) {
    return QString::fromStdString(gen_translate(german));
}

// Meant for record bytes only: text that is already UTF-8 would be converted twice, turning "ü"
// into "Ã¼".
QString gen_from_record(const std::string& bytes) {
    return QString::fromStdString(cp1252_to_utf8(bytes));
}

QIcon gen_section_button_icon(bool parametric) {
    QPixmap pixmap(18, 18);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QPen(QColor(40, 40, 40), 1.5));
    if (parametric) {
        p.drawLine(4, 3, 14, 3);
        p.drawLine(4, 15, 14, 15);
        p.drawLine(9, 3, 9, 15);
        p.setPen(QPen(QColor(0, 110, 0), 1.2));
        p.drawLine(1, 3, 1, 15);
        p.drawLine(16, 3, 16, 15);
    } else {
        p.setBrush(QColor(255, 230, 150));
        // The sheets start at (2, 2), (4, 5) and (6, 8); being filled, each later one covers part
        // of the one before, which gives the look of a stack.
        for (int i = 0; i < 3; ++i) p.drawRect(2 + 2 * i, 2 + 3 * i, 10, 8);
    }
    return QIcon(pixmap);
}

int gen_number_width(const QLineEdit* edit) {
    // Measured in the edit's own font, so a different font must be set before this is called.
    return edit->fontMetrics().horizontalAdvance("-10000.000") + 16;
}

QLabel* gen_named_label(QWidget* parent, int id, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString("ctl_%1").arg(id));
    return label;
}

QGroupBox* gen_material_box(QWidget* dialog, const GenMaterialChoice& choice) {
    auto* box = new QGroupBox(gen_tr(" Material"), dialog);
    auto* row = new QHBoxLayout(box);
    // Adding the combos to this layout moves them from the dialog into the box; a recursive
    // findChild from the dialog still reaches them.
    row->addWidget(choice.kinds());
    row->addWidget(choice.materials());
    row->addWidget(choice.rebars());
    return box;
}

void gen_section_buttons(QWidget* dialog, QGridLayout* grid, int row,
                         std::function<void(int code)> pick) {
    const struct {
        int id;
        bool parametric;
        const char* tip;
        int code;
    } buttons[] = {{2247, false, "Querschnitt aus globaler Datenbank wählen", 0},
                   {2252, true, "Parametrisierten Querschnitt erzeugen", 2}};
    for (const auto& b : buttons) {
        auto* button = new QPushButton(gen_section_button_icon(b.parametric), QString(), dialog);
        // Rows must stay within 0..4: row 5 would give the first button the number 2252, already
        // used by the second button of row 0.
        button->setObjectName(QString("ctl_%1").arg(b.id + row));
        button->setToolTip(gen_tr(b.tip));
        // Push buttons in a QDialog are auto-default, so without this Enter in a number field
        // could click one.
        button->setAutoDefault(false);
        button->setFixedWidth(40);
        grid->addWidget(button, row, b.parametric ? 3 : 2);
        // Callback and code are copied into the connection, because the parameter and the local
        // table are gone by the time of a click.
        QObject::connect(button, &QPushButton::clicked, dialog,
                         [pick, code = b.code] { pick(code); });
    }
}

void gen_ok_cancel_row(QDialog* dialog, QBoxLayout* layout, std::function<void()> ok) {
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok_button = new QPushButton(gen_tr("OK"), dialog);
    ok_button->setObjectName("ctl_1");
    ok_button->setAutoDefault(false);
    auto* cancel = new QPushButton(gen_tr("Abbrechen"), dialog);
    cancel->setObjectName("ctl_2");
    cancel->setAutoDefault(false);
    buttons->addWidget(ok_button);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // OK does not close the dialog by itself; the callback has to do that once its work has
    // succeeded.
    QObject::connect(ok_button, &QPushButton::clicked, dialog, std::move(ok));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
}

GenMaterialChoice::GenMaterialChoice(QWidget* dialog, GenServices& services)
    : services_(services),
      kinds_(new QComboBox(dialog)),
      materials_(new QComboBox(dialog)),
      rebars_(new QComboBox(dialog)) {
    kinds_->setObjectName("ctl_2300");
    materials_->setObjectName("ctl_2301");
    rebars_->setObjectName("ctl_2302");
    // Kinds are added in order from 1, so the combo index plus 1 is the material kind.
    for (int k = 1; k <= 4; ++k)
        kinds_->addItem(QString::fromStdString(gen_translate(cp1252_to_utf8(matkind_text(k, 0)))));
    // Connected after the filling, since the first item added already changes the index; the lists
    // are then filled once by the direct call. The lambda uses this object, which must therefore
    // live as long as the combo can change.
    QObject::connect(kinds_, &QComboBox::currentIndexChanged, dialog, [this] { kind_changed(); });
    kind_changed();
}

void GenMaterialChoice::kind_changed() {
    const int kind = kinds_->currentIndex() + 1;
    // Read from the header on each call, so the lists follow the model's current design code.
    const int base = services_.header().norm;
    std::vector<std::string> names;
    materials_->clear();
    matdb_fill_list(base + kind, names);
    for (const std::string& n : names) materials_->addItem(QString::fromStdString(n));
    names.clear();
    rebars_->clear();
    // The steel list is filled for every kind and merely hidden for the others, so record() has a
    // steel name to pass in any case.
    matdb_fill_list(base + MAT_REBAR, names);
    for (const std::string& n : names) rebars_->addItem(QString::fromStdString(n));
    rebars_->setVisible(kind == MAT_CONCRETE);
}

std::optional<MateRecord> GenMaterialChoice::record() const {
    const int kind = kinds_->currentIndex() + 1;
    const int base = services_.header().norm;
    MateRecord material;
    const std::string why = matdb_choose(base + kind, materials_->currentText().toStdString(),
                                         rebars_->currentText().toStdString(), material);
    // An empty text means success; otherwise it is the reason shown to the user.
    if (!why.empty()) {
        services_.message(why + " " + gen_translate("Es wurde nichts erzeugt."));
        return std::nullopt;
    }
    // Matches the material number 1 that gen_pick_section writes into its section records.
    material.nr = 1;
    return material;
}

bool gen_pick_section(QWidget* dialog, FrameSection& row, int number, int code) {
    QuerRecord rec;
    rec.nr = number;
    rec.material = 1;
    set_field_text(rec.name, sizeof rec.name, row.name);
    std::fill(std::begin(rec.pro), std::end(rec.pro), -1);
    const int done = section_db_op(rec, code, nullptr, dialog);
    // With 0 nothing was chosen, and the row keeps its old name and definition.
    if (done != 0) {
        row.name = std::string(field_text(rec.name, sizeof rec.name));
        // The definition is kept by value: section objects do not outlive a refresh.
        SectionEntry entry;
        // Looked up under the name with a leading backslash, where 0 means found. If it is not
        // found the definition is cleared, so the previous section's definition cannot remain
        // under the new name.
        if (TEQ_DB_GetProject(g_section_db.project, "\\" + row.name, entry) == 0)
            row.definition = entry;
        else
            row.definition.reset();
    }
    // Needed on both paths, and placed after the name has been copied out of the record.
    section_record_release(rec);
    return done != 0;
}

}  // namespace rumo
