// The in-memory record database of a position: numbered chapters, each an array of fixed-length
// records addressed by a 1-based record number (holes allowed), with an optional sort order.
//
// Callers copy whole records in and out; nothing outside the store keeps a pointer into it.
// Results follow the store's conventions: a record or chapter number on success, 0 when the
// chapter or record is invalid. The program has one store reached through the dbm_* functions;
// tests may also build their own RecordStore.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/large_memory.h"

namespace rumo {

// Key types of a sort key list.
enum SortKeyType : int {
    SORT_BYTE = 0,
    SORT_INT16 = 12,
    SORT_INT32 = 14,
    SORT_FLOAT = 24,
    SORT_DOUBLE = 28
};
constexpr int MAX_SORT_KEYS = 128;

struct SortKey {
    SortKeyType type;
    int offset;
};

using SlotArray = std::vector<std::byte*, LargeAllocator<std::byte*>>;

// One chapter. `ptr` has `mrec` slots, an empty slot is a hole; `isrt` holds `nsrt` 0-based slot
// indices in sorted order. The records live in the chapter's arena: blocks of many records each,
// grown in large steps, so that a chapter of many records costs a few allocations; the room of
// a deleted record is taken again by the next new one.
struct DbmChapter {
    int32_t mrec = 0;
    int32_t nrec = 0;
    int32_t lrec = 0;
    int32_t iver = 0;
    int32_t ndif = 0;
    int32_t nsrt = 0;
    char name[8] = {};
    SlotArray ptr;
    std::vector<int32_t> isrt;
    std::vector<LargeBlock> arena;
    std::byte* arena_next = nullptr;  // free room at the end of the last block
    size_t arena_left = 0;
    size_t arena_bytes = 0;         // in all blocks
    std::vector<std::byte*> spare;  // rooms of deleted records
    // Every slot below this index is filled; the search for the lowest hole starts here, so
    // appending many records stays linear.
    int32_t first_free = 0;
    // New with every change of the chapter (records, sort order, definition) and never repeated
    // within its store, so that what a reader derives from the chapter can be kept until then.
    int64_t stamp = 0;
};

// Parses the key list of a sort order text ("i4:8 c16:128 r8:24 "). Keys with an unknown letter
// or width add nothing; components beyond MAX_SORT_KEYS or reaching past `lrec` are dropped.
std::vector<SortKey> parse_sort_keys(std::string_view sort_keys, int lrec);

// Three-way comparison of two records by the keys: bytes as signed 8-bit values, integers signed,
// floating point numerically with NaN after every number (two NaNs are equal).
int compare_records(const std::byte* a, const std::byte* b, const std::vector<SortKey>& keys);

// Asks for the cache line of `p` ahead of its reading.
inline void fetch_early(const std::byte* p) {
#if defined(__GNUC__)
    __builtin_prefetch(p);
#else
    static_cast<void>(p);
#endif
}

class RecordStore {
  public:
    RecordStore() = default;
    RecordStore(const RecordStore&) = delete;
    RecordStore& operator=(const RecordStore&) = delete;

    int define(int ic, int version, int lrec, int slots, int step, const char* name);
    int clear(int ic);
    int find(std::string_view name) const;
    int version(std::string_view name) const;
    int mrec(int ic) const;
    int nrec(int ic) const;
    int get(int ic, int irec, void* buf) const;
    int put(int ic, int irec, const void* buf);
    int del(int ic, int irec);
    int sget(int ic, int lr, void* buf) const;
    int sput(int ic, int lr, const void* buf);
    int sdel(int ic, int lr);
    // Loading in bulk without copying each record. take_rooms gives room for `count` new records
    // of chapter `ic` in one piece, one record after another (count × lrec bytes, contents
    // undefined), or nullptr when the chapter is undefined, `count` is not positive or the record
    // length is not a multiple of 8; the slot array grows to take them. put_room then stores one
    // room of the piece, filled, under `irec` like put (0 the first free slot) and returns the
    // record number (0 when invalid); a room that is not stored stays unused until the chapter is
    // cleared.
    std::byte* take_rooms(int ic, int count);
    int put_room(int ic, int irec, std::byte* room);
    int sort(int ic, std::string_view sort_keys);
    // The sort order as 0-based slot indices (empty when the chapter has none or is undefined).
    std::vector<int32_t> sort_order(int ic) const;
    // Puts back an order taken by sort_order. Refused (0) when an index is not a filled slot or
    // appears twice, so an order taken before records changed cannot point at holes.
    int set_sort_order(int ic, const std::vector<int32_t>& order);
    void dump(std::FILE* out) const;
    void free_chapters();
    // Empties and undefines every chapter like free_chapters, but keeps the storage of their slot
    // arrays for the chapters defined next (a new model defines the same chapters again).
    void empty_chapters();

