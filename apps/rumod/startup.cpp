// rumod's start and end.
#include "apps/rumod/startup.h"

#include <QApplication>
#include <QTimer>

#include <clocale>
#include <optional>

#include "apps/rumod/sheet.h"
#include "apps/rumod/table_input.h"
#include "frame/ui/launch.h"
#include "platform/host/host.h"
#include "platform/qt/qt_sinks.h"
#include "platform/qt/section_dialogs.h"
#include "tables/ui/table_pages.h"
#include "tables/ui/tabs_page.h"

namespace rumo {

// rumo tells an end without a sheet from one that lost the user's edits.
static_assert(TABLE_INPUT_NOT_OPENED == kTableInputOpenedNothing);

int rumod_run() {
    if (!table_input_open()) {
        table_input_close();
        return TABLE_INPUT_NOT_OPENED;
    }
    int code = TABLE_INPUT_OK;
    {
        TableSheet sheet(table_input_write, tables::make_table_page);
        // Unattended start (CI and rumo's tests): OK as soon as the sheet runs; a save that fails
        // there is given up at once.
        if (qEnvironmentVariableIsSet("RUMO_EXIT_AFTER_START")) {
            QTimer::singleShot(0, &sheet, [&sheet] {
                sheet.accept();
                if (sheet.isVisible()) sheet.QDialog::reject();
            });
        }
        if (sheet.exec() != QDialog::Accepted && sheet.save_failed()) code = TABLE_INPUT_NOT_SAVED;
    }
    table_input_close();
    return code;
}

int rumod_main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    // Unattended, messages go to standard error and questions are answered No.
    std::optional<QtSinksInstalled> sinks;
    if (!qEnvironmentVariableIsSet("RUMO_EXIT_AFTER_START")) sinks.emplace();
    QtSectionDialogsInstalled section_dialogs;
    tables::install_dialog_key_rules();
    // The position comes from the host settings, never from the command line: rumo has made its
    // position the host's current one before the start. Settings that cannot be read leave no
    // position to open: the one box that says so names them.
    host_reload_settings(false);
    return rumod_run();
}

}  // namespace rumo
