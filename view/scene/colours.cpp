// The colour table and its display lists; see colours.h.
#include "view/scene/colours.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>

#include "platform/host/host.h"
#include "platform/text/c_format.h"
#include "view/camera.h"
#include "view/scene/scene_settings.h"

namespace rumo {

// Each row holds name, default percentages, colour number, flags and group. The row index and the
// number differ: "Markierung 1" is row 5 but number 28. Lists and stored settings go by number, so
// rows can be reordered for display without changing either, while numbers must stay unique within
// 0 to 49.
const ColourEntry g_colour_table[COLOUR_COUNT] = {
    {"Hintergrund", "100,100,100,100,", 0, 5, 0},
    {"Beleuchtung", " 20, 20, 20,100,", 1, 1, 0},
    {"Lichtquelle", " 50, 50, 50,100,", 2, 1, 0},
    {"Reflexion", " 50, 50, 50,100,", 3, 1, 0},
    {"Lichtposition", "  0,  0,  0,100,", 4, 0, 0},
    {"Markierung 1", "100,  0,  0,100,", 28, 1, 1},
    {"Markierung 2", "100, 50,  0,100,", 29, 1, 1},
    {"X-Achse", " 50,  0,  0,100,", 32, 1, 1},
    {"Y-Achse", "  0, 50,  0,100,", 33, 1, 1},
    {"Z-Achse", "  0,  0, 50,100,", 34, 1, 1},
    {"Ko.-System", "  0, 50,  0,100,", 5, 1, 2},
    {"Knoten", "  0, 25, 75,100,", 6, 1, 2},
    {"Kopplungen", " 50,  0,100,100,", 7, 1, 2},
    {"Stäbe", " 30, 30, 30,100,", 8, 1, 2},
    {"Wegfedern", "  0, 40, 60,100,", 9, 1, 2},
    {"Drehfedern.", " 40, 40, 60,100,", 10, 1, 2},
    {"Stabgelenke", "  0,100,  0,100,", 11, 1, 2},
    {"Koppelgelenke", " 50,100, 50,100,", 12, 1, 2},
    {"HVH, Rohre", " 50, 50, 90,100,", 13, 3, 3},
    {"dünnwandig", " 40, 60, 80,100,", 14, 3, 3},
    {"dickwandig", " 60, 60, 40,100,", 15, 3, 3},
    {"stat. Werte", " 30, 60, 30,100,", 16, 3, 3},
    {"Zwängungen", "  0, 50, 50,100,", 23, 3, 4},
    {"Einzellasten", " 50,  0, 50,100,", 24, 3, 4},
    {"Streckenlasten", " 50, 20,  0,100,", 25, 3, 4},
    {"Temperatur", "  0, 20, 50,100,", 26, 3, 4},
    {"Vorverformung", "  0, 50, 50,100,", 27, 3, 4},
    {"max/pos", "  0, 25, 75, 30,", 18, 9, 5},
    {"min/neg", " 75, 20, 20, 30,", 19, 9, 5},
    {"max/pos Wert", "  0,  0, 80,100,", 30, 3, 5},
    {"min/neg Wert", " 50,  0,  0,100,", 31, 3, 5},
    {"verf. System", " 50,  0,  0,100,", 17, 3, 5},
    {"aus Sigma", " 50, 75,  0, 35,", 40, 9, 6},
    {"aus Tau", " 50,100, 50, 35,", 41, 9, 6},
    {"aus Sigma.V", "  0, 75,  0, 35,", 42, 9, 6},
    {"plastisch", "  0,  0, 75, 35,", 43, 9, 6},
    {"Überschreitung", "100,  0,  0, 35,", 44, 9, 6},
    {"Längsbew.", "  0, 50, 50, 35,", 45, 9, 7},
    {"Schubbew. Mx", " 70, 30, 30, 35,", 48, 9, 7},
    {"Schubbew. Vm", " 30, 70, 30, 35,", 46, 9, 7},
    {"Schubbew. Vn", " 30, 30, 70, 35,", 47, 9, 7},
    {"", "  0,  0,  0,100,", 20, -1, 0},
    {"", "  0,  0,  0,100,", 21, -1, 0},
    {"", "  0,  0,  0,100,", 22, -1, 0},
    {"", "  0,  0,  0,100,", 35, -1, 0},
    {"", "  0,  0,  0,100,", 36, -1, 0},
    {"", "  0,  0,  0,100,", 37, -1, 0},
    {"", "  0,  0,  0,100,", 38, -1, 0},
    {"", "  0,  0,  0,100,", 39, -1, 0},
    {"", "  0,  0,  0,100,", 49, -1, 0},
};

namespace {

// Indexed by the group field of the table; COL_GROUP_NAME checks its argument against these eight
// entries.
const char* const kGroupNames[8] = {"Umgebung",    "Info",       "System",     "Querschnitte",
                                    "Belastungen", "Ergebnisse", "Ausnutzung", "Bemessung"};

using Values = std::array<int, 4>;
// Percentages by table row, not by colour number. Until COL_DEFAULTS or COL_LOAD runs, each colour
// is opaque white.
std::array<Values, COLOUR_COUNT> g_values = [] {
    std::array<Values, COLOUR_COUNT> v{};
    for (auto& row : v) row = {100, 100, 100, 100};
    return v;
}();

bool has_flag(int row, int flag) {
    const int f = g_colour_table[row].flags;
    // Unnamed rows carry -1, which has all bits set, so without the first test they would seem to
    // have each flag.
    return f != COLOUR_ROW_UNNAMED && (f & flag) != 0;
}

int row_of_number(int number) {
    for (int i = 0; i < COLOUR_COUNT; ++i)
        if (g_colour_table[i].number == number) return i;
    return -1;
}

// Reads up to four integers separated by commas and blanks into `v`; stops at the first text
// that is not a number, leaving the rest of `v` as it was. Values are limited to 0..100.
int parse_values(const char* text, Values& v) {
    // The count goes from 0 to 4. "30,x" changes only the first value and returns 1. The comma is
    // optional, so "10 20" also gives two numbers.
    int count = 0;
    const char* p = text;
    const char* end = text + std::char_traits<char>::length(text);
    while (count < 4) {
        while (p < end && *p == ' ') ++p;
        int x = 0;
        const auto [next, ec] = std::from_chars(p, end, x);
        // from_chars skips no blanks, hence the loop before it, and it also reports a number too
        // large for int as an error, which ends the reading.
        if (ec != std::errc{}) break;
        v[count++] = std::clamp(x, 0, 100);
        p = next;
        while (p < end && *p == ' ') ++p;
        if (p < end && *p == ',') ++p;
    }
    return count;
}

Values defaults_of(int row) {
    // Black and opaque is what remains where a default text has too few numbers.
    Values v = {0, 0, 0, 100};
    parse_values(g_colour_table[row].defaults, v);
    return v;
}

// One percentage shared by the rows flagged COLOUR_TRANSPARENT, in place of an alpha of their own.
int transparency() {
    return std::clamp<int>(scene_draw_settings()[DRAW_TRANSPARENCY], 0, 100);
}

// What each colour list sets when it sets nothing but a colour (colour numbers 0 and 5 to 49).
struct ListColour {
    // False until the list is compiled, and for the lists that set light or material instead of a
    // colour.
    bool plain = false;
    float rgba[4] = {0, 0, 0, 1};
};
// Indexed by colour number, unlike g_values. It mirrors what the GL lists hold, including a
// frame's alpha and redirections, so the colour can be read without running the list.
std::array<ListColour, COLOUR_COUNT> g_list_colours;
// Counts the changes of the colours' values (not the passing alpha of a frame or a redirection).
int g_colour_generation = 0;

void note_list_colour(int number, float r, float g, float b, float a) {
    if (number < 0 || number >= COLOUR_COUNT) return;
    g_list_colours[number] = {true, {r, g, b, a}};
}

// Compiles the list of one row; `alpha_override` in 0..1 replaces the alpha of plain colours.
void compile_row(int row, const Values& v, float alpha_override = -1) {
    const int number = g_colour_table[row].number;
    const float r = static_cast<float>(v[0]) / 100, g = static_cast<float>(v[1]) / 100;
    const float b = static_cast<float>(v[2]) / 100, a = static_cast<float>(v[3]) / 100;
    const GLfloat rgba[4] = {r, g, b, a};
    // Cleared first, because the cases for light and material never call note_list_colour; the
    // plain cases set it again.
    if (number >= 0 && number < COLOUR_COUNT) g_list_colours[number].plain = false;
    // GL_COMPILE only records the calls and replaces the earlier list of that name. A GL context
    // must be current, and nothing changes on screen until the list is called.
    glNewList(static_cast<GLuint>(COLOUR_LIST_BASE + number), GL_COMPILE);
    switch (number) {
        case 0:  // a colour that stands out against the background
            // Halving before subtracting keeps the result within 0.5 to 1: a white background
            // gives mid grey, a black one gives white.
            glColor3f(1 - r / 2, 1 - g / 2, 1 - b / 2);
            note_list_colour(number, 1 - r / 2, 1 - g / 2, 1 - b / 2, 1);
            break;
        case 1:
            glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, rgba);
            glLightfv(GL_LIGHT0, GL_AMBIENT, rgba);
            break;
        case 2:
            glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, rgba);
            glLightfv(GL_LIGHT0, GL_DIFFUSE, rgba);
            break;
        case 3: {
            glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, rgba);
            const int m = std::max({v[0], v[1], v[2]});
            // The strongest component sets the highlight: 50 gives 50 * 1.28 = 64, and the range 0
            // to 128 is just what GL accepts for shininess.
            glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, static_cast<float>(100 - m) * 1.28f);
            break;
        }
        case 4: {
            // The percentages are fractions of ten model radii. The radius is fixed in the list at
            // this moment, so the list must be compiled again after the model size changes.
            const float s = static_cast<float>(10 * g_camera.model_radius);
            // The fourth value is GL's w: 1 places the light at a point, 0 would make it a
            // direction.
            const GLfloat pos[4] = {r * s, g * s, b * s, a};
            glLightfv(GL_LIGHT0, GL_POSITION, pos);
            break;
        }
        default:
            // Only here does the override count; the background contrast, light and material lists
            // ignore it.
            glColor4f(r, g, b, alpha_override >= 0 ? alpha_override : a);
            note_list_colour(number, r, g, b, alpha_override >= 0 ? alpha_override : a);
    }
    glEndList();
}

