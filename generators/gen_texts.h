// The texts of the generators and importers: translated with group "Brix Eingabe", file
// "rumo_i" and the module key of the generators, or that of the CSV import.
#pragma once

#include <string>
#include <string_view>

namespace rumo {

std::string gen_translate(std::string_view text);
// For a text used as a printf format: the translation only when its conversions match.
std::string gen_translate_format(std::string_view text);
// The CSV import's texts.
std::string csv_translate(std::string_view text);

}  // namespace rumo
