// The support panel's logic without its window: the fourteen test flags with what setting one
// does at once, the bit calculator over a 320-bit set of the group-mask size, and the dump of the
// record store beside the position.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace rumo {

// Test flags of AppRecord::test_flags. Bits 8 and 13 each serve two readers under one box.
constexpr int32_t TEST_UNDO_SETTINGS = 0x100;         // undo settings in the settings dialog
constexpr int32_t TEST_MATERIAL_DIAGNOSTICS = 0x100;  // diagnostic texts of the material page
constexpr int32_t TEST_NKI_PERCENT = 0x2000;          // percentage of Nki in the section input
constexpr int32_t TEST_TENSION_LIMITS = 0x2000;  // tension/compression limits on the section page
constexpr int32_t TEST_LANGUAGE_ANYWAY = 0x10;   // languages selectable under the project centre

// Test flags that add menu items and tool-bar buttons.
constexpr int32_t TEST_CSV_IMPORT = 0x800;   // item 40337, CSV import
constexpr int32_t TEST_CONNECTION = 0x1000;  // item 40339 and button 2634

constexpr int TEST_FLAG_COUNT = 14;
struct TestFlagEntry {
    int bit;
    const char* text;  // the check box's text
};
extern const TestFlagEntry kTestFlags[TEST_FLAG_COUNT];

// Sets or clears `bit` of g_app.test_flags and does what the flag needs at once: the start
// options "call" (bit 0) and "noform" (bit 7) follow their bits, "setp/Test" is written. Returns
// true when the menu state depends on the bit (bits 11 and 12).
bool test_flag_set(int bit, bool on);

// The bit calculator: ten words of 32 bits.
constexpr int BITCALC_WORDS = 10;
constexpr int BITCALC_MIN_POS = -1;
constexpr int BITCALC_MAX_POS = BITCALC_WORDS * 32 - 1;
enum class BitOp { test, set, clear, toggle, none, all };
struct BitCalc {
    std::array<uint32_t, BITCALC_WORDS> words{};
    int pos = 0;  // -1 selects no bit
};
// Applies the operation at calc.pos (none and all also set the position to 0) and returns 1 when
// the selected bit is set afterwards, 0 otherwise or without a selected bit.
int bitcalc_apply(BitCalc& calc, BitOp op);
// The words as shown: each "%.8X ".
std::string bitcalc_words_text(const BitCalc& calc);

// The dump file: the position's path without extension ("file/dpf") + "~dump.txt"; empty without
// a position (never a name in the working folder).
std::string test_dump_path();
// Writes the store's dump to test_dump_path() through a new temporary file; false when there is no
// position or the file cannot be written, `why` (when given) then says so with the file and the
// reason. A name that belongs to another position (other_position_file) is not touched.
bool test_dump_write(std::string* why = nullptr);

}  // namespace rumo
