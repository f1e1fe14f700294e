/*
 * Moves values between the drawing or settings and the control contents of seven option pages,
 * checking them on the way. A page loads its copies in its constructor or OnInitDialog, Fill turns
 * them into control contents, Read checks and takes back what the user entered, and OnOK writes
 * the copies to their targets. The numeric and text readers at the top report a bad control
 * through ExchangeError and leave their output alone. Pages 6 and 7 share view 0 of one drawing,
 * so each merges just its own part into a newly fetched copy.
 */
#include "drawing/option_pages.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>

#include "drawing/cad_context.h"
#include "drawing/draw_paths.h"
#include "drawing/drawing_file.h"
#include "platform/text/cp1252.h"

namespace rumo {

namespace {

// Upper limit of the number fields; distances, which may be negative, use it with a minus sign as
// their lower limit too.
constexpr double kBig = 100000;

// The result is a view into the caller's text and lives no longer than that. The casts matter
// because isspace is undefined for negative char values, which UTF-8 bytes above 127 can be.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// Counts characters, not bytes, by leaving out UTF-8 continuation bytes (binary 10xxxxxx): "Maß"
// has four bytes but counts as 3.
size_t utf8_length(std::string_view text) {
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// The constant false lets a reader record the error and leave in one return statement.
bool fail(ExchangeError& error, int control, std::string message) {
    error.control = control;
    error.message = std::move(message);
    return false;
}

// List index <-> side value of the label and chain blocks: 0 <-> 0, 1 <-> 2.
int side_index(int side) {
    // Every side other than 2 shows as the first entry, so a stored 1 comes back from the list as
    // 0.
    return side == 2 ? 1 : 0;
}
int side_value(int index) {
    return index == 1 ? 2 : 0;
}

// At most 32 bytes, always NUL-terminated.
void set_style(char (&field)[33], const std::string& utf8) {
    // The limit of 32 applies to the Windows-1252 bytes, so the text is converted before it is cut
    // to the field.
    set_field_text(field, sizeof field - 1, utf8_to_cp1252(utf8));
    field[sizeof field - 1] = '\0';
}

std::string shown_style(const char* field, size_t size) {
    return cp1252_to_utf8(field_text(field, size));
}

// A copy of view 0 of `drawing`, or a default view when it has none.
CDrawingView view_zero(const CDrawing& drawing) {
    // A copy in either case: edits to it reach the drawing through SetView and not before.
    CDrawingView view;
    if (!drawing.GetView(0, view)) view = CDrawingView();
    return view;
}

}  // namespace

std::string FormatPageNumber(double value) {
    char buffer[64];
    const auto r =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    return std::string(buffer, r.ptr);
}

bool ReadPageNumber(std::string_view text, double min, double max, int control, double& out,
                    ExchangeError& error) {
    // A comma is the decimal point as well, whatever the desktop's locale.
    std::string withPoint(trimmed(text));
    for (char& c : withPoint)
        if (c == ',') c = '.';
    std::string_view t = withPoint;
    // from_chars accepts a minus sign but no plus, so a leading plus is taken off first.
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    double value = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), value);
    // The parse must reach the end of the text: "12 cm" is refused, and so is "1.234,5", which has
    // become "1.234.5" and stops at the second point.
    if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size())
        return fail(error, control, "Bitte geben Sie eine Zahl ein.");
    // Written as a negated range test so that NaN, which from_chars reads from "nan", fails as
    // well; `value < min || value > max` would let it through.
    if (!(value >= min && value <= max))
        return fail(error, control,
                    "Bitte geben Sie eine Zahl zwischen " + FormatPageNumber(min) + " und " +
                        FormatPageNumber(max) + " ein.");
    out = value;
    return true;
}

bool ReadPageInt(std::string_view text, int min, int max, int control, int& out,
                 ExchangeError& error) {
    std::string_view t = trimmed(text);
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    // Wider than int, so that a number such as 3000000000 still parses and gets the range message
    // instead of the one for text that is no whole number.
    long long value = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), value);
    // "3.5" ends up here: the parse stops at the point and leaves text over.
    if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size())
        return fail(error, control, "Bitte geben Sie eine ganze Zahl ein.");
    if (value < min || value > max)
        return fail(error, control,
                    "Bitte geben Sie eine ganze Zahl zwischen " + std::to_string(min) + " und " +
                        std::to_string(max) + " ein.");
    out = static_cast<int>(value);
    return true;
}

