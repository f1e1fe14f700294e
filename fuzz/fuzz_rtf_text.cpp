// Feeds arbitrary bytes to the readers of the document and translation libraries: as an RTF
// fragment (whose encoded form must stay 7-bit with balanced braces, and whose measured width is
// never negative), as a document to continue, and as a language file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/fuzz_scratch.h"
#include "platform/host/host.h"
#include "platform/rtf/rtf_document.h"
#include "platform/rtf/rtf_metrics.h"
#include "platform/rtf/rtf_text.h"
#include "platform/translate/translate.h"

namespace {

namespace fs = std::filesystem;

const fs::path& work_dir() {
    static const fs::path dir = [] {
        const fs::path& d = rumo::fuzz::scratch_folder();
        fs::create_directories(d / "loc");
        rumo::host_set_config_dir(d / "config");
        rumo::host_set("setp/LOC/Brix Ausgabe", "englisch");
        rumo::loc_set_folder(d / "loc");
        return d;
    }();
    return dir;
}

void check_encoded(const std::string& out) {
    int depth = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const auto c = static_cast<unsigned char>(out[i]);
        if (c >= 0x80 || c < 0x20) std::abort();
        if (c == '\\') {
            ++i;
            continue;
        }
        if (c == '{') ++depth;
        if (c == '}' && --depth < 0) std::abort();
    }
    if (depth != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const fs::path& dir = work_dir();

    check_encoded(rumo::rtf_encode_fragment(bytes));
    check_encoded(rumo::rtf_encode_fragment(rumo::rtf_escape(bytes)));
    if (rumo::rtf_fragment_width(bytes, 18, size % 2 == 1) < 0) std::abort();
    rumo::rtf_remap_tables(bytes, 7, 20);
    rumo::rtf_format_number(bytes, -0.5);

    std::ofstream(dir / "loc" / "rumo_o.englisch.loc", std::ios::binary) << bytes;
    LOC_Clear();
    LOC_Translate("Brix Ausgabe", "rumo_o", "rumo_rtf", "Knoten");
    LOC_TranslateFormat("Brix Ausgabe", "rumo_o", "rumo_rtf", "Stab %i, x = %.3lfm  %s");

    const fs::path doc = dir / "c.rtf";
    std::ofstream(doc, std::ios::binary) << (size % 2 ? "{\\rtf1" : "") << bytes;
    if (RTFX_OpenDoc(doc.c_str(), RTFX_MODE_CONTINUE, 1, 1, nullptr) == 1) {
        RTFX_Paragraph(1, "{\\f2 a} \\cf6 x");
        const double widths[] = {-2.0, 3.0};
        RTFX_BeginTable(2, widths);
        RTFX_CellText(bytes);
        RTFX_CloseDoc(0);
    }
    return 0;
}
