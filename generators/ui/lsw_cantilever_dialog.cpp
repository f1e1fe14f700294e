// Dialog 176.
#include "generators/ui/lsw_cantilever_dialog.h"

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
#include "frame/toolbox_logic.h"
#include "generators/gen_texts.h"
#include "generators/ui/gen_number_field.h"
#include "generators/ui/live_gen_services.h"
#include "generators/ui/lsw_dialog_parts.h"
#include "platform/text/c_format.h"
#include "store/material_db.h"

namespace rumo {

namespace {

// Bit of g_app.test_flags that ok() passes to build_cantilever_wall as a yes or no.
constexpr int32_t kTestSoilSums = 0x8;

const char* const kPartLabels[LSW_PARTS] = {" (1) Lärmschutzelemente", " (2) Sockel",
                                            " (3) Pfosten", " (4) Gründung"};

void on_edit(QLineEdit* e) {
    // The edit callback gets only the field, so the dialog is found by climbing the parents. Group
    // boxes may lie between the two, which is why one step up would not be enough. A field outside
    // such a dialog is ignored.
    for (QWidget* w = e; w; w = w->parentWidget())
        if (auto* d = dynamic_cast<LswCantileverDialog*>(w)) {
            d->edited(e);
            return;
        }
}

int control_id(const QObject* o) {
    // Skips the four characters of "ctl_": "ctl_1403" gives 1403. A name without a number there
    // gives 0, which matches no group in edited().
    return o->objectName().mid(4).toInt();
}

// "%i:\t" and the values at their formats, blanks doubled so that the columns line up.
std::string list_line(int number, std::initializer_list<std::pair<const char*, double>> values) {
    // The number and the first tab come first, then each value is appended to the same line. The
    // formats carry the tabs between the columns, so the last one of a line has none.
    std::string line = format_c("%i:\t", number);
    for (const auto& [format, value] : values) tool_format_spaced(line, format, value);
    return line;
}

}  // namespace

LswCantileverParams& lsw_cant_params() {
    // One set for the whole program run. The dialog holds a reference to it and edits it in place,
    // so there is no separate copy that cancelling would bring back.
    static LswCantileverParams p;
    return p;
}

LswCantSelection& lsw_cant_selection() {
    // The selected rows outlive the dialog, so it opens again on the same items. The lists may
    // have become shorter meanwhile, which is why load_selected() clamps the indexes before they
    // are used.
    static LswCantSelection s;
    return s;
}

int dlg_lsw_profiles(QWidget* owner) {
    LswCantileverDialog dialog(owner);
    return dialog.exec();
}

// Builds the widgets, fills them from the parameters and only then connects most signals, so that
// filling does not run the handlers. A services object passed in is borrowed; without one the
// dialog makes and owns its own, with itself as owner of the message boxes.
LswCantileverDialog::LswCantileverDialog(QWidget* owner, GenServices* services)
    : QDialog(owner), services_(services), p_(lsw_cant_params()) {
    if (!services_) {
        own_services_ = std::make_unique<LiveGenServices>(this);
        services_ = own_services_.get();
    }
    setObjectName("dlg_176");
    setWindowTitle(lsw_tr(" Lärmschutzwände"));
    // The parameters are the position's: read again at every opening.
    const std::vector<std::string> notes = lsw_params_read(lsw_params_path(), p_);
    if (!notes.empty()) {
        std::string text;
        // All notes go into one message, one per line, instead of a box for each.
        for (const std::string& n : notes) text += (text.empty() ? "" : "\n") + n;
        services_->message(text);
    }
    // Opened before the material lists are filled; the destructor makes the matching call with 0.
    matdb_open(1);
    // The number fields store doubles while the parameters hold whole counts, so the three counts
    // are edited in these stand-alone values and carried back by take_counts().
    counts_ = {double(p_.element_count), double(p_.base_count), double(p_.pile_segments)};

    const auto number = [this](int id, double* value) {
        // Limits and decimals come from the range table by control number. The result is used
        // directly, so each id given to this helper needs an entry there.
        const LswRange* r = lsw_cant_range(id);
        return lsw_number_edit(this, id, value, r->min, r->max, r->decimals, on_edit);
    };
    const auto button = [this](int id, const char* text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString("ctl_%1").arg(id));
        b->setAutoDefault(false);
        return b;
    };

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    layout->addLayout(top);

