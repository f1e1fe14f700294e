// Yoke parameters, their rules, the single-load list and the parameter file.
#include "generators/yoke_params.h"

#include <algorithm>
#include <cmath>
#include <system_error>
#include <utility>

#include "generators/gen_texts.h"
#include "generators/yoke_catalogue.h"
#include "platform/host/atomic_file.h"
#include "platform/host/host.h"
#include "platform/host/plain_file.h"
#include "platform/text/c_format.h"
#include "platform/text/cp1252.h"

namespace rumo {

// Holds the rules behind the yoke parameters, the edits of the single-load list and the parameter
// file. A read starts from the defaults, overwrites them line by line, replaces values outside
// their ranges and collects the loads with notes on what was dropped; the writer produces the same
// layout. The file has no keys, only line numbers and columns, so yoke_params_text and
// yoke_params_parse must change together. A load stores its case as an index into this table:
// index 0 is load case 2, index 7 is load case 9.
const char* const kYokeLoadCaseTexts[8] = {"2 ständige Last",
                                           "3 Schnee",
                                           "4 Wind +y",
                                           "5 Wind -y",
                                           "6 Wind +x",
                                           "7 Wind -x",
                                           "8 Ausnahmelast (e.L.)",
                                           "9 Err.+Instandhaltung"};

void yoke_params_defaults(YokeParams& p) {
    // Load factors 0 to 3, the three line loads and the steel values except the plastic limit are
    // not set here; they keep what the caller had in p.
    p.type_name.clear();
    p.length_text.clear();
    p.steel_name.clear();
    p.factor_mode = 0;
    p.extra_unit_cases = 0;
    p.snow_choice = 0;
    p.wind_choice = 0;
    p.ex_left = 50;
    p.ex_right = 50;
    p.c_left = 0;
    p.c_right = 0;
    p.site_height = 300.0;
    p.load_factors[4] = 1.0;
    p.load_factors[5] = 0.8;
    p.load_factors[6] = 0.6;
    p.load_factors[7] = 1.5;
    p.plastic_limit = 2.0;
}

double yoke_snow_pressure(int choice) {
    // Any choice other than 1 counts as the lower pressure.
    return choice == 1 ? 1.25 : 0.90;
}

double yoke_wind_pressure(int choice) {
    return choice == 2 ? 1.30 : choice == 1 ? 1.10 : 0.90;
}

// Derives load factors and line loads from the factor mode and the catalogue's line loads. In
// YOKE_FREE nothing changes, so the user's own values survive, and load factor 4 is left alone in
// each mode.
void yoke_apply_rule(YokeParams& p, const YokeLineLoads& cat) {
    const double s = yoke_snow_pressure(p.snow_choice);
    const double w = yoke_wind_pressure(p.wind_choice);
    auto& f = p.load_factors;
    if (p.factor_mode == YOKE_AB_EBV) {
        f[0] = f[1] = f[2] = f[3] = 1.3;
        f[5] = 0.0;
        f[6] = 0.65;
        f[7] = 1.5;
        // The catalogue value is divided by 1000 and scaled from the base pressure 0.9 to the
        // chosen one: 900 with snow choice 1 gives 0.9 * 1.25 / 0.9 = 1.25, with choice 0 it stays
        // 0.9.
        p.snow_line_load = cat.p[0] / 1000.0 * s / 0.9;
        p.wind_line_load_1 = cat.p[1] / 1000.0 * w / 0.9;
        p.wind_line_load_2 = cat.p[2] / 1000.0 * w / 0.9;
    } else if (p.factor_mode == YOKE_CODE || p.factor_mode == YOKE_CODE_ACTIONS) {
        f[0] = f[1] = 1.35;
        f[2] = f[3] = 1.5;
        // A site at 300 gives 1 - 60/300 = 0.8 and one at 120 gives 0.5. The lower bound of 60
        // keeps the factor from going negative and avoids a division by zero at height 0.
        f[5] = 1 - 60 / std::max(60.0, p.site_height);
        f[6] = 0.6;
        f[7] = 1.5;
        p.snow_line_load = cat.p[0] / 1000.0 * s / 0.9;
        // The code modes take wind from entries 3 and 4, YOKE_AB_EBV from 1 and 2; snow comes from
        // entry 0 in both.
        p.wind_line_load_1 = cat.p[3] / 1000.0 * w / 0.9;
        p.wind_line_load_2 = cat.p[4] / 1000.0 * w / 0.9;
    }
}

YokeView yoke_view(int mode) {
    YokeView v;
    // Fields that yoke_apply_rule computes are open for editing only in YOKE_FREE, where it leaves
    // them alone. The height shows in the two modes whose factor 5 depends on it.
    v.factors_shown = mode != YOKE_CODE_ACTIONS;
    v.factors_editable = mode == YOKE_FREE;
    v.loads_editable = mode == YOKE_FREE;
    v.height_visible = mode == YOKE_CODE || mode == YOKE_CODE_ACTIONS;
    v.extra_box_visible = mode != YOKE_CODE_ACTIONS;
    v.rule_radios_visible = mode != YOKE_FREE;
    return v;
}

namespace {

int clamp_cur(const YokeLoadList& l, int cur) {
    // The empty list needs its own case, because std::clamp with an upper bound of -1 below the
    // lower bound 0 is undefined.
    return l.loads.empty() ? 0 : std::clamp(cur, 0, static_cast<int>(l.loads.size()) - 1);
}

template <class Less>
void exchange_sort(YokeLoadList& l, Less less) {
    const size_t n = l.loads.size();
    // Written as i + 1 < n because n - 1 would wrap around for an empty list. The sort is not
    // stable: loads that compare equal can change their order.
    for (size_t i = 0; i + 1 < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
            if (less(l.loads[j], l.loads[i])) std::swap(l.loads[i], l.loads[j]);
}

}  // namespace

void yoke_list_insert(YokeLoadList& l) {
    if (static_cast<int>(l.loads.size()) >= YOKE_MAX_LOADS) return;
    l.cur = clamp_cur(l, l.cur);
    // A new load starts as a copy of the current one, or with default values in an empty list.
    const YokeLoad copy = l.loads.empty() ? YokeLoad{} : l.loads[static_cast<size_t>(l.cur)];
    // Inserted before the current load, so cur now points at the copy and the original follows it.
    l.loads.insert(l.loads.begin() + l.cur, copy);
}

void yoke_list_append(YokeLoadList& l) {
    if (static_cast<int>(l.loads.size()) >= YOKE_MAX_LOADS) return;
    l.cur = clamp_cur(l, l.cur);
    const YokeLoad copy = l.loads.empty() ? YokeLoad{} : l.loads[static_cast<size_t>(l.cur)];
    l.loads.push_back(copy);
    // Unlike an insert, an append moves the selection to the new last load.
    l.cur = static_cast<int>(l.loads.size()) - 1;
}

void yoke_list_remove(YokeLoadList& l) {
    if (l.loads.empty()) return;
    l.cur = clamp_cur(l, l.cur);
    l.loads.erase(l.loads.begin() + l.cur);
    // Removing the last of three loads leaves cur at 2, which is pulled back to 1; an emptied list
    // gives 0.
    l.cur = clamp_cur(l, l.cur);
}

void yoke_list_clear(YokeLoadList& l) {
    l.loads.clear();
    l.cur = 0;
}

void yoke_list_up(YokeLoadList& l) {
    l.cur = clamp_cur(l, l.cur);
    if (l.cur < 1) return;
    std::swap(l.loads[static_cast<size_t>(l.cur)], l.loads[static_cast<size_t>(l.cur - 1)]);
    // The selection travels with the moved load, so repeated calls carry the same load further up.
    --l.cur;
}

void yoke_list_down(YokeLoadList& l) {
    l.cur = clamp_cur(l, l.cur);
    // Also covers the empty list, where cur is 0 and the size is 0.
    if (l.cur + 1 >= static_cast<int>(l.loads.size())) return;
    std::swap(l.loads[static_cast<size_t>(l.cur)], l.loads[static_cast<size_t>(l.cur + 1)]);
    ++l.cur;
}

void yoke_list_sort_by_case(YokeLoadList& l) {
    exchange_sort(l, [](const YokeLoad& a, const YokeLoad& b) {
        // The position decides between loads of the same case; the sort by position uses the case
        // in the same way.
        return a.load_case != b.load_case ? a.load_case < b.load_case : a.ex < b.ex;
    });
}

void yoke_list_sort_by_ex(YokeLoadList& l) {
    exchange_sort(l, [](const YokeLoad& a, const YokeLoad& b) {
        return a.ex != b.ex ? a.ex < b.ex : a.load_case < b.load_case;
    });
}

std::string yoke_list_line(int i, const YokeLoad& load, const std::string& case_text) {
    std::string line = format_c("%i\t%s\t", i + 1, case_text.c_str());
    for (const char c : format_c("%5i", load.ex)) {
        // Each blank or minus takes two characters where a digit takes one: 50 is formatted as
        // three blanks and "50" and ends up as six blanks and "50"; -50 gets four blanks, one more
        // and "-50".
        if (c == ' ' || c == '-') line += ' ';
        line += c;
    }
    return line;
}

MateRecord yoke_material(YokeParams& p, MateRecord record, bool found) {
    // Without a stored record the material is built from the dialog's steel values; a record that
    // was found keeps its own.
    if (!found) {
        set_field_text(record.name, sizeof record.name, p.steel_name);
        record.kind = 1;
        record.E = p.steel_e;
        record.G = p.steel_g;
        record.gamma = p.steel_gamma;
        record.gamma_m = p.steel_gamma_m;
        record.alpha_t = p.steel_alpha_t;
        record.strength[0] = p.steel_fyk;
    }
    record.nr = 1;
    // The plastic limit comes from the parameters even when the record was found.
    record.extra1 = p.plastic_limit;
    // Copied back so that parameters and record agree: a found record overwrites the dialog's
    // steel values, otherwise they return unchanged.
    p.steel_e = record.E;
    p.steel_g = record.G;
    p.steel_gamma = record.gamma;
    p.steel_gamma_m = record.gamma_m;
    p.steel_alpha_t = record.alpha_t;
    p.steel_fyk = record.strength[0];
    return record;
}

std::vector<int> yoke_loads_outside(const std::vector<YokeLoad>& loads, int length_mm) {
    std::vector<int> out;
    for (size_t i = 0; i < loads.size(); ++i)
        if (loads[i].ex < 0 || loads[i].ex > length_mm) out.push_back(static_cast<int>(i));
    return out;
}

std::filesystem::path yoke_params_path() {
    const auto dpf = host_get("file/dpf");
    if (!dpf || dpf->empty()) return {};
    // The ending is added to the name as text, not as a path element: "a.dpf" becomes "a.dpf.gen".
    return std::filesystem::path(*dpf + ".gen");
}

namespace {

// A text line bounded to the parameter's field.
std::string field_line(std::string_view line, const char* what, std::vector<std::string>& notes) {
    if (line.size() <= YOKE_TEXT_MAX) return std::string(line);
    notes.push_back(
        format_c(gen_translate_format("%s ist länger als %i Zeichen und wurde gekürzt.").c_str(),
                 what, static_cast<int>(YOKE_TEXT_MAX)));
    return std::string(line.substr(0, YOKE_TEXT_MAX));
}

void read_doubles(std::string_view line, std::initializer_list<double*> into) {
    // A line that is too short or turns unreadable leaves the remaining values as they were before
    // the read.
    YokeScanner scan(line);
    for (double* d : into)
        if (!scan.next_double(*d)) return;
}

// Values the dialog could never hold fall back to what the reader started with; the ranges also
// keep every value inside its column of the file, so that what is written reads back the same.
// Returns the number of values replaced.
int sanitise(YokeParams& p, const YokeParams& start) {
    int replaced = 0;
    const auto in = [&replaced](int32_t& v, int lo, int hi, int32_t fallback) {
        if (v < lo || v > hi) {
            v = fallback;
            ++replaced;
        }
    };
    in(p.factor_mode, 0, 3, start.factor_mode);
    in(p.extra_unit_cases, 0, 1, start.extra_unit_cases);
    in(p.snow_choice, 0, 1, start.snow_choice);
    in(p.wind_choice, 0, 2, start.wind_choice);
    in(p.ex_left, 0, 40000, start.ex_left);
    in(p.ex_right, 0, 40000, start.ex_right);
    const auto real = [&replaced](double& v, double lo, double hi, double fallback) {
        // Negated on purpose of the comparison: nan fails both tests and so falls back too,
        // whereas v < lo || v > hi would let it pass.
        if (!(v >= lo && v <= hi)) {
            v = fallback;
            ++replaced;
        }
    };
    // The lower bound -1 stays above the mark -2 that the parser uses for a missing value, so that
    // mark has to be resolved before this call.
    real(p.c_left, -1, 1e15, start.c_left);
    real(p.c_right, -1, 1e15, start.c_right);
    real(p.site_height, 0, 5000, start.site_height);
    real(p.snow_line_load, -999.999, 999.999, start.snow_line_load);
    real(p.wind_line_load_1, -999.999, 999.999, start.wind_line_load_1);
    real(p.wind_line_load_2, -999.999, 999.999, start.wind_line_load_2);
    for (size_t i = 0; i < p.load_factors.size(); ++i)
        real(p.load_factors[i], 0, 10, start.load_factors[i]);
    real(p.steel_e, 0, 9999999, start.steel_e);
    real(p.steel_g, 0, 9999999, start.steel_g);
    real(p.steel_gamma, 0, 9999, start.steel_gamma);
    real(p.steel_gamma_m, 0, 9999, start.steel_gamma_m);
    real(p.steel_alpha_t, 0, 99, start.steel_alpha_t);
    real(p.plastic_limit, 0, 999.9, start.plastic_limit);
    real(p.steel_fyk, 0, 99999, start.steel_fyk);
    return replaced;
}

// A load the dialog can hold, each value inside its column of the file.
bool load_in_range(const int (&v)[5], const double (&f)[3]) {
    const auto within = [](double x, double lo, double hi) { return x >= lo && x <= hi; };
    // The first value is an index into the eight case texts. The comparisons are false for nan, so
    // a force of "nan" is refused as well.
    return within(v[0], 0, 7) && within(v[1], 0, 3) && within(v[2], -40000, 40000) &&
           within(v[3], -999999, 9999999) && within(v[4], -5000, 5000) &&
           within(f[0], -1000, 1000) && within(f[1], -1000, 1000) && within(f[2], -1000, 1000);
}

// A load line as the writer makes it: five integers in columns of 4, 4, 8, 8, 8 characters, then
// three numbers of three decimals each. A force of 1000 fills its column and one of -1000 runs
// over it, so the numbers are told apart by their decimals, not by blanks or columns.
bool read_load_columns(std::string_view line, int (&v)[5], double (&f)[3]) {
    constexpr size_t widths[5] = {4, 4, 8, 8, 8};
    size_t at = 0;
    for (size_t i = 0; i < 5; ++i) {
        // The five integer columns take the first 32 characters; a shorter line cannot come from
        // the writer.
        if (line.size() < at + widths[i]) return false;
        YokeScanner cell(line.substr(at, widths[i]));
        // A cell must hold one integer and blanks; digits cut off at a column edge may still pass,
        // which is why the decimals are checked as well.
        if (!cell.next_int(v[i]) || cell.rest().find_first_not_of(' ') != std::string_view::npos)
            return false;
        at += widths[i];
    }
    for (double& x : f) {
        // Each number ends three characters after its point: "   0.0001000.000-1000.000" splits
        // into 0.000, 1000.000 and -1000.000.
        const size_t dot = line.find('.', at);
        if (dot == std::string_view::npos || line.size() < dot + 4) return false;
        YokeScanner cell(line.substr(at, dot + 4 - at));
        // Text left in the cell means another layout: "1.5 2.25" gives the cell "1.5 2", which
        // leaves " 2", so the line goes to the free reading.
        if (!cell.next_double(x) || !cell.rest().empty()) return false;
        at = dot + 4;
    }
    return line.substr(at).find_first_not_of(" \t") == std::string_view::npos;
}

// A load line written by hand: the values separated by blanks.
bool read_load_free(std::string_view line, int (&v)[5], double (&f)[3]) {
    YokeScanner scan(line);
    // Needs all five integers and three numbers; whatever follows them on the line is ignored.
    if (scan.ints(v, 5) < 5) return false;
    for (double& x : f)
        if (!scan.next_double(x)) return false;
    return true;
}

}  // namespace

YokeParamsRead yoke_params_parse(std::string_view text, YokeParams& p) {
    YokeParamsRead r;
    r.found = true;
    yoke_params_defaults(p);
    // Taken after the defaults, so it also holds the caller's values for the fields the defaults
    // leave alone; these are the fallbacks in sanitise.
    const YokeParams start = p;
    p.c_right = -2;
    int line_no = 0;
    int load_lines = 0;
    int refused = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        ++line_no;
        YokeScanner scan(line);
        switch (line_no) {
            case 1:
                p.type_name = field_line(line, "Jochtyp", r.notes);
                break;
            case 2:
                p.length_text = field_line(line, "Länge", r.notes);
                break;
            case 3: {
                int32_t* ints1[] = {&p.ex_left, &p.ex_right, &p.factor_mode};
                double* doubles[] = {&p.c_left, &p.c_right, &p.site_height};
                int32_t* ints2[] = {&p.extra_unit_cases, &p.snow_choice, &p.wind_choice};
                // The first value that cannot be read stops the whole chain, so later fields keep
                // their defaults instead of taking values that belong to others.
                bool ok = true;
                for (int32_t* v : ints1) ok = ok && scan.next_int(*v);
                for (double* v : doubles) ok = ok && scan.next_double(*v);
                for (int32_t* v : ints2) ok = ok && scan.next_int(*v);
                break;
            }
            case 4:
                read_doubles(line, {&p.snow_line_load, &p.wind_line_load_1, &p.wind_line_load_2});
                break;
            case 5: {
                auto& f = p.load_factors;
                read_doubles(line, {&f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6], &f[7]});
                break;
            }
            case 6:
                p.steel_name = field_line(line, "Stahl", r.notes);
                break;
            case 8:
                read_doubles(line, {&p.steel_e, &p.steel_g, &p.steel_gamma, &p.steel_gamma_m,
                                    &p.steel_alpha_t, &p.plastic_limit});
                break;
            case 9:
                read_doubles(line, {&p.steel_fyk});
                break;
            case 7:
            // The writer puts the number of loads here, but it is not used: the loads are counted
            // from the lines that follow.
            case 10:
                break;
            default: {
                // Blank lines are neither loads nor refused ones.
                if (line.find_first_not_of(" \t") == std::string_view::npos) break;
                ++load_lines;
                // Lines beyond the limit are counted but not read, so the note after the loop can
                // give their number.
                if (static_cast<int>(r.loads.size()) >= YOKE_MAX_LOADS) break;
                YokeLoad l;
                int v[5] = {};
                double f[3] = {};
                // The column reading must come first: the free one would take "0.0001000.000" as
                // 0.0001 and then .000. It overwrites whatever a failed column reading left in v
                // and f.
                if (!read_load_columns(line, v, f) && !read_load_free(line, v, f)) {
                    ++refused;
                    break;
                }
                if (!load_in_range(v, f)) {
                    ++refused;
                    break;
                }
                l.load_case = v[0];
                l.point = v[1];
                l.ex = v[2];
                l.spare = v[3];
                l.ez = v[4];
                l.fx = f[0];
                l.fy = f[1];
                l.fz = f[2];
                r.loads.push_back(l);
            }
        }
    }
    // A line 3 of four values, or none at all: bearing B springs like bearing A.
    if (p.c_right == -2) p.c_right = p.c_left;
    // One note covers all replaced values, however many there are.
    if (sanitise(p, start) > 0)
        r.notes.push_back(
            gen_translate("Werte außerhalb ihres Bereichs wurden durch die Vorgaben ersetzt."));
    if (refused > 0)
        r.notes.push_back(format_c(
            gen_translate_format("%i Einzellasten sind unlesbar und wurden ausgelassen.").c_str(),
            refused));
    // Refused lines are subtracted, so the note appears only when more loads remained than the
    // list takes.
    if (load_lines - refused > YOKE_MAX_LOADS)
        r.notes.push_back(format_c(
            gen_translate_format("Die Datei enthält %i Einzellasten; nur die ersten %i wurden "
                                 "übernommen.")
                .c_str(),
            load_lines - refused, YOKE_MAX_LOADS));
    return r;
}

