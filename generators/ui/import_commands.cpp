// Imports of the running program.
#include "generators/ui/import_commands.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <memory>

#include "frame/position_start.h"
#include "frame/ui/launch.h"
#include "generators/csv_import.h"
#include "generators/gen_texts.h"
#include "generators/position_import.h"
#include "generators/ui/live_gen_services.h"
#include "platform/host/host.h"

namespace rumo {

namespace {

// The source read by the last check, kept for the question and the merge that follow.
std::unique_ptr<PositionSource>& checked_source() {
    // Built empty on first use and shared by the three import steps. The reference lets the check
    // replace the source and the merge move it out; null means that no checked source is waiting.
    static std::unique_ptr<PositionSource> source;
    return source;
}

QWidget* active_owner() {
    return QApplication::activeWindow();
}

QString tr_csv(const char* german) {
    return QString::fromStdString(csv_translate(german));
}

// Adapter that sends the import of another position through the same three functions as the model
// files. It has no state of its own: the source passes from check to read_model through
// checked_source(). The question is asked with a fixed kind and preset, over whichever window is
// active then.
class Import final : public PositionImport {
  public:
    bool check(const std::string& path) override { return gen_import_check(path); }
    int ask_mode() override { return gen_import_ask_mode(active_owner(), SYS_SPACE_FRAME, -1); }
    int read_model(const std::string& path, int all) override {
        return gen_import_read_model(path, all);
    }
};

std::string start_folder() {
    // The first key with a non-empty value wins. If "file/dp" is unset or empty and
    // "getp/RecentDir" holds a folder, that folder is returned and "gets/RecentDir" is not looked
    // up.
    for (const char* key : {"file/dp", "getp/RecentDir", "gets/RecentDir"})
        if (const auto v = host_get(key); v && !v->empty()) return *v;
    return {};
}

}  // namespace

PositionImport& gen_position_import() {
    // Lives until the program ends, so the pointer given to set_position_import stays valid.
    static Import import;
    return import;
}

void gen_install_imports(bool on) {
    set_position_import(on ? &gen_position_import() : nullptr);
    // With `on` false the hooks stay empty, and handing over this empty set is what takes the
    // imports out again.
    ImportHooks hooks;
    if (on) {
        hooks.check = gen_import_check;
        hooks.ask_mode = gen_import_ask_mode;
        hooks.read_model = gen_import_read_model;
    }
    launch_set_import_hooks(std::move(hooks));
}

bool gen_import_check(const std::string& file) {
    LiveGenServices services(active_owner());
    // The assignment drops the source of an earlier check even when this read fails, so a later
    // question cannot use the counts of another file.
    checked_source() = imp_read_source(services, file);
    return checked_source() != nullptr;
}

int gen_import_ask_mode(QWidget* window, int kind, int preset) {
    LiveGenServices services(window);
    // Without a checked source the question is still asked, with default-constructed counts.
    const ObjectCounts need = checked_source() ? checked_source()->counts() : ObjectCounts{};
    return imp_ask_mode(services, kind, preset, need);
}

int gen_import_read_model(const std::string& file, int with_loads) {
    LiveGenServices services(active_owner());
    // Moving empties the holder: one check serves one merge, and a second merge of the same file
    // reads it again.
    std::unique_ptr<PositionSource> source = std::move(checked_source());
    // A source left by the check of another path is discarded here. The paths are compared as
    // plain strings, so the same file spelled differently is read again.
    if (!source || source->path != file) source = imp_read_source(services, file);
    if (!source) {
        imp_end(services);
        return -1;
    }
    return imp_merge_source(services, *source, with_loads);
}

bool csv_choose_files(QWidget* owner, std::vector<std::filesystem::path>& files,
                      std::array<double, 3>& signs) {
    QFileDialog dialog(owner, tr_csv("Import aus MS-Excel (csv)"),
                       QString::fromStdString(start_folder()), tr_csv("MS-Excel (*.csv)"));
    dialog.setObjectName("dlg_csv_open");
    // Qt's own dialog is needed because only its widgets have a layout that the extra panel below
    // can join.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setDefaultSuffix("csv");
    auto* side = new QWidget(&dialog);
    side->setObjectName("ctl_220");
    auto* layout = new QVBoxLayout(side);
    auto* hint = new QLabel(tr_csv("Wählen Sie bitte ALLE csv-Dateien, die zu der zu "
                                   "importierenden Position gehören."),
                            side);
    hint->setObjectName("ctl_2500");
    QFont bold = hint->font();
    bold.setBold(true);
    hint->setFont(bold);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    auto* how = new QLabel(tr_csv("(Die Auswahl mehrerer Dateien erfolgt in Verbindung mit der "
                                  "Strg- oder Shift-Taste)"),
                           side);
    how->setWordWrap(true);
    layout->addWidget(how);
    auto* axes = new QHBoxLayout;
    axes->addWidget(new QLabel(tr_csv("Richtung umkehren:"), side));
    QCheckBox* boxes[3];
    const char* names[3] = {"X", "Y", "Z"};
    for (int i = 0; i < 3; ++i) {
        boxes[i] = new QCheckBox(names[i], side);
        boxes[i]->setObjectName(QString("ctl_%1").arg(1200 + i));
        // A negative sign shows as a checked box: signs of 1, -1, 1 check only Y. Accepting writes
        // back exactly -1 or 1 for each axis.
        boxes[i]->setChecked(signs[static_cast<size_t>(i)] < 0);
        axes->addWidget(boxes[i]);
    }
    axes->addStretch();
    layout->addLayout(axes);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addWidget(side, grid->rowCount(), 0, 1, grid->columnCount());
    // Cancelling returns before `signs` and `files` are touched, so the caller keeps both as they
    // were.
    if (dialog.exec() != QDialog::Accepted) return false;
    for (int i = 0; i < 3; ++i) signs[static_cast<size_t>(i)] = boxes[i]->isChecked() ? -1 : 1;
    files.clear();
    for (const QString& f : dialog.selectedFiles()) files.emplace_back(f.toStdString());
    return !files.empty();
}

int csv_import_command(QWidget* owner) {
    std::vector<std::filesystem::path> files;
    // The dialog writes the chosen directions into csv_signs() itself; the import below takes them
    // from there.
    if (!csv_choose_files(owner, files, csv_signs())) return 0;
    LiveGenServices services(owner);
    return csv_import(services, csv_read_files(files), csv_signs());
}

}  // namespace rumo
