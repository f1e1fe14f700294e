// Model file writer and the reader of the current and the older indexed format.
#include "store/model_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/host/atomic_file.h"
#include "platform/host/large_memory.h"
#include "platform/host/plain_file.h"
#include "platform/host/system_reason.h"
#include "platform/text/c_format.h"
#include "platform/translate/translate.h"
#include "store/messages.h"
#include "store/model_file_format.h"
#include "store/record_store.h"

namespace rumo {

namespace {

std::string tr_input(const char* text) {
    return LOC_Translate("Brix Eingabe", "rumo_i", "dbs_rumo", text);
}

// Translated texts that are filled with values are taken only with the source's conversions.
std::string tr_input_format(const char* text) {
    return LOC_TranslateFormat("Brix Eingabe", "rumo_i", "dbs_rumo", text);
}

void put_i32(std::byte* p, int32_t v) {
    std::memcpy(p, &v, 4);
}

template <typename T>
T get(const unsigned char* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

std::string g_write_error;

// Records of the current format are read in blocks of about this size.
constexpr int64_t kBlockBytes = int64_t{1} << 20;

}  // namespace

void set_model_write_hook(WriteHook hook) {
    AtomicFile::set_write_hook(std::move(hook));
}

std::string dbm_write_error() {
    return g_write_error;
}

namespace {

struct Entry {
    const DbmChapter* c;
    int64_t offset;
};

// The chapters that hold records, each with where its records begin; false when the file would
// not fit the directory's 32-bit offsets. `bytes` is the file's size.
bool lay_out(const RecordStore& store, std::vector<Entry>& entries, int64_t& bytes) {
    for (int ic = 1; ic <= store.chapter_count(); ++ic) {
        const DbmChapter* c = store.chapter(ic);
        if (c && c->nrec != 0) entries.push_back({c, 0});
    }
    bytes = static_cast<int64_t>(entries.size() + 1) * MODEL_DIR_ENTRY_SIZE;
    for (Entry& e : entries) {
        e.offset = bytes;
        bytes += static_cast<int64_t>(e.c->nrec) * e.c->lrec;
    }
    return bytes <= std::numeric_limits<int32_t>::max();
}

// Hands the file's bytes to `put(data, size)` in order: the one writer of both the file and its
// image in memory, so that the two cannot differ.
template <typename Put>
void put_model_file(const std::vector<Entry>& entries, Put&& put) {
    std::byte head[MODEL_HEADER_SIZE] = {};
    std::memcpy(head, MODEL_FILE_MAGIC, sizeof MODEL_FILE_MAGIC);
    put_i32(head + MODEL_HEADER_COUNT_OFFSET, static_cast<int32_t>(entries.size()));
    put(head, sizeof head);
    for (const Entry& e : entries) {
        std::byte dir[MODEL_DIR_ENTRY_SIZE] = {};
        std::memcpy(dir, e.c->name, sizeof e.c->name);
        put_i32(dir + DIR_NREC, e.c->nrec);
        put_i32(dir + DIR_OFFSET, static_cast<int32_t>(e.offset));
        put_i32(dir + DIR_LREC, e.c->lrec);
        put_i32(dir + DIR_IVER, e.c->iver);
        put(dir, sizeof dir);
    }
    // Records that lie one after another in the store go out in one piece.
    for (const Entry& e : entries) {
        const size_t lrec = static_cast<size_t>(e.c->lrec);
        const std::byte* run = nullptr;
        size_t run_bytes = 0;
        for (const std::byte* rec : e.c->ptr) {
            if (!rec) continue;
            if (rec != run + run_bytes) {
                if (run_bytes > 0) put(run, run_bytes);
                run = rec;
                run_bytes = 0;
            }
            run_bytes += lrec;
        }
        if (run_bytes > 0) put(run, run_bytes);
    }
}

}  // namespace

bool write_model_file(const RecordStore& store, AtomicFile& file, std::string* error) {
    auto failed = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    std::vector<Entry> entries;
    int64_t bytes = 0;
    if (!lay_out(store, entries, bytes))
        return failed("Die Datei " + file.target().string() +
                      " wäre größer als 2 GB und kann nicht geschrieben werden.");
    if (!file.ok()) return failed(file.error());
    put_model_file(entries, [&file](const void* data, size_t size) { file.write(data, size); });
    if (!file.finish()) return failed(file.error());
    return true;
}

bool model_file_bytes(const RecordStore& store, std::string& bytes) {
    bytes.clear();
    std::vector<Entry> entries;
    int64_t size = 0;
    if (!lay_out(store, entries, size)) return false;
    bytes.reserve(static_cast<size_t>(size));
    put_model_file(entries, [&bytes](const void* data, size_t n) {
        bytes.append(static_cast<const char*>(data), n);
    });
    return true;
}

int write_model_file(const RecordStore& store, const std::string& path, std::string* error) {
    AtomicFile file(path);
    if (!write_model_file(store, file, error)) return -1;
    if (!file.commit()) {
        if (error) *error = file.error();
        return -1;
    }
    return 1;
}

namespace {

// The one model file open for reading, with the chapter being read.
class ModelFileReader {
  public:
    ~ModelFileReader() { close(); }