YokeParamsRead yoke_params_load(const std::filesystem::path& path, YokeParams& p) {
    // The longest sound file is ten short lines and 1000 load lines; a few MB is no such file.
    constexpr std::uintmax_t kMax = 8u << 20;
    std::string text, why;
    const PlainRead read =
        path.empty() ? PlainRead::missing : read_plain_file(path, kMax, text, why);
    if (read == PlainRead::ok) return yoke_params_parse(text, p);
    // A failed read still leaves usable parameters. A missing file or an empty path gives no note,
    // since a position without saved yoke parameters is a normal case.
    yoke_params_defaults(p);
    YokeParamsRead r;
    if (read != PlainRead::missing)
        r.notes.push_back(
            format_c(
                gen_translate_format("Die Jochparameter %s können nicht gelesen werden:").c_str(),
                path.c_str()) +
            "\n" + why + "\n" + gen_translate("Es gelten die Vorgaben."));
    return r;
}

namespace {

std::string one_line(const std::string& s) {
    std::string out = s;
    // A line break inside a name would shift the lines after it, and the parser goes by line
    // number.
    std::replace(out.begin(), out.end(), '\n', ' ');
    std::replace(out.begin(), out.end(), '\r', ' ');
    return out;
}

}  // namespace

std::string yoke_params_text(const YokeParams& p, const std::vector<YokeLoad>& loads) {
    std::string t;
    t += one_line(p.type_name) + "\n";
    t += one_line(p.length_text) + "\n";
    t += format_c("%8i%8i%8i%16.5e%16.5e%8.1lf%8i%8i%8i\n", p.ex_left, p.ex_right, p.factor_mode,
                  p.c_left, p.c_right, p.site_height, p.extra_unit_cases, p.snow_choice,
                  p.wind_choice);
    // -999.999 fills its column of eight exactly; its minus sign still separates it from the
    // number before.
    t += format_c("%8.3lf%8.3lf%8.3lf\n", p.snow_line_load, p.wind_line_load_1, p.wind_line_load_2);
    for (const double f : p.load_factors) t += format_c("%8.3lf", f);
    t += "\n";
    t += one_line(p.steel_name) + "\n";
    t += "0\n";
    t += format_c("%8.0lf%8.0lf%8.2lf%8.2lf%10.6lf%6.1lf\n", p.steel_e, p.steel_g, p.steel_gamma,
                  p.steel_gamma_m, p.steel_alpha_t, p.plastic_limit);
    t += format_c("%8.2lf\n", p.steel_fyk);
    // The count line and the loop share this bound, so the number written matches the load lines.
    const size_t n = std::min(loads.size(), static_cast<size_t>(YOKE_MAX_LOADS));
    t += format_c("%i\n", static_cast<int>(n));
    for (size_t i = 0; i < n; ++i) {
        const YokeLoad& l = loads[i];
        // The widths 4, 4, 8, 8, 8 and the three decimals are what read_load_columns relies on.
        t += format_c("%4i%4i%8i%8i%8i%8.3lf%8.3lf%8.3lf\n", l.load_case, l.point, l.ex, l.spare,
                      l.ez, l.fx, l.fy, l.fz);
    }
    return t;
}

std::string yoke_params_save(const std::filesystem::path& path, const YokeParams& p,
                             const std::vector<YokeLoad>& loads) {
    if (path.empty()) return gen_translate("Die Position hat keinen Dateinamen.");
    AtomicFile file(path);
    // The chain stops at the first failure, so commit runs only after the whole text was written.
    // An empty result means success.
    if (!file.ok() || !file.write(yoke_params_text(p, loads)) || !file.commit())
        return gen_translate("Die Jochparameter konnten nicht gespeichert werden:") + "\n" +
               path.string() + (file.error().empty() ? "" : "\n" + file.error());
    return {};
}

}  // namespace rumo
