// The style template calls: choosing the template file, opening it for editing, and the hook for
// the program's cover-page dialog.
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>

#include "platform/host/host.h"
#include "platform/host/plain_file.h"
#include "platform/host/sinks.h"
#include "platform/rtf/rtf_document.h"
#include "platform/rtf/rtf_writer.h"
#include "platform/translate/translate.h"

namespace fs = std::filesystem;

namespace rumo {

namespace {

std::string tr(std::string_view text) {
    return LOC_Translate("Brix Eingabe", "rumo_i", "rumo_rtf", text);
}

void warn(const std::string& text) {
    const std::string typed = "w " + text;
    RTFX_MessageBox(typed.c_str());
}

bool is_rtf_file(const fs::path& path) {
    bool special = false;
    std::FILE* in = fopen_plain(path, special);
    if (!in) return false;
    char head[5] = {};
    const bool whole = std::fread(head, 1, sizeof head, in) == sizeof head;
    std::fclose(in);
    return whole && std::string_view(head, 5) == "{\\rtf";
}

struct CoverPage {
    std::mutex mutex;
    std::function<int(void*, int, int)> dialog;
};

CoverPage& cover_page() {
    static CoverPage c;
    return c;
}

}  // namespace

void set_cover_page_dialog(std::function<int(void*, int, int)> dialog) {
    CoverPage& c = cover_page();
    std::lock_guard lock(c.mutex);
    c.dialog = std::move(dialog);
}

}  // namespace rumo

int RTFX_ChooseTemplate(void* /*window*/) {
    std::string path = rumo::host_get("gets/Vorlage").value_or("");
    if (path.empty()) {
        const fs::path folder = rumo::rtf_template_folder();
        if (!folder.empty()) path = (folder / "").string();
    }
    if (!rumo::ask_open_file(rumo::tr("Formatvorlage wählen"),
                             rumo::tr("Formatvorlagen") + " (*.rtf)", "rtf", path))
        return 0;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec) || !rumo::is_rtf_file(path)) {
        rumo::warn(rumo::tr("Die Datei ist keine RTF-Formatvorlage:") + "\n" + path);
        return 0;
    }
    rumo::host_set_suite_value("Vorlage", fs::absolute(path, ec).lexically_normal().string());
    return 1;
}

int RTFX_OpenTemplate() {
    const std::string path = rumo::host_get("gets/Vorlage").value_or("");
    if (path.empty()) {
        rumo::warn(rumo::tr("Es ist keine Formatvorlage gewählt."));
        return 0;
    }
    return RTFX_ShowDoc(path.c_str(), -1);
}

int RTFX_CoverPageDialog(void* window, int show, int flags) {
    std::function<int(void*, int, int)> dialog;
    {
        rumo::CoverPage& c = rumo::cover_page();
        std::lock_guard lock(c.mutex);
        dialog = c.dialog;
    }
    if (!dialog) {
        rumo::warn(rumo::tr("Der Dialog für das Deckblatt ist nicht verfügbar."));
        return 0;
    }
    return dialog(window, show, flags);
}
