// Section databases over SQLite: each open database is an in-memory SQLite database, filled from
// the file's bytes on open and serialised back into a new file on save.
#include "platform/sections_db/section_db.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/host/atomic_file.h"
#include "platform/host/plain_file.h"
#include "platform/sections_db/section_db_schema.h"

#include <sys/stat.h>

namespace rumo {

namespace {

thread_local std::string t_last_error;
thread_local std::string t_last_reason;

// One prepared statement, finalised when it goes out of scope.
class Stmt {
  public:
    Stmt(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
    }
    ~Stmt() { sqlite3_finalize(stmt_); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    bool ok() const { return stmt_ != nullptr; }
    Stmt& bind(int i, long long v) {
        if (stmt_) sqlite3_bind_int64(stmt_, i, v);
        return *this;
    }
    Stmt& bind_blob(int i, const void* data, size_t size) {
        // A zero-length blob must still bind as a blob, not as NULL.
        static const char empty = 0;
        if (stmt_) {
            sqlite3_bind_blob64(stmt_, i, size ? data : &empty, size, SQLITE_TRANSIENT);
        }
        return *this;
    }
    Stmt& bind_text(int i, std::string_view s) { return bind_blob(i, s.data(), s.size()); }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }
    long long column_int(int i) { return sqlite3_column_int64(stmt_, i); }
    std::string column_bytes(int i) {
        const void* p = sqlite3_column_blob(stmt_, i);
        int n = sqlite3_column_bytes(stmt_, i);
        return p && n > 0 ? std::string(static_cast<const char*>(p), static_cast<size_t>(n))
                          : std::string();
    }

  private:
    sqlite3_stmt* stmt_ = nullptr;
};

struct Database {
    sqlite3* sql = nullptr;
    std::string path;
    // The folder listing in progress: (1 folder / 0 section, name), next index.
    std::vector<std::pair<int, std::string>> listing;
    size_t listing_next = 0;

