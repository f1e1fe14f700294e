// Loading and saving a position: the model file with its conversions and the project section
// database beside it.
#include "store/model_load.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/host/atomic_file.h"
#include "platform/host/host.h"
#include "platform/host/plain_file.h"
#include "platform/host/position_lock.h"
#include "platform/host/system_reason.h"
#include "platform/host/temp_file.h"
#include "platform/sections_db/section_db.h"
#include "platform/text/c_format.h"
#include "platform/translate/translate.h"
#include "store/chapters.h"
#include "store/kept_sections.h"
#include "store/material_db.h"
#include "store/messages.h"
#include "store/model_convert.h"
#include "store/model_file.h"
#include "store/model_rules.h"
#include "store/record_store.h"
#include "store/records.h"
#include "store/section_link.h"
#include "store/value_limits.h"

namespace rumo {
namespace {

constexpr int CHAPTER_STEPS = 21;

std::string tr(const char* text) {
    return LOC_Translate("Brix Eingabe", "rumo_i", "dbs_rumo", text);
}

std::string trf(const char* text) {
    return LOC_TranslateFormat("Brix Eingabe", "rumo_i", "dbs_rumo", text);
}

// What did not load, by file, so that loading another file (an undo copy) does not forget it.
struct LoaderState {
    // Model files that did not load completely, with the lines that say what was not read: the
    // next save into one asks before it replaces the file.
    std::map<std::string, std::string> damaged;
    // Section databases (".teq") that existed but could not be read: each is kept until the user
    // agrees to replace it, or it reads again.
    std::set<std::string> unread_teqs;
    // Unread ones the user was told of already, and those he chose to keep in the program that
    // started this one: kept without a further question.
    std::set<std::string> quiet_teqs;
    std::set<std::string> kept_teqs;
};

LoaderState g_state;
LoadReport g_report;

// Chapters in reading order with their progress step; "STEU" fills "STLB".
struct ReadStep {
    const char* name;
    ChapterNo target;
    int step;
};
constexpr ReadStep kReadOrder[] = {
    {"RUMO", CHAP_RUMO, 1},  {"KOSY", CHAP_KOSY, 2},  {"GELE", CHAP_GELE, 3},
    {"MATE", CHAP_MATE, 4},  {"QUER", CHAP_QUER, 5},  {"KNOT", CHAP_KNOT, 6},
    {"KOPP", CHAP_KOPP, 7},  {"STAB", CHAP_STAB, 8},  {"LAST", CHAP_LAST, 9},
    {"KOLL", CHAP_KOLL, 10}, {"STEU", CHAP_STLB, 11}, {"STLB", CHAP_STLB, 12},
    {"STNB", CHAP_STNB, 13}, {"DYNA", CHAP_DYNA, 14}, {"EVLB", CHAP_EVLB, 15},
    {"EVNB", CHAP_EVNB, 16}, {"EVN1", CHAP_EVN1, 16}, {"EVDB", CHAP_EVDB, 17},
    {"AGRP", CHAP_AGRP, 18}, {"VIEW", CHAP_VIEW, 19}, {"DOKU", CHAP_DOKU, 20},
    {"LIST", CHAP_LIST, 21},
};

void open_global_section_db() {
    if (g_section_db.global >= 0) return;
    if (auto path = host_get("getp/Profil2"); path && !path->empty()) {
        g_section_db.global = TEQ_DB_Open(*path, TEQ_DB_OPEN);
        if (g_section_db.global >= 0) return;
    }
    if (auto path = host_get("gets/Profil2"); path && !path->empty()) {
        g_section_db.global = TEQ_DB_Open(*path, TEQ_DB_OPEN);
        if (g_section_db.global >= 0) {
            host_set("setp/Profil2", *path);
            return;
        }
    }
    QuerRecord unused;
    section_db_op(unused, SECTION_OP_CHOOSE_GLOBAL);
}

// Counts the collectives of a nonlinear result chapter while its records are read in file order:
// each collective begins again with the results of the first record's object.
class CollectiveCounter {
  public:
    void add(const ResultRecord& r) {
        if (first_) {
            first_obj_ = r.obj;
            first_ = false;
        }
        if (r.kind == RESULT_NODE && r.obj == first_obj_ && r.case_nr != prev_case_) ++count_;
        prev_case_ = r.case_nr;
    }
    int count() const { return count_; }

  private:
    bool first_ = true;
    int32_t first_obj_ = 0;
    int32_t prev_case_ = 0;
    int count_ = 0;
};

class ChapterReader {
  public:
    ChapterReader(RecordStore& store, double& model_version)
        : store_(store), model_version_(model_version) {}

