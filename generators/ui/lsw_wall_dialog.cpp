// Dialog 175.
#include "generators/ui/lsw_wall_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

#include "frame/app_settings.h"
#include "frame/toolbox/dialog_toolbox.h"
#include "generators/gen_texts.h"
#include "generators/ui/gen_dialog_parts.h"
#include "generators/ui/gen_number_field.h"
#include "generators/ui/live_gen_services.h"
#include "generators/ui/lsw_dialog_parts.h"
#include "platform/text/c_format.h"
#include "store/material_db.h"

namespace rumo {

namespace {

// Test flag 3: the soil sums are shown on generating.
constexpr int32_t kTestSoilSums = 0x8;

// The index is the part number used throughout the dialog, for the material combos, kinds and
// choices as well. Index 2 is the post, whose profile is kept in section_names[2].
const char* const kPartLabels[LSW_PARTS] = {" (1) Lärmschutzelemente", " (2) Sockel",
                                            " (3) Pfosten", " (4) Gründung"};
const char* const kPartMaterials[LSW_PARTS] = {"Aluminium", "Beton", "Baustahl", "Baustahl"};

// The number edits take a plain function pointer, which cannot carry the dialog, so it is searched
// for among the parents. The search must climb several levels because the layouts move the edits
// into the group boxes.
void on_edit(QLineEdit* e) {
    for (QWidget* w = e; w; w = w->parentWidget())
        if (auto* d = dynamic_cast<LswWallDialog*>(w)) {
            d->edited(e);
            return;
        }
}

}  // namespace

// One set of values lives for the whole program run. The dialog works on it by reference, so
// accepted edits are kept even when the dialog is cancelled.
LswWallParams& lsw_wall_params() {
    static LswWallParams p;
    return p;
}

int& lsw_wall_with_loads() {
    static int loads = 1;
    return loads;
}

// Counts from 0, while the dialog shows the layer number counted from 1.
int& lsw_wall_soil_sel() {
    static int sel = 0;
    return sel;
}

// The value is 0 on cancel, otherwise the nonzero result of build_noise_wall that ok() passes to
// done().
int dlg_lsw(QWidget* owner) {
    LswWallDialog dialog(owner);
    return dialog.exec();
}

LswWallDialog::LswWallDialog(QWidget* owner, GenServices* services)
    : QDialog(owner), services_(services), p_(lsw_wall_params()) {
    // The dialog creates and owns live services only when the caller brings none; services passed
    // in stay the caller's and must outlive the dialog.
    if (!services_) {
        own_services_ = std::make_unique<LiveGenServices>(this);
        services_ = own_services_.get();
    }
    setObjectName("dlg_175");
    setWindowTitle(lsw_tr(" Lärmschutzwände"));
    // Has to come before the material combos are filled from the database; its counterpart is the
    // call with 0 in the destructor.
    matdb_open(1);
    lsw_wall_first_opening(p_);
    // The number edits work on doubles but these parameters are whole numbers, so the edits get
    // copies. The order is elements, base, pile segments, fields, member division, and take_counts
    // relies on it.
    counts_ = {double(p_.element_count), double(p_.base_count), double(p_.pile_segments),
               double(p_.field_count), double(p_.member_division)};

    const auto number = [this](int id, double* value) {
        // The range is used without a test for null, so each id given to `number` needs an entry
        // in lsw_wall_range.
        const LswRange* r = lsw_wall_range(id);
        return lsw_number_edit(this, id, value, r->min, r->max, r->decimals, on_edit);
    };

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    layout->addLayout(top);

    auto* geometry = new QGroupBox(this);
    auto* g = new QGridLayout(geometry);
    g->addWidget(lsw_label(this, 2500, lsw_tr(" Anzahl Felder")), 0, 0);
    g->addWidget(number(1400, &counts_[3]), 0, 1);
    g->addWidget(lsw_label(this, 2501, lsw_tr(" Stabteilung (längs)")), 1, 0);
    g->addWidget(number(1401, &counts_[4]), 1, 1);
    g->addWidget(lsw_label(this, 2502, lsw_tr(" Feldlänge")), 2, 0);
    g->addWidget(number(1402, &p_.field_length), 2, 1);
    g->addWidget(lsw_label(this, 2503, "[m]"), 2, 2);

    loads_ = new QCheckBox(lsw_tr("Mit Belastung:"), this);
    loads_->setObjectName("ctl_1200");
    loads_->setChecked(lsw_wall_with_loads() != 0);
    g->addWidget(loads_, 3, 0, 1, 3);
    g->addWidget(lsw_label(this, 2504, lsw_tr(" Winddruck")), 4, 0);
    g->addWidget(number(1406, &p_.wind_pressure), 4, 1);
    g->addWidget(lsw_label(this, 2508, lsw_tr(" Windsog")), 5, 0);
    g->addWidget(number(1407, &p_.wind_suction), 5, 1);
    g->addWidget(lsw_label(this, 2509, "[kN/m²]"), 4, 2);
    top->addWidget(geometry);

    auto* soil_box = new QGroupBox(lsw_tr(" Boden"), this);
    auto* s = new QGridLayout(soil_box);
    soil_ = lsw_tab_list(this, 1620, {15, 45, 85});
    // The last tab stop, 85 quarters, lies about 21 mean characters in, so a width of 30 leaves
    // some 9 characters for the last column.
    soil_->setMinimumWidth(soil_->fontMetrics().averageCharWidth() * 30);
    soil_->setFixedHeight(soil_->fontMetrics().height() * 5);
    s->addWidget(soil_, 0, 0, 1, 5);
    s->addWidget(lsw_label(this, 2505, QString()), 1, 0);
    const std::vector<QLineEdit*> layer = {number(1403, &layer_[0]), number(1404, &layer_[1]),
                                           number(1405, &layer_[2])};
    for (size_t i = 0; i < layer.size(); ++i) s->addWidget(layer[i], 1, int(i) + 1);
    soil_minus_ = new QPushButton("-", this);
    soil_minus_->setObjectName("ctl_1600");
    // Push buttons in a QDialog are auto-default, so without this Enter in an edit could press "-"
    // or "+" and change the layers.
    soil_minus_->setAutoDefault(false);
    soil_plus_ = new QPushButton("+", this);
    soil_plus_->setObjectName("ctl_1601");
    soil_plus_->setAutoDefault(false);
    auto* soil_buttons = new QVBoxLayout;
    soil_buttons->addWidget(soil_plus_);
    soil_buttons->addWidget(soil_minus_);
    s->addLayout(soil_buttons, 0, 5);
    s->addWidget(lsw_label(this, 2506, lsw_tr("d [m], ko, ku [kN/m³]")), 2, 0, 1, 5);
    lsw_name_fields(layer, lsw_tr("d [m], ko, ku [kN/m³]"));
    top->addWidget(soil_box);

    auto* picture = lsw_label(this, 2510, QString());
    picture->setPixmap(lsw_wall_picture(false));
    top->addWidget(picture);

    auto* parts = new QGroupBox(this);
    auto* pg = new QGridLayout(parts);
    for (int i = 0; i < LSW_PARTS; ++i) {
        // Each part takes two rows: its title in the even one, material and dimensions in the odd
        // one below, which lsw_part_dimensions fills from column 2 on.
        pg->addWidget(lsw_label(this, 2520 + i, lsw_tr(kPartLabels[i])), 2 * i, 0);
        pg->addWidget(lsw_label(this, 2530 + i, lsw_tr(kPartMaterials[i])), 2 * i + 1, 0);
        materials_[static_cast<size_t>(i)] = new QComboBox(this);
        materials_[static_cast<size_t>(i)]->setObjectName(QString("ctl_%1").arg(2300 + i));
        pg->addWidget(materials_[static_cast<size_t>(i)], 2 * i + 1, 1);
    }
    // The initializers follow the member order of LswPartValues. They are all pointers to double,
    // so a swapped pair would compile and tie an edit to the wrong value.
    const LswProfileCombos combos = lsw_part_dimensions(
        this, pg,
        {&p_.element_t, &p_.element_d, &p_.element_h, &counts_[0], &p_.base_d, &p_.base_h,
         &counts_[1], &p_.pile_t, &p_.pile_d, &p_.pile_length, &counts_[2]},
        number);
    folders_ = combos.folders;
    profile_ = combos.profile;
    pg->addWidget(lsw_label(this, 2580, lsw_tr("[mm]")), 0, 3);
    layout->addWidget(parts);

    gen_ok_cancel_row(this, layout, [this] { ok(); });

    const int norm = services_->header().norm;
    for (int i = 0; i < LSW_PARTS; ++i) {
        auto& choice = p_.material_choice[static_cast<size_t>(i)];
        // The choice returned is stored back, so an index beyond a shortened list is corrected in
        // the parameters too. The connection follows only after the fill and records what the user
        // picks.
        choice = lsw_fill_materials(materials_[static_cast<size_t>(i)],
                                    norm + p_.material_kinds[static_cast<size_t>(i)], choice);
        connect(materials_[static_cast<size_t>(i)], &QComboBox::currentIndexChanged, this,
                [this, i](int index) { p_.material_choice[static_cast<size_t>(i)] = index; });
    }
    profiles_ = std::make_unique<LswProfilePicker>(folders_, profile_);
    // The picker may settle on another profile when the stored one is not in the database; taking
    // its answer keeps the parameter and the combo in step.
    p_.section_names[2] = profiles_->select(p_.section_names[2]);
    connect(folders_, &QComboBox::currentIndexChanged, this, [this] {
        // The profile combo's signals are blocked while it is refilled, so its own handler does
        // not run and the new name must be stored here.
        p_.section_names[2] = profiles_->folder_changed();
        show_values();
    });
    connect(profile_, &QComboBox::currentIndexChanged, this, [this] {
        p_.section_names[2] = profiles_->current();
        show_values();
    });
    connect(loads_, &QCheckBox::toggled, this, [this] { show_values(); });
    connect(soil_, &QListWidget::currentRowChanged, this, [this](int row) {
        // Row -1 means that no line is current; storing it would make the selection an invalid
        // index.
        if (row < 0) return;
        lsw_wall_soil_sel() = row;
        show_values();
    });
    connect(soil_plus_, &QPushButton::clicked, this, [this] { soil_add(); });
    connect(soil_minus_, &QPushButton::clicked, this, [this] { soil_remove(); });
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, [this] { tool_help(this, "/para_LSW.htm"); });
    // Comes last because it looks up controls by id and uses the results at once, so all of them
    // must exist by now.
    show_values();
}

