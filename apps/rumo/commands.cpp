// Command handling of the main window.
#include "apps/rumo/commands.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <GL/gl.h>

#include "apps/rumo/main_window.h"
#include "apps/rumo/menu_state.h"
#include "apps/rumo/tool_bar.h"
#include "edit/ui/live_services.h"
#include "edit/ui/object_dialog.h"
#include "edit/ui/reinforcement_dialog.h"
#include "edit/ui/toolbox.h"
#include "engine/calc_run.h"
#include "frame/app_settings.h"
#include "frame/frame_layout.h"
#include "frame/frame_texts.h"
#include "frame/group_tools.h"
#include "frame/position_start.h"
#include "frame/toolbox/dialog_toolbox.h"
#include "frame/toolbox/work_dialog.h"
#include "frame/toolbox_logic.h"
#include "frame/ui/display_dialog.h"
#include "frame/ui/frame_services.h"
#include "frame/ui/hint_dialog.h"
#include "frame/ui/launch.h"
#include "frame/ui/settings_dialog.h"
#include "generators/ui/frame_dialog.h"
#include "generators/ui/import_commands.h"
#include "generators/ui/lsw_cantilever_dialog.h"
#include "generators/ui/lsw_wall_dialog.h"
#include "generators/ui/stair_dialog.h"
#include "generators/ui/yoke_dialog.h"
#include "handover/ui/idea_conn_dialog.h"
#include "handover/ui/member_design_dialog.h"
#include "handover/ui/steel_conn_dialog.h"
#include "output/calc_control.h"
#include "output/ui/calc_dialog.h"
#include "output/ui/graphic_page.h"
#include "platform/host/host.h"
#include "store/chapters.h"
#include "store/messages.h"
#include "store/model_rules.h"
#include "store/record_store.h"
#include "store/section_link.h"
#include "view/camera.h"
#include "view/picture_output.h"
#include "view/scene/list_layout.h"
#include "view/scene/model_lists.h"
#include "view/scene/pick.h"
#include "view/scene/picture_draw.h"
#include "view/scene/result_lists.h"
#include "view/scene/scene_draw.h"
#include "view/scene/scene_settings.h"
#include "view/scene/symbols.h"
#include "view/view_output.h"
#include "view/view_window.h"