    // Reads one chapter of the open file into `target`; the counter, when given, sees every
    // stored result record.
    void read(const char* name, ChapterNo target, CollectiveCounter* counter) {
        const int version = dbf_read(0, nullptr, name);
        if (version <= 0) return;
        ChapterLoad load;
        load.name = name;
        load.version = version;
        numbers_seen_.clear();
        load.lost = dbf_lost_records();
        const int length = old_record_length(name, version);
        const int lrec = dbf_record_length();
        const ChapterDef* def = chapter_def(target);
        if (length <= 0) {
            load.skipped = dbf_chapter_records();
            load.reason = "Version " + std::to_string(version) + " unbekannt";
        } else if (!fits_record_length(name, version, length, lrec)) {
            // Records of another length would be decoded through the wrong layout.
            load.skipped = dbf_chapter_records();
            load.reason = "Version " + std::to_string(version) +
                          " passt nicht zur Datensatzlänge " + std::to_string(lrec);
        } else if (def) {
            read_records(load, length, *def, counter);
        }
        if (load.skipped > 0) load.lost = 0;
        g_report.chapters.push_back(std::move(load));
    }

  private:
    // The record length the directory gives (0: not known, as in the indexed database) against
    // the layout of the version. Members of version 3 carry a variable number of segment slots;
    // their records are checked one by one.
    static bool fits_record_length(std::string_view name, int version, int length, int lrec) {
        if (lrec == 0) return true;
        if (name == "STAB" && version == 3) return true;
        return lrec == length;
    }

    void refuse(ChapterLoad& load, const std::string& reason) {
        if (load.refused++ == 0) load.reason = reason;
    }

    void read_records(ChapterLoad& load, int length, const ChapterDef& def,
                      CollectiveCounter* counter) {
        int running = 0;
        const bool as_read = length == def.lrec && stored_as_read(load.name, load.version, def.no);
        const int lrec = dbf_record_length();
        if (as_read && lrec == length && read_into_store(load, def, running, counter)) return;
        // The other records are converted straight into rooms of the store taken for all of them
        // at once; a record that is not stored leaves its room to the next one.
        std::byte* rooms = nullptr;
        int room_count = 0;
        if (def.rule != NUMBER_SINGLE && !(def.no == CHAP_KOLL && load.version == 1)) {
            room_count = dbf_whole_records();
            rooms = room_count > 0 ? store_.take_rooms(def.no, room_count) : nullptr;
        }
        int rooms_used = 0;
        std::vector<std::byte> record(static_cast<size_t>(def.lrec));
        auto take = [&](const unsigned char* bytes, int got) {
            std::byte* room =
                rooms && rooms_used < room_count
                    ? rooms + static_cast<size_t>(rooms_used) * static_cast<size_t>(def.lrec)
                    : nullptr;
            if (take_record(load, def, bytes, got, as_read, room ? room : record.data(), room,
                            running, counter) &&
                room)
                ++rooms_used;
        };
        // A record shorter than the layout is read as if it went on with zeros.
        std::vector<unsigned char> old(static_cast<size_t>(length), 0);
        const unsigned char* block = nullptr;
        int n = dbf_read_records(&block, std::numeric_limits<int>::max());
        if (n < 0) {
            for (int got; (got = dbf_read(length, old.data(), nullptr)) > 0;) {
                take(old.data(), got);
                std::fill(old.begin(), old.end(), 0);
            }
            return;
        }
        // Straight from the reader's blocks; only records shorter than the layout are copied.
        for (; n > 0; n = dbf_read_records(&block, std::numeric_limits<int>::max())) {
            for (int i = 0; i < n; ++i, block += lrec) {
                if (lrec >= length) {
                    take(block, length);
                } else {
                    std::memcpy(old.data(), block, static_cast<size_t>(lrec));
                    take(old.data(), lrec);
                }
            }
        }
    }

    // Reads the records of a chapter that are stored as they are read straight into rooms of the
    // store; false when the store has no such rooms for them (nothing was read then).
    bool read_into_store(ChapterLoad& load, const ChapterDef& def, int& running,
                         CollectiveCounter* counter) {
        const int whole = dbf_whole_records();
        if (whole <= 0) return true;
        std::byte* rooms = store_.take_rooms(def.no, whole);
        if (!rooms) return false;
        const int got = std::max(dbf_read_into(rooms, whole), 0);
        for (int i = 0; i < got; ++i) {
            std::byte* room = rooms + static_cast<size_t>(i) * static_cast<size_t>(def.lrec);
            ++load.read;
            store_record(load, def, room, room, running, counter);
        }
        return true;
    }

