// Start-up order of rumo.
#include "apps/rumo/startup.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTranslator>
#include <clocale>
#include <cstdio>

#include "apps/rumo/commands.h"
#include "apps/rumo/main_window.h"
#include "apps/rumo/tool_bar.h"
#include "engine/calc_run.h"
#include "frame/app_settings.h"
#include "frame/frame_texts.h"
#include "frame/group_tools.h"
#include "frame/position_names.h"
#include "frame/position_start.h"
#include "frame/system_settings.h"
#include "frame/toolbox/dialog_toolbox.h"
#include "frame/toolbox/message_rules.h"
#include "frame/toolbox/screen_rules.h"
#include "frame/toolbox/work_dialog.h"
#include "frame/toolbox_logic.h"
#include "frame/ui/hint_dialog.h"
#include "frame/ui/position_dialogs.h"
#include "frame/ui/settings_dialog.h"
#include "frame/ui/test_dialog.h"
#include "frame/undo_ring.h"
#include "output/document_install.h"
#include "output/ui/calc_dialog.h"
#include "output/ui/cover_page_dialog.h"
#include "output/ui/document_page.h"
#include "output/ui/dynamic_calc_page.h"
#include "output/ui/graphic_page.h"
#include "output/ui/nonlinear_calc_page.h"
#include "output/ui/spectrum_picture.h"
#include "platform/host/host.h"
#include "platform/qt/qt_sinks.h"
#include "platform/qt/qt_translations.h"
#include "platform/qt/section_dialogs.h"
#include "platform/text/c_format.h"
#include "platform/translate/translate.h"
#include "view/display_params.h"
#include "view/picture_output.h"
#include "view/result_display.h"
#include "view/scene/colours.h"
#include "view/scene/pick.h"
#include "view/scene/picture_draw.h"
#include "view/scene/scene_draw.h"
#include "view/scene/scene_settings.h"
#include "view/view_input.h"
#include "view/view_output.h"
#include "view/view_window.h"

