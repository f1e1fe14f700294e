// The support and hinge type page's widget; see gele_page_widget.h.
#include "edit/ui/gele_page_widget.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace rumo {

namespace {

// Shows six rows of holdings and springs, one per component from Cx to Cmz, and turns clicks and
// typed springs into calls on page_ that carry the row index. After a click show_state() reads
// page_.state() back, so a row shows what the page accepted rather than what was clicked. HOLDINGS
// turns a radio button's position into a Holding and holding_index() turns it back, so the two
// must keep the same order. The click handlers do nothing while updating_ is set.
constexpr Holding HOLDINGS[3] = {Holding::free, Holding::rigid, Holding::spring};

// The inverse of HOLDINGS: rigid gives 1, and HOLDINGS[1] is rigid. A value that is neither free
// nor rigid counts as spring.
int holding_index(Holding h) {
    return h == Holding::free ? 0 : h == Holding::rigid ? 1 : 2;
}

// Controls of one kind have consecutive ids down the rows: id(2281, 4) is "2285", the "starr"
// button of Cmy.
QString id(int base, int i) {
    return QString::number(base + i);
}

}  // namespace

GelePageWidget::GelePageWidget(QWidget* parent, EditServices& services)
    : PickPageWidget(parent), page_(services) {
    setObjectName("dlg_obj_gele");
    auto* grid = new QGridLayout(this);
    make_list(grid, 0, " Gelenk", "Lager oder Gelenk einfügen <Einfg>",
              "Lager oder Gelenk löschen <Entf>");

    const char* labels[6] = {"Cx", "Cy", "Cz", "Cmx", "Cmy", "Cmz"};
    const char* holding_texts[3] = {"frei", "starr", "C="};
    const int holding_ids[3] = {2275, 2281, 2287};
    grid->addWidget(page_label(this, "+"), 0, 3, Qt::AlignCenter);
    grid->addWidget(page_label(this, "-"), 0, 4, Qt::AlignCenter);
    for (int i = 0; i < 6; ++i) {
        Row& r = rows_[i];
        const int row = 1 + i;
        r.label = page_label(this, labels[i]);
        r.label->setObjectName(id(2501, i));
        grid->addWidget(r.label, row, 2);
        r.plus = new QCheckBox(this);
        r.plus->setObjectName(id(1106, i));
        r.plus->setToolTip(page_text("Feder kann positive Schnittgröße aufnehmen"));
        grid->addWidget(r.plus, row, 3, Qt::AlignCenter);
        r.minus = new QCheckBox(this);
        r.minus->setObjectName(id(1112, i));
        r.minus->setToolTip(page_text("Feder kann negative Schnittgröße aufnehmen"));
        grid->addWidget(r.minus, row, 4, Qt::AlignCenter);
        for (QCheckBox* box : {r.plus, r.minus}) {
            // The boxes share one handler that sends both states, since set_sides() takes the
            // pair. It captures i and looks the row up again, because the local reference r ends
            // with the loop pass.
            connect(box, &QCheckBox::clicked, this, [this, i] {
                if (updating_) return;
                page_.set_sides(i, rows_[i].plus->isChecked(), rows_[i].minus->isChecked());
                show_state();
            });
        }
        // One group per row. Radio buttons with the same parent exclude each other by default, so
        // without the groups only one of the 18 could be checked.
        auto* group = new QButtonGroup(this);
        for (int h = 0; h < 3; ++h) {
            r.holding[h] = new QRadioButton(page_text(holding_texts[h]), this);
            r.holding[h]->setObjectName(id(holding_ids[h], i));
            // The group id h is the position in HOLDINGS, and idClicked hands it back.
            group->addButton(r.holding[h], h);
            grid->addWidget(r.holding[h], row, 5 + h);
        }
        connect(group, &QButtonGroup::idClicked, this, [this, i](int h) {
            if (updating_) return;
            page_.choose_holding(i, HOLDINGS[h]);
            show_state();
        });
        // The temporary byte array lives until the end of this statement, so the pointer is valid
        // only during the call.
        r.spring = page_field(this, id(1401, i).toLatin1().constData());
        r.spring->setAlignment(Qt::AlignRight);
        r.spring->setMinimumWidth(120);
        grid->addWidget(r.spring, row, 8);
        connect(r.spring, &QLineEdit::editingFinished, this, [this, i] {
            field_done(rows_[i].spring,
                       [this, i](const std::string& t) { return page_.enter_spring(i, t); });
        });
    }
    // Covers grid rows 1 to 3, the displacement springs; the next label covers rows 4 to 6, the
    // rotational springs with their other unit.
    grid->addWidget(page_label(this, "\nWegfedern\n\n[kN/m]"), 1, 9, 3, 1);
    grid->addWidget(page_label(this, "\nDrehfedern\n\n[kNm/rad]"), 4, 9, 3, 1);
    auto* note =
        page_label(this, " Ausschluß pos./neg. Komponenten nur für Lager und Kopplungen !");
    note->setWordWrap(true);
    grid->addWidget(note, 7, 2, 1, 8);

    modes_ = std::make_unique<ModeButtons>(
        this, grid, 8, 2,
        std::vector<QString>{
            page_text("Maus = Objekt anzeigen"),
            page_text("Maus = als Auflager einbauen\nStrg+Maus = Aulager entfernen"),
            page_text("Maus = als Stabendgelenk einbauen\nStrg+Maus = Stabendgelenk entfernen"),
            page_text(
                "Maus = als Kopplungsgelenk einbauen\nStrg+Maus = Kopplungsgelenk entfernen")},
        [this](int mode) {
            page_.choose_mode(mode);
            show_state();
        });
    grid->setColumnStretch(8, 1);

    // Needs rows_ and modes_ complete, as show_state() uses them without a check.
    page_.refill();
    show_state();
}

GelePageWidget::~GelePageWidget() {
    page_.close();
}

// A pick for which the page returns false leaves the controls as they are.
void GelePageWidget::on_pick(int number, int kind, int modifier) {
    if (page_.on_pick(number, kind, modifier)) show_state();
}

void GelePageWidget::on_reread() {
    page_.refill();
    show_state();
}

// Redraws all six rows from one snapshot, hidden rows included, so a row that becomes visible
// again has no stale checks.
void GelePageWidget::show_state() {
    updating_ = true;
    const GelePageState s = page_.state();
    show_list(s.number_read_only);
    for (int i = 0; i < 6; ++i) {
        const GeleRow& g = s.row[i];
        Row& r = rows_[i];
        r.label->setVisible(g.visible);
        r.plus->setVisible(g.visible);
        r.minus->setVisible(g.visible);
        r.plus->setChecked(g.plus);
        r.minus->setChecked(g.minus);
        r.plus->setEnabled(g.enabled);
        r.minus->setEnabled(g.enabled);
        for (int h = 0; h < 3; ++h) {
            r.holding[h]->setVisible(g.visible);
            r.holding[h]->setEnabled(g.enabled);
        }
        // Checking one button is enough, since the group clears the other two. This sends no
        // idClicked, so page_ is not called back.
        r.holding[holding_index(g.holding)]->setChecked(true);
        show_field(r.spring, g.spring);
        // The spring field has its own visibility flag, separate from the one for the rest of the
        // row.
        r.spring->setVisible(g.spring_visible);
    }
    modes_->show(s.mode, s.modes_enabled);
    objects_->insert->setEnabled(s.insert_enabled);
    objects_->remove->setEnabled(s.delete_enabled);
    updating_ = false;
}

}  // namespace rumo