    // Converts and checks one record of `got` bytes (at least the layout's length) into `out`,
    // the chapter's record length, and stores it; only copies it when it is stored as it was read.
    // `out` is a room of the store or a buffer (`room` nullptr). True when the record was stored.
    bool take_record(ChapterLoad& load, const ChapterDef& def, const unsigned char* old, int got,
                     bool as_read, std::byte* out, std::byte* room, int& running,
                     CollectiveCounter* counter) {
        ++load.read;
        if (def.rule == NUMBER_SINGLE && load.read > 1) return false;
        if (def.no == CHAP_RUMO) model_version_ = model_version_of(load.version, old);
        if (def.no == CHAP_KOLL && load.version == 1) {
            store_factor(load, old);
            return false;
        }
        if (as_read) {
            std::memcpy(out, old, static_cast<size_t>(def.lrec));
        } else {
            std::memset(out, 0, static_cast<size_t>(def.lrec));
            ConvertNote note;
            const bool converted =
                convert_record(load.name, load.version, old, got, model_version_, out, note);
            load.corrected += note.corrected;
            if (!converted) {
                refuse(load, note.reason);
                return false;
            }
            note = ConvertNote{};
            const bool sound = check_record(def.no, out, note);
            load.corrected += note.corrected;
            if (!sound) {
                refuse(load, note.reason);
                return false;
            }
        }
        return store_record(load, def, out, room, running, counter);
    }

    // Stores a converted and checked record under the number the chapter's rule gives it: `room`,
    // a room of the store that holds it, is taken as it is; without one the record is copied.
    // True when it was stored.
    bool store_record(ChapterLoad& load, const ChapterDef& def, const std::byte* record,
                      std::byte* room, int& running, CollectiveCounter* counter) {
        const int irec = record_number(load, def, record, running);
        if (irec < 0) return false;
        const int stored =
            room ? store_.put_room(def.no, irec, room) : store_.put(def.no, irec, record);
        if (stored <= 0) {
            refuse(load, "nicht gespeichert");
            return false;
        }
        ++load.stored;
        if (def.rule == NUMBER_OBJECT || def.rule == NUMBER_GROUP)
            note_number(load, irec, irec);
        else if (def.rule == NUMBER_COLLECTIVE)
            note_number(load, irec, irec - 1);  // record n + 1 holds collective n
        if (counter) {
            ResultRecord r;
            std::memcpy(&r, record, sizeof r);
            counter->add(r);
        }
        return true;
    }

    // The number to store a record under by the chapter's rule; 0 the first free slot, -1 when
    // the record's number lies outside the chapter's range (the record is refused).
    int record_number(ChapterLoad& load, const ChapterDef& def, const std::byte* record,
                      int& running) {
        int32_t nr = 0;
        switch (def.rule) {
            case NUMBER_SINGLE:
                return 1;
            case NUMBER_FREE_SLOT:
                return 0;
            case NUMBER_RUNNING:
                nr = ++running;
                break;
            case NUMBER_OBJECT:
            case NUMBER_COLLECTIVE:
            case NUMBER_GROUP:
                std::memcpy(&nr, record, sizeof nr);
                break;
        }
        if (nr < 1 || (def.max_nr > 0 && nr > def.max_nr)) {
            refuse(load, "Nummer " + std::to_string(nr) + " außerhalb 1.." +
                             (def.max_nr > 0 ? std::to_string(def.max_nr) : std::string("n")));
            return -1;
        }
        return nr;
    }

    // A number the chapter's records already gave: the record stored before under it was replaced,
    // as it always was; the load names such numbers (each once, the first few of them) as the
    // user knows the object, `shown`.
    void note_number(ChapterLoad& load, int nr, int shown) {
        const auto at = static_cast<size_t>(nr);
        // Grown in steps, not by one for each new number.
        if (numbers_seen_.size() <= at)
            numbers_seen_.resize(std::max(at + 1, 2 * numbers_seen_.size()), 0);
        uint8_t& seen = numbers_seen_[at];
        if (seen == 0) {
            seen = 1;
            return;
        }
        ++load.doubled;
        if (seen == 2) return;
        seen = 2;
        constexpr size_t kNamedLength = 40;
        if (load.doubled_numbers.size() > kNamedLength) return;
        if (!load.doubled_numbers.empty()) load.doubled_numbers += ", ";
        load.doubled_numbers += std::to_string(shown);
        if (load.doubled_numbers.size() > kNamedLength) load.doubled_numbers += ", …";
    }

