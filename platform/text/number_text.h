// Numbers typed by the user, read the same way in every field whatever the locale.
#pragma once

#include <string_view>

namespace rumo {

// A finite number with optional surrounding blanks or tabs and a leading sign; nothing else. False
// (and `out` untouched) for anything else, "nan" and "inf" included.
bool parse_finite(std::string_view text, double& out);

}  // namespace rumo
