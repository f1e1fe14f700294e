// The generator and selector dialogs of the table pages without their windows: what a generator
// dialog holds (one line per generated quantity with its first value and step, the count) and how
// its texts are read and checked when OK is pressed, and what a selector lists and shows.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "store/value_limits.h"

namespace rumo::tables {

struct GeneratorLine {
    GeneratorLine(std::string label_, bool real_, double first_, double step_, bool shown_ = true)
        : label(std::move(label_)), real(real_), first(first_), step(step_), shown(shown_) {}
    // A real whose first value must lie in lo .. hi.
    GeneratorLine& range(double lo_, double hi_) {
        ranged = true;
        lo = lo_;
        hi = hi_;
        return *this;
    }
    // The step is shown disabled and not read (the value is the same for every record).
    GeneratorLine& fixed() {
        has_step = false;
        return *this;
    }
    // A coordinate: its values keep to the coordinate limit.
    GeneratorLine& coordinate() {
        magnitude_max = INPUT_COORD_MAX;
        return *this;
    }

    std::string label;  // German, translated when shown
    bool real = false;  // a double shown "%.3lf"; otherwise an integer
    double first = 0;
    double step = 0;
    bool shown = true;  // false: the system type leaves the line out
    bool ranged = false;
    double lo = 0;
    double hi = 0;
    bool has_step = true;
    // Every generated value, from the first to the last, lies within this magnitude.
    double magnitude_max = INPUT_REAL_MAX;
};

// A single real field below the lines (the centre of the polar node generator).
struct GeneratorField {
    GeneratorField(std::string label_, int label_id_, int edit_id_, double value_, bool shown_)
        : label(std::move(label_)),
          label_id(label_id_),
          edit_id(edit_id_),
          value(value_),
          shown(shown_) {}
    std::string label;
    int label_id = 0;
    int edit_id = 0;
    double value = 0;
    bool shown = true;
    double magnitude_max = INPUT_REAL_MAX;
};

struct GeneratorForm {
    std::string caption;
    std::string help_topic;
    std::vector<GeneratorLine> lines;  // line 1 (index 0) is the record number
    std::string fields_heading;        // above the fields, when there are any
    int fields_heading_id = 0;
    std::vector<GeneratorField> fields;
    int count = 1;
    int count_min = 0;
    int count_max = 0;
    int first_min = 1;  // range of the first number
    int first_max = 0;
    bool reformat = true;  // real edits shown again as "%.3lf" when left
};

struct GeneratorValues {
    int count = 0;
    std::vector<double> first;  // per line
    std::vector<double> step;   // 0 where a line has no step
    std::vector<double> fields;
};

// A refusal of the dialog's texts: the message for the user and the field to go back to (0 the
// count, 1 + 2 * line a first value, 2 + 2 * line a step, 1 + 2 * lines + i field i); an empty
// message means accepted.
struct GeneratorCheck {
    std::string message;
    int field = -1;
    bool accepted() const { return message.empty(); }
};

// Reads the count and each line's first value and step: integers must be whole numbers of int
// range, reals numbers; the count and the first number must lie in their ranges, and a real
// line's first and last generated value (and each field) within its magnitude. Blanks around a
// number are allowed. `out` is filled only when everything is accepted.
GeneratorCheck read_generator(const GeneratorForm& setup, const std::string& count,
                              const std::vector<std::string>& first,
                              const std::vector<std::string>& step, GeneratorValues& out,
                              const std::vector<std::string>& fields = {});

// The text of a real field: "%.3lf" of its value (atof of the text), as a field is shown again
// when it is left.
std::string real_field_text(const std::string& text);
std::string real_field_text(double value);

// A generated quantity's running value as an index of a record: false when it is outside
// lo .. hi (or no finite number), so a generator skips the record.
bool generated_index(double value, int lo, int hi, int& out);

struct SelectorStatic {
    SelectorStatic(int id_, std::string label_, std::string unit_, bool enabled_,
                   const char* format_ = nullptr)
        : id(id_),
          label(std::move(label_)),
          unit(std::move(unit_)),
          enabled(enabled_),
          format(format_) {}
    // The static shows a text of the record (SelectorForm::texts) instead of a number.
    SelectorStatic& as_text() {
        text = true;
        return *this;
    }
    int id = 0;                    // control id of the value's static
    std::string label;             // German
    std::string unit;              // shown after the value
    bool enabled = true;           // false: blank and disabled for the system type
    const char* format = nullptr;  // nullptr: the selector's
    bool text = false;
};

struct SelectorForm {
    std::string caption;  // German
    int list_id = 0;
    std::vector<SelectorStatic> statics;
    std::vector<int> numbers;  // the entries; "0" first where the reference may be none
    int preset = 0;
    // The values a record shows, one per static (for 0: the values of "none").
    std::function<std::vector<double>(int nr)> values;
    // The texts a record shows, one per static; only those of text statics are shown.
    std::function<std::vector<std::string>(int nr)> texts;
    const char* format = "%.3lf ";
};

// The text a selector's static shows for a value, empty when the static is disabled.
std::string selector_value_text(const SelectorForm& setup, int static_index, double value);
// What static `static_index` shows for record `nr`: its text, or its value through
// selector_value_text; empty when the static is disabled.
std::string selector_shown_text(const SelectorForm& setup, int static_index, int nr);

}  // namespace rumo::tables