// Runs after OK and cancel alike, so the counts and the load setting are kept for the next
// opening. The check box can still be read because the child widgets are deleted only later, by
// the base class.
LswWallDialog::~LswWallDialog() {
    take_counts();
    lsw_wall_with_loads() = loads_->isChecked() ? 1 : 0;
    profiles_.reset();
    matdb_open(0);
}

QLineEdit* LswWallDialog::edit(int id) const {
    return findChild<QLineEdit*>(QString("ctl_%1").arg(id));
}

// Carries the edits' doubles into the whole-number parameters. It must run before anything
// computes from those parameters, so edited() and ok() call it early.
void LswWallDialog::take_counts() {
    p_.element_count = gen_whole_count(counts_[0]);
    p_.base_count = gen_whole_count(counts_[1]);
    p_.pile_segments = gen_whole_count(counts_[2]);
    p_.field_count = gen_whole_count(counts_[3]);
    p_.member_division = gen_whole_count(counts_[4]);
}

void LswWallDialog::load_soil_edits() {
    // At least one layer is assumed even if the stored count is 0. The selection is then forced
    // into range: with 3 layers, a selection of 5 becomes 2.
    const int n = std::clamp(p_.soil_layer_count, 1, LSW_MAX_LAYERS);
    int& sel = lsw_wall_soil_sel();
    sel = std::clamp(sel, 0, n - 1);
    const auto i = static_cast<size_t>(sel);
    layer_ = {p_.soil_d[i], p_.soil_k_top[i], p_.soil_k_bottom[i]};
}

