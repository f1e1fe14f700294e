// The reinforcement data of a concrete section (" Bewehrungsangaben"): edge distances,
// arrangement, reinforcement ratios, minimum shear reinforcement and strut angle. The editor works
// on a copy of the six values; only apply and apply_to_all write them into the records. It also
// keeps, for the program's run, which reinforcement result its opener shows (361 or 362).
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "edit/edit_services.h"
#include "edit/object_page.h"
#include "store/records.h"

namespace rumo {

constexpr int RESULT_LONGITUDINAL = 361;
constexpr int RESULT_SHEAR = 362;

// The six values of a section record that the dialog edits.
struct ReinforcementValues {
    int32_t flags = 0;
    float theta = 0;  // strut angle [deg], 0 optimised
    double min_ratio = 0, max_ratio = 0;
    double d_m = 0, d_n = 0;
};

// Ids of the controls that take a number.
enum ReinforcementField {
    FIELD_DN = 1410,
    FIELD_DM = 1411,
    FIELD_MIN = 1400,
    FIELD_MAX = 1401,
    FIELD_THETA = 1412
};

struct ReinforcementState {
    std::string caption;
    std::string shear_heading;                  // 2500
    std::array<bool, 3> arrangement{};          // 1300, 1301, 1302 checked
    std::array<bool, 3> arrangement_enabled{};  // 1300, 1301, 1302
    bool n_mm_only = false, stirrups_mx = false, stirrups_vm = false, stirrups_vn = false;
    bool optimised = false;        // 1207
    bool options_enabled = false;  // 1202, 1204..1207
    FieldState d_n, d_m, min_ratio, max_ratio, theta;
    bool apply_enabled = false;    // 1600, 1601
    bool results_enabled = false;  // 1310, 1311
    int result = RESULT_LONGITUDINAL;
    bool show_sections = true;  // 1210
    bool active = false;
    bool full = false;
};

class ReinforcementEditor {
  public:
    explicit ReinforcementEditor(EditServices& services);

    // Shows section `nr`: its values become the working copy (unapplied changes are dropped).
    void show_section(int nr);
    // Check boxes 1202, 1204, 1205, 1206: flag bit (id - 1200).
    void set_option(int id, bool on);
    void set_symmetric(bool on);
    // 1207: on sets the strut angle 0 (optimised), off 45.
    void set_optimised(bool on);
    Entry enter(int field, std::string_view text);
    // 1310 / 1311.
    void choose_result(int code);
    void set_show_sections(bool on);
    // While the dialog is open the view draws the sections transparently when "QS einblenden"
    // is on; closing takes that and the highlight away again.
    void begin();
    void end();
    // "Übernehmen": the working copy into the section. False when nothing could be applied.
    bool apply();
    // "Für alle QS. übernehmen": into every section with reinforcement data and a concrete
    // material. Returns the sections written.
    int apply_to_all();

    int section() const { return rec_.nr; }
    const QuerRecord& record() const { return rec_; }
    const ReinforcementValues& values() const { return work_; }
    ReinforcementState state() const;

    // What the opener shows (kept for the program's run, 361 at its start).
    static int result_code();
    static bool show_sections();
    static void reset_remembered();

  private:
    EditServices& services_;
    QuerRecord rec_;
    ReinforcementValues work_;
    bool active_ = false;
    bool full_ = false;
};

}  // namespace rumo
