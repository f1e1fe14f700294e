// Launching the suite's other programs and the timber-connection library.
#include "frame/ui/launch.h"

#include <QApplication>
#include <QLibrary>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "frame/frame_texts.h"
#include "frame/position_start.h"
#include "frame/toolbox/work_dialog.h"
#include "frame/ui/frame_services.h"
#include "frame/undo_ring.h"
#include "platform/host/host.h"
#include "platform/host/sinks.h"
#include "platform/text/c_format.h"
#include "platform/translate/translate.h"
#include "store/messages.h"
#include "store/model_load.h"
#include "view/view_window.h"

namespace rumo {

namespace {

ImportHooks g_import;

std::string gen_text(const char* german) {
    return LOC_Translate("Brix Eingabe", "rumo_i", "rumo_dlg_gen", german);
}

// What the open dialogs still hold (a new entry whose number is being typed, a field not yet
// left) goes into the model as they close, so that it is saved with it.
void take_open_edits() {
    close_work();
    close_display();
}

// The position saved and handed over; nothing when the save failed (it said why), and then nothing
// may start and nothing be read back.
std::optional<LaunchCommand> hand_over_position(LaunchCommand command, std::string& kept_sections) {
    take_open_edits();
    return launch_hand_over(std::move(command), kept_sections);
}

// Without an open position there is nothing to hand over and no folder for the exchange files;
// said as the save says it.
bool position_open_or_say() {
    if (launch_position_open()) return true;
    msg_out('W', gen_text("Es ist keine Position geöffnet.").c_str());
    return false;
}

void reload_position(const std::string& kept_sections) {
    position_lock_resume();
    const std::string path = host_get("file/dpfe").value_or("");
    if (!kept_sections.empty()) model_section_db_quiet(kept_sections, true);
    if (!path.empty()) frame_model_load(path.c_str());
    if (!kept_sections.empty()) model_section_db_quiet(kept_sections, false);
    header_read();
    frame_refresh();
    // The model is the position's file again.
    position_take_saved_state();
}

void remove_file(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

// Hides the owner's visible dialogs and the owner for the time of the wait.
class HiddenWindow {
  public:
    explicit HiddenWindow(QWidget* owner) : owner_(owner), popups_(owner) {
        if (owner_ && owner_->isVisible()) {
            owner_->hide();
            was_visible_ = true;
        }
    }
    ~HiddenWindow() {
        if (owner_ && was_visible_) owner_->show();
    }
    HiddenWindow(const HiddenWindow&) = delete;
    HiddenWindow& operator=(const HiddenWindow&) = delete;

  private:
    QWidget* owner_;
    HiddenPopups popups_;
    bool was_visible_ = false;
};

}  // namespace

void launch_set_import_hooks(ImportHooks hooks) {
    g_import = std::move(hooks);
}

int launch_run_and_wait(QWidget* owner, const LaunchCommand& command, int* exit_code,
                        const std::string& kept, int* signal_number) {
    if (!host_get("Option/call").value_or("").empty())
        show_box(BoxKind::warning, "KV-RUMO", launch_command_text(command));
    // Closed first, so that a failed start cannot leave a second work dialog behind.
    close_work();
    close_display();
    QStringList args;
    for (const std::string& a : command.args) args << QString::fromStdString(a);
    QProcess process;
    process.setProgram(QString::fromStdString(command.program));
    process.setArguments(args);
    if (!command.environment.empty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const auto& [name, value] : command.environment)
            environment.insert(QString::fromStdString(name), QString::fromStdString(value));
        process.setProcessEnvironment(environment);
    }
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start();
    if (!process.waitForStarted(-1)) {
        show_box(BoxKind::warning, "KV-RUMO",
                 command.program + "\n" + gen_text("konnte nicht gestartet werden") +
                     (kept.empty() ? "" : "\n" + kept));
        return 0;
    }
    {
        const HiddenWindow hidden(owner);
        // Lets the hiding reach the screen; no input is taken while the program runs.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        process.waitForFinished(-1);
    }
    // After a crash the exit code is the number of the signal that ended the program.
    const bool crashed = process.exitStatus() != QProcess::NormalExit;
    if (exit_code) *exit_code = crashed ? -1 : process.exitCode();
    if (signal_number) *signal_number = crashed ? process.exitCode() : 0;
    return 1;
}

int launch_table_input(QWidget* window) {
    if (!position_open_or_say()) return 0;
    std::string kept;
    const std::optional<LaunchCommand> command =
        hand_over_position(launch_command_table_input(), kept);
    if (!command) return 0;
    int code = 0;
    const int ran = launch_run_and_wait(window, *command, &code);
    reload_position(kept);
    if (ran && code == kTableInputOpenedNothing)
        show_box(BoxKind::warning, "KV-RUMO",
                 format_c(LOC_TranslateFormat("Brix Eingabe", "rumo_i", "rumo_dlg_gen",
                                              "Die Tabelleneingabe endete mit dem Fehlercode %i.")
                              .c_str(),
                          code));
    else if (ran && code != 0)
        show_box(BoxKind::warning, "KV-RUMO",
                 format_c(LOC_TranslateFormat("Brix Eingabe", "rumo_i", "rumo_dlg_gen",
                                              "Die Tabelleneingabe endete mit dem Fehlercode %i.\n"
                                              "Ihre Änderungen sind nicht gespeichert worden.")
                              .c_str(),
                          code));
    return 1;
}

int launch_overview_drawing(QWidget* window) {
    if (!position_open_or_say()) return 0;
    const std::string drawing = host_get("file/dpf").value_or("") + ".dwo";
    std::error_code ec;
    bool replace = false;
    if (std::filesystem::exists(drawing, ec)) {
        const std::string question = "A " + gen_text("Vorhandene Zeichnung ersetzen?");
        replace = RTFX_MessageBox(question.c_str()) == 1;
    }
    std::string kept;
    const std::optional<LaunchCommand> command =
        hand_over_position(launch_command_overview(replace), kept);
    if (!command) return 0;
    // The old drawing stays until rumoze saves the new one over it (through a new file and a
    // rename), so that a rumoze that cannot start or ends early leaves it as it was.
    const FileStamp old_drawing = replace ? file_stamp(drawing) : FileStamp();
    const std::string drawing_kept =
        replace ? format_c(LOC_TranslateFormat("Brix Eingabe", "rumo_i", "rumo_dlg_gen",
                                               "Die vorhandene Zeichnung \"%s\" bleibt erhalten.")
                               .c_str(),
                           drawing.c_str())
                : std::string();
    int code = 0;
    int ended_by = 0;
    const int ran = launch_run_and_wait(window, *command, &code, drawing_kept, &ended_by);
    position_lock_resume();
    // The drawing program keeps its settings in the section database: the position takes it back.
    const std::string position = host_get("file/dpfe").value_or("");
    if (!position.empty()) model_bind_section_db(position.c_str());
    position_take_saved_state();
    // Another program may have taken the position meanwhile: it is then open read-only.
    frame_update_menus();
    frame_set_title();
    if (ran && (code != 0 || ended_by != 0)) {
        std::string text =
            ended_by != 0
                ? format_c(LOC_TranslateFormat("Brix Eingabe", "rumo_i", "rumo_dlg_gen",
                                               "Die Übersichtszeichnung wurde durch das Signal %i "
                                               "beendet.")
                               .c_str(),
                           ended_by)
                : format_c(LOC_TranslateFormat("Brix Eingabe", "rumo_i", "rumo_dlg_gen",
                                               "Die Übersichtszeichnung endete mit dem Fehlercode "
                                               "%i.")
                               .c_str(),
                           code);
        if (old_drawing.kind != FileStamp::Kind::missing && file_stamp(drawing) == old_drawing)
            text += "\n" + drawing_kept;
        show_box(BoxKind::warning, "KV-RUMO", text);
    }
    return ran;
}

int launch_cad_interface(QWidget* window) {
    if (!position_open_or_say()) return 0;
    std::string kept;
    const std::optional<LaunchCommand> command =
        hand_over_position(launch_command_cad_interface(), kept);
    if (!command) return 0;
    launch_run_and_wait(window, *command);
    reload_position(kept);
    return 1;
}

int launch_import_program(QWidget* window, const char* word) {
    if (!position_open_or_say()) return 0;
    if (!launch_run_and_wait(window, launch_command_import(word))) return 0;
    const std::string rdb = launch_exchange_file(word, ".rdb");
    if (g_import.check && !g_import.check(rdb)) return 0;
    const int mode = g_import.ask_mode ? g_import.ask_mode(window, 3, -1) : 0;
    if (mode == 0) return 0;
    if (g_import.read_model) g_import.read_model(rdb, mode == 1 || mode == 2 ? 1 : 0);
    header_read();
    frame_refresh();
    remove_file(rdb);
    remove_file(launch_exchange_file(word, ".teq"));
    return std::abs(mode);
}

int launch_import_cad(QWidget* window) {
    if (!position_open_or_say()) return 0;
    const std::string rmo = launch_cad_import_file(".rmo");
    remove_file(launch_cad_import_file(".teq"));
    remove_file(rmo);
    if (!launch_run_and_wait(window, launch_command_cad())) return 0;
    std::error_code ec;
    if (!std::filesystem::exists(rmo, ec)) return 0;
    if (g_import.check && !g_import.check(rmo)) return 0;
    const int mode = g_import.ask_mode ? g_import.ask_mode(window, 3, 0) : 0;
    if (mode != -1 && mode != -2) return std::abs(mode);
    if (g_import.read_model) g_import.read_model(rmo, 0);
    header_read();
    frame_refresh();
    return -mode;
}

int launch_timber_conn(QWidget* window) {
    if (!position_open_or_say()) return 0;
    const std::string heading = gen_text("Für den Nachweis der Holzbauanschlüsse");
    if (!frame_results_exist()) {
        RTFX_MessageBox(
            ("w " + heading + "\n" + gen_text("muss zunächst die Berechnung durchgeführt werden"))
                .c_str());
        return 0;
    }
    // Only the library in the program folder, never one found beside a position.
    const QString path = QString::fromStdString(launch_timber_library_path());
    using Entry = int (*)(const char*);
    Entry entry = nullptr;
    QLibrary library(path);
    if (std::filesystem::path(path.toStdString()).is_absolute() &&
        std::filesystem::is_regular_file(path.toStdString()) &&
        launch_timber_version() >= TIMBER_MIN_VERSION && library.load())
        entry = reinterpret_cast<Entry>(library.resolve("RumoToZarn"));
    if (!entry) {
        RTFX_MessageBox(
            ("w " + heading + "\n" + gen_text("ist DlgZarn.dll ab Version 2012.03 erforderlich"))
                .c_str());
        return 0;
    }
    take_open_edits();
    // The library reads the position's file and the model is read back from it afterwards.
    if (!launch_save_position()) return 0;
    int result = 0;
    {
        const HiddenWindow hidden(window);
        result = entry(host_get("file/dpfe").value_or("").c_str());
    }
    if (result < 0) RTFX_MessageBox(("w Fehler " + std::to_string(result)).c_str());
    const std::string pos = host_get("file/dpfe").value_or("");
    if (!pos.empty()) frame_model_load(pos.c_str());
    header_read();
    view_make_current();
    RTFX_InitHost();
    frame_refresh();
    position_take_saved_state();
    return 1;
}

}  // namespace rumo