bool ReadPageText(std::string_view text, size_t maximum, int control, std::string& out,
                  ExchangeError& error) {
    // Blanks at either end count towards the limit and are kept, unlike in the number fields.
    if (utf8_length(text) > maximum)
        return fail(error, control,
                    "Bitte geben Sie höchstens " + std::to_string(maximum) + " Zeichen ein.");
    out = std::string(text);
    return true;
}

CadStyleLists ReadCadStyleLists(CCadContext& cad) {
    CadStyleLists lists;
    if (cad.Device() == nullptr) return lists;
    // Each list keeps the CAD's numbering, so a position in it is the style's number; page 5
    // relies on this when it stores a selection as an index.
    for (int i = 0, n = cad.GetTextStyleCount(); i < n; ++i)
        lists.textStyles.push_back(cp1252_to_utf8(cad.GetTextStyleName(i)));
    for (int i = 0, n = cad.GetDimStyleCount(); i < n; ++i)
        lists.dimStyles.push_back(cp1252_to_utf8(cad.GetDimStyleName(i)));
    for (int i = 0, n = cad.GetLinetypeCount(); i < n; ++i)
        lists.linetypes.push_back(cp1252_to_utf8(cad.GetLinetypeName(i)));
    return lists;
}

// The position is the format value stored in the drawing, so the order must stay; the last entry
// is SHEET_FORMAT_USER.
const std::array<const char*, 7> kSheetFormatTexts = {"DIN A0 (118.9 x 84.1cm)",
                                                      "DIN A1 (84.1x 59.4  cm)",
                                                      "DIN A2 (59.4 x 42.0 cm)",
                                                      "DIN A3 (42.0 x 29.7 cm)",
                                                      "DIN A4 (29.7 x 21.0 cm)",
                                                      "DIN A5 (21.0 x 14.8 cm)",
                                                      "Benutzer"};

// Page 1.

void CDwoPp1::OnInitDialog() {
    format = drawing_.format;
    orientation = drawing_.orientation;
    width = drawing_.width;
    height = drawing_.height;
    // Comes after the format is loaded, because the enable flags are worked out from it.
    EnableSizeFields();
}

CDwoPp1::Controls CDwoPp1::Fill() const {
    return {format,        orientation, FormatPageNumber(width), FormatPageNumber(height),
            radiosEnabled, sizeEnabled};
}

bool CDwoPp1::Read(const Controls& in, ExchangeError& error) {
    // Both sizes go into locals first, so an invalid height leaves the page's width and format as
    // they were too.
    double w = 0, h = 0;
    if (!ReadPageNumber(in.width, 0.1, kBig, 1050, w, error) ||
        !ReadPageNumber(in.height, 0.1, kBig, 1051, h, error))
        return false;
    // Nothing chosen in the list keeps the format.
    if (in.format >= 0 && in.format <= SHEET_FORMAT_USER) format = in.format;
    orientation = in.orientation == 1 ? 1 : 0;
    width = w;
    height = h;
    return true;
}

void CDwoPp1::EnableSizeFields() {
    // Orientation and size exclude each other: a listed format offers the radios, the user format
    // the two size fields.
    const bool user = format == SHEET_FORMAT_USER;
    radiosEnabled = !user;
    sizeEnabled = user;
}

bool CDwoPp1::OnFormatChanged(const Controls& in, ExchangeError& error) {
    // Saved before Read, which overwrites `format`. Choosing the same entry again therefore keeps
    // orientation and size, while a real change sets orientation 0 and replaces the width and
    // height just read.
    const int old = format;
    if (!Read(in, error)) return false;
    if (format != old) {
        orientation = 0;
        GetSheetSize(format, 0, width, height);
        EnableSizeFields();
    }
    return true;
}

bool CDwoPp1::OnOrientationChanged(const Controls& in, ExchangeError& error) {
    const int old = orientation;
    if (!Read(in, error)) return false;
    // The sizes swapped are those Read has just taken over: 29.7 x 21 becomes 21 x 29.7. Without
    // the comparison, a click on the radio already chosen would swap them as well.
    if (orientation != old) std::swap(width, height);
    return true;
}

void CDwoPp1::OnOK() {
    drawing_.format = format;
    drawing_.orientation = orientation;
    // Just the stored sizes are rounded; the page's own copies keep what was typed.
    drawing_.width = RoundDecimals(width, 1);
    drawing_.height = RoundDecimals(height, 1);
}

// Page 2.

void CDwoPp2::OnInitDialog() {
    flags = {drawing_.gridOn != 0, drawing_.gridSnapOn != 0, drawing_.pointSnapOn != 0,
             drawing_.screenLabels != 0};
    spacings = {drawing_.gridSpacing, drawing_.gridSnap, drawing_.snapRadius};
}

