// rumoze's command line.
#include "apps/rumoze/command_line.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace rumo {

// Sorts the program's parameters into a model path and a new-drawing flag, and derives the
// drawing's path from the model path. The parser first decides for each parameter whether it is a
// flag or a path, and only flags are compared with the known word. The path functions work on the
// text alone; only the current-folder query asks the system.
bool IsDwoFlag(std::string_view param) {
    if (param.size() > 1 && param[0] == '-') return true;
    // The option words of the suite, as the host reads them from rumo's own command line.
    return param.size() > 1 && param[0] == '/' && param.find('/', 1) == std::string_view::npos &&
           param.find('.') == std::string_view::npos;
}

namespace {

// A flag's word without its signs ("-", "--" or "/"), compared without regard to case.
bool IsFlagWord(std::string_view param, std::string_view word) {
    // Reads the first character unchecked, so a caller passes only what IsDwoFlag accepted, which
    // is at least two characters long.
    const size_t start = param.find_first_not_of(param[0] == '/' ? "/" : "-");
    if (start == std::string_view::npos) return false;
    const std::string_view text = param.substr(start);
    return std::ranges::equal(text, word, [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    });
}

}  // namespace

DwoCommandLine ParseDwoCommandLine(const std::vector<std::string>& params) {
    DwoCommandLine out;
    // Other flags, "FromDRAF" among them, change nothing.
    for (const std::string& p : params) {
        if (p.empty()) continue;
        if (!IsDwoFlag(p))
            out.modelPath = p;
        else if (IsFlagWord(p, "NewDrawing"))
            out.newDrawing = true;
    }
    return out;
}

std::string DwoPathFromModel(std::string_view model, std::string_view currentDir) {
    const size_t slash = model.rfind('/');
    const size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    const size_t dot = model.rfind('.');
    // The dot counts only inside the file name: "/a.b/c" has its dot at 2 but its name at 5, so it
    // stays whole and becomes "/a.b/c.dwo".
    std::string stem(dot != std::string_view::npos && dot >= nameStart ? model.substr(0, dot)
                                                                       : model);
    if (stem.empty() || stem.front() != '/') stem = std::string(currentDir) + "/" + stem;
    return stem + ".dwo";
}

bool NamesPosition(std::string_view model) {
    const size_t slash = model.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? model : model.substr(slash + 1);
    // Only a sole leading dot is refused; a name without a dot gives npos and passes.
    return !name.empty() && name.rfind('.') != 0;
}

std::string GetCurrentDir() {
    std::error_code ec;
    std::string dir = std::filesystem::current_path(ec).string();
    if (ec) return {};
    while (!dir.empty() && dir.back() == '/') dir.pop_back();
    return dir;
}

}  // namespace rumo