    // Number of entries in the chapter table (defined or not).
    int chapter_count() const { return static_cast<int>(chapters_.size()); }
    // The chapter, or nullptr when `ic` is outside the table or was never defined.
    const DbmChapter* chapter(int ic) const;
    // Read-only view of a record's bytes, nullptr for a hole or an invalid number.
    const std::byte* record(int ic, int irec) const;
    // Record number at sort position `lr`, 0 when the position is invalid.
    int sorted_record(int ic, int lr) const;

    // Calls visit(irec, bytes) for every record of chapter `ic` in record-number order, the bytes
    // read-only; the visit must not change the chapter. A walk that reads a few fields of each
    // record of a large chapter waits mostly for memory: the bytes at the offsets `reads` (those
    // the visit reads, one per cache line) of the records a few slots ahead are asked for early.
    // Nothing is visited in a chapter that is not defined.
    template <size_t N, class Visit>
    void walk(int ic, const std::array<size_t, N>& reads, Visit&& visit) const {
        const DbmChapter* c = defined(ic);
        if (!c) return;
        constexpr size_t kAhead = 16;
        const size_t slots = std::min(c->ptr.size(), static_cast<size_t>(std::max(c->mrec, 0)));
        std::byte* const* ptr = c->ptr.data();
        for (size_t i = 0; i < slots; ++i) {
            if (i + kAhead < slots)
                if (const std::byte* ahead = ptr[i + kAhead])
                    for (const size_t at : reads)
                        if (at < static_cast<size_t>(c->lrec)) fetch_early(ahead + at);
            if (const std::byte* rec = ptr[i]) visit(static_cast<int>(i) + 1, rec);
        }
    }

  private:
    DbmChapter* defined(int ic);
    const DbmChapter* defined(int ic) const;
    int record_at(const char* op, int ic, int lr) const;
    // The slot a put under `irec` takes (0: the first free one), the slot array grown to it.
    static int slot_for(DbmChapter& c, int irec);
    void changed(DbmChapter& c) { c.stamp = ++stamps_; }

    std::vector<DbmChapter> chapters_;
    int64_t stamps_ = 0;
};

// The program's store.
RecordStore& dbm_store();

}  // namespace rumo

// The store's operations on the program's store, with the names the rest of the system uses.
int dbm_define(int ic, int version, int lrec, int slots, int step, const char* name);
int dbm_clear(int ic);
int dbm_find(const char* name);
int dbm_version(const char* name);
int dbm_mrec(int ic);
int dbm_nrec(int ic);
int dbm_get(int ic, int irec, void* buf);
int dbm_put(int ic, int irec, const void* buf);
int dbm_del(int ic, int irec);
int dbm_sget(int ic, int lr, void* buf);
int dbm_sput(int ic, int lr, const void* buf);
int dbm_sdel(int ic, int lr);
int dbm_sort(int ic, const char* sort_keys);

namespace rumo {

// Keeps a chapter's sort order of the program's store from its construction and puts it back on
// destruction unless keep() was called: a sort made for one chapter of a document, or for a whole
// run that a cancel ends, is undone whichever way the scope is left.
class DbmSortGuard {
  public:
    explicit DbmSortGuard(int ic) : ic_(ic), order_(dbm_store().sort_order(ic)) {}
    ~DbmSortGuard() {
        if (!kept_) dbm_store().set_sort_order(ic_, order_);
    }
    DbmSortGuard(const DbmSortGuard&) = delete;
    DbmSortGuard& operator=(const DbmSortGuard&) = delete;
    void keep() { kept_ = true; }

  private:
    int ic_;
    std::vector<int32_t> order_;
    bool kept_ = false;
};

}  // namespace rumo
int dbm_dump(std::FILE* out);
void dbm_free_chapters();
// Shows the text as a warning box without caption; the store's own error boxes use it.
int dbm_message_box(const char* text);
