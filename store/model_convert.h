// Conversion of the records that older program versions wrote into the current record layouts,
// and the checks every record read from a file passes before it is stored.
//
// Old records are decoded byte by byte from a zero-filled buffer of the old length (their doubles
// are not always aligned); the result is a zero-filled record of the current layout. Which
// conversions exist is fixed by the chapter name and the chapter version found in the file; the
// model version (the program version that wrote the file) selects a few older variants.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace rumo {

// The chapter "STEU" of old files holds load-case control records; they become load-case records
// of chapter "STLB".
inline constexpr char OLD_LOAD_CASE_CHAPTER[] = "STEU";

// Longest member record of version 3 that is read (eight bytes per segment slot beyond 136).
constexpr int STAB_V3_MAX_READ = 500;
constexpr int STAB_V3_FIXED = 136;
constexpr int STAB_V3_MAX_SLOTS = 45;

// Bytes to read per record of `chapter` in file version `version`; 0 when this program has no
// conversion for it (the chapter is then not read). KOLL version 1 records are 12-byte triples
// that convert_record does not handle (see the loader).
int old_record_length(std::string_view chapter, int version);

// What happened to a record on its way into the store.
struct ConvertNote {
    int corrected = 0;   // values replaced by safe ones
    std::string reason;  // why the record was refused, empty when it was converted
};

// Converts one record of `chapter` (file version `version`, `size` bytes actually read into `old`,
// which holds at least old_record_length bytes, zero-filled beyond `size`) into `out`, a buffer of
// the current record length of the target chapter ("STLB" for "STEU"). Returns false when the
// record cannot be converted (the reason is in `note`); `out` is then undefined. The model version
// selects older variants of some layouts.
bool convert_record(std::string_view chapter, int version, const unsigned char* old, int size,
                    double model_version, std::byte* out, ConvertNote& note);

// True when convert_record copies the records of `chapter` in `version` unchanged and
// check_record passes them untouched as records of chapter `ic`: a loader may store the bytes it
// read as they are, when they are as long as the chapter's records.
bool stored_as_read(std::string_view chapter, int version, int ic);

// Checks a record of chapter `ic` in the current layout before it is stored: indexes and counts
// that other parts use to address tables are clamped (counted in `note.corrected`), and a record
// that cannot be repaired is refused (false, with the reason).
bool check_record(int ic, std::byte* record, ConvertNote& note);

// The model version a file's system record carries: the double at 20 of a version-1 record, at 0
// of a version-2 or -3 record, 0 otherwise.
double model_version_of(int version, const unsigned char* old);

}  // namespace rumo