namespace rumo {

namespace {

QPointer<MainWindow> g_window;

std::unique_ptr<EditServices> edit_services() {
    LiveHooks hooks;
    hooks.results_exist = [] { return g_results_exist > 0; };
    hooks.group_b = [] { return g_draw_settings[DRAW_GROUP_B]; };
    hooks.push_undo = [] { file_undo(0); };
    // Creation parameter 4: the display parameters open on their groups tab.
    hooks.open_groups = [] { display_open(4); };
    hooks.show_hint = [](int nr) { app_show_hint(nr, g_window); };
    return make_live_services(g_window, std::move(hooks));
}

void object_dialog() {
    open_dialog(g_work_dlg, new ObjectDialog(g_window, WP_WORK_X, edit_services()));
}

// `param` -1 opens the remembered tab, 2 the move page.
void toolbox(int param) {
    open_dialog(g_work_dlg, new Toolbox(g_window, WP_WORK_X, edit_services(), param));
}

bool g_calc_running = false;

// Makes a picture of the view with the main window's pop-ups hidden, so that they are neither in
// the way of its modal dialogs nor drawn over; print and document captions name the current group.
template <class Step>
int with_popups_hidden(Step step) {
    HiddenPopups hidden(g_window);
    g_group_caption = grp_caption();
    return step();
}

void clear_marked() {
    if (view_make_current()) glDeleteLists(LIST_MARKED, 1);
}

// The objects a failed input check marked (nodes out of reach, members with two free ends).
void show_marked() {
    if (view_make_current()) gl_build_marked();
    view_repaint();
}

// After an import: the toolbox on its third tab when the model was added to, else the object
// dialog.
void import_end(int mode) {
    if (mode == 2)
        toolbox(2);
    else
        object_dialog();
}

void delete_results() {
    calc_results_delete(g_header);
}

// Every command this version of the program has, with what it does. The menu and the tool bar
// grey a command that is not listed here.
using CommandRun = void (*)(int command);
struct CommandEntry {
    int id;
    CommandRun run;
};

void run_import_program(int command) {
    const char* words[] = {"velm", "ostr", "meru"};
    const char* files[] = {"VELM.EXE", "OSTR.EXE", "MERU.EXE"};
    const int i = command - 40045;
    if (tool_version_check(files[i], 2.8) < 0) return;
    close_work();
    const int mode = launch_import_program(g_window, words[i]);
    if (command == 40046) app_show_hint(4, g_window);
    import_end(mode);
}

void run_save(int command) {
    close_display();
    // The work dialog stays open, out of the way of the save's own windows.
    const int saved = [command] {
        HiddenPopups hidden(g_window);
        return file_save(command == 40054 ? 4 : command == 40055 ? 2 : 3);
    }();
    if (saved != 0 && g_window) g_window->setWindowTitle(QString::fromStdString(app_title_text()));
}

void run_print(int command) {
    with_popups_hidden([command] { return gl_print(command == 40064 ? 1 : 0); });
}

void run_to_document(int command) {
    with_popups_hidden([command] { return gl_to_document(command == 40065 ? 1 : 0); });
    if (g_work_dlg) g_work_dlg->on_refresh();
}

const CommandEntry kCommands[] = {
    {40020,
     [](int) {
         if (g_window) QMetaObject::invokeMethod(g_window, &QWidget::close, Qt::QueuedConnection);
     }},
    {40021, [](int) { display_open(0); }},
    {40025, [](int) { tool_help(g_window, "/version.htm"); }},
    {40026, [](int) { g_win_placement[WP_HINT_MASK] = 0; }},
    {40030, [](int) { toolbox(-1); }},
    {40031,
     [](int) {
         if (g_results_exist > 0) app_show_hint(3, g_window);
         object_dialog();
     }},
    {40032, [](int) { open_dialog(g_work_dlg, calc_dialog_create(g_window, 0)); }},
    {40036, [](int) { open_dialog(g_work_dlg, new SteelConnDialog(g_window, WP_WORK_X)); }},
    {40035,
     [](int) {
         close_work();
         clear_marked();
         if (frame_calc_run(RUN_CHECK) == RUN_FATAL)
             show_marked();
         else
             RTFX_MessageBox(("W " + frame_translate("Eingabedaten wurden überprüft")).c_str());
         view_repaint();
         object_dialog();
     }},
    {40034,
     [](int) {
         if (tool_version_check("RUMOZE.EXE", 2017) >= 0) launch_overview_drawing(g_window);
     }},
    {40038,
     [](int) {
         close_work();
         close_display();
         dlg_settings(g_window);
         object_dialog();
     }},
    {40039,
     [](int) {
         close_work();
         launch_timber_conn(g_window);
         object_dialog();
     }},
    {40041,
     [](int) {
         close_work();
         close_display();
         const int mode = [] {
             HiddenPopups hidden(g_window);
             return dlg_frame_hall(g_window, 0);
         }();
         view_repaint();
         import_end(mode);
     }},
    {40042,
     [](int) {
         close_work();
         import_end(with_popups_hidden([] { return dlg_frame_hall(g_window, 1); }));
     }},
    {40043,
     [](int) {
         close_work();
         close_display();
         const int mode = with_popups_hidden([] { return dlg_spiral_stair(g_window); });
         view_repaint();
         import_end(mode);
     }},
    {40335,
     [](int) {
         close_work();
         close_display();
         const int mode = with_popups_hidden([] { return dlg_stair(g_window); });
         view_repaint();
         import_end(mode);
     }},
    {40336,
     [](int) {
         close_work();
         // The variant with cantilevers when the suite has the noise-wall profiles.
         import_end(with_popups_hidden([] {
             return (g_app.test_flags & TEST_LSW_PROFILES) ? dlg_lsw_profiles(g_window)
                                                           : dlg_lsw(g_window);
         }));
     }},
    {40337,
     [](int) {
         close_work();
         close_display();
         import_end(csv_import_command(g_window));
     }},
    {40044,
     [](int) {
         close_work();
         close_display();
         const int mode = with_popups_hidden([] { return dlg_yoke(g_window); });
         view_repaint();
         import_end(mode);
     }},
    {40045, run_import_program},
    {40046, run_import_program},
    {40047, run_import_program},
    {40048,
     [](int) {
         if (tool_version_check("RUMO_D.EXE", g_header.version) < 0) return;
         host_set("setp/WsaveTD", std::to_string(g_win_placement[WP_WORK_X]) + "," +
                                      std::to_string(g_win_placement[WP_WORK_Y]) + ",");
         close_work();
         launch_table_input(g_window);
         object_dialog();
     }},
    {40049,
     [](int) {
         if (tool_version_check("ICAD.EXE", 7.18) < 0 || app_show_hint(7, g_window) != 1) return;
         close_work();
         import_end(launch_import_cad(g_window));
     }},
    {40334,
     [](int) {
         if (tool_version_check("RUMOXCH.EXE", 1.0) >= 0) launch_cad_interface(g_window);
     }},
    {40040,
     [](int) {
         close_work();
         delete_results();
         app_update_menus();
         object_dialog();
     }},
    {40053,
     [](int) {
         close_work();
         close_display();
         if (file_save(1) != 0 && file_open(1) != 0) app_position_opened();
         object_dialog();
     }},
    {40054, run_save},
    {40055, run_save},
    {40056, run_save},
    {40330,
     [](int) {
         close_work();
         close_display();
         const int result = file_open(2);
         if (result == 2)
             toolbox(2);
         else
             object_dialog();
     }},
    {40060, [](int) { tool_help(g_window, "/rumo_intro.htm"); }},
    {40062, [](int) { with_popups_hidden([] { return gl_save_bitmap(0); }); }},
    {40063, run_print},
    {40064, run_print},
    {40065, run_to_document},
    {40066, run_to_document},
    {40105,
     [](int) {
         if (view_make_current() && gl_background(1)) view_repaint();
     }},
    {40106,
     [](int) {
         // The sign of the width is the show switch of a loaded picture.
         g_background_width = -g_background_width;
         view_repaint();
     }},
    {40332, [](int) { open_dialog(g_work_dlg, new MemberDesignDialog(g_window, WP_WORK_X)); }},
    {40333,
     [](int) {
         clamp_dialogs_into_view();
         if (g_view_dlg)
             tool_keep_position(g_view_dlg, g_win_placement[WP_AUX_X], g_win_placement[WP_AUX_Y],
                                1);
         if (g_work_dlg)
             tool_keep_position(g_work_dlg, g_win_placement[WP_WORK_X], g_win_placement[WP_WORK_Y],
                                1);
     }},
    {40339, [](int) { open_dialog(g_work_dlg, new IdeaConnDialog(g_window, WP_WORK_X)); }},
};

const CommandEntry* find_command_entry(int command) {
    for (const CommandEntry& c : kCommands)
        if (c.id == command) return &c;
    return nullptr;
}

}  // namespace

int g_results_exist = 0;

int frame_calc_run(int job, QWidget* keep) {
    QList<QPointer<QWidget>> disabled;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w != keep && w->isEnabled()) {
            disabled.append(w);
            w->setEnabled(false);
        }
    }
    // Disabling the main window also disables the dialogs it owns; the kept one is a window of
    // its own and may be enabled again.
    if (keep) keep->setEnabled(true);
    g_calc_running = true;
    const int code = calc_run(job);
    g_calc_running = false;
    for (const QPointer<QWidget>& w : disabled)
        if (w) w->setEnabled(true);
    app_update_menus();
    return code;
}