void compile_all(float alpha_override = -1) {
    for (int i = 0; i < COLOUR_COUNT; ++i) compile_row(i, g_values[i], alpha_override);
}

}  // namespace

int colour_generation() {
    return g_colour_generation;
}

bool colour_list_rgba(int number, float out[4]) {
    // Leaves `out` untouched when the list is not compiled or sets light or material.
    if (number < 0 || number >= COLOUR_COUNT || !g_list_colours[number].plain) return false;
    std::copy(std::begin(g_list_colours[number].rgba), std::end(g_list_colours[number].rgba), out);
    return true;
}

// Gives the stored values, not what the list sets. For number 0 with a white background this
// returns 1, 1, 1, while colour_list_rgba returns 0.5, 0.5, 0.5.
bool colour_rgba(int number, float out[4]) {
    const int row = row_of_number(number);
    if (row < 0) return false;
    for (int k = 0; k < 4; ++k) out[k] = static_cast<float>(g_values[row][k]) / 100;
    return true;
}

// The meaning of `b` depends on the operation: a table row, a colour number, a percentage or a
// group. Operations that compile lists need a current GL context. A failed lookup mostly returns
// -1, but COL_REDIRECT and COL_GROUP_NAME answer 0.
int gl_colours(int op, int b, int* values, std::string* text) {
    const bool row_ok = b >= 0 && b < COLOUR_COUNT;
    switch (op) {
        case COL_COMPILE:
            compile_all();
            return 0;
        case COL_DEFAULTS:
            ++g_colour_generation;
            for (int i = 0; i < COLOUR_COUNT; ++i) {
                g_values[i] = defaults_of(i);
                // The shared setting takes precedence over the alpha in the table, so resetting
                // the colours does not reset the transparency.
                if (has_flag(i, COLOUR_TRANSPARENT)) g_values[i][3] = transparency();
            }
            compile_all();
            return 0;
        case COL_LOAD:
            ++g_colour_generation;
            for (int i = 0; i < COLOUR_COUNT; ++i) {
                // A stored text that holds fewer than four numbers keeps the defaults of the rest.
                Values v = defaults_of(i);
                char key[16];
                // Two digits, so number 5 is read from "getp/col05"; COL_SAVE must use the same
                // numbering after its own prefix.
                std::snprintf(key, sizeof key, "getp/col%.2i", g_colour_table[i].number);
                if (const auto stored = host_get(key); stored && !stored->empty())
                    parse_values(stored->c_str(), v);
                // A stored alpha counts only for rows flagged as having their own; others become
                // opaque whatever the text says.
                if (!has_flag(i, COLOUR_OWN_ALPHA) && !has_flag(i, COLOUR_TRANSPARENT)) v[3] = 100;
                if (has_flag(i, COLOUR_TRANSPARENT)) v[3] = transparency();
                g_values[i] = v;
            }
            compile_all();
            return 0;
        case COL_SET_ROW:
            ++g_colour_generation;
            if (!row_ok || !values) return -1;
            // The light position lies on either side of the eye: its x, y, z run from -100.
            for (int k = 0; k < 4; ++k)
                g_values[b][k] =
                    std::clamp(values[k], k < 3 && g_colour_table[b].flags == 0 ? -100 : 0, 100);
            // Only this row's list is rebuilt; the others keep what they hold, including an alpha
            // set for the frame.
            compile_row(b, g_values[b]);
            return 0;
        case COL_SAVE:
            for (int i = 0; i < COLOUR_COUNT; ++i) {
                char key[16], value[64];
                std::snprintf(key, sizeof key, "setp/col%.2i", g_colour_table[i].number);
                const Values& v = g_values[i];
                // Same comma-separated form as the defaults in the table, with the closing comma.
                std::snprintf(value, sizeof value, "%4i,%4i,%4i,%4i,", v[0], v[1], v[2], v[3]);
                host_set(key, value);
            }
            return 0;
        case COL_ROW_NAME:
            if (!row_ok) return -1;
            if (text) {
                const ColourEntry& e = g_colour_table[b];
                *text = (*scene_test_flags() & TEST_COLOUR_NUMBERS)
                            ? format_c("%.2i %s", e.number, e.name)
                            : std::string(e.name);
            }
            if (values) values[0] = g_colour_table[b].group;
            // Unnamed rows return their flags of -1, the same answer as a row outside the table,
            // so a caller listing the colours can skip both alike.
            return g_colour_table[b].flags;
        case COL_ROW_VALUES:
            if (!row_ok) return -1;
            if (values) std::copy(g_values[b].begin(), g_values[b].end(), values);
            return g_colour_table[b].flags;
        case COL_ALPHA_ALL:
            // 30 draws all plain colours at alpha 0.3; 100 or more, or a negative number, brings
            // back their own alpha. g_values and the generation stay as they are. Compiling all
            // lists also ends any redirection.
            compile_all(b < 100 ? static_cast<float>(b) / 100 : -1);
            return 0;
        case COL_NUMBER_VALUES: {
            const int row = row_of_number(b);
            if (row < 0) return -1;
            if (values) std::copy(g_values[row].begin(), g_values[row].end(), values);
            return g_colour_table[row].flags;
        }
        case COL_REDIRECT: {
            const int target = row_of_number(b);
            const int source = values ? row_of_number(values[0]) : -1;
            if (target < 0 || source < 0) return 0;
            // The list of number b gets the plain colour of the source row.
            const Values& v = g_values[source];
            // Only the list changes, not g_values, so the redirection lasts until the target row
            // is compiled again.
            glNewList(static_cast<GLuint>(COLOUR_LIST_BASE + b), GL_COMPILE);
            glColor4f(static_cast<float>(v[0]) / 100, static_cast<float>(v[1]) / 100,
                      static_cast<float>(v[2]) / 100, static_cast<float>(v[3]) / 100);
            glEndList();
            note_list_colour(b, static_cast<float>(v[0]) / 100, static_cast<float>(v[1]) / 100,
                             static_cast<float>(v[2]) / 100, static_cast<float>(v[3]) / 100);
            return 0;
        }
        case COL_RGB: {
            const int row = row_of_number(b);
            if (row < 0) return -1;
            const Values& v = g_values[row];
            // Red goes to the lowest byte and fractions are cut off: 100, 50, 0 gives 255 + 127 *
            // 256 = 32767.
            return (v[0] * 255 / 100) | (v[1] * 255 / 100) << 8 | (v[2] * 255 / 100) << 16;
        }
        case COL_GROUP_NAME:
            if (b < 0 || b > 7) return 0;
            if (text) *text = kGroupNames[b];
            return 1;
        case COL_TRANSPARENCY:
            ++g_colour_generation;
            for (int i = 0; i < COLOUR_COUNT; ++i) {
                if (!has_flag(i, COLOUR_TRANSPARENT)) continue;
                // Changes the rows but not the stored setting, so a later COL_DEFAULTS or COL_LOAD
                // takes the alpha from DRAW_TRANSPARENCY again.
                g_values[i][3] = std::clamp(b, 0, 100);
                compile_row(i, g_values[i]);
            }
            return 1;
        default:
            return 0;
    }
}

}  // namespace rumo