CDwoPp2::Controls CDwoPp2::Fill() const {
    Controls c;
    c.checks = flags;
    for (size_t i = 0; i < spacings.size(); ++i) c.spacings[i] = FormatPageNumber(spacings[i]);
    return c;
}

bool CDwoPp2::Read(const Controls& in, ExchangeError& error) {
    // Collected apart from `spacings`, so one bad field leaves all three spacings and the check
    // marks unchanged.
    std::array<double, 3> values{};
    for (size_t i = 0; i < values.size(); ++i)
        if (!ReadPageNumber(in.spacings[i], 0.001, kBig, 1050 + static_cast<int>(i), values[i],
                            error))
            return false;
    flags = in.checks;
    spacings = values;
    return true;
}

bool CDwoPp2::OnSpin(int which, int d, const Controls& in, ExchangeError& error) {
    // A bad `which` returns false without filling in `error`; a failed Read does fill it.
    if (which < 0 || which > 2 || !Read(in, error)) return false;
    const double v = RoundDecimals(spacings[which] + d * 0.05, 3);
    // A result out of range is dropped, yet the typed values stay and the call succeeds: a typed
    // 0.04 with d = -1 gives -0.01, so 0.04 remains.
    if (v >= 0.001 && v <= kBig) spacings[which] = v;
    return true;
}

void CDwoPp2::OnOK() {
    drawing_.gridOn = flags[0];
    drawing_.gridSnapOn = flags[1];
    drawing_.pointSnapOn = flags[2];
    drawing_.screenLabels = flags[3];
    drawing_.gridSpacing = spacings[0];
    drawing_.gridSnap = spacings[1];
    drawing_.snapRadius = spacings[2];
}

// Page 3.

namespace {

// This order ties everything on page 3 together: entry i is values[i] and control 1050 + i, and
// the constructor and OnOK both walk it. The pointers lead into `s`, so writing through them
// changes the settings.
std::array<int16_t*, CDwoPp3::COUNT> page3_fields(CDrawSettings& s) {
    return {&s.sectionLayer, &s.labelLayer,  &s.dimLayer,      &s.edgeViewColour, &s.edgeCutColour,
            &s.axisColour,   &s.labelColour, &s.headingColour, &s.dimTextColour,  &s.dimLineColour};
}

}  // namespace

CDwoPp3::CDwoPp3(CDrawSettings& settings) : settings_(settings) {
    const auto fields = page3_fields(settings_);
    // Only the low byte is taken over: a stored 257 becomes 1.
    for (int i = 0; i < COUNT; ++i) values[i] = static_cast<uint8_t>(*fields[i] & 0xFF);
}

CDwoPp3::Controls CDwoPp3::Fill() const {
    Controls c;
    for (int i = 0; i < COUNT; ++i) c[i] = std::to_string(values[i]);
    return c;
}

bool CDwoPp3::Read(const Controls& in, ExchangeError& error) {
    std::array<uint8_t, COUNT> read{};
    for (int i = 0; i < COUNT; ++i) {
        int v = 0;
        // The range 1..255 is what makes the cast to uint8_t below lossless.
        if (!ReadPageInt(in[i], 1, 255, 1050 + i, v, error)) return false;
        read[i] = static_cast<uint8_t>(v);
    }
    values = read;
    return true;
}

void CDwoPp3::OnOK() {
    const auto fields = page3_fields(settings_);
    for (int i = 0; i < COUNT; ++i) *fields[i] = values[i];
}

// Page 4.

CDwoPp4::CDwoPp4(CDrawSettings& settings, CDrawing& drawing)
    : settings_(settings), drawing_(drawing) {
    // Numbers and style names are copied here, not in OnInitDialog, which only builds the list.
    // Settings changed after construction are not seen by the page.
    numbers = {settings.charSpacing,     settings.lineSpacing,       settings.charWidth,
               settings.labelTextHeight, settings.headingTextHeight, settings.dimTextHeight};
    styles = {shown_style(settings.labelTextStyle, sizeof settings.labelTextStyle),
              shown_style(settings.headingTextStyle, sizeof settings.headingTextStyle)};
}

void CDwoPp4::OnInitDialog(const std::vector<std::string>& cadTextStyles) {
    styleList.clear();
    for (const std::string& name : cadTextStyles)
        if (utf8_length(name) <= STYLE_MAX) styleList.push_back(name);
    // A sorted combo box orders its entries by text, without regard to case.
    std::stable_sort(styleList.begin(), styleList.end(),
                     [](const std::string& a, const std::string& b) {
                         // Names equal apart from case, such as "Roman" and "ROMAN", compare as
                         // equal here and keep the CAD's order because the sort is stable.
                         return std::lexicographical_compare(
                             a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
                                 return std::tolower(static_cast<unsigned char>(x)) <
                                        std::tolower(static_cast<unsigned char>(y));
                             });
                     });
}

