#include "platform/qt/record_text.h"

#include "platform/host/host.h"
#include "platform/text/c_format.h"
#include "platform/text/cp1252.h"
#include "platform/translate/translate.h"

namespace rumo {

QString record_qstring(std::string_view cp1252) {
    return QString::fromStdString(cp1252_to_utf8(cp1252.substr(0, cp1252.find('\0'))));
}

QString record_qstring(const char* field, size_t size) {
    return record_qstring(field_text(field, size));
}

std::string refused_character_message(std::string_view character_utf8) {
    const std::string format = LOC_Translate(
        "Brix Eingabe", "rumo_i", "texte",
        "Das Zeichen \"%s\" kann in der Position nicht gespeichert werden; der Text bleibt, wie er war.");
    return format_c(format.c_str(), std::string(character_utf8).c_str());
}

std::optional<std::string> typed_record_text(const QString& text, size_t size) {
    FieldText typed = utf8_to_field(text.toStdString(), size);
    if (!typed.refused.empty()) {
        RTFX_MessageBox(("w " + refused_character_message(typed.refused)).c_str());
        return std::nullopt;
    }
    return std::move(typed.bytes);
}

}  // namespace rumo