    // Fields, posts and soil layers, each a list with the selected item's edits.
    const auto list_box = [&](const char* title, int list_id, std::vector<int> stops, int number_id,
                              std::initializer_list<std::pair<int, double*>> edits,
                              const char* units, int minus, int plus) {
        // One group box: the list, below it the selected item's number and edits, then the line of
        // units. The edits point at the buffers layer_, field_ or post_, not at the parameters,
        // because the item they stand for changes with the selection.
        auto* box = new QGroupBox(lsw_tr(title), this);
        auto* g = new QGridLayout(box);
        auto* list = lsw_tab_list(this, list_id, std::move(stops));
        list->setMinimumWidth(list->fontMetrics().averageCharWidth() * 36);
        list->setFixedHeight(list->fontMetrics().height() * 6);
        g->addWidget(list, 0, 0, 1, 5);
        g->addWidget(lsw_label(this, number_id, QString()), 1, 0);
        int column = 1;
        std::vector<QLineEdit*> fields;
        for (const auto& [id, value] : edits) {
            fields.push_back(number(id, value));
            g->addWidget(fields.back(), 1, column++);
        }
        // The units label takes its id from the number label: 2506 for the fields gives 2606.
        g->addWidget(lsw_label(this, number_id + 100, lsw_tr(units)), 2, 0, 1, 5);
        lsw_name_fields(fields, lsw_tr(units));
        // An id of 0 means no buttons. The posts use this, since their number follows from the
        // number of fields.
        if (minus) {
            auto* b = new QVBoxLayout;
            // Button ids count from 1600, so id 1603 lands in buttons_[3]. Even indexes remove and
            // odd ones add: 0 and 1 for soil layers, 2 and 3 for fields.
            buttons_[static_cast<size_t>(plus - 1600)] = button(plus, "+");
            buttons_[static_cast<size_t>(minus - 1600)] = button(minus, "-");
            b->addWidget(buttons_[static_cast<size_t>(plus - 1600)]);
            b->addWidget(buttons_[static_cast<size_t>(minus - 1600)]);
            b->addStretch();
            g->addLayout(b, 0, 5);
        }
        top->addWidget(box);
        return list;
    };
    fields_ = list_box(" Felder", 1621, {15, 45, 75}, 2506,
                       {{1400, &field_[0]}, {1401, &field_[1]}, {1402, &field_[2]}},
                       "Li [m], φi [°], Teilung", 1602, 1603);
    posts_ =
        list_box(" Stützen mit: (5...) Kragarm +  (6...) Pfosten", 1622, {15, 45, 75, 105}, 2507,
                 {{1450, &post_[0]}, {1451, &post_[1]}, {1452, &post_[2]}, {1453, &post_[3]}},
                 "Le [m], d.e, h.e [mm], φe [°]", 0, 0);
    soil_ = list_box(" Boden", 1620, {15, 45, 85}, 2505,
                     {{1403, &layer_[0]}, {1404, &layer_[1]}, {1405, &layer_[2]}},
                     "d [m], ko, ku [kN/m³]", 1600, 1601);

    auto* middle = new QHBoxLayout;
    layout->addLayout(middle);
    auto* parts = new QGroupBox(this);
    auto* pg = new QGridLayout(parts);
    // Each part takes two grid rows, its label above its check box and material list: part index 2
    // uses rows 4 and 5.
    for (int i = 0; i < LSW_PARTS; ++i) {
        const auto si = static_cast<size_t>(i);
        pg->addWidget(lsw_label(this, 2520 + i, lsw_tr(kPartLabels[i])), 2 * i, 0);
        checks_[si] = new QCheckBox("N", this);
        checks_[si]->setObjectName(QString("ctl_%1").arg(1210 + i));
        tool_tooltip(this, checks_[si], 40266);
        pg->addWidget(checks_[si], 2 * i + 1, 0);
        materials_[si] = new QComboBox(this);
        materials_[si]->setObjectName(QString("ctl_%1").arg(2300 + i));
        pg->addWidget(materials_[si], 2 * i + 1, 1);
    }
    // These fields write straight into the parameters, except the three counts, which go through
    // counts_. The pointers are matched by position, so their order must be kept.
    const LswProfileCombos combos = lsw_part_dimensions(
        this, pg,
        {&p_.element_t, &p_.element_d, &p_.element_h, &counts_[0], &p_.base_d, &p_.base_h,
         &counts_[1], &p_.pile_t, &p_.pile_d, &p_.pile_length, &counts_[2]},
        number);
    folders_ = combos.folders;
    profile_ = combos.profile;
    middle->addWidget(parts);