CDwoPp4::Controls CDwoPp4::Fill() const {
    Controls c;
    for (size_t i = 0; i < numbers.size(); ++i) c.numbers[i] = FormatPageNumber(numbers[i]);
    c.styles = styles;
    return c;
}

bool CDwoPp4::Read(const Controls& in, ExchangeError& error) {
    std::array<double, 6> read{};
    for (size_t i = 0; i < read.size(); ++i)
        if (!ReadPageNumber(in.numbers[i], 0.001, kBig, 1050 + static_cast<int>(i), read[i], error))
            return false;
    std::array<std::string, 2> names;
    for (size_t i = 0; i < names.size(); ++i)
        if (!ReadPageText(in.styles[i], STYLE_MAX, 1150 + static_cast<int>(i), names[i], error))
            return false;
    // Reached when the style names are valid too, so a name that is too long also holds back the
    // six numbers.
    numbers = read;
    styles = names;
    return true;
}

void CDwoPp4::OnOK() {
    settings_.charSpacing = numbers[0];
    settings_.lineSpacing = numbers[1];
    settings_.charWidth = numbers[2];
    settings_.labelTextHeight = numbers[3];
    settings_.headingTextHeight = numbers[4];
    settings_.dimTextHeight = numbers[5];
    set_style(settings_.labelTextStyle, styles[0]);
    set_style(settings_.headingTextStyle, styles[1]);
    drawing_.RecalcViews(0, drawing_.GetViewCount());
}

// Page 5.

void CDwoPp5::OnInitDialog(const CadStyleLists& lists) {
    dimStyleList = lists.dimStyles;
    // Without styles of its own the CAD draws with the built-in default style.
    if (dimStyleList.empty()) dimStyleList.push_back("Default");
    // Drops linetype number 0, so row 0 stands for number 1. With one linetype or none, both
    // iterators are the end and the list stays empty.
    linetypeList.assign(
        lists.linetypes.size() > 1 ? lists.linetypes.begin() + 1 : lists.linetypes.end(),
        lists.linetypes.end());
    const int styles = static_cast<int>(dimStyleList.size());
    // A stored value the list cannot show selects nothing, and OK keeps it.
    dimStyle = settings_.dimStyle >= 0 && settings_.dimStyle < styles ? settings_.dimStyle : -1;
    const int types = static_cast<int>(linetypeList.size());
    // Shifted by one to match the shortened list: stored 3 selects row 2, and stored 0 becomes -1,
    // no selection. OnOK adds the 1 back.
    const int stored = settings_.axisLinetype - 1;
    linetype = stored >= 0 && stored < types ? stored : -1;
}

void CDwoPp5::OnOK() {
    if (dimStyle >= 0) settings_.dimStyle = static_cast<int16_t>(dimStyle);
    if (linetype >= 0) settings_.axisLinetype = static_cast<int16_t>(linetype + 1);
}

// Page 6.

void CDwoPp6::OnInitDialog() {
    view = view_zero(drawing_);
}

CDwoPp6::Controls CDwoPp6::Fill() const {
    Controls c;
    c.checks = {view.heading.show != 0, view.labels.show != 0, view.visible != 0,
                view.showAxes != 0};
    c.lists = {view.heading.align, view.heading.underline, side_index(view.labels.side),
               view.labels.align};
    c.numbers = {FormatPageNumber(view.heading.distance), FormatPageNumber(view.labels.distance),
                 FormatPageNumber(view.textFactor)};
    return c;
}

bool CDwoPp6::Read(const Controls& in, ExchangeError& error) {
    double headingDistance = 0, labelDistance = 0, factor = 0;
    if (!ReadPageNumber(in.numbers[0], -kBig, kBig, 1050, headingDistance, error) ||
        !ReadPageNumber(in.numbers[1], -kBig, kBig, 1051, labelDistance, error) ||
        !ReadPageNumber(in.numbers[2], 0.001, kBig, 1052, factor, error))
        return false;
    // Nothing can fail from here on, so the copy is written directly; an earlier return leaves it
    // untouched.
    view.heading.show = in.checks[0];
    view.labels.show = in.checks[1];
    view.visible = in.checks[2];
    view.showAxes = in.checks[3];
    // List positions are clamped, not refused: -1, nothing selected, becomes 0.
    view.heading.align = static_cast<int16_t>(std::clamp(in.lists[0], 0, 2));
    view.heading.underline = static_cast<uint8_t>(std::clamp(in.lists[1], 0, 2));
    view.labels.side = static_cast<int16_t>(side_value(in.lists[2]));
    view.labels.align = static_cast<int16_t>(std::clamp(in.lists[3], 0, 2));
    view.heading.distance = headingDistance;
    view.labels.distance = labelDistance;
    view.textFactor = factor;
    return true;
}

