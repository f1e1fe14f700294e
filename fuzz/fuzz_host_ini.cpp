// Feeds bytes to the settings reader as the text of host.ini, then checks the round trip: what
// was read, written and read again must be the same names and values, also after a value was
// changed, added and taken away among the lines kept as they were.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/host/ini_file.h"

namespace {

void same_after_writing(const rumo::IniFile& ini) {
    rumo::IniFile back;
    back.parse(ini.text());
    if (back.sections() != ini.sections()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    rumo::IniFile ini;
    ini.parse(text);
    same_after_writing(ini);
    // The first bytes name a value in a section the file may have; it is changed, then removed.
    const std::string some(text.substr(0, 8));
    const auto first =
        ini.sections().empty() ? std::string("profile") : ini.sections().begin()->first;
    for (const std::string& section : {first, std::string("profile"), std::string()}) {
        ini.set(section, some, some + "\n=x");
        if (ini.get(section, some) != some + "\n=x") std::abort();
        same_after_writing(ini);
        ini.erase(section, some);
        if (ini.get(section, some)) std::abort();
        same_after_writing(ini);
    }
    return 0;
}