void LswWallDialog::edited(QLineEdit* e) {
    // Comes first because show_values computes the heights from the parameters, not from the
    // edits' copies.
    take_counts();
    // Skips the prefix "ctl_", so "ctl_1403" gives 1403.
    const int id = e->objectName().mid(4).toInt();
    if (id >= 1403 && id <= 1405) {
        // All three values can be written back though only one was edited, because show_values had
        // loaded layer_ from this same layer. It had also clamped the selection, so the index is
        // valid.
        const auto i = static_cast<size_t>(lsw_wall_soil_sel());
        p_.soil_d[i] = layer_[0];
        p_.soil_k_top[i] = layer_[1];
        p_.soil_k_bottom[i] = layer_[2];
    }
    // Field count, member division and field length enter neither the heights nor the soil list,
    // so these edits need no refresh.
    if (id != 1400 && id != 1401 && id != 1402) show_values();
}

void LswWallDialog::show_values() {
    lsw_wall_section_names(p_);
    // Must precede the tables below, which copy layer_; otherwise the edits would show the layer
    // selected before.
    load_soil_edits();
    const std::pair<int, double> counts[] = {
        {1400, counts_[3]}, {1401, counts_[4]}, {1414, counts_[0]}, {1424, counts_[1]},
        {1444, counts_[2]}, {1404, layer_[1]},  {1405, layer_[2]}};
    // These values are shown without decimals, the lengths and the layer thickness with two, the
    // cross-section dimensions with one.
    for (const auto& [id, value] : counts) tool_set_number(edit(id), 1, "%.0lf", value);
    const std::pair<int, double> twos[] = {
        {1402, p_.field_length}, {1445, p_.pile_length}, {1403, layer_[0]}};
    for (const auto& [id, value] : twos) tool_set_number(edit(id), 1, "%.2lf", value);
    const std::pair<int, double> ones[] = {
        {1411, p_.element_t}, {1412, p_.element_d}, {1413, p_.element_h}, {1422, p_.base_d},
        {1423, p_.base_h},    {1441, p_.pile_t},    {1442, p_.pile_d}};
    for (const auto& [id, value] : ones) tool_set_number(edit(id), 1, "%.1lf", value);
    // Read afresh on each refresh; toggling the check box calls show_values, so the wind edits
    // follow it at once.
    const int wind = loads_->isChecked() ? 1 : 0;
    tool_set_number(edit(1406), wind, "%.2lf", p_.wind_pressure);
    tool_set_number(edit(1407), wind, "%.2lf", p_.wind_suction);

    // The heights are derived for display and not stored, so they are recomputed from the
    // parameters on each refresh.
    const LswHeights h = lsw_heights(p_.element_count, p_.element_h, p_.base_count, p_.base_h,
                                     p_.pile_length, p_.pile_segments);
    const std::pair<int, double> heights[] = {
        {2515, h.h1}, {2525, h.h2}, {2535, h.h3}, {2543, h.h4}};
    for (const auto& [id, value] : heights)
        findChild<QLabel*>(QString("ctl_%1").arg(id))
            ->setText(QString::fromStdString(format_c("%.2f ", value)));

    std::vector<std::string> lines;
    // The same limits as in load_soil_edits, so the list has at least one line and the selected
    // index points to an existing one.
    const int n = std::clamp(p_.soil_layer_count, 1, LSW_MAX_LAYERS);
    for (int j = 0; j < n; ++j) {
        const auto i = static_cast<size_t>(j);
        // The three tabs match the three stops given to the list. A first layer of 2.5 with 1000
        // and 2000 reads "1:", "2.50", "1000", "2000" in its columns.
        lines.push_back(format_c("%i:\t%.2f\t%.0f\t%.0f", j + 1, p_.soil_d[i], p_.soil_k_top[i],
                                 p_.soil_k_bottom[i]));
    }
    lsw_list_set(soil_, lines, lsw_wall_soil_sel());
    findChild<QLabel*>("ctl_2505")
        ->setText(QString::fromStdString(format_c(" %.0f:", double(lsw_wall_soil_sel() + 1))));
    // Together the two buttons keep the count between 1 and LSW_MAX_LAYERS: the last layer cannot
    // be removed, and none can be added to a full set.
    soil_minus_->setEnabled(n > 1);
    soil_plus_->setEnabled(n < LSW_MAX_LAYERS);
}

