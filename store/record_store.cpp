// Record store: chapters of fixed-length records with slot arrays and snapshot sort orders.
#include "store/record_store.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "store/messages.h"

namespace rumo {

namespace {

// Keeps records of fixed length in numbered chapters. A chapter's slot array points to rooms in
// large memory blocks; put fills a slot, del empties it and leaves the room for reuse, and record
// numbers are slot indexes plus one. A chapter must be defined before it takes records. sort
// stores a snapshot of slot indexes, which sget, sput and sdel go through and which later puts and
// deletes do not update. The dbm_ functions at the end work on one store shared by the whole
// program.
int round_up(int64_t value, int step) {
    // The sum is formed in 64 bits so that a value near the int limit does not overflow it. 23
    // with step 10 gives 32 / 10 = 3, so 30.
    const int64_t n = (value + step - 1) / step;
    return static_cast<int>(n * step);
}

template <typename T>
T load(const std::byte* p) {
    T v;
    // Key offsets may be any byte of the record, so the value is copied out rather than read
    // through a possibly misaligned pointer.
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename T>
int cmp_number(T a, T b) {
    if constexpr (std::is_floating_point_v<T>) {
        // NaN sorts after every number and equal to another NaN. Plain comparisons would make it
        // equal to everything, and std::stable_sort needs a consistent order.
        const bool na = std::isnan(a), nb = std::isnan(b);
        if (na || nb) return na == nb ? 0 : (na ? 1 : -1);
    }
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Reads an unsigned decimal; returns false when none is there.
bool read_int(std::string_view& s, int& value) {
    // from_chars accepts a minus sign, hence the test for a negative value; a number too large for
    // int fails as well. The text is advanced only on success.
    const auto res = std::from_chars(s.data(), s.data() + s.size(), value);
    if (res.ec != std::errc() || value < 0) return false;
    s.remove_prefix(static_cast<size_t>(res.ptr - s.data()));
    return true;
}

}  // namespace

// Keys are written as letter, width, colon and offset, separated by a blank: "i4:0 r8:8" sorts by
// the int32 at byte 0, then by the double at byte 8.
std::vector<SortKey> parse_sort_keys(std::string_view sort_keys, int lrec) {
    std::vector<SortKey> keys;
    auto add = [&](SortKeyType type, int offset, int width) {
        if (static_cast<int>(keys.size()) >= MAX_SORT_KEYS) return;
        // A key reaching past the record end is dropped, as comparing it would read beyond the
        // record.
        if (offset < 0 || offset + width > lrec) return;
        keys.push_back({type, offset});
    };
    while (!sort_keys.empty()) {
        const char letter = sort_keys.front();
        std::string_view s = sort_keys.substr(1);
        int width = 0, offset = 0;
        // A malformed key ends the parsing; the keys before it remain in force.
        if (!read_int(s, width) || s.empty() || s.front() != ':') break;
        s.remove_prefix(1);
        if (!read_int(s, offset)) break;
        switch (letter) {
            case 'c':
                // A byte string becomes one key per byte, so "c3:4" gives offsets 4, 5 and 6 and
                // uses three of the MAX_SORT_KEYS places.
                for (int k = 0; k < width; ++k) add(SORT_BYTE, offset + k, 1);
                break;
            case 'i':
                if (width == 1) add(SORT_BYTE, offset, 1);
                if (width == 2) add(SORT_INT16, offset, 2);
                if (width == 4) add(SORT_INT32, offset, 4);
                break;
            case 'r':
                if (width == 4) add(SORT_FLOAT, offset, 4);
                if (width == 8) add(SORT_DOUBLE, offset, 8);
                break;
            default:
                break;
        }
        const size_t blank = s.find(' ');
        if (blank == std::string_view::npos) break;
        sort_keys = s.substr(blank + 1);
    }
    return keys;
}

int compare_records(const std::byte* a, const std::byte* b, const std::vector<SortKey>& keys) {
    for (const SortKey& k : keys) {
        const std::byte* pa = a + k.offset;
        const std::byte* pb = b + k.offset;
        int c = 0;
        switch (k.type) {
            case SORT_BYTE:
                // Bytes compare as signed values, so those from 0x80 up sort before 0x00.
                c = cmp_number(load<int8_t>(pa), load<int8_t>(pb));
                break;
            case SORT_INT16:
                c = cmp_number(load<int16_t>(pa), load<int16_t>(pb));
                break;
            case SORT_INT32:
                c = cmp_number(load<int32_t>(pa), load<int32_t>(pb));
                break;
            case SORT_FLOAT:
                c = cmp_number(load<float>(pa), load<float>(pb));
                break;
            case SORT_DOUBLE:
                c = cmp_number(load<double>(pa), load<double>(pb));
                break;
        }
        if (c != 0) return c;
    }
    return 0;
}

namespace {

// The chapter's slot array emptied of its records, its storage kept for the next definition
// unless it grew large (a new model must not hold on to the slots of a big result chapter).
SlotArray take_slots(DbmChapter& c) {
    constexpr size_t kKeptSlots = size_t{1} << 17;
    SlotArray slots = std::move(c.ptr);
    slots.clear();
    // The limit is 131072 slots.
    if (slots.capacity() > kKeptSlots) slots.shrink_to_fit();
    return slots;
}

// Room for one record. Records start on the alignment of their widest fields (8 bytes); as every
// record length is a multiple of it, the records put one after another lie one after another, and
// a save writes them in long runs.
size_t room_size(int lrec) {
    constexpr size_t align = alignof(double);
    // A length of 12 gives 19 / 8 = 2 units, so 16 bytes.
    return (static_cast<size_t>(lrec) + align - 1) / align * align;
}

// The arena's blocks grow with the chapter (each as large as all before it) between these sizes,
// so that a chapter of a million records needs some twenty blocks and wastes at most one step.
constexpr size_t kFirstBlock = size_t{4} << 10;
constexpr size_t kLargestBlock = size_t{8} << 20;

// Room for a new record of the chapter, its contents undefined.
std::byte* new_room(DbmChapter& c) {
    // Rooms of deleted or replaced records are used first. They fit because the record length is
    // fixed until the chapter is defined again, which resets this list too.
    if (!c.spare.empty()) {
        std::byte* room = c.spare.back();
        c.spare.pop_back();
        return room;
    }
    const size_t size = room_size(c.lrec);
    if (c.arena_left < size) {
        const size_t step = std::clamp(c.arena_bytes, kFirstBlock, kLargestBlock);
        // A block is a whole number of rooms and has at least one, even for a record longer than
        // the step. With 24-byte records the first step of 4096 gives 170 rooms, 4080 bytes.
        const size_t bytes = std::max(step / size, size_t{1}) * size;
        c.arena.push_back(large_block(bytes));
        c.arena_next = c.arena.back().get();
        c.arena_left = bytes;
        c.arena_bytes += bytes;
    }
    std::byte* room = c.arena_next;
    c.arena_next += size;
    c.arena_left -= size;
    return room;
}

// The spare list points into the same blocks and must go with them. The caller has to empty the
// slot array as well, or its pointers would dangle.
void drop_arena(DbmChapter& c) {
    c.arena.clear();
    c.arena_next = nullptr;
    c.arena_left = 0;
    c.arena_bytes = 0;
    c.spare.clear();
}

}  // namespace

DbmChapter* RecordStore::defined(int ic) {
    // The chapter table grows in tens, so it holds entries nobody defined; a record length of 0
    // marks them.
    if (ic < 1 || ic > chapter_count()) return nullptr;
    DbmChapter& c = chapters_[ic - 1];
    return c.lrec > 0 ? &c : nullptr;
}

const DbmChapter* RecordStore::defined(int ic) const {
    return const_cast<RecordStore*>(this)->defined(ic);
}

const DbmChapter* RecordStore::chapter(int ic) const {
    return defined(ic);
}

// The result points into the chapter's own memory. It must not be kept past a del of the record,
// whose room may be given to another, or past a clear or define of the chapter.
const std::byte* RecordStore::record(int ic, int irec) const {
    const DbmChapter* c = defined(ic);
    if (!c || irec < 1 || irec > c->mrec) return nullptr;
    return c->ptr[irec - 1];
}

int RecordStore::define(int ic, int version, int lrec, int slots, int step, const char* name) {
    if (ic < 1 || name == nullptr || name[0] == '\0' || lrec <= 0) return 0;
    if (ic > chapter_count()) chapters_.resize(static_cast<size_t>(round_up(ic, 10)));
    DbmChapter& c = chapters_[ic - 1];
    // Defining a chapter again drops its records, but a zero for `slots` or `step` keeps the
    // earlier size, so both are read before the reset.
    const int old_mrec = c.mrec, old_ndif = c.ndif;
    auto kept = take_slots(c);
    c = DbmChapter{};
    c.ptr = std::move(kept);
    c.mrec = std::max(slots != 0 ? slots : old_mrec, 10);
    c.ndif = std::max(step != 0 ? step : old_ndif, 10);
    // A name that fills the field has no NUL at its end, which is why find measures it with
    // strnlen.
    std::memcpy(c.name, name, strnlen(name, sizeof c.name));
    c.iver = version;
    c.lrec = lrec;
    c.ptr.resize(static_cast<size_t>(c.mrec));
    changed(c);
    return ic;
}

int RecordStore::clear(int ic) {
    DbmChapter* c = defined(ic);
    if (!c) return 0;
    // The slots are emptied before the blocks they point into are released. Name, version and
    // record length stay, so the chapter can be filled again at once.
    c->ptr.clear();
    drop_arena(*c);
    c->mrec = c->ndif;
    c->ptr.resize(static_cast<size_t>(c->mrec));
    c->nrec = 0;
    c->nsrt = 0;
    c->isrt.clear();
    c->first_free = 0;
    changed(*c);
    return ic;
}

int RecordStore::find(std::string_view name) const {
    for (int ic = 1; ic <= chapter_count(); ++ic) {
        const DbmChapter& c = chapters_[ic - 1];
        if (c.lrec > 0 && std::string_view(c.name, strnlen(c.name, sizeof c.name)) == name)
            return ic;
    }
    return 0;
}

int RecordStore::version(std::string_view name) const {
    const int ic = find(name);
    return ic ? chapters_[ic - 1].iver : 999;
}

int RecordStore::mrec(int ic) const {
    const DbmChapter* c = defined(ic);
    return c ? c->mrec : 0;
}

int RecordStore::nrec(int ic) const {
    const DbmChapter* c = defined(ic);
    return c ? c->nrec : 0;
}

int RecordStore::get(int ic, int irec, void* buf) const {
    const std::byte* rec = record(ic, irec);
    if (!rec) return 0;
    // Without a buffer the call only tells whether the record exists; with one, it must hold the
    // chapter's full record length.
    if (buf) std::memcpy(buf, rec, static_cast<size_t>(chapters_[ic - 1].lrec));
    return irec;
}

int RecordStore::slot_for(DbmChapter& c, int irec) {
    if (irec <= 0) {
        irec = c.mrec + 1;
        // No slot below first_free is empty, so the search can start there. With slots 0 to 2
        // filled it finds index 3, returns record 4 and sets first_free to 4. If all are filled,
        // the number after the last slot is taken.
        for (int i = c.first_free; i < c.mrec; ++i) {
            if (!c.ptr[i]) {
                irec = i + 1;
                break;
            }
        }
        c.first_free = irec;  // every slot below the one taken is filled
    }
    if (irec > c.mrec) {
        // Growing goes by whole steps: record 11 with step 10 gives 20 slots.
        c.mrec = round_up(irec, c.ndif);
        c.ptr.resize(static_cast<size_t>(c.mrec));
    }
    return irec;
}

int RecordStore::put(int ic, int irec, const void* buf) {
    DbmChapter* c = defined(ic);
    if (!c) return 0;
    irec = slot_for(*c, irec);
    std::byte*& slot = c->ptr[irec - 1];
    // An existing record is overwritten in its room and the count stays. A new one is missing from
    // the sort order until the next sort.
    if (!slot) {
        slot = new_room(*c);
        ++c->nrec;
    }
    if (buf)
        std::memcpy(slot, buf, static_cast<size_t>(c->lrec));
    else
        std::memset(slot, 0, static_cast<size_t>(c->lrec));
    changed(*c);
    return irec;
}

std::byte* RecordStore::take_rooms(int ic, int count) {
    DbmChapter* c = defined(ic);
    // The caller steps through the block by record length, so this works only if a record fills
    // its room exactly.
    if (!c || count <= 0 || room_size(c->lrec) != static_cast<size_t>(c->lrec)) return nullptr;
    const size_t bytes = static_cast<size_t>(count) * room_size(c->lrec);
    // Reserving now spares the slot array repeated growth while the rooms are put in.
    c->ptr.reserve(static_cast<size_t>(c->mrec) + static_cast<size_t>(count));
    // A block of its own; the block being filled stays the place of the next new room.
    c->arena.push_back(large_block(bytes));
    c->arena_bytes += bytes;
    return c->arena.back().get();
}

int RecordStore::put_room(int ic, int irec, std::byte* room) {
    DbmChapter* c = defined(ic);
    if (!c || !room) return 0;
    irec = slot_for(*c, irec);
    std::byte*& slot = c->ptr[irec - 1];
    // The record is not copied: the slot takes over the room, and a replaced record's room becomes
    // spare. A room must come from this chapter and be put only once, or two records would share
    // memory.
    if (slot)
        c->spare.push_back(slot);
    else
        ++c->nrec;
    slot = room;
    changed(*c);
    return irec;
}

int RecordStore::del(int ic, int irec) {
    DbmChapter* c = defined(ic);
    if (!c) return 0;
    if (irec >= 1 && irec <= c->mrec && c->ptr[irec - 1]) {
        c->spare.push_back(c->ptr[irec - 1]);
        c->ptr[irec - 1] = nullptr;
        --c->nrec;
        // Keeps the promise slot_for relies on, that no slot below first_free is empty.
        if (irec - 1 < c->first_free) c->first_free = irec - 1;
        changed(*c);
    }
    return c->nrec;
}

int RecordStore::sorted_record(int ic, int lr) const {
    const DbmChapter* c = defined(ic);
    if (!c || lr < 1 || lr > c->nsrt) return 0;
    // The order holds slot indexes from 0, while record numbers start at 1; this leaves 0 free to
    // mean failure.
    return c->isrt[lr - 1] + 1;
}

int RecordStore::record_at(const char* op, int ic, int lr) const {
    const int irec = sorted_record(ic, lr);
    if (irec == 0) {
        char text[96];
        std::snprintf(text, sizeof text, "%s: ic1=%i, lr1=%i invalid!", op, ic, lr);
        dbm_message_box(text);
    }
    return irec;
}

int RecordStore::sget(int ic, int lr, void* buf) const {
    const int irec = record_at("dbm_sget", ic, lr);
    return irec ? get(ic, irec, buf) : 0;
}

int RecordStore::sput(int ic, int lr, const void* buf) {
    const int irec = record_at("dbm_sput", ic, lr);
    // The record keeps its place in the order even if its key fields changed; only a new sort
    // moves it.
    return irec ? put(ic, irec, buf) : 0;
}

int RecordStore::sdel(int ic, int lr) {
    const int irec = record_at("dbm_sdel", ic, lr);
    return irec ? del(ic, irec) : 0;
}

int RecordStore::sort(int ic, std::string_view sort_keys) {
    DbmChapter* c = defined(ic);
    if (!c) return 0;

    // "perm" renumbers the records themselves into the current sort order; the other modes only
    // rebuild the order.
    if (sort_keys.substr(0, 4) == "perm") {
        // Applying a stale order would drop records added since the sort; refuse it.
        if (c->nsrt == 0 || c->nsrt != c->nrec) return 0;
        for (int32_t s : c->isrt)
            if (s < 0 || s >= c->mrec || !c->ptr[s]) return 0;
        SlotArray slots(static_cast<size_t>(c->nrec));
        // Only pointers move, not record contents. With records 1 and 3 in the order {2, 0},
        // record 3 becomes 1, record 1 becomes 2, and the gap disappears. Numbers stored in other
        // chapters are not adjusted.
        for (int i = 0; i < c->nrec; ++i) slots[i] = c->ptr[c->isrt[i]];
        c->ptr = std::move(slots);
        c->mrec = c->nrec;
        for (int i = 0; i < c->nrec; ++i) c->isrt[i] = i;
        c->first_free = c->nrec;
        changed(*c);
        return ic;
    }

    changed(*c);
    c->isrt.clear();
    c->isrt.reserve(static_cast<size_t>(std::max(c->nrec, 0)));
    // Collects the filled slots by rising number; "pack" needs no more than this.
    for (int i = 0; i < c->mrec; ++i)
        if (c->ptr[i]) c->isrt.push_back(i);
    c->nsrt = static_cast<int32_t>(c->isrt.size());
    if (c->nsrt != c->nrec) {
        dbm_message_box("error while sorting: n!=nrec");
        return 0;
    }
    if (c->nrec <= 1 || sort_keys.substr(0, 4) == "pack") return ic;

    const std::vector<SortKey> keys = parse_sort_keys(sort_keys, c->lrec);
    const auto& ptr = c->ptr;
    // Stable, so records with equal keys keep their record-number order.
    std::stable_sort(c->isrt.begin(), c->isrt.end(), [&](int32_t a, int32_t b) {
        return compare_records(ptr[a], ptr[b], keys) < 0;
    });
    return ic;
}

std::vector<int32_t> RecordStore::sort_order(int ic) const {
    const DbmChapter* c = defined(ic);
    if (!c) return {};
    const size_t n = std::min(c->isrt.size(), static_cast<size_t>(std::max(c->nsrt, 0)));
    return std::vector<int32_t>(c->isrt.begin(), c->isrt.begin() + static_cast<std::ptrdiff_t>(n));
}

int RecordStore::set_sort_order(int ic, const std::vector<int32_t>& order) {
    DbmChapter* c = defined(ic);
    if (!c) return 0;
    // The given order may leave records out, but each slot must be filled and appear once. A
    // refused order leaves the present one unchanged.
    std::vector<bool> seen(static_cast<size_t>(c->mrec), false);
    for (int32_t s : order) {
        if (s < 0 || s >= c->mrec || !c->ptr[s] || seen[s]) return 0;
        seen[s] = true;
    }
    c->isrt = order;
    c->nsrt = static_cast<int32_t>(order.size());
    changed(*c);
    return ic;
}

void RecordStore::dump(std::FILE* out) const {
    std::fprintf(out, "  chap  mrec  nrec  lrec  iver  ndif  nsrt  name\n");
    for (int ic = 1; ic <= chapter_count(); ++ic) {
        const DbmChapter& c = chapters_[ic - 1];
        // define gives at least 10 slots, so an entry with none is not defined at present.
        if (c.mrec == 0) continue;
        std::fprintf(out, " %5i %5i %5i %5i %5i %5i %5i  %.8s\n", ic, c.mrec, c.nrec, c.lrec,
                     c.iver, c.ndif, c.nsrt, c.name);
    }
    for (int ic = 1; ic <= chapter_count(); ++ic) {
        const DbmChapter& c = chapters_[ic - 1];
        if (c.mrec == 0) continue;
        std::fprintf(out, "\n\n  chap  irec  ptr[irec]\n");
        for (int i = 0; i < c.mrec; ++i) {
            if (!c.ptr[i]) continue;
            // Only the low 31 bits are printed, to fit a non-negative int; they tell rooms apart
            // within one run.
            const auto address = reinterpret_cast<std::uintptr_t>(c.ptr[i]);
            std::fprintf(out, " %5i %5i %10i\n", ic, i + 1, static_cast<int>(address & 0x7fffffff));
        }
    }
}

void RecordStore::free_chapters() {
    chapters_.clear();
}

void RecordStore::empty_chapters() {
    for (DbmChapter& c : chapters_) {
        // The slot storage is moved out before the reset and put back after it, so a later define
        // can reuse it. Unlike free_chapters, the table keeps its length, but each chapter must be
        // defined again.
        auto slots = take_slots(c);
        c = DbmChapter{};
        c.ptr = std::move(slots);
    }
}

RecordStore& dbm_store() {
    // Created at the first call, so code that runs during static initialisation can already use
    // it.
    static RecordStore store;
    return store;
}

}  // namespace rumo

using rumo::dbm_store;

int dbm_define(int ic, int version, int lrec, int slots, int step, const char* name) {
    return dbm_store().define(ic, version, lrec, slots, step, name);
}
int dbm_clear(int ic) {
    return dbm_store().clear(ic);
}
int dbm_find(const char* name) {
    // A string_view cannot be built from a null pointer, so null is caught here and in the
    // wrappers below that take text.
    return name ? dbm_store().find(name) : 0;
}
int dbm_version(const char* name) {
    return dbm_store().version(name ? name : "");
}
int dbm_mrec(int ic) {
    return dbm_store().mrec(ic);
}
int dbm_nrec(int ic) {
    return dbm_store().nrec(ic);
}
int dbm_get(int ic, int irec, void* buf) {
    return dbm_store().get(ic, irec, buf);
}
int dbm_put(int ic, int irec, const void* buf) {
    return dbm_store().put(ic, irec, buf);
}
int dbm_del(int ic, int irec) {
    return dbm_store().del(ic, irec);
}
int dbm_sget(int ic, int lr, void* buf) {
    return dbm_store().sget(ic, lr, buf);
}
int dbm_sput(int ic, int lr, const void* buf) {
    return dbm_store().sput(ic, lr, buf);
}
int dbm_sdel(int ic, int lr) {
    return dbm_store().sdel(ic, lr);
}
int dbm_sort(int ic, const char* sort_keys) {
    return dbm_store().sort(ic, sort_keys ? sort_keys : "");
}
int dbm_dump(std::FILE* out) {
    dbm_store().dump(out);
    return 0;
}
void dbm_free_chapters() {
    dbm_store().free_chapters();
}
int dbm_message_box(const char* text) {
    return rumo::show_box(rumo::BoxKind::warning, "", text ? text : "");
}
