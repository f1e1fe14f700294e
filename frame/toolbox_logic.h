// The parts of the dialog toolbox that need no window: checking a number typed into a field,
// formatting numbers for fields and columns, angle units and the version check of companion
// modules. The Qt helpers in frame/toolbox use them; tests drive them directly.
#pragma once

#include <string>
#include <string_view>

namespace rumo {

// Group, file and section of the toolbox's own texts.
std::string tool_translate(std::string_view text);

// Outcome of checking the text of a number field when it loses the focus.
struct NumberCheck {
    bool accepted = false;
    double value = 0;      // the parsed value (also when refused for its range)
    std::string message;   // the refusal text, empty when accepted
    std::string shown;     // what the field shows after an accepted entry
    bool changed = false;  // `shown` differs from the old value formatted the same way
};

// Reads at most 63 characters; an empty text counts as "0" and every comma as a point. With max
// below min, max is taken as min. Precision p gives |p| decimals, fixed for p >= 0 and in the
// exponent form for p < 0. Text that is not a finite number is refused ("%s !"), so is a value
// below min ("%.*lf < %.*lf !") or above max ("%.*lf > %.*lf !").
NumberCheck tool_number_check(std::string_view text, int p, double old_value, double min,
                              double max);

// "%.*lf" (p >= 0) or "%.*le" (p < 0) with |p| decimals, in the "C" number format.
std::string tool_format_number(double value, int p);

// The value formatted with a printf `format` that holds exactly one conversion of a double ("%f",
// "%.1lf ", "%e", "%g" with flags, and width and precision of up to two digits; "%%" as often as
// wanted). Any other format
// gives an empty text rather than reading an argument that is not there. A text longer than 63
// characters (a huge value in a fixed format) is given in the "%.6g" form instead, so that a field
// never receives more than a 64-character buffer held.
std::string tool_format_value(const char* format, double value);

// Appends the value formatted with the printf format to `text`, inserting one extra blank before
// each blank and each minus sign of the formatted value so that columns of numbers line up.
// Without a format `text` becomes empty.
void tool_format_spaced(std::string& text, const char* format, double value);

// Angle unit of the process: 0 radian (initially), 1 degree, 2 gon.
void tool_angle_set_unit(int unit);
int tool_angle_unit();
double tool_angle_from_rad(double x);
double tool_angle_to_rad(double x);
const char* tool_angle_unit_name();

// Version check of a companion module or program.
//  version >= 0: the installed version is the number in the host value "KV-Version/" + file from
//   its second character (0 when unset). 1 when it is higher, 0 when equal; when lower, the stop
//   box "%s Version %.2f oder höher erforderlich!" (caption: the product name) and -1.
//  version -n: compares the first n parts of "ProductVersion/" + file with the four-part version
//   last stored under "getp/version_" + the file's name without extension. When the product is
//   newer it is stored (parts joined by commas) and its first part returned; otherwise 0.
int tool_version_check(const char* file, double version);
// The check for version >= 0 with the host's text of the installed version given.
int tool_version_check_text(const char* file, std::string_view installed, double version);

}  // namespace rumo
