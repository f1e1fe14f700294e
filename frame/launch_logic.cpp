// Command lines of the launched programs, the names of their exchange files and the hand-over of
// the position.
#include "frame/launch_logic.h"

#include <charconv>
#include <cmath>

#include "frame/position_start.h"
#include "platform/host/host.h"
#include "store/kept_sections.h"
#include "store/model_load.h"

namespace rumo {

namespace {

// While this is empty, launch_program_path reads the folder from the host on each call.
std::string g_program_folder;

// The stem of the position's file names: callers append ".rmo" or "~" with a word and an
// extension.
std::string position_base() {
    return host_get("file/dpf").value_or("");
}

// Without an open position a command gets no position argument: a name made from an empty
// setting would be one relative to the working folder.
LaunchCommand with_options(std::string_view name, std::vector<std::string> args) {
    // This drops all the command's own arguments, so "-NewDrawing" and "/rumo" go with the
    // position; the start options are still added after it.
    if (!launch_position_open()) args.clear();
    for (std::string& o : launch_options()) args.push_back(std::move(o));
    return {launch_program_path(name), std::move(args), {}};
}

}  // namespace

bool launch_position_open() {
    return !host_get("file/dpfe").value_or("").empty();
}

bool launch_save_position() {
    header_store();
    // Only a result of 1 counts as saved; any other value makes launch_hand_over stop.
    return frame_model_save(nullptr) == 1;
}

std::optional<LaunchCommand> launch_hand_over(LaunchCommand command, std::string& kept_sections) {
    kept_sections.clear();
    if (!launch_save_position()) return std::nullopt;
    // The lock is let go only after a successful save, since the failure return above must leave
    // it held.
    position_lock_suspend();
    const std::string position = host_get("file/dpfe").value_or("");
    if (!position.empty() && model_section_db_unread(position)) {
        kept_sections = section_db_path(position);
        const std::string mark = sections_kept_mark(kept_sections);
        // The variable is set only for a non-empty mark, while `kept_sections` holds the path
        // either way.
        if (!mark.empty()) command.environment.emplace_back(SECTIONS_KEPT_VARIABLE, mark);
    }
    return command;
}

void launch_set_program_folder(const std::string& folder) {
    g_program_folder = folder;
}

std::string launch_program_path(std::string_view name) {
    std::string folder =
        g_program_folder.empty() ? host_get("prog/dp").value_or("") : g_program_folder;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder + std::string(name);
}

// Blanks are the only separators and quotes do not group words: " -a  -b " gives "-a" and "-b".
std::vector<std::string> launch_options() {
    std::vector<std::string> out;
    const std::string text = host_get("Optionen").value_or("");
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        const size_t start = i;
        while (i < text.size() && text[i] != ' ') ++i;
        // Trailing blanks leave i equal to start, so no empty argument is added.
        if (i > start) out.push_back(text.substr(start, i - start));
    }
    return out;
}

std::string launch_command_text(const LaunchCommand& command) {
    const auto quoted = [](const std::string& s) {
        // An empty argument is shown as "" so that it stays visible in the text.
        return s.find(' ') == std::string::npos && !s.empty() ? s : "\"" + s + "\"";
    };
    std::string text = quoted(command.program);
    for (const std::string& a : command.args) text += ' ' + quoted(a);
    return text;
}

LaunchCommand launch_command_table_input() {
    return with_options("rumod", {host_get("file/dpfe").value_or("")});
}

LaunchCommand launch_command_overview(bool new_drawing) {
    std::vector<std::string> args{position_base() + ".rmo"};
    if (new_drawing) args.emplace_back("-NewDrawing");
    return with_options("rumoze", std::move(args));
}

LaunchCommand launch_command_cad_interface() {
    return with_options("rumoxch", {host_get("file/dpfe").value_or("")});
}

LaunchCommand launch_command_import(std::string_view word) {
    return with_options(word, {launch_exchange_name(word), "/rumo"});
}

LaunchCommand launch_command_cad() {
    return {launch_program_path("icad"), {}, {}};
}

std::string launch_exchange_name(std::string_view word) {
    std::string ext = ".op";
    // The check is needed because front() of an empty view is undefined; an empty word leaves the
    // extension at ".op".
    if (!word.empty()) ext += word.front();
    return launch_exchange_file(word, ext);
}

std::string launch_exchange_file(std::string_view word, std::string_view extension) {
    if (!launch_position_open()) return {};
    return position_base() + "~" + std::string(word) + std::string(extension);
}

std::string launch_cad_import_file(std::string_view extension) {
    if (!launch_position_open()) return {};
    // The folder value is joined as it stands, with no separator added here, unlike in
    // launch_program_path.
    return host_get("file/dp").value_or("") + "rumo_draf_import.tmp" + std::string(extension);
}

std::string launch_timber_library_path() {
    return launch_program_path("libDlgZarn.so");
}

double launch_timber_version() {
    const std::string text = host_get("KV-Version/DlgZarn.dll").value_or("");
    if (text.size() < 2) return 0;
    double v = 0;
    // from_chars ignores the locale and stops at the first character that is no part of the
    // number, so "V2012.03 b" gives 2012.03.
    const auto res = std::from_chars(text.data() + 1, text.data() + text.size(), v);
    // from_chars also accepts "inf" and "nan"; they count as unset, because an infinite version
    // would pass any minimum.
    return res.ec == std::errc() && std::isfinite(v) ? v : 0;
}

}  // namespace rumo
