// Feeds bytes to the CSV import as a set of table files (form feeds separate the files), imports
// what the reader accepted into an empty model and checks that every object stored lies within
// its chapter's range and that no name hides bytes behind a NUL.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "generators/csv_import.h"
#include "store/chapters.h"
#include "store/record_store.h"

namespace {

// Answers each question of the import at once with replace or yes, so it runs without a user. The
// model type and the system header go straight to the record store that the checks below read.
class QuietServices final : public rumo::GenServices {
  public:
    QuietServices() : GenServices(state_) {}
    int ask_generate_mode(int) override { return rumo::IMPORT_REPLACE_SYSTEM; }
    bool ask_insert(rumo::InsertChoice&) override { return true; }
    bool ask(const std::string&) override { return true; }
    void message(const std::string&) override {}
    bool push_undo() override { return true; }
    bool new_model(int type) override {
        model_init(type);
        return true;
    }
    rumo::SystemRecord header() override {
        rumo::SystemRecord sys;
        dbm_get(rumo::CHAP_RUMO, 1, &sys);
        return sys;
    }
    void set_header(const rumo::SystemRecord& sys) override { dbm_put(rumo::CHAP_RUMO, 1, &sys); }
    void sections_update() override {}

  private:
    rumo::ImportState state_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace rumo;
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    CsvTables tables;
    size_t start = 0;
    // At most eight tables are read; bytes after the eighth form feed are ignored. The <= lets
    // empty input, or a form feed at the very end, still give one empty table.
    for (int file = 0; file < 8 && start <= all.size(); ++file) {
        size_t end = all.find('\f', start);
        // The last part ends at the size, so start becomes size + 1 and the loop stops. With npos,
        // end + 1 would wrap to 0 and read the first table again.
        if (end == std::string_view::npos) end = all.size();
        csv_read_text(all.substr(start, end - start), "f" + std::to_string(file), tables);
        start = end + 1;
    }
    csv_check(tables);
    model_init(SYS_SPACE_FRAME);
    QuietServices services;
    csv_import(services, tables, {-1, 1, -1});
    // A name that fills its field without a NUL passes, and so does "AB\0\0"; "AB\0C" is caught,
    // because a non-NUL byte follows the first NUL.
    const auto hides_bytes = [](const char* name, size_t size) {
        const std::string_view field(name, size);
        const size_t nul = field.find('\0');
        return nul != std::string_view::npos &&
               field.find_first_not_of('\0', nul) != std::string_view::npos;
    };
    for (int nr = 1; nr <= dbm_mrec(CHAP_MATE); ++nr) {
        MateRecord m;
        if (dbm_get(CHAP_MATE, nr, &m) > 0 && hides_bytes(m.name, sizeof m.name)) std::abort();
    }
    for (int nr = 1; nr <= dbm_mrec(CHAP_QUER); ++nr) {
        QuerRecord q;
        if (dbm_get(CHAP_QUER, nr, &q) > 0 && hides_bytes(q.name, sizeof q.name)) std::abort();
    }
    for (int ic = CHAP_KOSY; ic <= CHAP_STAB; ++ic) {
        const int limit = chapter_def(ic)->max_nr;
        if (limit > 0 && dbm_mrec(ic) > 0) {
            // Only numbers above the limit are probed: with limit 100 and highest number 102,
            // these are 101 and 102.
            for (int nr = limit + 1; nr <= dbm_mrec(ic); ++nr)
                if (dbm_get(ic, nr, nullptr) > 0) std::abort();
        }
    }
    return 0;
}
