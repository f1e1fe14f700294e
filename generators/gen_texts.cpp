// Translation keys of the generators and importers.
#include "generators/gen_texts.h"

#include "platform/translate/translate.h"

namespace rumo {

// Looks up every text under one shared group and file; the module key alone separates the
// generators' entries from the CSV import's, and format strings take the conversion-checking
// lookup.
std::string gen_translate(std::string_view text) {
    return LOC_Translate("Brix Eingabe", "rumo_i", "rumo_dlg_gen", text);
}

std::string gen_translate_format(std::string_view text) {
    return LOC_TranslateFormat("Brix Eingabe", "rumo_i", "rumo_dlg_gen", text);
}

std::string csv_translate(std::string_view text) {
    return LOC_Translate("Brix Eingabe", "rumo_i", "rumo_dlg_exc", text);
}

}  // namespace rumo