    int open(const char* name);
    int find(const char* name);
    int read(int n, void* buffer);
    int read_records(const unsigned char** records, int max);
    int read_into(unsigned char* buffer, int max);
    int whole_records() const { return nrec_; }
    void close();
    int lost() const { return lost_; }
    int found_records() const { return found_nrec_; }
    int found_length() const { return found_lrec_; }
    std::vector<UnreadPart> unread();
    const std::string& open_error() const { return open_error_; }

  private:
    enum class Kind { none, current, indexed };

    bool read_at(int64_t offset, void* data, size_t size);
    // Where the next chapter's records begin after `offset`; the largest int64 when none does. A
    // chapter may run up to it, and past the end of the file only when it is the last.
    int64_t next_chapter(int64_t offset);
    // Directory entry j into e; the first entries are kept in memory from the opening on, as
    // every chapter looked up walks the directory.
    bool dir_entry(int32_t j, unsigned char* e);
    void damaged(const char* chapter);
    // Brings record done_ of the found chapter into the block; false when it cannot be read (the
    // rest of the chapter is then refused and reported).
    bool fill_block();
    const unsigned char* block_records() const {
        return reinterpret_cast<const unsigned char*>(block_.get());
    }
    void give_up();
    // Bytes after the directory that no entry with records claims.
    int64_t unclaimed_bytes();
    int64_t block_offset(int k) const {
        return static_cast<int64_t>(k - 1) * ISAM_BLOCK_SIZE + ISAM_FIRST_BLOCK_OFFSET;
    }
    // Walks the directory ring; calls `visit` (name, first data block) until it returns true.
    // Returns false when the ring is broken.
    template <typename Visit>
    bool walk_directory(Visit visit);

