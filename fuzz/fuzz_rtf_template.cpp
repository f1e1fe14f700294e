// Feeds bytes as the files a result document reads: the style template (gets/Vorlage), the
// preface and the end text of the template folder, and the position's cover data
// ("<position>.dbl"). The parts are separated by NUL bytes; a new document with contents, preface
// and end text is written from them, then continued. The cover data saved as they were read must
// keep the file's bytes, and a changed field must read back as typed with the others as they were.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include <unistd.h>

#include "fuzz/fuzz_scratch.h"
#include "platform/host/host.h"
#include "platform/rtf/rtf_cover.h"
#include "platform/rtf/rtf_document.h"

namespace {

namespace fs = std::filesystem;

const fs::path& folder() {
    static const fs::path path = [] {
        const fs::path& p = rumo::fuzz::scratch_folder();
        rumo::host_set_config_dir(p / "config");
        RTFX_InitHost();
        rumo::host_set_suite_value("vorlagendir", p.string());
        rumo::host_set_suite_value("Vorlage", (p / "Vorlage.rtf").string());
        RTFX_SetCurrentFile((p / "pos.rmo").c_str());
        return p;
    }();
    return path;
}

void write(const fs::path& file, std::string_view bytes) {
    if (std::FILE* f = std::fopen(file.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void check_cover_data(const fs::path& file) {
    rumo::CoverData shown;
    if (!rumo::cover_data_load(file, shown)) return;
    const std::string before = read(file);
    if (!rumo::cover_data_save(file, shown) || read(file) != before) std::abort();
    const std::string typed = "M\xC3\xBCller Ma\xC3\x9F\xC2\xB0 \xE2\x82\xAC";
    if (!rumo::cover_data_save(file, {{"Bauherr", typed}})) return;
    rumo::CoverData back;
    if (!rumo::cover_data_load(file, back) || back["Bauherr"] != typed) std::abort();
    for (const auto& [key, value] : shown)
        if (key != "Bauherr" && back[key] != value) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path& dir = folder();
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    const char* files[] = {"Vorlage.rtf", "Vortext.txt", "Endtext.txt", "pos.dbl"};
    for (const char* name : files) {
        const size_t cut = rest.find('\0');
        write(dir / name, rest.substr(0, cut));
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
    }
    static const char options[] = "toc\0dbl1\0ebl\0Titel=Halle\0@T=Position 1\0";
    const fs::path doc = dir / "doc.rtf";
    for (int mode : {RTFX_MODE_NEW, RTFX_MODE_CONTINUE}) {
        if (RTFX_OpenDoc(doc.c_str(), mode, 1, 1, options) != 1) continue;
        RTFX_Paragraph(1, "Knoten");
        RTFX_Paragraph(2, "Stab {\\f2 d}");
        RTFX_Paragraph(0, "Text [@Fußnote@]");
        RTFX_CloseDoc(0);
    }
    check_cover_data(dir / "pos.dbl");
    return 0;
}
