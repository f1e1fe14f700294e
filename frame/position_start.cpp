// Opening the start position and the save question on closing.
#include "frame/position_start.h"

#include <filesystem>

#include "frame/frame_texts.h"
#include "platform/host/host.h"
#include "platform/host/sinks.h"
#include "platform/text/c_format.h"
#include "platform/translate/translate.h"
#include "store/chapters.h"
#include "store/messages.h"
#include "store/model_load.h"
#include "store/record_store.h"

namespace rumo {

SystemRecord g_header;

namespace {

YesNoCancel g_ask;
std::function<void()> g_save_preview;

std::string file_translate(std::string_view text) {
    return LOC_Translate("Brix Eingabe", "rumo_i", "rumo_file", text);
}

}  // namespace

void header_read() {
    if (dbm_get(CHAP_RUMO, 1, &g_header) < 1) g_header = default_system_record(SYS_SPACE_FRAME);
}

void header_store() {
    dbm_put(CHAP_RUMO, 1, &g_header);
}

int frame_model_load(const char* path) {
    return model_load(path, 0) >= 0 ? 1 : -1;
}

int frame_model_save(const char* path) {
    return model_save(path) == 1 ? 1 : -1;
}

std::string app_title_text() {
    const char* code = g_header.sys_type == SYS_PLANE_FRAME   ? "ER"
                       : g_header.sys_type == SYS_GRILLAGE    ? "TR"
                       : g_header.sys_type == SYS_SPACE_FRAME ? "3D"
                                                              : "  ";
    std::string title = host_get("KV-Name/").value_or("") + "/" + code +
                        host_get("KV-Version/").value_or("") + " - " +
                        host_get("file/dpfe").value_or("");
    if (title.size() > 259) title.resize(259);
    return title;
}

void set_save_preview(std::function<void()> write) {
    g_save_preview = std::move(write);
}

void set_yes_no_cancel(YesNoCancel ask) {
    g_ask = std::move(ask);
}

int file_open(int mode) {
    std::string path;
    if (mode == 0) path = host_get("file/dpfe").value_or("");
    if (path.empty()) {
        std::string proposal = host_get("file/dp").value_or("");
        if (proposal.empty()) proposal = host_get("getp/RecentDir").value_or("");
        if (proposal.empty()) proposal = host_get("gets/RecentDir").value_or("");
        path = proposal;
        if (!ask_open_file(file_translate("Neue Position anlegen / vorhandene Position öffnen"),
                           "KV-RUMO (*.rmo);;KV-RUMO-Classic (*.rdb)", "rmo", path))
            return 0;
    }
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        if (frame_model_load(path.c_str()) < 0) {
            msg_out('W',
                    format_c(LOC_TranslateFormat("Brix Eingabe", "rumo_i", "rumo_file",
                                                 "Die Position \"%s\" kann nicht gelesen werden.")
                                 .c_str(),
                             path.c_str())
                        .c_str());
            return 0;
        }
    } else if (model_load(path.c_str(), SYS_SPACE_FRAME) < 0) {
        return 0;
    }
    std::filesystem::path rmo(path);
    rmo.replace_extension(".rmo");
    RTFX_SetCurrentFile((rmo.string() + " /p").c_str());
    header_read();
    return 1;
}

int file_save(int mode) {
    const std::string path = host_get("file/dpfe").value_or("");
    if (mode == 0 || mode == 1) {
        const std::string text = format_c(LOC_TranslateFormat("Brix Eingabe", "rumo_i", "rumo_file",
                                                              "Änderungen unter \"%s\" speichern?")
                                              .c_str(),
                                          host_get("file/fe").value_or("").c_str());
        const int answer = g_ask ? g_ask("KV-RUMO", text) : 0;
        if (answer < 0) return 0;
        if (answer == 0) return 1;
    } else if (mode != 4) {
        return 1;
    }
    if (!path.empty() && g_save_preview) g_save_preview();
    header_store();
    if (path.empty()) {
        msg_out(
            'W',
            file_translate("Es ist keine Position geöffnet; nichts wurde gespeichert.").c_str());
        return 0;
    }
    // model_save reports its own failures to the user.
    return frame_model_save(path.c_str()) < 0 ? 0 : 1;
}

}  // namespace rumo