    std::FILE* f_ = nullptr;
    int64_t size_ = 0;
    int64_t pos_ = -1;                // where the stream stands, -1 unknown
    std::vector<unsigned char> dir_;  // the first directory entries of the current format
    Kind kind_ = Kind::none;
    // current format
    int32_t chapters_ = 0;
    int32_t nrec_ = 0;
    int32_t lrec_ = 0;
    int64_t offset_ = 0;
    int32_t done_ = 0;
    int32_t lost_ = 0;  // records of the found chapter cut off by the end of the file
    int32_t found_nrec_ = 0;
    int32_t found_lrec_ = 0;
    std::string name_;                  // of the found chapter
    std::vector<unsigned char> taken_;  // per directory entry: a lookup found it
    std::vector<UnreadPart> refused_;   // chapters found but not read
    int64_t unclaimed_ = 0;
    std::string open_error_;
    // Records done_.. are served from a block of the chapter read at once; the block's storage
    // is kept from chapter to chapter.
    LargeBlock block_;  // kBlockBytes, made on first use
    int32_t block_first_ = 0;
    int32_t block_count_ = 0;
    // indexed database
    int32_t blocks_ = 0;
    int32_t first_block_ = 0;
    int32_t pending_ = 0;
    std::vector<bool> visited_;
};

bool ModelFileReader::read_at(int64_t offset, void* data, size_t size) {
    if (!f_ || offset < 0 || offset + static_cast<int64_t>(size) > size_) return false;
    // Records are read one after another: seek only when the place changes, as every seek drops
    // the stream's buffer.
    if (offset != pos_ && std::fseek(f_, static_cast<long>(offset), SEEK_SET) != 0) {
        pos_ = -1;
        return false;
    }
    const bool whole = std::fread(data, 1, size, f_) == size;
    pos_ = whole ? offset + static_cast<int64_t>(size) : -1;
    return whole;
}

void ModelFileReader::damaged(const char* chapter) {
    char text[160];
    snprintf_c(text, sizeof text,
               tr_input_format(
                   "FEHLER: Kapitel %.4s der RUMO-Datei ist beschädigt und wird nicht gelesen!")
                   .c_str(),
               chapter);
    msg_out('w', text);
}

void ModelFileReader::close() {
    if (f_) std::fclose(f_);
    f_ = nullptr;
    pos_ = -1;
    dir_.clear();
    kind_ = Kind::none;
    nrec_ = done_ = pending_ = lost_ = 0;
    found_nrec_ = found_lrec_ = 0;
    name_.clear();
    taken_.clear();
    refused_.clear();
    unclaimed_ = 0;
    block_count_ = 0;
    block_.reset();
}

template <typename Visit>
bool ModelFileReader::walk_directory(Visit visit) {
    std::vector<bool> seen(static_cast<size_t>(blocks_) + 1, false);
    int k = ISAM_DIRECTORY_BLOCK;
    do {
        if (k < 1 || k > blocks_ || seen[k]) return false;
        seen[k] = true;
        unsigned char block[ISAM_BLOCK_SIZE];
        if (!read_at(block_offset(k), block, sizeof block)) return false;
        const unsigned char* payload = block + ISAM_BLOCK_HEAD;
        if (visit(reinterpret_cast<const char*>(payload),
                  get<int32_t>(payload + ISAM_DIR_FIRST_BLOCK)))
            return true;
        k = get<int32_t>(block);
    } while (k != ISAM_DIRECTORY_BLOCK);
    return true;
}

namespace {

int g_refusals_as_reason = 0;

}  // namespace

int ModelFileReader::open(const char* name) {
    // Why the file is refused: shown at once, or kept as the reason for a caller that names it.
    const auto refuse = [this](const std::string& box, const std::string& reason) {
        if (g_refusals_as_reason > 0)
            open_error_ = reason;
        else if (!box.empty())
            msg_out('w', box.c_str());
    };
    close();
    open_error_.clear();
    if (!name) return 0;
    bool special = false;
    f_ = fopen_plain(name, special);
    if (!f_ && !special) open_error_ = system_reason(errno);
    if (special) {
        char text[1200];
        snprintf_c(text, sizeof text,
                   tr_input_format("FEHLER: %s ist keine gewöhnliche Datei und wird nicht "
                                   "gelesen!")
                       .c_str(),
                   name);
        refuse(text, tr_input(kNotPlainFile));
    }
    if (!f_) return 0;
    std::fseek(f_, 0, SEEK_END);
    size_ = std::ftell(f_);
    // No model file is larger than its 32-bit offsets reach: such a file is not looked into.
    if (size_ < 0 || static_cast<std::uintmax_t>(size_) > MODEL_FILE_MAX_BYTES) {
        char text[1200];
        snprintf_c(
            text, sizeof text,
            tr_input_format("FEHLER: %s ist größer als 2 GB und wird nicht gelesen!").c_str(),
            name);
        refuse(text, tr_input("Die Datei ist größer als 2 GB."));
        close();
        return 0;
    }

    unsigned char head[MODEL_HEADER_SIZE] = {};
    const bool have_head = read_at(0, head, sizeof head);
    if (read_at(0, head, 8) && std::memcmp(head, MODEL_FILE_MAGIC, 8) == 0) {
        const int32_t n = have_head ? get<int32_t>(head + MODEL_HEADER_COUNT_OFFSET) : -1;
        if (n < 0 || n > (size_ - MODEL_HEADER_SIZE) / MODEL_DIR_ENTRY_SIZE) {
            refuse(tr_input("FEHLER: Die RUMO-Datei ist beschädigt!"),
                   tr_input("Die Datei ist beschädigt."));
            close();
            return 0;
        }
        chapters_ = n;
        kind_ = Kind::current;
        constexpr int32_t kKeptEntries = 256;
        dir_.resize(static_cast<size_t>(std::min(n, kKeptEntries)) * MODEL_DIR_ENTRY_SIZE);
        if (!read_at(MODEL_HEADER_SIZE, dir_.data(), dir_.size())) dir_.clear();
        taken_.assign(static_cast<size_t>(n), 0);
        unclaimed_ = unclaimed_bytes();
        return 1;
    }

    if (!have_head || std::memcmp(head + ISAM_TAG_OFFSET, "ISAM", 4) != 0 ||
        std::memcmp(head + ISAM_NAME_OFFSET, "RUMO", 4) != 0) {
        refuse(tr_input("FEHLER: keine RUMO-Datenbank!"),
               tr_input(size_ <= 0 ? "Die Datei ist leer." : "Die Datei ist keine RUMO-Datei."));
        close();
        return 0;
    }
    kind_ = Kind::indexed;
    blocks_ = static_cast<int32_t>((size_ - ISAM_FIRST_BLOCK_OFFSET) / ISAM_BLOCK_SIZE);
    const double format_version = get<float>(head + ISAM_FORMAT_VERSION_OFFSET);
    int32_t rumo_block = 0;
    const bool intact = walk_directory([&](const char* chapter, int32_t first) {
        if (std::memcmp(chapter, "RUMO", 4) != 0) return false;
        rumo_block = first;
        return true;
    });
    unsigned char block[ISAM_BLOCK_SIZE];
    if (!intact || rumo_block == 0 || rumo_block < 1 || rumo_block > blocks_ ||
        !read_at(block_offset(rumo_block), block, sizeof block)) {
        if (!intact)
            refuse(tr_input("FEHLER: Die RUMO-Datei ist beschädigt!"),
                   tr_input("Die Datei ist beschädigt."));
        else
            refuse({}, tr_input("Die Datei ist beschädigt."));
        close();
        return 0;
    }
    const double model_version = get<double>(block + ISAM_BLOCK_HEAD + ISAM_MODEL_VERSION_OFFSET);
    if (model_version >= ISAM_MIN_MODEL_VERSION && format_version >= ISAM_MIN_FORMAT_VERSION)
        return 1;
    char text[400];
    snprintf_c(text, sizeof text,
               tr_input_format(
                   "FEHLER: RUMO-Datenbank kann nicht geöffnet werden!\n%.1f vorhanden:\tVersion "
                   "%.2lf\n2.0 erforderlich:\tVersion 9.75 oder höher\n")
                   .c_str(),
               format_version, model_version);
    refuse(text, text);
    close();
    return 0;
}

bool ModelFileReader::dir_entry(int32_t j, unsigned char* e) {
    const size_t at = static_cast<size_t>(j) * MODEL_DIR_ENTRY_SIZE;
    if (at + MODEL_DIR_ENTRY_SIZE <= dir_.size()) {
        std::memcpy(e, dir_.data() + at, MODEL_DIR_ENTRY_SIZE);
        return true;
    }
    return read_at(MODEL_HEADER_SIZE + static_cast<int64_t>(at), e, MODEL_DIR_ENTRY_SIZE);
}

int64_t ModelFileReader::next_chapter(int64_t offset) {
    int64_t next = std::numeric_limits<int64_t>::max();
    for (int32_t j = 0; j < chapters_; ++j) {
        unsigned char e[MODEL_DIR_ENTRY_SIZE];
        if (!dir_entry(j, e)) break;
        const int64_t other = get<int32_t>(e + DIR_OFFSET);
        if (other > offset && other < next && get<int32_t>(e + DIR_NREC) > 0) next = other;
    }
    return next;
}

int64_t ModelFileReader::unclaimed_bytes() {
    const int64_t data = static_cast<int64_t>(chapters_ + 1) * MODEL_DIR_ENTRY_SIZE;
    std::vector<std::pair<int64_t, int64_t>> claimed;
    for (int32_t j = 0; j < chapters_; ++j) {
        unsigned char e[MODEL_DIR_ENTRY_SIZE];
        if (!dir_entry(j, e)) break;
        const int32_t nrec = get<int32_t>(e + DIR_NREC);
        const int32_t lrec = get<int32_t>(e + DIR_LREC);
        const int64_t from = std::max<int64_t>(get<int32_t>(e + DIR_OFFSET), data);
        if (nrec <= 0 || lrec <= 0) continue;
        const int64_t to =
            std::min(get<int32_t>(e + DIR_OFFSET) + static_cast<int64_t>(nrec) * lrec, size_);
        if (from < to) claimed.emplace_back(from, to);
    }
    std::sort(claimed.begin(), claimed.end());
    int64_t covered = 0, reach = data;
    for (const auto& [from, to] : claimed) {
        if (to <= reach) continue;
        covered += to - std::max(from, reach);
        reach = to;
    }
    return size_ - data - covered;
}

std::vector<UnreadPart> ModelFileReader::unread() {
    std::vector<UnreadPart> parts = refused_;
    if (kind_ != Kind::current) return parts;
    for (int32_t j = 0; j < chapters_ && static_cast<size_t>(j) < taken_.size(); ++j) {
        if (taken_[j]) continue;
        unsigned char e[MODEL_DIR_ENTRY_SIZE];
        if (!dir_entry(j, e)) break;
        bool doubled = false;
        for (int32_t i = 0; i < j && !doubled; ++i) {
            unsigned char other[MODEL_DIR_ENTRY_SIZE];
            doubled = dir_entry(i, other) && std::memcmp(other, e, 8) == 0;
        }
        UnreadPart part;
        for (int i = 0; i < 8 && e[i] != 0; ++i)
            part.chapter += (e[i] >= 0x20 && e[i] < 0x7f) ? static_cast<char>(e[i]) : '?';
        part.version = get<int32_t>(e + DIR_IVER);
        part.records = std::max(0, get<int32_t>(e + DIR_NREC));
        part.reason = doubled ? "Kapitel doppelt im Verzeichnis" : "unbekannter Kapitelname";
        parts.push_back(std::move(part));
    }
    if (unclaimed_ > 0) {
        UnreadPart part;
        part.bytes = unclaimed_;
        part.reason = "keinem Kapitel zugeordnet";
        parts.push_back(std::move(part));
    }
    return parts;
}

int ModelFileReader::find(const char* name) {
    nrec_ = done_ = pending_ = lost_ = 0;
    found_nrec_ = found_lrec_ = 0;
    block_count_ = 0;
    if (!f_ || !name) return 0;
    name_.assign(name, strnlen(name, 8));
    if (kind_ == Kind::indexed) {
        int32_t first = 0;
        const bool intact = walk_directory([&](const char* chapter, int32_t block) {
            if (std::strncmp(chapter, name, 4) != 0) return false;
            first = block;
            return true;
        });
        if (!intact || (first != 0 && (first < 1 || first > blocks_))) {
            damaged(name);
            refused_.push_back({name_, 1, 0, 0, "beschädigt", true});
            return 0;
        }
        if (first == 0) return 0;
        first_block_ = pending_ = first;
        visited_.assign(static_cast<size_t>(blocks_) + 1, false);
        return 1;
    }
    for (int32_t j = 0; j < chapters_; ++j) {
        unsigned char e[MODEL_DIR_ENTRY_SIZE];
        if (!dir_entry(j, e)) break;
        if (std::strncmp(reinterpret_cast<const char*>(e), name, 4) != 0) continue;
        if (static_cast<size_t>(j) < taken_.size()) taken_[j] = 1;
        const int32_t nrec = get<int32_t>(e + DIR_NREC);
        const int32_t offset = get<int32_t>(e + DIR_OFFSET);
        const int32_t lrec = get<int32_t>(e + DIR_LREC);
        const int32_t iver = get<int32_t>(e + DIR_IVER);
        found_nrec_ = std::max(nrec, 0);
        found_lrec_ = std::max(lrec, 0);
        const int64_t data = static_cast<int64_t>(chapters_ + 1) * MODEL_DIR_ENTRY_SIZE;
        const int64_t end = offset + static_cast<int64_t>(nrec) * lrec;
        if (nrec < 0 || lrec <= 0 || iver < 1 || offset < data || end > next_chapter(offset)) {
            damaged(name);
            refused_.push_back({name_, iver, found_nrec_, 0, "beschädigt", true});
            found_nrec_ = found_lrec_ = 0;
            return 0;
        }
        // A file cut short keeps the records that are whole; the rest count as lost.
        int32_t whole = nrec;
        if (end > size_) {
            whole = offset >= size_ ? 0 : static_cast<int32_t>((size_ - offset) / lrec);
            lost_ = nrec - whole;
        }
        if (iver > dbm_version(name)) {
            char text[200];
            snprintf_c(text, sizeof text,
                       "FEHLER: Kapitel %s konnte nicht gelesen werden,\nda es  mit einer "
                       "neueren Version erstellt wurde!",
                       name);
            msg_out('w', text);
            refused_.push_back({name_, iver, nrec, 0, "neuere Version", true});
            return 0;
        }
        nrec_ = whole;
        lrec_ = lrec;
        offset_ = offset;
        return iver;
    }
    return 0;
}

bool ModelFileReader::fill_block() {
    if (done_ >= block_first_ && done_ < block_first_ + block_count_) return true;
    // nrec_ counts only the records that lie whole within the file, so the block does too;
    // should the file have shrunk since, the record is tried alone as before.
    const int64_t at = offset_ + static_cast<int64_t>(done_) * lrec_;
    int32_t count = static_cast<int32_t>(
        std::min<int64_t>(nrec_ - done_, std::max<int64_t>(1, kBlockBytes / lrec_)));
    if (!block_) block_ = large_block(static_cast<size_t>(kBlockBytes));
    block_count_ = 0;
    auto* data = reinterpret_cast<unsigned char*>(block_.get());
    bool whole = read_at(at, data, static_cast<size_t>(count) * lrec_);
    if (!whole && count > 1) {
        count = 1;
        whole = read_at(at, data, static_cast<size_t>(lrec_));
    }
    if (!whole) {
        give_up();
        return false;
    }
    block_first_ = done_;
    block_count_ = count;
    return true;
}

void ModelFileReader::give_up() {
    refused_.push_back({name_, 0, nrec_ - done_, 0, "beschädigt", true});
    done_ = nrec_;
    damaged(name_.c_str());
}

int ModelFileReader::read(int n, void* buffer) {
    if (!f_ || n <= 0 || !buffer) return 0;
    if (kind_ == Kind::indexed) {
        if (pending_ == 0) return 0;
        const int k = pending_;
        unsigned char block[ISAM_BLOCK_SIZE];
        if (k < 1 || k > blocks_ || visited_[k] || !read_at(block_offset(k), block, sizeof block)) {
            pending_ = 0;
            msg_out('w', tr_input("FEHLER: Die RUMO-Datei ist beschädigt!").c_str());
            return 0;
        }
        visited_[k] = true;
        std::memcpy(buffer, block + ISAM_BLOCK_HEAD,
                    static_cast<size_t>(std::min(n, ISAM_PAYLOAD_SIZE)));
        const int32_t next = get<int32_t>(block);
        pending_ = next == first_block_ ? 0 : next;
        return 1;
    }
    if (done_ >= nrec_) return 0;
    const int32_t take = std::min(n, lrec_);
    if (lrec_ > kBlockBytes) {
        // A record longer than a block (only a damaged file has one): just the bytes asked for.
        const int64_t at = offset_ + static_cast<int64_t>(done_) * lrec_;
        if (!read_at(at, buffer, static_cast<size_t>(take))) {
            give_up();
            return 0;
        }
        ++done_;
        return take;
    }
    if (!fill_block()) return 0;
    std::memcpy(buffer, block_records() + static_cast<size_t>(done_ - block_first_) * lrec_,
                static_cast<size_t>(take));
    ++done_;
    return take;
}

int ModelFileReader::read_into(unsigned char* buffer, int max) {
    if (!f_ || kind_ != Kind::current) return -1;
    const int32_t want = std::min(max, nrec_ - done_);
    if (!buffer || want <= 0) return 0;
    const int64_t at = offset_ + static_cast<int64_t>(done_) * lrec_;
    if (read_at(at, buffer, static_cast<size_t>(want) * lrec_)) {
        done_ += want;
        return want;
    }
    // The file has shrunk since it was opened: the records up to where it ends now.
    int32_t got = 0;
    while (got < want &&
           read_at(at + static_cast<int64_t>(got) * lrec_,
                   buffer + static_cast<size_t>(got) * lrec_, static_cast<size_t>(lrec_)))
        ++got;
    done_ += got;
    if (got < want) give_up();
    return got;
}

int ModelFileReader::read_records(const unsigned char** records, int max) {
    if (!f_ || kind_ != Kind::current || lrec_ > kBlockBytes) return -1;
    if (max <= 0 || !records || done_ >= nrec_ || !fill_block()) return 0;
    const int32_t count = std::min<int32_t>(max, block_first_ + block_count_ - done_);
    *records = block_records() + static_cast<size_t>(done_ - block_first_) * lrec_;
    done_ += count;
    return count;
}

ModelFileReader& reader() {
    static ModelFileReader r;
    return r;
}

}  // namespace

int dbf_lost_records() {
    return reader().lost();
}

int dbf_chapter_records() {
    return reader().found_records();
}

int dbf_record_length() {
    return reader().found_length();
}

std::vector<UnreadPart> dbf_unread() {
    return reader().unread();
}

std::string dbf_open_error() {
    return reader().open_error();
}

DbfRefusalAsReason::DbfRefusalAsReason() {
    ++g_refusals_as_reason;
}

DbfRefusalAsReason::~DbfRefusalAsReason() {
    --g_refusals_as_reason;
}

int dbf_read_records(const unsigned char** records, int max) {
    return reader().read_records(records, max);
}

int dbf_read_into(void* buffer, int max) {
    return reader().read_into(static_cast<unsigned char*>(buffer), max);
}

int dbf_whole_records() {
    return reader().whole_records();
}

}  // namespace rumo

int dbm_write(const char* path) {
    std::string error;
    const int result = path ? rumo::write_model_file(rumo::dbm_store(), path, &error) : -1;
    rumo::g_write_error = result == 1 ? std::string() : error;
    return result;
}

int dbf_read(int n, void* buffer, const char* name) {
    rumo::ModelFileReader& r = rumo::reader();
    switch (n) {
        case -1:
            return r.open(name);
        case -2:
            r.close();
            return 0;
        case 0:
            return r.find(name);
        default:
            return n > 0 ? r.read(n, buffer) : 0;
    }
}
