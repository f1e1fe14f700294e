// The test flags, the bit calculator and the store dump of the support panel.
#include "frame/test_settings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "frame/app_settings.h"
#include "frame/frame_texts.h"
#include "frame/position_file_owner.h"
#include "platform/host/atomic_file.h"
#include "platform/host/host.h"
#include "platform/host/system_reason.h"
#include "store/record_store.h"

namespace rumo {

// Carries out the support panel's actions: switching one test flag, changing or testing one bit of
// a 320-bit set, and dumping the record store to a file beside the open position. The flags live
// in g_app.test_flags and are passed on to the host at each valid call, while the calculator works
// only on the BitCalc its caller hands in. The dump path is built from the host entry "file/dpf",
// and without that entry nothing is written.
const TestFlagEntry kTestFlags[TEST_FLAG_COUNT] = {
    {0, "00 Aufrufparameter"},
    {1, "01 Testausgabe Stahlbetonbemessung"},
    {2, "02 Testausgabe Dynamik"},
    {3, "03 Testmodus für Dialoge"},
    {4, "04 Sprachwahl auch bei Projektcenter"},
    {5, "05 Aluminium für PLOX"},
    {6, "06 Alle Nachweise aus LADEX"},
    {7, "07 unformatierte Ausgabe"},
    {8, "08 undo Parameter in Einstellungen"},
    {9, "09 Last-Id anzeigen"},
    {10, "10 LSW"},
    {11, "11 Import aus Excel (csv)"},
    {12, "12 Connection"},
    {13, "13 % Nki zulassen"},
};

bool test_flag_set(int bit, bool on) {
    // An index outside 0 to 13 must stop here: it has no flag, and a negative shift count is
    // undefined.
    if (bit < 0 || bit >= TEST_FLAG_COUNT) return false;
    const int32_t mask = int32_t{1} << bit;
    if (on)
        g_app.test_flags |= mask;
    else
        g_app.test_flags &= ~mask;
    host_set((g_app.test_flags & TEST_SHOW_CALL) ? "seto/call" : "delo/call", "");
    host_set((g_app.test_flags & TEST_NO_FORM) ? "seto/noform" : "delo/noform", "");
    // The whole value goes out, not just the changed bit: bits 0 and 11 together give "2049,".
    host_set("setp/Test", std::to_string(g_app.test_flags) + ",");
    return mask == TEST_CSV_IMPORT || mask == TEST_CONNECTION;
}

int bitcalc_apply(BitCalc& calc, BitOp op) {
    if (op == BitOp::none || op == BitOp::all) {
        calc.words.fill(op == BitOp::all ? 0xFFFFFFFFu : 0u);
        calc.pos = 0;
    }
    // Position -1 must be caught before the shift, since -1 % 32 is -1. After none or all the
    // position is 0, so the result is 0 or 1 from that bit.
    if (calc.pos < 0 || calc.pos > BITCALC_MAX_POS) return 0;
    // Position 70 is bit 6 of word 2.
    uint32_t& word = calc.words[static_cast<size_t>(calc.pos / 32)];
    const uint32_t bit = 1u << (calc.pos % 32);
    if (op == BitOp::set) word |= bit;
    if (op == BitOp::clear) word &= ~bit;
    if (op == BitOp::toggle) word ^= bit;
    return (word & bit) ? 1 : 0;
}

std::string bitcalc_words_text(const BitCalc& calc) {
    std::string text;
    char buf[16];
    for (const uint32_t w : calc.words) {
        std::snprintf(buf, sizeof buf, "%.8X ", static_cast<unsigned>(w));
        text += buf;
    }
    return text;
}

std::string test_dump_path() {
    const std::string base = host_get("file/dpf").value_or("");
    return base.empty() ? std::string() : base + "~dump.txt";
}

bool test_dump_write(std::string* why) {
    const std::string path = test_dump_path();
    if (path.empty()) {
        if (why)
            *why = frame_translate("Es ist keine Position geöffnet; nichts wurde geschrieben.");
        return false;
    }
    // "<P>~dump.txt" beside a position "<P>~dump" is that position's file.
    if (std::string other = other_position_file(path); !other.empty()) {
        if (why) *why = std::move(other);
        return false;
    }
    // The dump goes to memory first: beside the position it is written like any of its files,
    // through a new temporary file, so that a link or pipe under the name is never written into.
    char* bytes = nullptr;
    size_t size = 0;
    std::FILE* out = ::open_memstream(&bytes, &size);
    if (!out) {
        if (why) *why = system_reason(errno);
        return false;
    }
    dbm_dump(out);
    // Closing flushes the stream and brings bytes and size up to date, so neither may be read
    // before it.
    const bool dumped = std::fclose(out) == 0;
    const std::string text(bytes ? bytes : "", bytes ? size : 0);
    // The stream's buffer belongs to the caller; it is freed before the failure test, so both ways
    // out release it.
    std::free(bytes);
    if (!dumped) {
        if (why) *why = system_reason(ENOMEM);
        return false;
    }
    return write_file_atomic(path, text, why);
}

}  // namespace rumo