bool frame_calc_running() {
    return g_calc_running;
}

void install_calc_wait_pump() {
    calc_set_wait_pump([](const std::function<bool()>& running) {
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (!running()) loop.quit();
        });
        poll.start(10);
        if (running()) loop.exec();
    });
}

void set_command_window(MainWindow* window) {
    g_window = window;
    FrameServices shared;
    shared.main_window = [] { return static_cast<QWidget*>(g_window.data()); };
    shared.command = app_command;
    shared.refresh = app_refresh;
    shared.update_menus = app_update_menus;
    shared.set_title = app_set_title;
    shared.rebuild_menus = [] {
        if (g_window) g_window->rebuild_menu_and_tool_bar();
    };
    shared.undo_levels = toolbar_undo_levels;
    shared.results_exist = [] { return g_results_exist > 0; };
    frame_set_services(std::move(shared));
    gen_install_imports(window != nullptr);
    CalcDialogServices services;
    services.run = frame_calc_run;
    services.update_menus = app_update_menus;
    services.clear_marked = clear_marked;
    services.show_marked = show_marked;
    services.repaint_view = view_repaint;
    calc_dialog_set_services(std::move(services));
    // "Gruppe definieren": the display parameters on their groups tab, beside the toolbox.
    toolbox_set_group_opener([](QWidget* toolbox) {
        close_display();
        const QRect frame = toolbox->frameGeometry();
        g_win_placement[WP_AUX_X] = frame.right() + 1;
        g_win_placement[WP_AUX_Y] = frame.top();
        display_open(4);
    });
    // The graphic page's second way to the reinforcement dialog; its call waits until the
    // dialog is closed, and the page shows the result anew afterwards.
    // It follows the dialog's result choice through a refresh naming 361 or 362, and section
    // picks in the view reach the open dialog.
    static QPointer<QDialog> reinforcement;
    graphic_page_set_reinforcement_opener([](QWidget* owner, int section) {
        struct PageOwner final : ReinforcementOwner {
            QPointer<QWidget> page;
            void show_reinforcement_result(int code) override {
                if (auto* client = dynamic_cast<ViewClient*>(page.data()))
                    client->on_pick(code, 0, 0);
            }
        } page_owner;
        page_owner.page = owner;
        const std::unique_ptr<EditServices> edit = edit_services();
        open_reinforcement_dialog(owner, section, *edit, &page_owner, &reinforcement);
    });
    graphic_page_set_section_pick_forward([](int section) {
        if (auto* dialog = qobject_cast<ReinforcementDialog*>(reinforcement.data()))
            dialog->on_pick(section, 3);
    });
}

