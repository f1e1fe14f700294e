// The settings dialog.
#include "frame/ui/settings_dialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>

#include "frame/app_settings.h"
#include "frame/frame_texts.h"
#include "frame/position_start.h"
#include "frame/system_settings.h"
#include "frame/test_settings.h"
#include "frame/toolbox/dialog_toolbox.h"
#include "frame/toolbox/work_dialog.h"
#include "frame/toolbox_logic.h"
#include "frame/ui/frame_services.h"
#include "frame/ui/hint_dialog.h"
#include "platform/host/host.h"
#include "store/material_db.h"

namespace rumo {

namespace {

// The language entries chosen when the dialog last ran, for stored values it does not know.
int g_last_input = 0;
int g_last_output = 0;

QString tr_text(const char* german) {
    return QString::fromStdString(frame_translate(german));
}

QLabel* bold(const char* german, QWidget* parent, const char* name) {
    auto* l = new QLabel(tr_text(german), parent);
    l->setObjectName(name);
    l->setFont(frame_font_bold());
    return l;
}

}  // namespace

SettingsDialog::SettingsDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("dlg_settings");
    setWindowTitle(tr_text(" Einstellungen"));
    setModal(true);
    auto* layout = new QGridLayout(this);
    const bool editable = settings_type_editable(g_header, frame_results_exist());

    type_ = settings_initial_type(g_header);
    auto* types = new QButtonGroup(this);
    const struct {
        int id, caption;
        const char* text;
        const char* caption_text;
    } kinds[] = {{1301, 2501, "Ebener Rahmen", "System und Belastung in XZ-Ebene"},
                 {1302, 2502, "Trägerrost", "System in , Belastung senkrecht zur XY-Ebene"},
                 {1303, 2503, "3D Stabwerk", "System und Belastung beliebig"}};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QRadioButton(tr_text(kinds[i].text), this);
        b->setObjectName(QString("ctl_%1").arg(kinds[i].id));
        b->setEnabled(editable);
        b->setToolTip(tr_text(kinds[i].caption_text));
        types->addButton(b, i + 1);
        layout->addWidget(b, i, 0);
        auto* c = bold(kinds[i].caption_text, this,
                       QString("ctl_%1").arg(kinds[i].caption).toLatin1().constData());
        layout->addWidget(c, i, 1, 1, 2);
    }
    connect(types, &QButtonGroup::idClicked, this, [this](int id) {
        type_ = id;
        show_kind();
    });

    layout->addWidget(bold(" Nachweise, Bemessung", this, "ctl_2510"), 3, 0);
    auto* codes = new QComboBox(this);
    codes->setObjectName("ctl_2310");
    for (const DesignCodeEntry& e : kDesignCodes)
        tool_combo_add_item(codes, e.code, tr_text(e.text));
    tool_combo_select_data(codes, g_header.norm / 100);
    code_ = tool_combo_get_data(codes);
    codes->setEnabled(editable);
    connect(codes, &QComboBox::currentIndexChanged, this, [this, codes](int) {
        code_ = tool_combo_get_data(codes);
        show_kind();
    });
    layout->addWidget(codes, 3, 1, 1, 2);
    const char* materials[] = {" Stahl", " Holz", " Beton", " Aluminium"};
    for (int i = 0; i < 4; ++i) {
        layout->addWidget(new QLabel(tr_text(materials[i]), this), 4 + i, 0);
        auto* t = new QLabel(this);
        t->setObjectName(QString("ctl_%1").arg(2511 + i));
        layout->addWidget(t, 4 + i, 1, 1, 2);
    }

    // Languages.
    const bool centre = !host_get("Option/norda").value_or("").empty() &&
                        !(g_app.test_flags & TEST_LANGUAGE_ANYWAY);
    layout->addWidget(
        bold(centre ? " Spracheinstellungen (Auswahl im ProjektCenter)" : " Spracheinstellungen",
             this, "ctl_2520"),
        8, 0, 1, 3);
    input_lang_ = settings_language_index(LANG_GROUP_INPUT, g_last_input);
    output_lang_ = settings_language_index(LANG_GROUP_OUTPUT, g_last_output);
    for (int which = 0; which < 2; ++which) {
        auto* combo = new QComboBox(this);
        combo->setObjectName(which == 0 ? "ctl_2311" : "ctl_2312");
        for (const LanguageEntry& l : kLanguages) combo->addItem(tr_text(l.display));
        combo->setCurrentIndex(which == 0 ? input_lang_ : output_lang_);
        combo->setEnabled(!centre);
        connect(combo, &QComboBox::currentIndexChanged, this, [this, which](int index) {
            (which == 0 ? input_lang_ : output_lang_) = index;
            show_language_state(which);
        });
        auto* state = new QLabel(this);
        state->setObjectName(which == 0 ? "ctl_2521" : "ctl_2522");
        layout->addWidget(new QLabel(tr_text(which == 0 ? " Eingabe" : " Ausgabe"), this),
                          9 + which, 0);
        layout->addWidget(combo, 9 + which, 1);
        layout->addWidget(state, 9 + which, 2);
        show_language_state(which);
    }

    // Undo copies, for support only.
    auto* undo = new QWidget(this);
    undo->setObjectName("undo_group");
    auto* ul = new QGridLayout(undo);
    ul->setContentsMargins(0, 0, 0, 0);
    ul->addWidget(bold(" Sicherungskopien", undo, "ctl_2530"), 0, 0, 1, 3);
    ul->addWidget(new QLabel(tr_text(" max. Anzahl "), undo), 1, 0);
    auto* count = new QLineEdit(undo);
    count->setObjectName("ctl_1410");
    undo_count_ = g_undo_max;
    tool_set_number(count, 1, "%.0lf", undo_count_);
    // The range is fixed when the dialog opens: the ring cannot grow while it is open.
    tool_watch_number(this, count, 0, &undo_count_, settings_undo_min(frame_undo_levels()),
                      UNDO_LEVELS_MAX);
    ul->addWidget(count, 1, 1);
    auto* here = new QRadioButton(tr_text("im Arbeitsverzeichnis"), undo);
    here->setObjectName("ctl_1310");
    auto* temp = new QRadioButton(tr_text("im Temporärverzeichnis"), undo);
    temp->setObjectName("ctl_1311");
    (g_undo_in_temp ? temp : here)->setChecked(true);
    ul->addWidget(here, 2, 0, 1, 2);
    ul->addWidget(temp, 3, 0, 1, 2);
    undo->setVisible(g_app.test_flags & TEST_UNDO_SETTINGS);
    layout->addWidget(undo, 11, 0, 1, 3);

    auto* ok = new QPushButton(tr_text("Übernehmen"), this);
    ok->setObjectName("ctl_1");
    ok->setDefault(true);
    auto* cancel = new QPushButton(tr_text("Abbrechen"), this);
    cancel->setObjectName("ctl_2");
    connect(ok, &QPushButton::clicked, this, &SettingsDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &SettingsDialog::reject);
    layout->addWidget(ok, 12, 1);
    layout->addWidget(cancel, 12, 2);

    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] { tool_help(this, "/einst.htm"); });
    show_kind();
}

