// Feeds bytes to the model file reader as a whole file: open, find every chapter, read every
// record, one chapter record by record, the next in blocks, the next into one buffer. With
// FUZZ_INDEXED the bytes get the tags of the older indexed database, so the fuzzer explores that
// reader's rings.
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

#ifdef FUZZ_INDEXED
constexpr int kWays = 1;
#else
constexpr int kWays = 3;
#endif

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
        int way = 0;
        for (const char* name : kChapters) {
            if (dbf_read(0, nullptr, name) == 0) continue;
            // Each of the reader's three ways in turn: record by record, blocks, one buffer (the
            // indexed database has only the first).
            switch (way++ % kWays) {
                case 0:
                    while (dbf_read(static_cast<int>(buffer.size()), buffer.data(), nullptr) > 0) {
                    }
                    break;
                case 1: {
                    const unsigned char* records = nullptr;
                    int sum = 0;
                    for (int n; (n = rumo::dbf_read_records(&records, 1000)) > 0;)
                        for (int i = 0; i < n * rumo::dbf_record_length(); ++i) sum += records[i];
                    buffer[0] = static_cast<char>(sum);
                    break;
                }
                default: {
                    const int whole = rumo::dbf_whole_records();
                    std::vector<unsigned char> all(static_cast<size_t>(whole) *
                                                   static_cast<size_t>(rumo::dbf_record_length()));
                    if (whole > 0) rumo::dbf_read_into(all.data(), whole);
                    break;
                }
            }
        }
    }
    dbf_read(-2, nullptr, nullptr);
    return 0;
}
