// The parameters of the noise wall with cantilevers (dialog 176) and their file "~lsw.gen" beside
// the position: an INI file with the one section "LSW" and the keys PAR, QS0..QS3, WDS, one key
// per field (F00..F08), per post (S00..S09) and per soil layer (B00..B09).
//
// The key formats are fixed by files written before; a key missing in the file takes its default
// text. On writing, the per-field, per-post and per-layer keys are removed before the present ones
// are written, so keys of fields, posts or layers that no longer exist disappear.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "generators/lsw_common.h"

namespace rumo {

constexpr int LSW_CANT_MAX_FIELDS = 9;
constexpr int LSW_CANT_MAX_POSTS = LSW_CANT_MAX_FIELDS + 1;

struct LswCantileverParams {
    int32_t element_count = 0;  // n1
    int32_t base_count = 0;     // n2
    int32_t pile_segments = 0;  // n4
    int32_t field_count = 0;    // posts = fields + 1
    int32_t soil_layer_count = 0;
    int32_t with_wind = 0;
    // Kind per part (1 wall element, 2 base, 3 post, 4 pile): its absolute value is added to the
    // design-code key; negative: the material is stored without its kind (no design check).
    std::array<int32_t, LSW_PARTS> material_kinds{};
    std::array<int32_t, LSW_PARTS> material_choice{};
    double element_t = 0;      // t1 [mm]
    double element_d = 0;      // d1 [mm]
    double element_h = 0;      // h1 [mm]
    double base_d = 0;         // d2 [mm]
    double base_h = 0;         // h2 [mm]
    double pile_t = 0;         // t4 [mm]
    double pile_d = 0;         // d4 [mm]
    double pile_length = 0;    // H4 [m]
    double wind_pressure = 0;  // [kN/m²]
    double wind_suction = 0;
    std::array<double, LSW_CANT_MAX_FIELDS> field_lengths{};  // Li [m]
    std::array<double, LSW_CANT_MAX_FIELDS> field_angles{};   // φi [°] against the x axis
    std::array<int32_t, LSW_CANT_MAX_FIELDS> field_divisions{};
    std::array<double, LSW_CANT_MAX_POSTS> cant_lengths{};  // Le [m], 0 = no cantilever
    std::array<double, LSW_CANT_MAX_POSTS> cant_angles{};   // φe [°]
    std::array<double, LSW_CANT_MAX_POSTS> cant_heights{};  // h.e [mm]
    std::array<double, LSW_CANT_MAX_POSTS> head_lengths{};  // d.e [mm]
    std::array<double, LSW_MAX_LAYERS> soil_d{};
    std::array<double, LSW_MAX_LAYERS> soil_k_top{};
    std::array<double, LSW_MAX_LAYERS> soil_k_bottom{};
    std::string profile_name;  // Windows-1252, at most 31 characters

    LswSoil soil() { return {soil_layer_count, soil_d, soil_k_top, soil_k_bottom}; }
};

// The parameters of a position without a file.
LswCantileverParams lsw_cant_defaults();

// The file of the current position: its path without extension ("file/dpf") + "~lsw.gen"; empty
// without a position.
std::string lsw_params_path();

// Reads the file's text into `p`: every key from its line or its default text; a value the line
// does not supply keeps the field's value. Counts beyond the arrays and the dialog's ranges, and
// a profile name longer than 31 characters, are taken at the bound; the notes (German) say which.
std::vector<std::string> lsw_params_parse(const std::string& text, LswCantileverParams& p);
// The file's text after writing `p` into the profile `text` (other sections and keys kept).
std::string lsw_params_text(const std::string& text, const LswCantileverParams& p);

// Reads `path` into `p` (a missing file gives the defaults). The notes name a file that could not
// be read, then those of lsw_params_parse.
std::vector<std::string> lsw_params_read(const std::string& path, LswCantileverParams& p);
// Writes `p` into `path`, keeping what else the file holds; false when it could not be written
// (the last file stays as it was), with the file and the reason in `why` when given. A path that
// belongs to another position (other_position_file) is not touched; `why` then says whose it is.
bool lsw_params_write(const std::string& path, const LswCantileverParams& p,
                      std::string* why = nullptr);

}  // namespace rumo
