// Byte layout of the model file (".rmo") and of the older indexed model database. Shared by the
// writer and the reader; these numbers are the file format and must never change.
#pragma once

#include <cstdint>

namespace rumo {

// "KV-RUMO " with a trailing blank and no NUL.
inline constexpr char MODEL_FILE_MAGIC[8] = {'K', 'V', '-', 'R', 'U', 'M', 'O', ' '};

// The directory's offsets are 32-bit: no model file is larger than this.
inline constexpr std::uintmax_t MODEL_FILE_MAX_BYTES = 0x7fffffff;

// Head: magic[8], int32 0, int32 chapter count, 16 zero bytes.
constexpr int MODEL_HEADER_SIZE = 32;
constexpr int MODEL_HEADER_COUNT_OFFSET = 12;

// Directory entry: name[8], int32 0, int32 0, int32 nrec, int32 data offset, int32 lrec, int32
// iver.
constexpr int MODEL_DIR_ENTRY_SIZE = 32;
constexpr int DIR_NREC = 16;
constexpr int DIR_OFFSET = 20;
constexpr int DIR_LREC = 24;
constexpr int DIR_IVER = 28;

// Older indexed database: block k (from 1) at (k-1)*272 + 8: int32 next block, int32 unused,
// payload.
constexpr int ISAM_BLOCK_SIZE = 272;
constexpr int ISAM_FIRST_BLOCK_OFFSET = 8;
constexpr int ISAM_BLOCK_HEAD = 8;
constexpr int ISAM_PAYLOAD_SIZE = ISAM_BLOCK_SIZE - ISAM_BLOCK_HEAD;
constexpr int ISAM_DIRECTORY_BLOCK = 2;
// File head: "ISAM" at 4, float32 format version at 8, "RUMO" at 16.
constexpr int ISAM_TAG_OFFSET = 4;
constexpr int ISAM_FORMAT_VERSION_OFFSET = 8;
constexpr int ISAM_NAME_OFFSET = 16;
// Directory payload: name[4], int32, int32, int32 first data block.
constexpr int ISAM_DIR_FIRST_BLOCK = 12;
// The model version: double at this payload offset of the first "RUMO" data block.
constexpr int ISAM_MODEL_VERSION_OFFSET = 20;
constexpr double ISAM_MIN_MODEL_VERSION = 9.75;
constexpr double ISAM_MIN_FORMAT_VERSION = 2.0;

}  // namespace rumo
