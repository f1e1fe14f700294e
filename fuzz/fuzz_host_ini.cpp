// Feeds bytes to the settings reader as the text of host.ini, then checks the round trip: what
// was read, written and read again must be the same names and values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/host/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rumo::IniFile ini;
    ini.parse(std::string_view(reinterpret_cast<const char*>(data), size));
    rumo::IniFile back;
    back.parse(ini.text());
    if (back.sections() != ini.sections()) std::abort();
    return 0;
}