void LswWallDialog::soil_add() {
    // The function changes the layers through p_.soil() and returns the layer to select next;
    // show_values then rebuilds list, edits and buttons from that.
    lsw_wall_soil_sel() = lsw_soil_add(p_.soil(), lsw_wall_soil_sel());
    show_values();
}

void LswWallDialog::soil_remove() {
    lsw_wall_soil_sel() = lsw_soil_remove(p_.soil(), lsw_wall_soil_sel());
    show_values();
}

void LswWallDialog::ok() {
    // If a field is not accepted the dialog stays open, and nothing has been generated.
    if (!gen_fields_accept(this)) return;
    take_counts();
    lsw_wall_with_loads() = loads_->isChecked() ? 1 : 0;
    // An empty combo, as without a section database, must not wipe out the stored profile name.
    p_.section_names[2] = profiles_->current().empty() ? p_.section_names[2] : profiles_->current();
    std::string refused;
    // The names are resolved before generating starts, so a material that cannot be recorded leads
    // to a message and an open dialog, with nothing generated.
    const std::optional<std::array<std::string, LSW_PARTS>> names =
        lsw_combo_names(materials_, services_->header().norm, p_.material_kinds, refused);
    if (!names) {
        services_->message(refused + " " + gen_translate("Es wurde nichts erzeugt."));
        return;
    }
    const int result = build_noise_wall(*services_, p_, loads_->isChecked(), *names,
                                        (g_app.test_flags & kTestSoilSums) != 0);
    // On 0 the dialog stays open with its values, and the section database stays open too, so the
    // user can change something and try again.
    if (result == 0) return;
    // The global section database is closed on both ways out.
    profiles_->close();
    // Ends exec() with the result, which dlg_lsw returns to its caller.
    done(result);
}

}  // namespace rumo
