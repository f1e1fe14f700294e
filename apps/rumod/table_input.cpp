// rumod's start and end.
#include "apps/rumod/table_input.h"

#include <filesystem>
#include <memory>
#include <string>

#include "platform/host/atomic_file.h"
#include "platform/host/host.h"
#include "platform/host/position_lock.h"
#include "platform/sections_db/section_db.h"
#include "platform/text/c_format.h"
#include "platform/translate/translate.h"
#include "store/chapters.h"
#include "store/messages.h"
#include "store/model_file.h"
#include "store/model_load.h"
#include "store/model_rules.h"
#include "store/record_store.h"
#include "store/section_link.h"
#include "tables/sheet_state.h"

namespace rumo {

namespace {

std::unique_ptr<PositionLock> g_lock;
std::string g_read_only;  // the position opened read-only, when it was

// The lock keeps a second program off the position while the tables are open. Without it (a
// link, folder or pipe in the lock file's place, a write-protected folder) nothing would keep
// another program from changing the position at the same time: it opens read-only, said once.
bool lock_position() {
    const std::string path = host_get("file/dpfe").value_or("");
    if (path.empty()) return true;
    g_lock = std::make_unique<PositionLock>();
    const PositionLock::Result result = g_lock->acquire(path, "rumod");
    if (result == PositionLock::Result::taken) {
        // The model file itself shows that the position is open, wherever it was opened from.
        g_lock->hold_model();
        return true;
    }
    std::error_code ec;
    // A position that is not there is said by its load.
    if (result == PositionLock::Result::failed && !std::filesystem::exists(path, ec)) {
        g_lock.reset();
        return true;
    }
    if (result == PositionLock::Result::failed) {
        const std::string text =
            "w " +
            format_c(LOC_TranslateFormat("Brix Eingabe", "rumo_i", "rumo_dlg_tab",
                                         "Die Position \"%s\" kann nicht gesperrt werden; sie ist "
                                         "schreibgeschützt geöffnet.")
                         .c_str(),
                     path.c_str()) +
            "\n" + g_lock->error();
        g_lock.reset();
        g_read_only = path;
        position_mark_read_only(path, true);
        RTFX_MessageBox(text.c_str());
        return true;
    }
    const std::string text =
        "w " + format_c(LOC_TranslateFormat("Brix Eingabe", "rumo_i", "rumo_dlg_tab",
                                            "Die Position \"%s\" wird gerade von %s bearbeitet.")
                            .c_str(),
                        path.c_str(), lock_holder_text(g_lock->holder()).c_str());
    g_lock.reset();
    RTFX_MessageBox(text.c_str());
    return false;
}

// A section database that cannot be replaced where it is (a link that loops or leads nowhere, a
// write-protected file) is said once at the start with its reason, as rumo says it: the model
// opens all the same, and only the save would find out.
void say_unwritable_sections() {
    const std::string path = host_get("file/dpfe").value_or("");
    if (path.empty() || !g_read_only.empty()) return;
    const std::string why = target_unwritable_reason(section_db_path(path));
    if (why.empty()) return;
    const std::string text =
        "w " +
        format_c(LOC_TranslateFormat("Brix Eingabe", "rumo_i", "rumo_dlg_tab",
                                     "Die Position \"%s\" kann hier nicht gespeichert werden.")
                     .c_str(),
                 path.c_str()) +
        "\n" + why;
    RTFX_MessageBox(text.c_str());
}

}  // namespace

bool table_input_open() {
    using namespace tables;
    // The store's messages (a damaged file read, a save that failed) are shown from here on.
    msg_out(MSGKIND_CAPTION, host_get("KV-Name/").value_or("").c_str());
    if (!lock_position()) return false;
    {
        // A file refused for what it is gives its reason to the one message below.
        const DbfRefusalAsReason one_message;
        g_sectionDb = model_load(nullptr, 0);
    }
    if (g_sectionDb < 0) {
        // rumo hands its position over through the host settings; without one there is nothing
        // to open, whatever the command line names. Settings that could not be read are the
        // cause alone, whatever rumo has open, and the box's first line says so.
        const std::string unread = host_settings_unread();
        if (!unread.empty()) {
            RTFX_MessageBox(("w " +
                             LOC_Translate("Brix Eingabe", "rumo_i", "rumo_dlg_tab",
                                           "Fehler beim Lesen der Einstellungen") +
                             "\n" + unread + "\n" +
                             LOC_Translate("Brix Eingabe", "rumo_i", "rumo_dlg_tab",
                                           "Über diese Datei übergibt KV-RUMO die Position."))
                                .c_str());
            return false;
        }
        const std::string why =
            host_get("file/dpfe").value_or("").empty()
                ? LOC_Translate("Brix Eingabe", "rumo_i", "rumo_dlg_tab",
                                "Es ist keine aktuelle Position eingestellt; die Tabelleneingabe "
                                "bearbeitet die Position, die in KV-RUMO geöffnet ist.")
                : model_open_error();
        RTFX_MessageBox(
            ("w Fehler beim Öffnen der RUMO-Datenbank" + (why.empty() ? "" : "\n" + why)).c_str());
        return false;
    }
    say_unwritable_sections();
    dbm_get(CHAP_RUMO, 1, &g_tabHeader);
    char flags[64] = {};
    g_testFlags =
        RTFX_Setting("getp/Test", flags, sizeof flags) > 0 ? test_flags_from_text(flags) : 0;
    return true;
}

bool table_input_write() {
    dbm_put(CHAP_RUMO, 1, &tables::g_tabHeader);
    model_purge(1);
    model_purge(2);
    return model_save(nullptr) == 1;
}

void table_input_close() {
    dbm_free_chapters();
    if (g_section_db.project >= 0) TEQ_DB_Close(g_section_db.project);
    g_section_db.project = -1;
    tables::g_sectionDb = -1;
    g_lock.reset();
    if (!g_read_only.empty()) position_mark_read_only(g_read_only, false);
    g_read_only.clear();
}

}  // namespace rumo