    // A record of the first collective layout: collective, load case and its factor.
    void store_factor(ChapterLoad& load, const unsigned char* old) {
        int32_t n, lc;
        float factor;
        std::memcpy(&n, old, 4);
        std::memcpy(&lc, old + 4, 4);
        std::memcpy(&factor, old + 8, 4);
        if (n < 0 || n > MAX_COLLECTIVES || lc < 1 || lc > MAX_LOAD_CASES) {
            refuse(load, "Kollektiv " + std::to_string(n) + ", Lastfall " + std::to_string(lc) +
                             " ungültig");
            return;
        }
        if (&store_ == &dbm_store()) {
            koll_set_factor(n, 0, 1.0);
            koll_set_factor(n, lc, static_cast<double>(factor));
        } else {
            // Another store (a position read for merging) never touches the program's model.
            KollRecord k;
            if (store_.get(CHAP_KOLL, n + 1, &k) < 1) {
                k = KollRecord{};
                k.nr = n + 1;
            }
            k.factor[0] = 1.0;
            k.factor[lc] = static_cast<double>(factor);
            store_.put(CHAP_KOLL, n + 1, &k);
        }
        ++load.stored;
    }

    RecordStore& store_;
    double& model_version_;
    // Per number of the chapter being read: 0 not yet read, 1 read, 2 read again and named.
    std::vector<uint8_t> numbers_seen_;
};

// The name a user knows for a chapter, as the input tables, the calculation dialog and the result
// document call what it holds; "Kapitel" and its code for a name no chapter has (a damaged
// directory entry).
std::string chapter_title(std::string_view code) {
    struct Title {
        std::string_view code;
        const char* title;
    };
    static constexpr Title kTitles[] = {
        {"RUMO", "Systemdaten"},
        {"KOSY", "Koordinatensysteme"},
        {"GELE", "Lager und Gelenke"},
        {"MATE", "Materialien"},
        {"QUER", "Querschnitte"},
        {"KNOT", "Knoten"},
        {"KOPP", "Kopplungen"},
        {"STAB", "Stäbe"},
        {"LAST", "Lasten"},
        {"STEU", "Lastfälle"},
        {"STLB", "Lastfälle"},
        {"KOLL", "Lastkollektive"},
        {"STNB", "NB Kollektive"},
        {"DYNA", "Eigenfrequenzen"},
        {"EVLB", "Ergebnisse LB Lineare Berechnung"},
        {"EVN1", "Ergebnisse N1 Lineare Berechnung aus NB"},
        {"EVNB", "Ergebnisse NB Nichtlineare Berechnung"},
        {"EVDB", "Ergebnisse DB Dynamische Berechnung"},
        {"VIEW", "Ansichten"},
        {"AGRP", "Gruppen"},
        {"DOKU", "Auswahl der Ausgabe"},
        {"LIST", "Ausgabeeinstellungen"},
    };
    for (const Title& t : kTitles)
        if (t.code == code) return tr(t.title);
    return format_c(trf("Kapitel %s").c_str(), std::string(code).c_str());
}

// The format for `n` things: `one` in the singular for one, else `more`.
const char* for_count(long long n, const char* one, const char* more) {
    return n == 1 ? one : more;
}

// One line per chapter of a load that lost records (with `corrected`: also the chapters whose
// values were only corrected), and one per part of the file that was not read.
std::string report_lines(const LoadReport& report, bool corrected) {
    std::string lines;
    for (const ChapterLoad& c : report.chapters) {
        if (c.doubled > 0) {
            char line[300];
            std::snprintf(line, sizeof line,
                          trf(for_count(c.doubled,
                                        "%s: Nummer %s mehrfach, %i Datensatz durch den letzten "
                                        "gleicher Nummer ersetzt\n",
                                        "%s: Nummer %s mehrfach, %i Datensätze durch den letzten "
                                        "gleicher Nummer ersetzt\n"))
                              .c_str(),
                          chapter_title(c.name).c_str(), c.doubled_numbers.c_str(), c.doubled);
            lines += line;
        }
        if (c.refused == 0 && c.lost == 0 && c.skipped == 0 && (!corrected || c.corrected == 0))
            continue;
        char line[300];
        if (c.skipped > 0)
            std::snprintf(line, sizeof line,
                          trf(for_count(c.skipped, "%s: %i Datensatz nicht gelesen (%s)\n",
                                        "%s: %i Datensätze nicht gelesen (%s)\n"))
                              .c_str(),
                          chapter_title(c.name).c_str(), c.skipped, c.reason.c_str());
        else if (c.lost > 0)
            std::snprintf(
                line, sizeof line,
                trf(for_count(c.read, "%s: %i Datensatz gelesen, %i am Dateiende verloren\n",
                              "%s: %i Datensätze gelesen, %i am Dateiende verloren\n"))
                    .c_str(),
                chapter_title(c.name).c_str(), c.read, c.lost);
        else if (c.refused > 0)
            std::snprintf(line, sizeof line,
                          trf(for_count(c.refused, "%s: %i Datensatz nicht gelesen (%s)\n",
                                        "%s: %i Datensätze nicht gelesen (%s)\n"))
                              .c_str(),
                          chapter_title(c.name).c_str(), c.refused, c.reason.c_str());
        else
            std::snprintf(
                line, sizeof line,
                trf(for_count(c.corrected, "%s: %i Wert berichtigt\n", "%s: %i Werte berichtigt\n"))
                    .c_str(),
                chapter_title(c.name).c_str(), c.corrected);
        lines += line;
    }
    for (const UnreadPart& p : report.unread) {
        char line[300];
        if (p.bytes > 0)
            std::snprintf(line, sizeof line,
                          trf(for_count(p.bytes,
                                        "%lli Byte nach dem Kapitelverzeichnis gehört zu keinem "
                                        "Kapitel und wurde nicht gelesen\n",
                                        "%lli Bytes nach dem Kapitelverzeichnis gehören zu keinem "
                                        "Kapitel und wurden nicht gelesen\n"))
                              .c_str(),
                          static_cast<long long>(p.bytes));
        else
            std::snprintf(line, sizeof line,
                          trf(for_count(p.records, "%s: %i Datensatz nicht gelesen (%s)\n",
                                        "%s: %i Datensätze nicht gelesen (%s)\n"))
                              .c_str(),
                          chapter_title(p.chapter).c_str(), p.records, p.reason.c_str());
        lines += line;
    }
    return lines;
}

// One warning that lists what the file gave that could not be taken as it was; the reader's own
// messages are not repeated.
void report_repairs(const RecordStore& store) {
    LoadReport unannounced;
    unannounced.chapters = g_report.chapters;
    for (const UnreadPart& p : g_report.unread)
        if (!p.announced) unannounced.unread.push_back(p);
    std::string lines = report_lines(unannounced, true);
    // Values no input path takes (a coordinate of 1e300 gives members of infinite length) are
    // kept as read, but named, so that they are not met first in a blank view or a calculation.
    const std::vector<std::string> beyond = values_beyond_limits(
        store, [](std::string_view text) { return tr(std::string(text).c_str()); });
    if (!beyond.empty()) {
        lines += tr("Werte außerhalb des zulässigen Bereichs:\n");
        for (const std::string& line : beyond) lines += line + "\n";
    }
    if (lines.empty()) return;
    // Each line ends in a line break, which the box would show as an empty last line.
    lines.pop_back();
    msg_out('w', (tr("Die RUMO-Datei enthält ungültige Daten:\n") + lines).c_str());
}

// With `warn` the repairs are reported in a warning; without, the caller reports the load.
void read_model_file(RecordStore& store, bool warn = true) {
    status_out(STATUS_TEXT, 0, 0, tr("Datenbank einlesen").c_str());
    ChapterReader reader(store, g_report.model_version);
    CollectiveCounter evnb, evn1;
    for (const ReadStep& s : kReadOrder) {
        CollectiveCounter* counter = s.target == CHAP_EVNB   ? &evnb
                                     : s.target == CHAP_EVN1 ? &evn1
                                                             : nullptr;
        reader.read(s.name, s.target, counter);
        // Every chapter, collectives and results too: a reader walks them in sort order.
        store.sort(s.target, "pack");
        if (s.target == CHAP_EVDB) {
            SystemRecord sys;
            if (store.get(CHAP_RUMO, 1, &sys) > 0) {
                sys.n_evnb_coll = evnb.count();
                sys.n_evn1_coll = evn1.count();
                store.put(CHAP_RUMO, 1, &sys);
            }
        }
        status_out(STATUS_PROGRESS, s.step, CHAPTER_STEPS);
    }
    g_report.unread = dbf_unread();
    dbf_read(-2, nullptr, nullptr);
    status_out(STATUS_PROGRESS, 0, CHAPTER_STEPS);
    status_out(STATUS_TEXT, 0, 0, "");
    matdb_lookup_done();
    if (warn) report_repairs(store);
}

// Reads the file dbf_read has open into the program's store (made empty by model_init before) and
// marks the position when the file did not load completely.
void read_opened_file(const std::string& path) {
    g_state.damaged.erase(path);
    g_report = LoadReport{};
    read_model_file(dbm_store());
    if (!g_report.complete()) g_state.damaged[path] = report_lines(g_report, false);
}

std::string current_position() {
    return host_get("file/dpfe").value_or(std::string());
}

std::string g_open_error;

// A save that died between the position and its section database left a journal: the complete
// older pair comes back before either is read, and leftovers of the save go. That deletes files,
// so it happens only under the position's lock: a save that another program is making right now
// keeps its temporary files.
void recover_unfinished_save(const std::string& path, const std::string& teq) {
    const std::filesystem::path pair[] = {path, teq};
    const PositionAccess access = position_access(path);
    if (access == PositionAccess::own) {
        recover_together(pair);
    } else if (access == PositionAccess::free) {
        PositionLock lock;
        if (lock.acquire(path) == PositionLock::Result::taken) recover_together(pair);
    }
}

// Why this process may not write the position `path` now; empty when it may.
std::string save_refusal(const std::string& path) {
    const PositionAccess access = position_access(path);
    if (access != PositionAccess::read_only && access != PositionAccess::other) return {};
    const auto holder = position_lock_holder(path);
    std::string why = access == PositionAccess::read_only
                          ? tr("Die Position ist schreibgeschützt geöffnet.")
                          : std::string();
    if (holder) {
        if (!why.empty()) why += "\n";
        why +=
            format_c(trf("Sie wird von %s bearbeitet.").c_str(), lock_holder_text(*holder).c_str());
    }
    return why;
}

}  // namespace

const ChapterLoad* LoadReport::find(std::string_view name) const {
    for (const ChapterLoad& c : chapters)
        if (c.name == name) return &c;
    return nullptr;
}

int LoadReport::lost() const {
    int n = 0;
    for (const ChapterLoad& c : chapters) n += c.lost;
    return n;
}

bool LoadReport::complete() const {
    for (const ChapterLoad& c : chapters)
        if (c.lost > 0 || c.skipped > 0 || c.refused > 0 || c.doubled > 0) return false;
    return unread.empty();
}

std::string model_load_report_lines(const LoadReport& report, bool corrected) {
    return report_lines(report, corrected);
}

const LoadReport& model_load_report() {
    return g_report;
}

std::string model_open_error() {
    return g_open_error;
}

bool model_section_db_unread(std::string_view model_path) {
    return g_state.unread_teqs.count(section_db_path(model_path)) > 0;
}

std::string model_save_refusal(std::string_view model_path) {
    return model_path.empty() ? std::string() : save_refusal(std::string(model_path));
}

bool model_file_incomplete(std::string_view model_path) {
    return g_state.damaged.count(std::string(model_path)) > 0;
}

void model_section_db_quiet(const std::string& teq, bool quiet) {
    if (quiet)
        g_state.quiet_teqs.insert(teq);
    else
        g_state.quiet_teqs.erase(teq);
}

std::string model_path_for_load(std::string_view path) {
    std::filesystem::path p{std::string(path)};
    const std::string ext = p.extension().string();
    if (ext.rfind(".kv1", 0) == 0) p.replace_extension(".rdb");
    return p.string();
}

std::string section_db_path(std::string_view model_path) {
    std::filesystem::path p{std::string(model_path)};
    const std::string ext = p.extension().string();
    // The last three letters of a longer extension give way, so that an undo copy "~00.~rmo"
    // keeps its database in "~00.~teq".
    if (ext.size() > 4)
        p.replace_extension(ext.substr(0, ext.size() - 3) + "teq");
    else
        p.replace_extension(".teq");
    return p.string();
}

}  // namespace rumo

