// Project data of the cover page; see rtf_cover.h.
#include "platform/rtf/rtf_cover.h"

#include <algorithm>
#include <optional>

#include "platform/host/atomic_file.h"
#include "platform/host/host.h"
#include "platform/host/ini_file.h"
#include "platform/host/plain_file.h"
#include "platform/rtf/rtf_document.h"
#include "platform/rtf/rtf_text.h"
#include "platform/text/cp1252.h"

namespace rumo {

namespace {

constexpr const char* kSection = "Deckblatt";
constexpr std::string_view kBom = "\xEF\xBB\xBF";

// The file as it stands: its lines, its encoding decided once for the whole text, and a UTF-8
// byte-order mark kept apart, so that the section line after it reads as one.
struct CoverFile {
    IniFile ini;
    bool utf8 = true;
    bool bom = false;
};

bool read_cover_file(const std::filesystem::path& path, CoverFile& file, std::string* why) {
    std::string text, reason;
    switch (read_plain_file(path, kMaxIniFileBytes, text, reason)) {
        case PlainRead::ok:
            break;
        case PlainRead::missing:
            return true;
        case PlainRead::special:
        case PlainRead::too_large:
        case PlainRead::failed:
            if (why) *why = reason;
            return false;
    }
    file.utf8 = file_text_is_utf8(text);
    file.bom = text.starts_with(kBom);
    file.ini.parse(std::string_view(text).substr(file.bom ? kBom.size() : 0));
    return true;
}

std::optional<std::string> field_value(const CoverFile& file, const char* key) {
    auto value = file.ini.get(kSection, key);
    if (value && !file.utf8) value = cp1252_to_utf8(*value);
    return value;
}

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
    CoverFile file;
    if (!read_cover_file(path, file, nullptr)) return false;
    for (const CoverField& f : cover_fields())
        if (auto v = field_value(file, f.key)) data[f.key] = std::move(*v);
    return true;
}

bool cover_data_save(const std::filesystem::path& path, const CoverData& data, std::string* why,
                     CoverRefusal* refused) {
    CoverFile file;
    if (!read_cover_file(path, file, why)) return false;
    bool changed = false;
    for (const CoverField& f : cover_fields()) {
        const auto it = data.find(f.key);
        if (it == data.end()) continue;
        const std::optional<std::string> old = field_value(file, f.key);
        if (old ? *old == it->second : it->second.empty()) continue;
        std::string bytes = it->second;
        if (!file.utf8) {
            FieldText typed = utf8_to_field(it->second, it->second.size());
            if (!typed.refused.empty()) {
                if (refused) *refused = {f.key, typed.refused};
                return false;
            }
            bytes = std::move(typed.bytes);
        }
        file.ini.set(kSection, f.key, bytes);
        changed = true;
    }
    if (!changed) return true;
    std::string text = file.ini.text();
    // A Windows-1252 file whose other bytes all happen to form UTF-8 once a field changed ("Maß°"
    // left alone) would read as UTF-8 next time: it becomes UTF-8 as a whole, every text as it was.
    if (!file.utf8 && file_text_is_utf8(text) &&
        std::any_of(text.begin(), text.end(), [](char c) { return (c & 0x80) != 0; }))
        text = cp1252_to_utf8(text);
    if (file.bom) text.insert(0, kBom);
    AtomicFile out(path);
    if (out.write(text) && out.commit()) return true;
    if (why) *why = out.reason();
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
