// Texts of the object dialog and record names; see edit_texts.h.
#include "edit/edit_texts.h"

#include <algorithm>
#include <cstring>

#include "platform/text/cp1252.h"
#include "platform/translate/translate.h"

namespace rumo {

// Wraps the translation lookup for two dialog sections and converts names between UTF-8 and the
// Windows-1252 bytes of fixed record fields.
std::string edit_translate(std::string_view text) {
    return LOC_Translate("Brix Eingabe", "rumo_i", "rumo_dlg_rumo", text);
}

std::string tbx_translate(std::string_view text) {
    return LOC_Translate("Brix Eingabe", "rumo_i", "rumo_dlg_gen", text);
}

size_t record_name_set(char* field, size_t size, std::string_view text, size_t max_bytes) {
    if (size == 0) return 0;
    std::string bytes = utf8_to_cp1252(text);
    // One byte stays free for the terminating zero. Blanks go after the cut: "Beam 12" with
    // max_bytes 5 is cut to "Beam " and stored as "Beam", returning 4.
    size_t n = std::min({bytes.size(), max_bytes, size - 1});
    while (n > 0 && bytes[n - 1] == ' ') --n;
    std::memset(field, 0, size);
    std::memcpy(field, bytes.data(), n);
    return n;
}

std::string record_name_get(const char* field, size_t size) {
    return cp1252_to_utf8(std::string_view(field, strnlen(field, size)));
}

}  // namespace rumo