namespace rumo {

namespace {

// A question with a first button `yes` (1), "Nein" (0) and "Abbrechen" (-1).
int ask_three(const std::string& caption, const std::string& text, const char* yes_text) {
    QMessageBox box(command_window());
    box.setWindowTitle(QString::fromStdString(caption));
    box.setText(QString::fromStdString(text));
    box.setIcon(QMessageBox::Question);
    QPushButton* yes =
        box.addButton(QString::fromStdString(frame_translate(yes_text)), QMessageBox::YesRole);
    QPushButton* no =
        box.addButton(QString::fromStdString(frame_translate("&Nein")), QMessageBox::NoRole);
    QPushButton* cancel = box.addButton(QString::fromStdString(frame_translate("Abbrechen")),
                                        QMessageBox::RejectRole);
    box.setDefaultButton(yes);
    // Escape and closing the box count as a click on this button, so both end in -1 and never in
    // "Nein".
    box.setEscapeButton(cancel);
    box.exec();
    // With buttons added by hand the value returned by exec() does not identify the answer, so the
    // clicked button is compared by pointer.
    return box.clickedButton() == yes ? 1 : box.clickedButton() == no ? 0 : -1;
}

int ask_yes_no_cancel(const std::string& caption, const std::string& text) {
    return ask_three(caption, text, "&Ja");
}

int ask_save_elsewhere(const std::string& caption, const std::string& text) {
    return ask_three(caption, text, "&Speichern unter...");
}

}  // namespace

void store_settings_at_end() {
    // Lives until the function returns, so that both stores below fall inside the batch. It must
    // stay declared ahead of them.
    const HostSettingsBatch one_write;
    app_settings_io(1);
    gl_colours(COL_SAVE);
}

QTranslator* install_qt_translations() {
    if (loc_language("Brix Eingabe") != "deutsch") return nullptr;
    return install_qt_german_translation();
}

void install_view_wiring() {
    // Only addresses are handed over here; the scene reads the program's own globals, and
    // remove_view_wiring takes the pointers back.
    scene_bind_settings(g_draw_settings.data(), g_size_settings.data(), &g_app.test_flags);
    scene_bind_header(&g_header);
    ViewHooks view_hooks;
    view_hooks.draw = gl_draw_scene;
    view_hooks.pick = gl_pick;
    view_hooks.command = [](int id) { app_command(id); };
    view_hooks.menus_changed = [] { app_update_menus(); };
    view_hooks.test_dialog = [] { test_dialog_open(command_window()); };
    view_set_hooks(view_hooks);
    // The picture document is the position's own, never one of a position whose name begins
    // with the position's name and "~".
    set_picture_document_check([](const std::string& base, const std::string& document) {
        return other_position_document(base, document);
    });
    // So is the concrete design's trace file.
    set_trace_file_check([](const std::string& base, const std::string& file) {
        return other_position_document(base, file);
    });
    display_set_repaint([] { view_repaint(); });
    // The dialogs are looked up at each call instead of being passed now, because they are opened
    // and closed while the wiring stays in place. A closed dialog yields nullptr.
    gl_set_pick_clients([]() -> ViewClient* { return g_view_dlg.data(); },
                        []() -> ViewClient* { return g_work_dlg.data(); });
    grp_set_hooks({[](int code) {
                       if (g_work_dlg) g_work_dlg->on_group_changed(code);
                   },
                   [] {
                       if (g_work_dlg) g_work_dlg->on_refresh();
                   },
                   [] { view_repaint(); }});
}

// Mirrors install_view_wiring entry by entry: each hook, check and binding set there is cleared
// here. A hook added there needs its counterpart here, or it stays callable after rumo_main has
// begun to take the program down.
void remove_view_wiring() {
    view_set_hooks({});
    set_picture_document_check(nullptr);
    set_trace_file_check(nullptr);
    gl_set_pick_clients(nullptr, nullptr);
    display_set_repaint(nullptr);
    grp_set_hooks({});
    scene_bind_settings(nullptr, nullptr, nullptr);
    scene_bind_header(nullptr);
}

// Works in phases whose order matters: application and locale, hooks, settings, window, version
// checks, position, event loop, removal of the hooks. A failed version check or a cancelled
// opening skips the event loop and the storing of settings, but still passes through the removal
// at the end.
int rumo_main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Has to follow the QApplication constructor, which on Unix adopts the user's locale. Under a
    // German numeric locale the C functions would expect a decimal comma, and strtod would read
    // "2.5" as 2.
    std::setlocale(LC_NUMERIC, "C");
    // Locals are destroyed in reverse order, so the window declared further down goes first, while
    // the sinks and the section dialogs are still installed and the application still exists.
    QtSinksInstalled sinks;
    QtSectionDialogsInstalled section_dialogs;
    install_message_rules();
    install_screen_rules();
    set_yes_no_cancel(ask_yes_no_cancel);
    set_save_elsewhere_question(ask_save_elsewhere);
    install_calc_wait_pump();
    calc_dialog_set_page_factory(TAB_NONLINEAR, nonlinear_page_create);
    document_install(spectrum_picture_png);
    document_page_bind_header(&g_header);
    // A document run locks the calculation dialog's tabs and closing and leaves only it enabled,
    // so its "Abbrechen" stays usable while nothing else can change the model.
    document_page_set_runner([](int job) {
        // A guarded copy, not a plain pointer: if the dialog is destroyed during the run it
        // becomes null and the unlocking is skipped. The copy also makes sure that the dialog
        // unlocked is the one that was locked, even if g_work_dlg has changed meanwhile.
        const QPointer<ModelessDialog> dialog = g_work_dlg;
        if (dialog) calc_dialog_lock(dialog, true);
        const int code = frame_calc_run(job, dialog);
        if (dialog) calc_dialog_lock(dialog, false);
        return code;
    });
    calc_dialog_set_page_factory(TAB_NUMERIC, document_page_create);
    calc_dialog_set_page_factory(TAB_GRAPHIC, graphic_page_create);
    calc_dialog_set_page_factory(TAB_DYNAMIC, dynamic_page_create);
    install_cover_page_dialog();

