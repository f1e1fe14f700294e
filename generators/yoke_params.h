// The parameters of the railway-yoke generation (dialog 177): the yoke's type and length, steel,
// bearings, line loads and load factors with the rules that prescribe them, and the list of single
// loads with its operations. The parameter file ".gen" beside the position keeps them between
// runs; its reader never trusts the file (bounded texts, counts, indexes and numbers).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "store/records.h"

namespace rumo {

constexpr int YOKE_MAX_LOADS = 1000;
// The type, length and steel texts hold at most this many bytes (Windows-1252).
constexpr size_t YOKE_TEXT_MAX = 15;
constexpr int YOKE_FACTORS = 8;

// Factor modes.
enum YokeFactorMode : int32_t {
    YOKE_AB_EBV = 0,       // factors per AB-EBV
    YOKE_CODE = 1,         // per the design code
    YOKE_FREE = 2,         // entered freely
    YOKE_CODE_ACTIONS = 3  // per the design code with actions (combinations generated)
};

struct YokeParams {
    std::string type_name;    // catalogue type text; 'T' first: carrying yoke, else catching yoke
    std::string length_text;  // length [mm] as the catalogue writes it
    std::string steel_name;
    int32_t factor_mode = 0;
    int32_t extra_unit_cases = 0;  // 1: load cases 1 and 2 also with factor 1.0
    int32_t snow_choice = 0;       // 0.90 (0) or 1.25 (1) kN/m²
    int32_t wind_choice = 0;       // 0.90 (0), 1.10 (1) or 1.30 (2) kN/m²
    int32_t ex_left = 0;           // bearing A from the start [mm]
    int32_t ex_right = 0;          // bearing B from the end [mm]
    double c_left = 0;             // springs of the bearings in x [kN/m], -1 rigid
    double c_right = 0;
    double site_height = 0;     // above sea level [m]
    double snow_line_load = 0;  // [kN/m]
    double wind_line_load_1 = 0;
    double wind_line_load_2 = 0;
    // [0] self weight, [1] permanent load, [2] snow leading, [3] wind leading, [4] exceptional
    // load, [5] snow accompanying, [6] wind accompanying, [7] erection and maintenance.
    std::array<double, YOKE_FACTORS> load_factors{};
    double steel_e = 0, steel_g = 0, steel_gamma = 0, steel_gamma_m = 0, steel_alpha_t = 0,
           steel_fyk = 0;
    double plastic_limit = 0;  // utilisation from which the plastic proof is used
};

struct YokeLoad {
    int32_t load_case = 0;          // 0..7 = load cases 2..9
    int32_t point = 0;              // attack point 0..3
    int32_t ex = 0;                 // along the yoke [mm]
    int32_t spare = 0;              // kept through the file only
    int32_t ez = 0;                 // eccentricity [mm], catching yokes
    double fx = 0, fy = 0, fz = 0;  // [kN]
};

// The reader's defaults, set before a file is read; fields the file does not name keep theirs.
void yoke_params_defaults(YokeParams& p);

// The five line-load values of a catalogue type's "P=" line [N/m at 0.90 kN/m²]: P1 snow, P2..P5
// wind (P2, P3 for AB-EBV, P4, P5 for the design code).
struct YokeLineLoads {
    std::array<int, 5> p{};
};

double yoke_snow_pressure(int choice);  // kN/m²
double yoke_wind_pressure(int choice);

// Factors and line loads as the factor mode prescribes them (mode 2 changes nothing; the
// exceptional load's factor is never changed).
void yoke_apply_rule(YokeParams& p, const YokeLineLoads& cat);

// What the dialog shows for a factor mode.
struct YokeView {
    bool factors_shown = true;        // 1400..1407 hold values (empty and disabled in mode 3)
    bool factors_editable = false;    // only in mode 2; 1404 always unless mode 3
    bool loads_editable = false;      // 2351, 2342, 2343
    bool height_visible = false;      // 2510, 1410, 2511
    bool extra_box_visible = true;    // 1200
    bool rule_radios_visible = true;  // 1310, 1311, 1320..1322
};
YokeView yoke_view(int factor_mode);

// The single loads and the selected entry.
struct YokeLoadList {
    std::vector<YokeLoad> loads;
    int cur = 0;
};
// The selected entry is duplicated in place ("einfügen"); an empty list gets one zero load.
void yoke_list_insert(YokeLoadList& l);
// A copy of the selected entry is appended and selected ("anfügen").
void yoke_list_append(YokeLoadList& l);
void yoke_list_remove(YokeLoadList& l);
void yoke_list_clear(YokeLoadList& l);
void yoke_list_up(YokeLoadList& l);
void yoke_list_down(YokeLoadList& l);
// By load case then ex ("Lastfall"), or by ex then load case ("ex [mm]"); equal entries keep
// their order relative to each other only as the exchange sort leaves it.
void yoke_list_sort_by_case(YokeLoadList& l);
void yoke_list_sort_by_ex(YokeLoadList& l);

// Texts of combo 2296 (German; index = load_case).
extern const char* const kYokeLoadCaseTexts[8];

// Line i of list 2357: "%i\t%s\t" with i+1 and the load case's text, then ex as "%5i" with every
// blank and minus sign preceded by one more blank.
std::string yoke_list_line(int i, const YokeLoad& load, const std::string& case_text);

// The steel of the yoke: `known` is the database's record of `steel_name` (when `found`) or its
// first steel. An unknown name keeps the name and takes the six steel fields. Record number 1 and
// the plastic limit at +112; the six steel fields then follow the record.
MateRecord yoke_material(YokeParams& p, MateRecord known, bool found);

// The loads that lie beyond the yoke's length L [mm] or before its start: their 0-based indexes.
std::vector<int> yoke_loads_outside(const std::vector<YokeLoad>& loads, int length_mm);

// The parameter file: the position's path without extension ("file/dpf") + ".gen"; empty when
// no position is open.
std::filesystem::path yoke_params_path();

// What the reader took from a file.
struct YokeParamsRead {
    bool found = false;              // the file existed and was read
    std::vector<YokeLoad> loads;     // at most YOKE_MAX_LOADS
    std::vector<std::string> notes;  // German, for one message box: what was cut or refused
};

// Reads the file's text into `p` (after yoke_params_defaults) and the loads.
YokeParamsRead yoke_params_parse(std::string_view text, YokeParams& p);
// Reads the file at `path`; no file: the defaults and no loads.
YokeParamsRead yoke_params_load(const std::filesystem::path& path, YokeParams& p);

// The file's text with the ten header lines and one line per load.
std::string yoke_params_text(const YokeParams& p, const std::vector<YokeLoad>& loads);
// Writes the file without destroying the last good one; an error text (German) or "".
std::string yoke_params_save(const std::filesystem::path& path, const YokeParams& p,
                             const std::vector<YokeLoad>& loads);

}  // namespace rumo