    auto* side = new QVBoxLayout;
    wind_ = new QCheckBox(lsw_tr("Mit Windlast:"), this);
    wind_->setObjectName("ctl_1200");
    wind_->setChecked(p_.with_wind != 0);
    side->addWidget(wind_);
    auto* w = new QGridLayout;
    w->addWidget(lsw_label(this, 2504, lsw_tr("Druck")), 0, 0);
    w->addWidget(number(1406, &p_.wind_pressure), 0, 1);
    w->addWidget(lsw_label(this, 2508, lsw_tr("Sog")), 1, 0);
    w->addWidget(number(1407, &p_.wind_suction), 1, 1);
    side->addLayout(w);
    auto* picture = lsw_label(this, 2510, QString());
    picture->setPixmap(lsw_wall_picture(true));
    side->addWidget(picture);
    middle->addLayout(side);

    auto* ok_row = new QHBoxLayout;
    ok_row->addStretch();
    auto* ok_button = button(1, "OK");
    ok_button->setText(lsw_tr("OK"));
    auto* cancel = button(2, "Abbrechen");
    cancel->setText(lsw_tr("Abbrechen"));
    ok_row->addWidget(ok_button);
    ok_row->addWidget(cancel);
    layout->addLayout(ok_row);

    const int norm = services_->header().norm;
    for (int i = 0; i < LSW_PARTS; ++i) {
        const auto si = static_cast<size_t>(i);
        // The material list depends on the norm plus the size of the kind. The kind's sign only
        // records the check box, so it is removed here: kinds 3 and -3 give the same list. The
        // returned index replaces the stored choice, keeping parameter and list in step.
        p_.material_choice[si] = lsw_fill_materials(
            materials_[si], norm + std::abs(p_.material_kinds[si]), p_.material_choice[si]);
        // Set before the toggled signal is connected below, so that showing the stored state does
        // not write it back or refresh a half-built dialog.
        checks_[si]->setChecked(p_.material_kinds[si] > 0);
        connect(materials_[si], &QComboBox::currentIndexChanged, this,
                [this, si](int index) { p_.material_choice[si] = index; });
        connect(checks_[si], &QCheckBox::toggled, this, [this, si](bool on) {
            const int32_t kind = std::abs(p_.material_kinds[si]);
            // The check box lives in the sign: unchecking turns a kind of 3 into -3, and checking
            // turns it back into 3, so the kind itself is never lost.
            p_.material_kinds[si] = on ? kind : -kind;
            show_values();
        });
    }
    profiles_ = std::make_unique<LswProfilePicker>(folders_, profile_);
    // The selection runs before the two combo boxes are connected, and its result is stored as the
    // profile name actually in use.
    p_.profile_name = profiles_->select(p_.profile_name);
    connect(folders_, &QComboBox::currentIndexChanged, this, [this] {
        // A new folder also changes the profile, so the name is taken from the picker before the
        // values are shown again.
        p_.profile_name = profiles_->folder_changed();
        show_values();
    });
    connect(profile_, &QComboBox::currentIndexChanged, this, [this] {
        p_.profile_name = profiles_->current();
        show_values();
    });
    connect(wind_, &QCheckBox::toggled, this, [this](bool on) {
        p_.with_wind = on ? 1 : 0;
        show_values();
    });
    // Ties a list to one index of the shared selection. The member pointer lets the same handler
    // serve soil, fields and posts.
    const auto follow = [this](QListWidget* list, int LswCantSelection::*which) {
        connect(list, &QListWidget::currentRowChanged, this, [this, which](int row) {
            // Qt reports row -1 when a list has no current item, for instance while it is emptied.
            // Ignoring it keeps the selection when the lists are filled again.
            if (row < 0) return;
            lsw_cant_selection().*which = row;
            show_values();
        });
    };
    follow(soil_, &LswCantSelection::soil);
    follow(fields_, &LswCantSelection::field);
    follow(posts_, &LswCantSelection::post);
    connect(buttons_[1], &QPushButton::clicked, this, [this] {
        // The returned index becomes the selection; show_values() then clamps it and loads that
        // layer into the edits.
        lsw_cant_selection().soil = lsw_soil_add(p_.soil(), lsw_cant_selection().soil);
        show_values();
    });
    connect(buttons_[0], &QPushButton::clicked, this, [this] {
        lsw_cant_selection().soil = lsw_soil_remove(p_.soil(), lsw_cant_selection().soil);
        show_values();
    });
    connect(buttons_[3], &QPushButton::clicked, this, [this] {
        lsw_cant_selection().field = lsw_cant_field_add(p_, lsw_cant_selection().field);
        show_values();
    });
    connect(buttons_[2], &QPushButton::clicked, this, [this] {
        LswCantSelection& s = lsw_cant_selection();
        // Removing a field shortens both the field and the post list; show_values() brings the two
        // selections back into range.
        lsw_cant_field_remove(p_, s.field, s.post);
        show_values();
    });
    connect(ok_button, &QPushButton::clicked, this, [this] { ok(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, [this] { tool_help(this, "/para_LSW.htm"); });
    // Comes last because show_values() looks up widgets by name and uses them without a test, so
    // all of them must exist.
    show_values();
}

LswCantileverDialog::~LswCantileverDialog() {
    // Carries the counts into the shared parameters however the dialog was closed, since they are
    // otherwise copied only after an edit or on OK.
    take_counts();
    // Members are destroyed only after this body has run, so the picker is released explicitly to
    // be gone before the database is closed.
    profiles_.reset();
    matdb_open(0);
}

QLineEdit* LswCantileverDialog::edit(int id) const {
    // Looks the field up by its object name at every call; an id without a field gives null.
    return findChild<QLineEdit*>(QString("ctl_%1").arg(id));
}

void LswCantileverDialog::take_counts() {
    p_.element_count = gen_whole_count(counts_[0]);
    p_.base_count = gen_whole_count(counts_[1]);
    p_.pile_segments = gen_whole_count(counts_[2]);
}

// Brings the selection into range and copies the selected items into the edit buffers; edited() is
// the way back. A stored count below 1 is treated as 1, so there is always an item to show. The
// clamped indexes are stored, so that edited() can use them without another check.
void LswCantileverDialog::load_selected() {
    LswCantSelection& s = lsw_cant_selection();
    const int layers = std::clamp(p_.soil_layer_count, 1, LSW_MAX_LAYERS);
    const int fields = std::clamp(p_.field_count, 1, LSW_CANT_MAX_FIELDS);
    s.soil = std::clamp(s.soil, 0, layers - 1);
    s.field = std::clamp(s.field, 0, fields - 1);
    // There is one post more than fields, so the upper limit is `fields` itself: with 3 fields a
    // selection of 5 becomes field index 2 but post index 3.
    s.post = std::clamp(s.post, 0, fields);
    const auto l = static_cast<size_t>(s.soil), f = static_cast<size_t>(s.field),
               q = static_cast<size_t>(s.post);
    layer_ = {p_.soil_d[l], p_.soil_k_top[l], p_.soil_k_bottom[l]};
    field_ = {p_.field_lengths[f], p_.field_angles[f], double(p_.field_divisions[f])};
    post_ = {p_.cant_lengths[q], p_.head_lengths[q], p_.cant_heights[q], p_.cant_angles[q]};
}

// Runs after an accepted change. Fields bound directly to the parameters are already stored; those
// of a selected item sit in a buffer and are written back here, the whole group at once, to the
// item selected now.
void LswCantileverDialog::edited(QLineEdit* e) {
    // Done for every field, because the heights shown below are computed from the counts in the
    // parameters.
    take_counts();
    const LswCantSelection& s = lsw_cant_selection();
    const int id = control_id(e);
    const auto l = static_cast<size_t>(s.soil), f = static_cast<size_t>(s.field),
               q = static_cast<size_t>(s.post);
    // The write-back must come before show_values(), which reloads the buffers from the parameters
    // and would otherwise discard what was typed.
    if (id >= 1403 && id <= 1405) {
        p_.soil_d[l] = layer_[0];
        p_.soil_k_top[l] = layer_[1];
        p_.soil_k_bottom[l] = layer_[2];
    } else if (id >= 1400 && id <= 1402) {
        p_.field_lengths[f] = field_[0];
        p_.field_angles[f] = field_[1];
        p_.field_divisions[f] = gen_whole_count(field_[2]);
    } else if (id >= 1450 && id <= 1453) {
        p_.cant_lengths[q] = post_[0];
        p_.head_lengths[q] = post_[1];
        p_.cant_heights[q] = post_[2];
        p_.cant_angles[q] = post_[3];
    }
    show_values();
}

// Redraws everything from the parameters: the edits, the computed heights, the three lists, and
// which buttons can be used. Every handler that changes a value ends here, so none has to know
// what else depends on it.
void LswCantileverDialog::show_values() {
    load_selected();
    const LswCantSelection& s = lsw_cant_selection();
    const auto set = [this](int id, const char* format, double value, int state = 1) {
        tool_set_number(edit(id), state, format, value);
    };
    set(1414, "%.0lf", counts_[0]);
    set(1424, "%.0lf", counts_[1]);
    set(1444, "%.0lf", counts_[2]);
    // The dimensions with one decimal; the last branch of the chain stands for 1442, so an id
    // added to the list needs its own branch.
    for (int id : {1411, 1412, 1413, 1422, 1423, 1441, 1442}) {
        const double* v = id == 1411   ? &p_.element_t
                          : id == 1412 ? &p_.element_d
                          : id == 1413 ? &p_.element_h
                          : id == 1422 ? &p_.base_d
                          : id == 1423 ? &p_.base_h
                          : id == 1441 ? &p_.pile_t
                                       : &p_.pile_d;
        set(id, "%.1lf", *v);
    }
    set(1445, "%.2lf", p_.pile_length);
    // Without wind the two fields and their labels are hidden. gen_fields_accept checks only
    // fields that are shown and enabled, so a hidden wind value cannot hold up OK.
    const bool wind = p_.with_wind != 0;
    set(1406, "%.2lf", p_.wind_pressure, wind ? 1 : 0);
    set(1407, "%.2lf", p_.wind_suction, wind ? 1 : 0);
    for (int id : {1406, 1407, 2504, 2508})
        findChild<QWidget*>(QString("ctl_%1").arg(id))->setVisible(wind);
    set(1403, "%.2lf", layer_[0]);
    set(1404, "%.0lf", layer_[1]);
    set(1405, "%.0lf", layer_[2]);
    set(1400, "%.3lf", field_[0]);
    set(1401, "%.2lf", field_[1]);
    set(1402, "%.0lf", field_[2]);
    // A post with a cantilever length of 0 has no cantilever, so its height and angle get state -1
    // while length and post length stay editable. The post list below leaves the same two columns
    // out.
    const bool cantilever = post_[0] > 0;
    set(1450, "%.3lf", post_[0]);
    set(1451, "%.1lf", post_[1]);
    set(1452, "%.1lf", post_[2], cantilever ? 1 : -1);
    set(1453, "%.2lf", post_[3], cantilever ? 1 : -1);

    // The heights are derived from the counts and dimensions at each refresh and are not stored
    // with the parameters.
    const LswHeights h = lsw_heights(p_.element_count, p_.element_h, p_.base_count, p_.base_h,
                                     p_.pile_length, p_.pile_segments);
    const std::pair<int, double> heights[] = {
        {2515, h.h1}, {2525, h.h2}, {2535, h.h3}, {2543, h.h4}};
    for (const auto& [id, value] : heights)
        findChild<QLabel*>(QString("ctl_%1").arg(id))
            ->setText(QString::fromStdString(format_c("%.2f ", value)));

    // The same limits as in load_selected(), so the selected row exists in the list built from
    // them.
    const int layers = std::clamp(p_.soil_layer_count, 1, LSW_MAX_LAYERS);
    const int fields = std::clamp(p_.field_count, 1, LSW_CANT_MAX_FIELDS);
    std::vector<std::string> lines;
    for (int j = 0; j < layers; ++j) {
        const auto i = static_cast<size_t>(j);
        lines.push_back(list_line(j + 1, {{"%7.2lf\t", p_.soil_d[i]},
                                          {"%9.0lf\t", p_.soil_k_top[i]},
                                          {"%9.0lf", p_.soil_k_bottom[i]}}));
    }
    lsw_list_set(soil_, lines, s.soil);
    lines.clear();
    for (int j = 0; j < fields; ++j) {
        const auto i = static_cast<size_t>(j);
        lines.push_back(list_line(j + 1, {{"%7.3lf\t", p_.field_lengths[i]},
                                          {"%7.2lf\t", p_.field_angles[i]},
                                          {"%6.0lf", double(p_.field_divisions[i])}}));
    }
    lsw_list_set(fields_, lines, s.field);
    lines.clear();
    // Runs to `fields` inclusive for the additional post: 3 fields give the posts 1 to 4.
    for (int j = 0; j <= fields; ++j) {
        const auto i = static_cast<size_t>(j);
        std::string line =
            list_line(j + 1, {{"%7.3lf\t", p_.cant_lengths[i]}, {"%7.1lf\t", p_.head_lengths[i]}});
        if (p_.cant_lengths[i] > 0) {
            tool_format_spaced(line, "%7.1lf\t", p_.cant_heights[i]);
            tool_format_spaced(line, "%7.2lf", p_.cant_angles[i]);
        }
        lines.push_back(line);
    }
    lsw_list_set(posts_, lines, s.post);
    // Indexes count from 0 and the display from 1: layer index 0 is labelled " 1:", like the first
    // line of its list.
    findChild<QLabel*>("ctl_2505")
        ->setText(QString::fromStdString(format_c(" %.0f:", double(s.soil + 1))));
    findChild<QLabel*>("ctl_2506")
        ->setText(QString::fromStdString(format_c(" %.0f:", double(s.field + 1))));
    findChild<QLabel*>("ctl_2507")
        ->setText(QString::fromStdString(format_c(" %.0f:", double(s.post + 1))));
    // The last remaining layer cannot be removed, and none can be added once LSW_MAX_LAYERS is
    // reached. The fields follow the same rule with their own limit.
    buttons_[0]->setEnabled(layers >= 2);
    buttons_[1]->setEnabled(layers <= LSW_MAX_LAYERS - 1);
    buttons_[2]->setEnabled(fields >= 2);
    buttons_[3]->setEnabled(fields <= LSW_CANT_MAX_FIELDS - 1);
}

// Each step that can fail leaves the dialog open with the user's values. The parameter file is
// written only after a wall was built.
void LswCantileverDialog::ok() {
    // Comes first so that a value typed but not yet left is checked and stored before the
    // parameters are used.
    if (!gen_fields_accept(this)) return;
    take_counts();
    p_.with_wind = wind_->isChecked() ? 1 : 0;
    // With no current profile the stored name is kept instead of being replaced by an empty one.
    if (!profiles_->current().empty()) p_.profile_name = profiles_->current();
    std::string refused;
    const std::optional<std::array<std::string, LSW_PARTS>> names =
        lsw_combo_names(materials_, services_->header().norm, p_.material_kinds, refused);
    // No names means that a part's material could not be settled; `refused` then holds the text
    // for the message, and nothing has been built yet.
    if (!names) {
        services_->message(refused + " " + gen_translate("Es wurde nichts erzeugt."));
        return;
    }
    const int result =
        build_cantilever_wall(*services_, p_, *names, (g_app.test_flags & kTestSoilSums) != 0);
    // A result of 0 keeps the dialog open and the parameter file as it was.
    if (result == 0) return;
    const std::string path = lsw_params_path();
    // A failed write is reported but does not undo the wall, which is already built; the dialog
    // still closes with its result.
    if (std::string why; !lsw_params_write(path, p_, &why))
        services_->message(gen_translate("Die Parameterdatei kann nicht geschrieben werden:") +
                           " " + path + (why.empty() ? "" : "\n" + why));
    profiles_->close();
    // The builder's result becomes the return value of exec() and so of dlg_lsw_profiles; it is
    // never 0 here, which sets it apart from cancelling.
    done(result);
}

}  // namespace rumo
