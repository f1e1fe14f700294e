// The limits every input path puts on the real values of the input chapters (coordinates, angles,
// springs, material and section values, load values, lengths): a finite number no larger in
// magnitude than a float holds, as the editors keep these values in single precision, and for
// node coordinates less, so that member lengths fit too. Beyond them the geometry overflows (a
// coordinate of 1e300 gives members of infinite length). The table input,
// the object dialogs, the CSV import and the merge of another position all refuse by this one
// limit, and quote a refused value in the short form below.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "store/record_store.h"

namespace rumo {

// The largest magnitude of a real input value (FLT_MAX).
inline constexpr double INPUT_REAL_MAX = 3.4028234663852886e38;

// The largest magnitude of a node coordinate: the distance of two nodes (at most 2 * sqrt(3)
// times it) must still fit the float of a segment length.
inline constexpr double INPUT_COORD_MAX = 1e37;

// True when `value` is finite and within -max .. max.
bool input_fits(double value, double max = INPUT_REAL_MAX);

// A value for a message: fixed with `decimals` below 1e9 in magnitude, else the short "%g" form
// ("1e+300", "-3.40282e+38", "inf", "nan").
std::string short_value(double value, int decimals = 3);

// A typed or read text for a message: as it is up to 24 characters; a longer number in the "%g"
// form of its value ("1e+300" for a 1 and 300 zeros); other long text cut to 20 characters and
// "...".
std::string short_value_text(std::string_view text);

// The input values of `store` past these limits, one line each with the object's name through
// `translate` ("Knoten 5, x: 1e+300"), at most 20 and "..."; empty when all fit.
using Translate = std::function<std::string(std::string_view)>;
std::vector<std::string> values_beyond_limits(const RecordStore& store, const Translate& translate);

}  // namespace rumo