bool CDwoPp6::OnPreset(const Controls& in, ExchangeError& error) {
    if (!Read(in, error)) return false;
    // Goes into the settings at once, without waiting for OnOK. The members are copied one by one
    // because `visible` and `textFactor` must stay out.
    settings_.heading.show = view.heading.show;
    settings_.labels.show = view.labels.show;
    settings_.showAxes = view.showAxes;
    settings_.heading.align = view.heading.align;
    settings_.heading.underline = view.heading.underline;
    settings_.labels.side = view.labels.side;
    settings_.labels.align = view.labels.align;
    settings_.heading.distance = view.heading.distance;
    settings_.labels.distance = view.labels.distance;
    return true;
}

void CDwoPp6::OnOK() {
    // Fetched anew, since page 7 may have stored its dimension chains in view 0 meanwhile; writing
    // back the copy from OnInitDialog would undo them. For the same reason only this page's
    // members are carried over.
    CDrawingView fresh = view_zero(drawing_);
    fresh.heading.show = view.heading.show;
    fresh.heading.align = view.heading.align;
    fresh.heading.underline = view.heading.underline;
    fresh.heading.distance = view.heading.distance;
    fresh.labels = view.labels;
    fresh.visible = view.visible;
    fresh.showAxes = view.showAxes;
    fresh.textFactor = view.textFactor;
    // Runs on the copy after the last member is set and before SetView, so the recalculation works
    // with the new values.
    fresh.Recalc();
    drawing_.SetView(0, fresh);
}

// Page 7.

void CDwoPp7::OnInitDialog() {
    view = view_zero(drawing_);
}

CDwoPp7::Controls CDwoPp7::Fill() const {
    const DimBlock& d = view.dims;
    Controls c;
    c.checks = {d.horSingle != 0, d.horTotal != 0, d.verSingle != 0, d.verTotal != 0};
    c.lists = {side_index(d.horSide), side_index(d.verSide)};
    c.numbers = {FormatPageNumber(d.horDistance), FormatPageNumber(d.verDistance),
                 FormatPageNumber(d.chainGap)};
    return c;
}

bool CDwoPp7::Read(const Controls& in, ExchangeError& error) {
    std::array<double, 3> values{};
    for (size_t i = 0; i < values.size(); ++i)
        if (!ReadPageNumber(in.numbers[i], -kBig, kBig, 1050 + static_cast<int>(i), values[i],
                            error))
            return false;
    // A reference, so these assignments change the page's `view`; it is taken once all three
    // numbers are valid.
    DimBlock& d = view.dims;
    d.horSingle = in.checks[0];
    d.horTotal = in.checks[1];
    d.verSingle = in.checks[2];
    d.verTotal = in.checks[3];
    d.horSide = static_cast<uint8_t>(side_value(in.lists[0]));
    d.verSide = static_cast<uint8_t>(side_value(in.lists[1]));
    d.horDistance = values[0];
    d.verDistance = values[1];
    d.chainGap = values[2];
    return true;
}

bool CDwoPp7::OnPreset(const Controls& in, ExchangeError& error) {
    if (!Read(in, error)) return false;
    // Copies the whole block, unlike page 6, so a member added to DimBlock becomes part of the
    // defaults without a change here.
    settings_.dims = view.dims;
    return true;
}

void CDwoPp7::OnOK() {
    // As on page 6, a new copy keeps the heading, labels and flags that page may have stored; only
    // the chains are replaced.
    CDrawingView fresh = view_zero(drawing_);
    fresh.dims = view.dims;
    fresh.Recalc();
    drawing_.SetView(0, fresh);
}

int ApplyDefaultsChoice(int choice, CDrawing& drawing) {
    const std::string path = (g_cfDir / "RUMOZE.CFG").string();
    // Any choice other than DEFAULTS_SAVE goes on to load.
    if (choice == DEFAULTS_SAVE) return WriteDwoFile(path, nullptr);
    // A failed read returns before the recalculation, so the views are not laid out again.
    if (!ReadDwoFile(path, nullptr)) return 0;
    drawing.RecalcViews(0, drawing.GetViewCount());
    return 1;
}

}  // namespace rumo