MainWindow* command_window() {
    return g_window;
}

bool app_command_available(int command) {
    return find_command_entry(command) != nullptr;
}

void app_update_menus() {
    const MenuInputs in = menu_inputs(g_app.test_flags, toolbar_undo_levels());
    g_results_exist = in.results_exist ? 1 : 0;
    if (g_window) g_window->apply_menu_state(menu_state(in));
}

void app_set_title() {
    if (g_window) g_window->setWindowTitle(QString::fromStdString(app_title_text()));
}

void app_refresh() {
    if (g_test_dlg) g_test_dlg->on_refresh();
    sections_update();
    lastfall_sync(g_header.self_weight_lc);
    const bool gl = view_make_current();
    if (gl) gl_reset();
    // The stored camera is relative to the model's centre, so the model is measured first.
    view_open_position(g_header.current_view);
    if (gl) gl_symbols(SYM_ALL);
    grp_update_states();
    app_update_menus();
    grp_set_title();
    app_set_title();
    gl_results_invalidate();
    // The version of the model format this program writes; the product version in the title is
    // another number.
    g_header.version = PROGRAM_VERSION;
    // The steps above say what they do in the status bar; the work is done now.
    status_out(STATUS_TEXT, 0, 0, frame_ready_text().c_str());
    status_out(STATUS_PROGRESS, 0, 1);
}

void app_position_opened() {
    app_refresh();
    position_take_saved_state();
}

void app_model_replaced() {
    // The camera stays where the user left it while everything else follows the model.
    const CameraBlock camera = g_camera;
    app_refresh();
    g_camera = camera;
    if (g_work_dlg) g_work_dlg->on_reread();
    view_repaint();
}

void clamp_dialogs_into_view() {
    if (!g_window || !g_window->view()) return;
    const QWidget* view = g_window->view();
    const QPoint top_left = view->mapToGlobal(QPoint(0, 0));
    clamp_dialog_positions(
        {top_left.x(), top_left.y(), top_left.x() + view->width(), top_left.y() + view->height()});
}

int app_command(int command) {
    const CommandEntry* entry = find_command_entry(command);
    if (!entry) return 0;
    entry->run(command);
    return 1;
}

}  // namespace rumo