    ~Database() { sqlite3_close(sql); }
};

std::mutex g_mutex;
std::map<int, std::unique_ptr<Database>> g_open;
int g_next_handle = 0;

Database* find_db(int db) {
    auto it = g_open.find(db);
    return it == g_open.end() ? nullptr : it->second.get();
}

// A path "\A\B\Name" split at its backslashes; nullopt for a path that does not start with a
// backslash, has an empty, overlong or NUL-holding part, or nests too deep. "\" gives no parts.
std::optional<std::vector<std::string>> split_path(std::string_view path) {
    if (path.empty() || path.front() != '\\') return std::nullopt;
    path.remove_prefix(1);
    std::vector<std::string> parts;
    if (path.empty()) return parts;
    while (true) {
        size_t bs = path.find('\\');
        std::string_view part = path.substr(0, bs);
        if (part.empty() || part.size() > teq_schema::kMaxName ||
            part.find('\0') != std::string_view::npos) {
            return std::nullopt;
        }
        parts.emplace_back(part);
        if (static_cast<int>(parts.size()) > teq_schema::kMaxDepth) return std::nullopt;
        if (bs == std::string_view::npos) break;
        path.remove_prefix(bs + 1);
    }
    return parts;
}

// The id of the folder made of parts [0, count), or -1; with `create`, missing folders are made.
long long folder_id(Database& d, const std::vector<std::string>& parts, size_t count, bool create) {
    long long id = 0;
    for (size_t i = 0; i < count; ++i) {
        Stmt q(d.sql, "SELECT id FROM teq_folder WHERE parent = ?1 AND name = ?2");
        q.bind(1, id).bind_text(2, parts[i]);
        if (q.step() == SQLITE_ROW) {
            id = q.column_int(0);
            continue;
        }
        if (!create) return -1;
        Stmt ins(d.sql, "INSERT INTO teq_folder(parent, name) VALUES(?1, ?2)");
        ins.bind(1, id).bind_text(2, parts[i]);
        if (ins.step() != SQLITE_DONE) return -1;
        id = sqlite3_last_insert_rowid(d.sql);
    }
    return id;
}

// The path of a folder ("" for the root, else "\A\B"); nullopt when the chain of parents is
// broken or circular.
std::optional<std::string> folder_path(Database& d, long long id) {
    std::string path;
    for (int depth = 0; id != 0; ++depth) {
        if (depth > teq_schema::kMaxDepth) return std::nullopt;
        Stmt q(d.sql, "SELECT parent, name FROM teq_folder WHERE id = ?1");
        q.bind(1, id);
        if (q.step() != SQLITE_ROW) return std::nullopt;
        path = "\\" + q.column_bytes(1) + path;
        id = q.column_int(0);
    }
    return path;
}

bool exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

sqlite3* open_memory() {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    // Whatever a file holds, it must not be able to run code or corrupt memory through us.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    return db;
}

sqlite3* create_empty() {
    sqlite3* db = open_memory();
    if (!db) return nullptr;
    bool ok = exec(db, "BEGIN");
    for (const auto& t : teq_schema::kTables) ok = ok && exec(db, t.create);
    if (ok) {
        Stmt fmt(db, "INSERT INTO teq_meta(key, value) VALUES('format', ?1)");
        fmt.bind_text(1, std::to_string(teq_schema::kFormat));
        ok = fmt.step() == SQLITE_DONE;
        GraficOptions zero{};
        Stmt gr(db, "INSERT INTO teq_meta(key, value) VALUES('grafic', ?1)");
        gr.bind_blob(1, zero.data(), zero.size());
        ok = ok && gr.step() == SQLITE_DONE;
    }
    ok = ok && exec(db, "COMMIT");
    if (!ok) {
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

// Checks that a loaded database is intact and is a section database of a format we read.
// Returns an empty string when it is, else what is wrong.
std::string check_loaded(sqlite3* db) {
    {
        Stmt q(db, "PRAGMA quick_check");
        if (q.step() != SQLITE_ROW || q.column_bytes(0) != "ok") return "Datei beschädigt";
    }
    {
        size_t tables = 0;
        Stmt q(db, "SELECT type, name, sql FROM sqlite_schema");
        int rc;
        while ((rc = q.step()) == SQLITE_ROW) {
            std::string type = q.column_bytes(0), name = q.column_bytes(1), sql = q.column_bytes(2);
            if (type == "index" && name.rfind("sqlite_autoindex_teq_", 0) == 0 && sql.empty()) {
                continue;
            }
            bool known = false;
            for (const auto& t : teq_schema::kTables) {
                known = known || (type == "table" && name == t.name && sql == t.create);
            }
            if (!known) return "keine Querschnittsdatenbank";
            ++tables;
        }
        if (rc != SQLITE_DONE) return "Datei beschädigt";
        if (tables != std::size(teq_schema::kTables)) return "keine Querschnittsdatenbank";
    }
    {
        Stmt q(db, "SELECT value FROM teq_meta WHERE key = 'format'");
        if (q.step() != SQLITE_ROW) return "keine Querschnittsdatenbank";
        std::string v = q.column_bytes(0);
        if (v != std::to_string(teq_schema::kFormat)) {
            return "Format " + v + " wird nicht unterstützt";
        }
    }
    {
        Stmt q(db, "SELECT length(value) FROM teq_meta WHERE key = 'grafic'");
        if (q.step() != SQLITE_ROW || q.column_int(0) != sizeof(GraficOptions)) {
            return "Datei beschädigt";
        }
    }
    return {};
}

// Reads a database file into a new in-memory database; nullptr with t_last_error set on failure.
sqlite3* load_file(const std::string& path) {
    auto fail = [&](const std::string& why) -> sqlite3* {
        t_last_error = "Querschnittsdatenbank \"" + path + "\" kann nicht geöffnet werden: " + why;
        return nullptr;
    };
    // A pipe or device would block the reader or never end: only plain files are read.
    bool special = false;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(fopen_plain(path, special), &std::fclose);
    if (special) return fail(kNotPlainFile);
    if (!in) return fail("Datei nicht gefunden oder nicht lesbar");
    struct stat st {};
    if (::fstat(::fileno(in.get()), &st) != 0) return fail("Lesefehler");
    const long long size = st.st_size;
    if (size <= 0) return fail("Datei leer");
    if (size > teq_schema::kMaxFileBytes) return fail("Datei zu groß");
    auto* buf = static_cast<unsigned char*>(sqlite3_malloc64(static_cast<sqlite3_uint64>(size)));
    if (!buf) return fail("zu wenig Speicher");
    // A file that shrank while it is read is short; one that grew is cut at the size it had.
    if (std::fread(buf, 1, static_cast<size_t>(size), in.get()) != static_cast<size_t>(size)) {
        sqlite3_free(buf);
        return fail("Lesefehler");
    }
    sqlite3* db = open_memory();
    if (!db) {
        sqlite3_free(buf);
        return fail("zu wenig Speicher");
    }
    // From here the buffer belongs to SQLite, also when deserialising fails.
    int rc = sqlite3_deserialize(db, "main", buf, size, size,
                                 SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE);
    std::string why = rc == SQLITE_OK ? check_loaded(db) : std::string("Datei beschädigt");
    if (!why.empty()) {
        sqlite3_close(db);
        return fail(why);
    }
    return db;
}

}  // namespace

int TEQ_DB_Open(const std::string& path, int mode) {
    sqlite3* db = nullptr;
    if (mode == TEQ_DB_CREATE) {
        db = create_empty();
        if (!db) t_last_error = "Querschnittsdatenbank kann nicht angelegt werden";
    } else if (mode == TEQ_DB_OPEN || mode == TEQ_DB_REOPEN) {
        db = load_file(path);
    } else {
        t_last_error = "Querschnittsdatenbank: unbekannte Öffnungsart " + std::to_string(mode);
    }
    if (!db) return -1;
    auto d = std::make_unique<Database>();
    d->sql = db;
    d->path = path;
    std::lock_guard lock(g_mutex);
    int handle = g_next_handle++;
    g_open.emplace(handle, std::move(d));
    return handle;
}

namespace {

// The database's bytes into `file` (not committed); false with t_last_error set on failure.
bool write_into(Database& d, AtomicFile& file, const std::string& target) {
    sqlite3_int64 size = 0;
    unsigned char* bytes = sqlite3_serialize(d.sql, "main", &size, 0);
    if (!bytes) {
        t_last_error = "Querschnittsdatenbank \"" + target + "\": zu wenig Speicher";
        return false;
    }
    const bool ok = file.ok() && file.write(bytes, static_cast<size_t>(size)) && file.finish();
    sqlite3_free(bytes);
    if (!ok) {
        t_last_error = "Querschnittsdatenbank \"" + target +
                       "\" kann nicht gespeichert werden: " + file.error();
        t_last_reason = file.reason();
    }
    return ok;
}

}  // namespace

int TEQ_DB_Save(int db, const std::string& path) {
    std::lock_guard lock(g_mutex);
    t_last_reason.clear();
    Database* d = find_db(db);
    if (!d) {
        t_last_error = "Querschnittsdatenbank nicht geöffnet";
        return -1;
    }
    const std::string& target = path.empty() ? d->path : path;
    if (target.empty()) {
        t_last_error = "Querschnittsdatenbank: kein Dateiname";
        return -1;
    }
    AtomicFile file(target);
    if (!write_into(*d, file, target)) return -1;
    if (!file.commit()) {
        t_last_error = "Querschnittsdatenbank \"" + target +
                       "\" kann nicht gespeichert werden: " + file.error();
        t_last_reason = file.reason();
        return -1;
    }
    return 0;
}

int TEQ_DB_Write(int db, AtomicFile& file) {
    std::lock_guard lock(g_mutex);
    Database* d = find_db(db);
    if (!d) {
        t_last_error = "Querschnittsdatenbank nicht geöffnet";
        return -1;
    }
    return write_into(*d, file, file.target().string()) ? 0 : -1;
}

int TEQ_DB_Close(int db) {
    std::unique_ptr<Database> closing;
    std::lock_guard lock(g_mutex);
    auto it = g_open.find(db);
    if (it == g_open.end()) return -1;
    closing = std::move(it->second);
    g_open.erase(it);
    return 0;
}

int TEQ_DB_GetProject(int db, std::string_view path, SectionEntry& entry) {
    std::lock_guard lock(g_mutex);
    Database* d = find_db(db);
    auto parts = split_path(path);
    if (!d || !parts || parts->empty()) return -1;
    long long folder = folder_id(*d, *parts, parts->size() - 1, false);
    if (folder < 0) return -1;
    Stmt q(d->sql, "SELECT type, data FROM teq_section WHERE folder = ?1 AND name = ?2");
    q.bind(1, folder).bind_text(2, parts->back());
    if (q.step() != SQLITE_ROW) return -1;
    long long type = q.column_int(0);
    if (type < INT32_MIN || type > INT32_MAX) return -1;
    std::string data = q.column_bytes(1);
    entry.type = static_cast<int>(type);
    // An empty stored object is handed on as empty; the object layer refuses it.
    entry.data.resize(data.size());
    if (!data.empty()) std::memcpy(entry.data.data(), data.data(), data.size());
    return 0;
}

int TEQ_DB_AddProject(int db, std::string_view path, const SectionEntry& entry) {
    std::lock_guard lock(g_mutex);
    Database* d = find_db(db);
    auto parts = split_path(path);
    if (!d || !parts || parts->empty()) return -1;
    if (!exec(d->sql, "BEGIN")) return -1;
    long long folder = folder_id(*d, *parts, parts->size() - 1, true);
    bool ok = folder >= 0;
    if (ok) {
        Stmt q(d->sql,
               "INSERT INTO teq_section(folder, name, type, data) VALUES(?1, ?2, ?3, ?4)"
               " ON CONFLICT(folder, name) DO UPDATE SET type = excluded.type,"
               " data = excluded.data");
        q.bind(1, folder).bind_text(2, parts->back()).bind(3, entry.type);
        q.bind_blob(4, entry.data.data(), entry.data.size());
        ok = q.step() == SQLITE_DONE;
    }
    if (!ok) {
        exec(d->sql, "ROLLBACK");
        return -1;
    }
    return exec(d->sql, "COMMIT") ? 0 : -1;
}

int TEQ_DB_DeleteProject(int db, std::string_view path) {
    std::lock_guard lock(g_mutex);
    Database* d = find_db(db);
    auto parts = split_path(path);
    if (!d || !parts || parts->empty()) return -1;
    long long folder = folder_id(*d, *parts, parts->size() - 1, false);
    if (folder < 0) return -1;
    Stmt q(d->sql, "DELETE FROM teq_section WHERE folder = ?1 AND name = ?2");
    q.bind(1, folder).bind_text(2, parts->back());
    if (q.step() != SQLITE_DONE) return -1;
    return sqlite3_changes(d->sql) > 0 ? 0 : -1;
}

int TEQ_DB_MakeFolder(int db, std::string_view path) {
    std::lock_guard lock(g_mutex);
    Database* d = find_db(db);
    auto parts = split_path(path);
    if (!d || !parts || parts->empty()) return -1;
    if (!exec(d->sql, "BEGIN")) return -1;
    if (folder_id(*d, *parts, parts->size(), true) < 0) {
        exec(d->sql, "ROLLBACK");
        return -1;
    }
    return exec(d->sql, "COMMIT") ? 0 : -1;
}

int TEQ_DB_FindFirstMember(int db, std::string_view name, std::string& path) {
    std::lock_guard lock(g_mutex);
    Database* d = find_db(db);
    if (!d) return -1;
    if (!name.empty() && name.front() == '\\') name.remove_prefix(1);
    auto parts = split_path("\\" + std::string(name));
    if (!parts || parts->empty()) return -1;
    if (parts->size() > 1) {
        long long folder = folder_id(*d, *parts, parts->size() - 1, false);
        if (folder < 0) return -1;
        Stmt q(d->sql, "SELECT 1 FROM teq_section WHERE folder = ?1 AND name = ?2");
        q.bind(1, folder).bind_text(2, parts->back());
        if (q.step() != SQLITE_ROW) return -1;
        path = "\\" + std::string(name);
        return 0;
    }
    Stmt q(d->sql,
           "SELECT folder FROM teq_section WHERE name = ?1"
           " ORDER BY folder <> 0, folder LIMIT 1");
    q.bind_text(1, parts->back());
    if (q.step() != SQLITE_ROW) return -1;
    auto folder = folder_path(*d, q.column_int(0));
    if (!folder) return -1;
    path = *folder + "\\" + parts->back();
    return 0;
}

int TEQ_DB_GetFirstFolderMember(int db, std::string_view folder, std::string& name) {
    {
        std::lock_guard lock(g_mutex);
        Database* d = find_db(db);
        if (!d) return -1;
        d->listing.clear();
        d->listing_next = 0;
        auto parts = split_path(folder);
        if (!parts) return -1;
        long long id = folder_id(*d, *parts, parts->size(), false);
        if (id < 0) return -1;
        Stmt f(d->sql, "SELECT name FROM teq_folder WHERE parent = ?1 ORDER BY id");
        f.bind(1, id);
        while (f.step() == SQLITE_ROW) d->listing.emplace_back(1, f.column_bytes(0));
        Stmt s(d->sql, "SELECT name FROM teq_section WHERE folder = ?1 ORDER BY id");
        s.bind(1, id);
        while (s.step() == SQLITE_ROW) d->listing.emplace_back(0, s.column_bytes(0));
    }
    return TEQ_DB_GetNextFolderMember(db, name);
}

int TEQ_DB_GetNextFolderMember(int db, std::string& name) {
    std::lock_guard lock(g_mutex);
    Database* d = find_db(db);
    if (!d || d->listing_next >= d->listing.size()) return -1;
    const auto& [kind, member] = d->listing[d->listing_next++];
    name = member;
    return kind;
}

int TEQ_DB_GetGraficOptions(int db, GraficOptions& options) {
    std::lock_guard lock(g_mutex);
    Database* d = find_db(db);
    if (!d) return -1;
    Stmt q(d->sql, "SELECT value FROM teq_meta WHERE key = 'grafic'");
    if (q.step() != SQLITE_ROW) return -1;
    std::string v = q.column_bytes(0);
    if (v.size() != options.size()) return -1;
    std::memcpy(options.data(), v.data(), options.size());
    return 0;
}

int TEQ_DB_SetGraficOptions(int db, const GraficOptions& options) {
    std::lock_guard lock(g_mutex);
    Database* d = find_db(db);
    if (!d) return -1;
    Stmt q(d->sql, "INSERT OR REPLACE INTO teq_meta(key, value) VALUES('grafic', ?1)");
    q.bind_blob(1, options.data(), options.size());
    return q.step() == SQLITE_DONE ? 0 : -1;
}

const std::string& TEQ_DB_LastError() {
    return t_last_error;
}

const std::string& TEQ_DB_LastReason() {
    return t_last_reason;
}

}  // namespace rumo