void SettingsDialog::show_kind() {
    for (int t = 1; t <= 3; ++t) {
        if (auto* b = findChild<QRadioButton*>(QString("ctl_%1").arg(1300 + t)))
            b->setChecked(t == type_);
        if (auto* c = findChild<QLabel*>(QString("ctl_%1").arg(2500 + t)))
            c->setEnabled(t == type_);
    }
    if (auto* codes = findChild<QComboBox*>("ctl_2310")) {
        const QSignalBlocker block(codes);
        tool_combo_select_data(codes, code_);
    }
    for (int k = 1; k <= 4; ++k)
        if (auto* t = findChild<QLabel*>(QString("ctl_%1").arg(2510 + k)))
            t->setText(QString::fromLatin1(matkind_text(code_ * 100 + k, 3)));
}

void SettingsDialog::show_language_state(int which) {
    auto* state = findChild<QLabel*>(which == 0 ? "ctl_2521" : "ctl_2522");
    if (!state) return;
    const bool there = settings_language_available(which == 0 ? "rumo_i" : "rumo_o",
                                                   which == 0 ? input_lang_ : output_lang_);
    state->setText(there ? QString() : tr_text(" nicht verfügbar"));
}

void SettingsDialog::accept() {
    const bool typed = g_header.sys_type != 0;
    if (typed && type_ != g_header.sys_type && app_show_hint(1, this) != 1) {
        type_ = g_header.sys_type;
        show_kind();
        return;
    }
    if (typed && code_ * 100 != g_header.norm && app_show_hint(8, this) != 1) {
        code_ = g_header.norm / 100;
        show_kind();
        return;
    }
    const SettingsOutcome out = settings_apply(g_header, {type_, code_});
    if (out.type_changed) frame_refresh();
    frame_set_title();

    const int old_input = settings_language_index(LANG_GROUP_INPUT, -1);
    const int old_output = settings_language_index(LANG_GROUP_OUTPUT, -1);
    if (old_input != input_lang_ || old_output != output_lang_) {
        settings_store_languages(input_lang_, output_lang_);
        if (old_input != input_lang_) frame_rebuild_menus();
        frame_update_menus();
    }
    g_last_input = input_lang_;
    g_last_output = output_lang_;

    // A count typed but not yet checked (the field still has the focus) is checked now.
    if (auto* count = findChild<QLineEdit*>("ctl_1410")) {
        const NumberCheck check =
            tool_number_check(count->text().toStdString(), 0, undo_count_,
                              settings_undo_min(frame_undo_levels()), UNDO_LEVELS_MAX);
        if (check.accepted) undo_count_ = check.value;
    }
    const int in_temp = findChild<QRadioButton*>("ctl_1311")->isChecked() ? 1 : 0;
    if (static_cast<int>(undo_count_) != g_undo_max || in_temp != g_undo_in_temp)
        settings_store_undo(static_cast<int>(undo_count_), in_temp, frame_undo_levels());
    QDialog::accept();
}

int dlg_settings(QWidget* parent) {
    SettingsDialog dialog(parent);
    dialog.exec();
    return 0;
}

}  // namespace rumo