    // Unattended (CI): nothing waits for an answer that no one gives.
    const bool unattended = qEnvironmentVariableIsSet("RUMO_EXIT_AFTER_START");
    // The variable's presence alone decides; even the value 0 makes the start unattended.
    hints_set_unattended(unattended);
    RTFX_InitHost();
    host_parse_command_line(argc, argv);
    app_settings_io(0);
    install_qt_translations();
    install_view_wiring();
    picture_bind_settings(g_print_settings.data());
    set_preview_writer([](int width) { gl_save_bitmap(width); });
    // The entries are matched by position to the fields of UndoHooks: undo, levels, list,
    // selected, select. They must be set before the window is built for the tool bar to find the
    // ring when it first fills its combo.
    toolbar_set_undo_hooks(
        {file_undo, [] { return static_cast<int>(undo_ring().entries().size()); },
         [] {
             std::vector<std::string> rows;
             for (const UndoEntry& e : undo_ring().entries()) rows.push_back(e.text);
             return rows;
         },
         [] { return undo_ring().selection(); }, [](int index) { undo_ring().select(index); }});
    // The undo controls are enabled only while the ring holds a copy, so a change of the ring has
    // to bring the menu state up to date.
    undo_ring().set_listener([] { app_update_menus(); });
    settings_set_undo_move_hook([](int, int) {
        file_undo(20);
        file_undo(-3);
    });
    // command_window() is evaluated when the dialog opens, which is why this can be registered
    // before the window exists.
    set_settings_dialog([] { dlg_settings(command_window()); });
    MainWindow window;
    set_command_window(&window);
    install_position_dialogs(&window);
    set_position_refresh(app_model_replaced);
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The flag tells whether a window place has been stored at all. Without a screen an empty
    // rectangle is passed in place of the desktop's area.
    window.setGeometry(main_start_rectangle(window, host_get("getp/Wsave").has_value(),
                                            screen ? screen->availableVirtualGeometry() : QRect()));
    if (g_win_placement[WP_MAXIMIZED] == 1)
        window.showMaximized();
    else
        window.showNormal();
    window.activateWindow();
    if (view_make_current()) gl_background(-1);

    int code = 0;
    // The first module that is too old ends the loop with code -1; then no position is opened and
    // the event loop never starts.
    for (const auto& [file, version] :
         {std::pair{"teqreg.dll", 2019.0}, std::pair{"teqext.dll", 2019.0},
          std::pair{"brixrtfx.dll", 4.12}}) {
        if (tool_version_check(file, version) < 0) code = -1;
        if (code < 0) break;
    }
    // When no position is opened the code is still 0, so a cancelled opening counts as a normal
    // end.
    if (code == 0 && file_open(0) != 0) {
        const int newer = tool_version_check("rumo.exe", -4);
        // The number is padded to four digits: 412 gives "/version_0412.htm".
        if (newer > 0) tool_help(&window, format_c("/version_%.4i.htm", newer).c_str());
        app_position_opened();
        host_set("autofile/s", "rmo");
        clamp_dialogs_into_view();
        app_command(40031);
        // Unattended start (CI): end as soon as the event loop runs, as "Beenden" ends with its
        // question answered No, so that the undo copies and the lock go with the position.
        if (unattended) {
            // A timer of 0 ms fires only once app.exec() handles events, so the start above is
            // complete by then. Capturing the window by reference holds because it outlives the
            // loop.
            QTimer::singleShot(0, &app, [&window] {
                std::printf("%s\n", window.windowTitle().toLocal8Bit().constData());
                // Output to a pipe or a file is buffered in blocks; flushing hands the title on
                // before the shutdown begins.
                std::fflush(stdout);
                // Replaces the message box before the window is closed: 0 is the answer "Nein",
                // given without a dialog that would block the run.
                set_yes_no_cancel([](const std::string&, const std::string&) { return 0; });
                set_save_elsewhere_question(nullptr);
                window.close();
                QCoreApplication::exit(0);
            });
        }
        code = app.exec();
        store_settings_at_end();
    }
    // Every path past the window's creation comes through here. The hooks are cleared while the
    // window still exists, since several of them reach it or its dialogs and it is destroyed when
    // the function returns.
    set_command_window(nullptr);
    install_position_dialogs(nullptr);
    set_position_refresh(nullptr);
    set_yes_no_cancel(nullptr);
    set_save_elsewhere_question(nullptr);
    remove_view_wiring();
    picture_bind_settings(nullptr);
    set_preview_writer(nullptr);
    undo_ring().set_listener(nullptr);
    settings_set_undo_move_hook(nullptr);
    set_settings_dialog(nullptr);
    toolbar_set_undo_hooks({});
    hints_set_unattended(false);
    return code;
}

}  // namespace rumo
