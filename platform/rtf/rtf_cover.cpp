// Project data of the cover page; see rtf_cover.h.
#include "platform/rtf/rtf_cover.h"

#include "platform/host/atomic_file.h"
#include "platform/host/host.h"
#include "platform/host/ini_file.h"
#include "platform/rtf/rtf_document.h"
#include "platform/rtf/rtf_text.h"

namespace rumo {

namespace {

constexpr const char* kSection = "Deckblatt";

}  // namespace

const std::vector<CoverField>& cover_fields() {
    static const std::vector<CoverField> fields = {
        {"Projekt", "Projekt"}, {"Bauvorhaben", "Bauvorhaben"}, {"Bauteil", "Bauteil"},
        {"Bauherr", "Bauherr"}, {"Aufsteller", "Aufsteller"},   {"Datum", "Datum"},
    };
    return fields;
}

std::filesystem::path cover_data_path() {
    std::filesystem::path position = host_current_position();
    if (position.empty()) return {};
    return position.replace_extension(".dbl");
}

bool cover_data_load(const std::filesystem::path& path, CoverData& data) {
    data.clear();
    IniFile ini;
    if (!ini.load(path)) return false;
    for (const CoverField& f : cover_fields())
        if (auto v = ini.get(kSection, f.key)) data[f.key] = *v;
    return true;
}

bool cover_data_save(const std::filesystem::path& path, const CoverData& data, std::string* why) {
    IniFile ini;
    for (const CoverField& f : cover_fields()) {
        const auto it = data.find(f.key);
        ini.set(kSection, f.key, it == data.end() ? std::string() : it->second);
    }
    AtomicFile file(path);
    if (file.write(ini.text()) && file.commit()) return true;
    if (why) *why = file.reason();
    return false;
}

std::string cover_fill(std::string_view rtf, const CoverData& data) {
    std::string out;
    out.reserve(rtf.size());
    size_t pos = 0;
    while (pos < rtf.size()) {
        const size_t open = rtf.find('@', pos);
        if (open == std::string_view::npos) break;
        const size_t close = rtf.find('@', open + 1);
        if (close == std::string_view::npos) break;
        const std::string_view key = rtf.substr(open + 1, close - open - 1);
        bool known = false;
        for (const CoverField& f : cover_fields()) known = known || key == f.key;
        if (!known) {
            // The second '@' may begin a real mark.
            out.append(rtf.substr(pos, close - pos));
            pos = close;
            continue;
        }
        out.append(rtf.substr(pos, open - pos));
        const auto it = data.find(std::string(key));
        if (it != data.end()) out += rtf_encode_fragment(rtf_escape(it->second));
        pos = close + 1;
    }
    out.append(rtf.substr(pos));
    return out;
}

}  // namespace rumo
