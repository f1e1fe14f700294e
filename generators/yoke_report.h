// The yoke report "~joch.rtf" beside the position: the kind of yoke with its pictures, system
// data and steel, the load cases with their factors (for factor mode 3 the ψ and γ of the
// combination rules, taken for the same code, groups and categories the model's load cases were
// given), the uniform loads and the single loads. Every name from the catalogue, the material
// database or the user is escaped, so it shows as typed.
#pragma once

#include <filesystem>
#include <vector>

#include "generators/yoke_params.h"

namespace rumo {

// The position's path without extension ("file/dpf") + "~joch.rtf"; empty without a position.
std::filesystem::path yoke_report_path();

// Writes the report to `path` for the superposition code `code` of the model; `close_flag` 1
// shows it. Returns false (nothing written) for a type that is none of "TN", "TA", "AJ" or when
// the document cannot be opened or written; in the last case `why` (when given) names the file
// and the reason. A path that belongs to another position (other_position_file) is not touched;
// `why` then says whose it is.
bool gen_yoke_report(const std::filesystem::path& path, const YokeParams& p,
                     const std::vector<YokeLoad>& loads, int code, int close_flag,
                     std::string* why = nullptr);

}  // namespace rumo
