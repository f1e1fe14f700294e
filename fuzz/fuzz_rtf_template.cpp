// Feeds bytes as the files a result document reads: the style template (gets/Vorlage), the
// preface and the end text of the template folder. The parts are separated by NUL bytes; a new
// document with contents, preface and end text is written from them, then continued.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include <unistd.h>

#include "fuzz/fuzz_scratch.h"
#include "platform/host/host.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path& dir = folder();
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    const char* files[] = {"Vorlage.rtf", "Vortext.txt", "Endtext.txt"};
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
    return 0;
}
