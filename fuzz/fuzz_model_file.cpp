// Feeds bytes to the model file reader as a whole file: open, find every chapter, read every
// record. With FUZZ_INDEXED the bytes get the tags of the older indexed database, so the fuzzer
// explores that reader's rings.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "fuzz/fuzz_scratch.h"
#include "store/model_file.h"

namespace {

const char* const kChapters[] = {"RUMO", "KOSY", "GELE", "MATE", "QUER", "KNOT", "KOPP", "STAB",
                                 "LAST", "KOLL", "STLB", "STEU", "STNB", "DYNA", "EVLB", "EVN1",
                                 "EVNB", "EVDB", "VIEW", "AGRP", "DOKU", "LIST"};

std::string temp_path() {
    static const std::string path = (rumo::fuzz::scratch_folder() / "model.rmo").string();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
#ifdef FUZZ_INDEXED
    if (bytes.size() < 20) bytes.resize(20);
    std::memcpy(bytes.data() + 4, "ISAM", 4);
    std::memcpy(bytes.data() + 16, "RUMO", 4);
#endif
    const std::string path = temp_path();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);

    if (dbf_read(-1, nullptr, path.c_str()) == 1) {
        std::vector<char> buffer(600);
        for (const char* name : kChapters) {
            if (dbf_read(0, nullptr, name) == 0) continue;
            while (dbf_read(static_cast<int>(buffer.size()), buffer.data(), nullptr) > 0) {
            }
        }
    }
    dbf_read(-2, nullptr, nullptr);
    return 0;
}
