// Writing and reading the model file.
//
// dbm_write writes every chapter of the program's store that holds records. It writes a temporary
// file beside the target, checks every write, flushes and renames; on any failure the old file is
// left as it was and the result is -1.
//
// dbf_read is one reader with one open file per process, driven by n: -1 open `name`, 0 find
// chapter `name`, > 0 read the next record into a buffer of n bytes, -2 close. It reads the current
// format and the older indexed database. Everything read is checked against the file's size: a
// damaged chapter is reported once and yields no records; a chapter cut short by the end of the
// file yields its whole records, and dbf_lost_records tells how many it lost. What was not read at
// all (directory entries no lookup asked for, refused chapters, bytes no entry claims) dbf_unread
// lists, so that a damaged directory never drops chapters without a word. Records are read
// from the file in blocks of about 1 MB, or a chapter with one call, never one call per record.
// Only plain files are opened: a pipe, device or folder is refused with a message before anything
// blocks.
#pragma once

#include <sys/types.h>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace rumo {

class AtomicFile;
class RecordStore;

// Writes `store` to `path`; 1 on success, -1 on failure with the reason in `error` when given.
int write_model_file(const RecordStore& store, const std::string& path,
                     std::string* error = nullptr);
// Writes `store` into `file` and finishes it without renaming (for commit_together); false with
// the reason in `error` when given.
bool write_model_file(const RecordStore& store, AtomicFile& file, std::string* error = nullptr);
// The bytes write_model_file would write for `store`, made in memory: for telling whether a save
// would change the file without writing one. False, with `bytes` empty, when the model would not
// fit a model file (over 2 GB).
bool model_file_bytes(const RecordStore& store, std::string& bytes);

// Records of the chapter found last (dbf_read with n = 0) that the file lost at its end.
int dbf_lost_records();
// Up to `max` whole records of the chapter found last (dbf_read with n = 0) at once: `records`
// points at them, each dbf_record_length() bytes, in file order, valid until the reader is next
// called. Returns their count, 0 at the end of the chapter. Gives the same records, and the same
// messages on a damaged file, as that many calls of dbf_read with a buffer of the record length,
// but copies nothing. -1 when no file is open or its records cannot be given this way (the older
// indexed database, records longer than 1 MB): dbf_read reads them.
int dbf_read_records(const unsigned char** records, int max);
// Reads up to `max` whole records of the chapter found last straight into `buffer` (room for max
// × dbf_record_length() bytes) and returns how many it read, 0 at the end of the chapter; the
// same records and messages as dbf_read_records. -1 for the older indexed database.
int dbf_read_into(void* buffer, int max);
// Records of the chapter found last that lie whole within the file (0 for the older indexed
// database): what dbf_read_into and dbf_read_records give at most.
int dbf_whole_records();
// Record count and record length the directory gives for the chapter found last; 0 and 0 for the
// older indexed database and when none was found.
int dbf_chapter_records();
int dbf_record_length();

// A part of the open file that was not read: a directory entry that no lookup asked for (an
// unknown or doubled chapter name), a chapter refused as damaged or newer, or bytes after the
// directory that no entry claims.
struct UnreadPart {
    std::string chapter;  // the entry's name as far as printable, empty for unclaimed bytes
    int version = 0;
    int records = 0;         // records not read
    int64_t bytes = 0;       // unclaimed bytes
    std::string reason;      // in German for the user
    bool announced = false;  // the reader has shown a message of its own about it
};
// What of the file open now was not read so far; the loader asks after its last chapter.
std::vector<UnreadPart> dbf_unread();

// Why the last dbf_read(-1) could not open its file (the system's reason: permission denied, too
// many levels of links, no such file); empty when it opened or the file was not a model file.
std::string dbf_open_error();

// While one lives, dbf_read(-1) shows no box of its own when it refuses a file for what it is or
// holds (not a plain file, empty, not a model file, damaged, too old): dbf_open_error gives the
// reason instead, for a caller that names it in its one message.
class DbfRefusalAsReason {
  public:
    DbfRefusalAsReason();
    ~DbfRefusalAsReason();
    DbfRefusalAsReason(const DbfRefusalAsReason&) = delete;
    DbfRefusalAsReason& operator=(const DbfRefusalAsReason&) = delete;
};

// Replaces the low-level write (for tests that simulate a full disk); nullptr restores ::write.
using WriteHook = std::function<ssize_t(int fd, const void* data, size_t size)>;
void set_model_write_hook(WriteHook hook);

// The reason of the last failed dbm_write, empty after a success.
std::string dbm_write_error();

}  // namespace rumo

int dbm_write(const char* path);
int dbf_read(int n, void* buffer, const char* name);
