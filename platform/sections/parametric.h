// Parametric sections: the shapes that names such as "MSHr 200x100x8" or "BT 200x10x150x8x300x6"
// stand for, built from the numbers of the name (mm), and the forms the section editor offers.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sections/section_object.h"

namespace rumo {

// The numbers of a parametric name after its prefix (mm), split at blank, "/", "*", "x", "X" and
// "m"; nullopt when a part is not a number.
std::optional<std::vector<double>> parametric_numbers(std::string_view rest);

// The shape of a parametric name, from its prefix ("MSHq", "MSHr", "B1/B2=", "Bl.", "B1/B2/t=",
// "Rohr", "RR", "D=", "D/t=", "D1/D2=", "D1/D2/t=", "BT") and the rest of the name; nullopt for
// another prefix or when the numbers do not fit the form (a missing, surplus or unusable number).
std::optional<SectionObject> parametric_shape(std::string_view prefix, std::string_view rest);

// A form the section editor offers: its prefix and the labels of its numbers (mm), in the order
// the name gives them.
struct ParametricForm {
    std::string_view prefix;
    std::string_view title;  // German, for the user
    std::vector<std::string_view> numbers;
};
std::span<const ParametricForm> parametric_forms();

// The name of a form with its numbers: the prefix, a blank and the numbers joined by "x", each
// in its shortest form ("MSHr 200x100x8").
std::string parametric_name(std::string_view prefix, std::span<const double> numbers);

}  // namespace rumo