int model_load(const char* path_arg, int mode) {
    using namespace rumo;
    if (mode < 0 || mode > SYS_SPACE_FRAME) return -1;
    open_global_section_db();

    const std::string path = model_path_for_load(path_arg ? path_arg : current_position());
    if (path.empty()) return -1;
    const std::string teq = section_db_path(path);
    if (mode == 0) {
        // Writes of the position's files that were killed left their temporary files; this one
        // look through the folder serves the recovery below too.
        remove_stale_position_temps(path);
        recover_unfinished_save(path, teq);
        g_open_error.clear();
        if (dbf_read(-1, nullptr, path.c_str()) != 1) {
            g_open_error = dbf_open_error();
            return -1;
        }
    }

    // The new project database is open before the old one is let go.
    int db = mode == 0 ? TEQ_DB_Open(teq, TEQ_DB_OPEN) : -1;
    bool unreadable = false;
    if (db < 0) {
        std::error_code ec;
        unreadable = mode == 0 && std::filesystem::exists(teq, ec);
        // Said once: not again where the position comes back from another program, nor in the
        // program it was handed to with the database kept; that program's parent made the mark.
        const char* kept = std::getenv(SECTIONS_KEPT_VARIABLE);
        if (unreadable && kept && sections_kept_mark_holds(kept, teq, static_cast<long>(getppid())))
            g_state.kept_teqs.insert(teq);
        if (unreadable && g_state.quiet_teqs.count(teq) == 0 && g_state.kept_teqs.count(teq) == 0) {
            const std::string why = TEQ_DB_LastError();
            char text[1200];
            std::snprintf(text, sizeof text,
                          trf("Die Querschnittsdatenbank %s kann nicht gelesen werden:\n%s\n"
                              "Sie bleibt unverändert; die Position erhält eine neue, leere "
                              "Querschnittsdatenbank.")
                              .c_str(),
                          teq.c_str(), why.c_str());
            msg_out('w', text);
        }
        db = TEQ_DB_Open(teq, TEQ_DB_CREATE);
    }
    if (db < 0) {
        if (mode == 0) dbf_read(-2, nullptr, nullptr);
        return -1;
    }
    if (g_section_db.project >= 0) TEQ_DB_Close(g_section_db.project);
    g_section_db.project = db;
    if (unreadable)
        g_state.unread_teqs.insert(teq);
    else if (mode == 0)
        g_state.unread_teqs.erase(teq);

    // The section objects of the previous model go with it.
    section_objects_release();
    model_init(mode);
    g_state.damaged.erase(path);
    if (mode != 0) return db;

    read_opened_file(path);
    return db;
}

