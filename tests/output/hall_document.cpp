// Writes the full result document of a generated hall as a user gets it in a new position: a
// space frame of the hall generator's default values but with four bays, with its loads and the
// material the generator's dialog offers first, combined by the superposition code of a new
// position, calculated linearly, and every chapter of the input data and of the linear
// calculation ticked with every load case, the design checks included. Used to time readers on a
// large document (scripts/hall-document-timing.sh); not a test.
//
//   hall_document <target.rtf>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/calc_run.h"
#include "engine/calc_state.h"
#include "generators/hall.h"
#include "output/document_install.h"
#include "output/document_page_logic.h"
#include "output/output_codes.h"
#include "output/output_selection.h"
#include "output/result_document.h"
#include "platform/host/host.h"
#include "platform/host/sinks.h"
#include "platform/rtf/rtf_document.h"
#include "platform/sections_db/section_db.h"
#include "platform/text/cp1252.h"
#include "store/chapters.h"
#include "store/material_db.h"
#include "store/messages.h"
#include "store/model_rules.h"
#include "store/record_store.h"
#include "store/section_link.h"

namespace rumo {
namespace {

// The generator's services without a window: every question answered as the user who wants a
// new hall would.
class QuietGenServices final : public GenServices {
  public:
    QuietGenServices() : GenServices(state_) {}
    int ask_generate_mode(int) override { return IMPORT_REPLACE_ALL; }
    bool ask_insert(InsertChoice&) override { return true; }
    bool ask(const std::string&) override { return true; }
    void message(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
    bool push_undo() override { return true; }
    bool new_model(int system_type) override {
        model_init(system_type);
        return true;
    }
    SystemRecord header() override {
        SystemRecord sys;
        dbm_get(CHAP_RUMO, 1, &sys);
        return sys;
    }
    void set_header(const SystemRecord& sys) override { dbm_put(CHAP_RUMO, 1, &sys); }

  private:
    ImportState state_;
};

// Every box the run shows goes to standard error; questions are answered No.
class PrintedMessages final : public MessageSink {
  public:
    int show(BoxKind, std::string_view caption, std::string_view text) override {
        std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(caption.size()), caption.data(),
                     static_cast<int>(text.size()), text.data());
        return 0;
    }
    void beep() override {}
};

// The material the hall dialog offers first, so the hall is built as the generator builds it by
// default: the first steel of the model's design code in the suite's material database.
bool generated_steel(int norm, MateRecord& material) {
    matdb_open(1);
    std::vector<std::string> names;
    matdb_fill_list(norm + MAT_STEEL, names);
    const bool found =
        !names.empty() && matdb_choose(norm + MAT_STEEL, names.front(), "", material).empty();
    matdb_open(0);
    material.nr = 1;
    return found && material.strength[0] > 0;
}

void check_all(OutputTree& tree) {
    for (OutputTree::Item* item = tree.first(); item; item = tree.next(item))
        if (!item->parent) OutputTree::set_check_all(item, CHECK_ON);
}

int run(const std::filesystem::path& target) {
    PrintedMessages messages;
    set_message_sink(&messages);
    // Settings of a user of our own, so the suite's material database is found and nothing is
    // written into the real user's settings.
    const std::filesystem::path config =
        std::filesystem::temp_directory_path() /
        ("rumo-hall-document-" + std::to_string(static_cast<long>(getpid())));
    struct Remove {
        std::filesystem::path path;
        ~Remove() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    } remove_config{config};
    host_set_config_dir(config);
    host_set_suite_value("common", RUMO_RESOURCES_DIR);
    msg_out('I', "hall_document");
    // The standard profiles, and a position database that is never saved.
    g_section_db.global = TEQ_DB_Open(RUMO_PROFILE_DB, TEQ_DB_OPEN);
    g_section_db.project = TEQ_DB_Open("", TEQ_DB_CREATE);
    model_init(SYS_SPACE_FRAME);
    SystemRecord sys;
    dbm_get(CHAP_RUMO, 1, &sys);
    MateRecord steel;
    if (!generated_steel(sys.norm, steel)) {
        std::fprintf(stderr, "no steel in the material database of %s\n", RUMO_RESOURCES_DIR);
        return 1;
    }
    std::fprintf(stderr, "material %s, f_y,k = %g N/mm²\n",
                 std::string(field_text(steel.name, sizeof steel.name)).c_str(), steel.strength[0]);
    // The dialog takes the site's height from the position: 0 in a new one.
    QuietGenServices gen;
    FrameParams params;
    params.altitude = sys.height_nn;
    params.bay_count = 4;
    if (build_hall(gen, true, params, steel, frame_default_sections()) != 1) {
        std::fprintf(stderr, "the hall was not generated\n");
        return 1;
    }
    // The program refreshes the sections from their names after a generator.
    sections_update();
    dbm_get(CHAP_RUMO, 1, &sys);
    g_calc_header = sys;
    lastfall_sync(sys.self_weight_lc);
    if (const int rc = calc_run(RUN_LINEAR); rc != RUN_OK) {
        std::fprintf(stderr, "linear calculation: exit code %d\n", rc);
        return 1;
    }
    // The document page's settings for a position without them, every governing quantity
    // chosen. Every chapter and every load case for single output is ticked.
    ListRecord list;
    if (dbm_get(CHAP_LIST, 1, &list) <= 0) {
        list = ListRecord{};
        list.section_view = 1;
        list.at_discontinuities = 1;
        list.divisions = -4;
        list.spacing = 1.0;
        list.stress_step_member = 0.2;
        list.stress_step_section = 8.0;
    }
    list.leading_mask = -1;
    dbm_put(CHAP_LIST, 1, &list);
    const DocumentModel model = document_model_read(false);
    OutputTree chapters, cases;
    document_chapter_tree(chapters, model);
    document_case_tree(cases, model);
    check_all(chapters);
    check_all(cases);
    output_selection_store(chapters, cases);
    if (std::getenv("HALL_DOCUMENT_CODES"))
        for (int32_t c : output_list_read()) std::fprintf(stderr, "%d\n", static_cast<int>(c));

    document_install();
    const std::string options =
        document_option_block(document_product_title(SYS_SPACE_FRAME), "Halle", 1);
    if (RTFX_OpenDoc(target.c_str(), RTFX_MODE_NEW, 1, options.c_str()) == 0) {
        std::fprintf(stderr, "cannot open %s\n", target.c_str());
        return 1;
    }
    if (const int rc = calc_run(RUN_DOCUMENT); rc != RUN_OK) {
        std::fprintf(stderr, "document: exit code %d\n", rc);
        return 1;
    }
    if (rtf_document_open() && RTFX_CloseDoc(0) == 0) {
        std::fprintf(stderr, "cannot close %s\n", target.c_str());
        return 1;
    }
    std::printf("members %d, load cases %d\n", dbm_nrec(CHAP_STAB), dbm_nrec(CHAP_STLB));
    return 0;
}

}  // namespace
}  // namespace rumo

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: hall_document <target.rtf>\n");
        return 2;
    }
    return rumo::run(argv[1]);
}