int model_read_into(rumo::RecordStore& store, const char* path, rumo::LoadReport* report) {
    using namespace rumo;
    g_open_error.clear();
    if (!path) return -1;
    if (dbf_read(-1, nullptr, path) != 1) {
        g_open_error = dbf_open_error();
        return -1;
    }
    // The report belongs to the open position; this read leaves it alone.
    LoadReport own = std::move(g_report);
    g_report = LoadReport{};
    model_init(store, SYS_SPACE_FRAME);
    read_model_file(store, report == nullptr);
    if (report) *report = std::move(g_report);
    g_report = std::move(own);
    return 1;
}

int model_read(const char* path) {
    using namespace rumo;
    g_open_error.clear();
    if (!path) return -1;
    if (dbf_read(-1, nullptr, path) != 1) {
        g_open_error = dbf_open_error();
        return -1;
    }
    model_init(SYS_SPACE_FRAME);
    read_opened_file(path);
    return 1;
}

namespace rumo {
namespace {

void report_save_failure(const char* text, const std::string& path, const std::string& why) {
    char line[1200];
    std::snprintf(line, sizeof line, trf(text).c_str(), path.c_str(), why.c_str());
    msg_out('W', line);
}

// The model file did not load completely: asks before it is replaced, else keeps it as
// "<name>.bak". False when it could not be kept (the save must not go on).
bool keep_damaged_original(const std::string& path) {
    std::error_code ec;
    const auto damaged = g_state.damaged.find(path);
    if (damaged == g_state.damaged.end() || !std::filesystem::exists(path, ec)) return true;
    const std::string bak = path + ".bak";
    const std::string text =
        format_c(trf("Die Datei %s war beim Laden unvollständig:\n%s"
                     "Soll sie überschrieben werden?\n(Nein: sie bleibt als %s erhalten.)")
                     .c_str(),
                 path.c_str(), damaged->second.c_str(), bak.c_str());
    if (msg_out('a', text.c_str()) == 1) return true;
    // A link under the backup's name is replaced, never written through; a folder or pipe there
    // is refused with its reason, and the original stays.
    std::string why;
    if (copy_file_atomic(path, bak, why)) return true;
    report_save_failure("Die Datei %s kann nicht gespeichert werden!\n%s", bak, why);
    return false;
}

}  // namespace
}  // namespace rumo

int model_save(const char* path_arg) {
    using namespace rumo;
    const std::string path = path_arg ? path_arg : current_position();
    const char* const kModelFailed = "Die Datei %s kann nicht gespeichert werden!\n%s";
    const char* const kTeqFailed =
        "Die Querschnittsdatenbank %s kann nicht gespeichert werden!\n%s";
    if (path.empty()) {
        report_save_failure(kModelFailed, path, std::string());
        return -1;
    }
    // Another program has the position, or it was opened only to be read.
    if (const std::string why = save_refusal(path); !why.empty()) {
        report_save_failure(kModelFailed, path, why);
        return -1;
    }
    // A save outside an open position holds the lock while it writes: nobody tidies its
    // temporary files away meanwhile.
    PositionLock saving;
    if (position_access(path) == PositionAccess::free &&
        saving.acquire(path) == PositionLock::Result::held_elsewhere) {
        report_save_failure(kModelFailed, path, save_refusal(path));
        return -1;
    }
    // The file says which program version wrote it.
    SystemRecord sys;
    if (dbm_get(CHAP_RUMO, 1, &sys) > 0 && sys.version != PROGRAM_VERSION) {
        sys.version = PROGRAM_VERSION;
        dbm_put(CHAP_RUMO, 1, &sys);
    }
    const int db = g_section_db.project;
    const std::string teq = section_db_path(path);
    bool with_teq = db >= 0;
    std::error_code ec;
    // The user answered for it in the program that handed the position over.
    if (g_state.unread_teqs.count(teq) > 0 && g_state.kept_teqs.count(teq) > 0) with_teq = false;
    if (with_teq && g_state.unread_teqs.count(teq) > 0 && std::filesystem::exists(teq, ec)) {
        const std::string bak = teq + ".bak";
        const std::string text =
            format_c(trf("Die Querschnittsdatenbank %s konnte beim Laden nicht gelesen werden.\n"
                         "Soll sie durch die aktuelle ersetzt werden?")
                         .c_str(),
                     teq.c_str()) +
            "\n" + format_c(trf("(Die alte Datei bleibt als %s erhalten.)").c_str(), bak.c_str());
        with_teq = msg_out('a', text.c_str()) == 1;
        // The file that could not be read may still be worth something to the user: it goes
        // only as "<name>.bak", as the model file does. A folder, pipe or device under the
        // database's own name is refused by its write below, with that reason.
        std::string why;
        if (with_teq && !is_special_file(teq) && !copy_file_atomic(teq, bak, why)) {
            report_save_failure("Die Datei %s kann nicht gespeichert werden!\n%s", bak, why);
            return -1;
        }
    }
    if (!keep_damaged_original(path)) return -1;

    // Both files are written completely before either replaces its old self, and then they are
    // replaced as one unit: a model never meets a section database of another save. Leftovers of
    // killed saves of the pair (under a name this process has not yet looked at) go in one look.
    const std::filesystem::path written[] = {path, teq, path + ".~pair"};
    remove_stale_temps_once(written);
    AtomicFile model(path);
    std::string why;
    if (!write_model_file(dbm_store(), model, &why)) {
        report_save_failure(kModelFailed, path, why);
        return -1;
    }
    std::optional<AtomicFile> sections;
    if (with_teq) {
        sections.emplace(teq);
        if (TEQ_DB_Write(db, *sections) != 0) {
            report_save_failure(kTeqFailed, teq, TEQ_DB_LastError());
            return -1;
        }
    }
    std::vector<AtomicFile*> files{&model};
    if (sections) files.push_back(&*sections);
    if (!commit_together(files, &why)) {
        report_save_failure(kModelFailed, path, why);
        return -1;
    }
    if (with_teq) g_state.unread_teqs.erase(teq);
    g_state.damaged.erase(path);
    return 1;
}

int model_bind_section_db(const char* path) {
    using namespace rumo;
    if (!path) return -1;
    const std::string teq = section_db_path(path);
    const int db = TEQ_DB_Open(teq, TEQ_DB_OPEN);
    if (db < 0) return -1;
    if (g_section_db.project >= 0) TEQ_DB_Close(g_section_db.project);
    g_section_db.project = db;
    g_state.unread_teqs.erase(teq);
    return 1;
}

double model_file_version(const char* path) {
    if (!path || dbf_read(-1, nullptr, path) != 1) return 0;
    const int version = dbf_read(0, nullptr, "RUMO");
    double result = 0;
    const int length = version == 1 ? 160 : (version == 2 || version == 3) ? 288 : 0;
    if (length > 0) {
        std::vector<unsigned char> old(static_cast<size_t>(length), 0);
        if (dbf_read(length, old.data(), nullptr) > 0)
            result = rumo::model_version_of(version, old.data());
    }
    dbf_read(-2, nullptr, nullptr);
    return result;
}
