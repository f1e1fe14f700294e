// The logic of the linear calculation page: the superposition data of the load cases (action,
// load group and category of the design code, load-duration class), the list lines, the status
// and statistics texts. The page's widgets only map to these functions. Texts are UTF-8 and
// translated here (group "Brix Eingabe", file "rumo_i", section "rumo_dlg_main").
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "store/records.h"

namespace rumo {

// The question before the design code changes (a message-box text with its kind letter).
extern const char* const LB_CODE_CHANGE_QUESTION;

std::string lb_translate(std::string_view text);

// Texts of the six degrees of freedom (index = degree of freedom - 1) and the six load-duration
// classes.
extern const char* const LB_DOF_TEXTS[6];
extern const char* const LB_KLED_TEXTS[6];

// The load groups the page offers: at most four of the code's groups.
int lb_groups_offered(int library_groups);

// A load-combination session whose code follows the page; closed with the object.
class LbSession {
  public:
    LbSession();
    ~LbSession();
    LbSession(const LbSession&) = delete;
    LbSession& operator=(const LbSession&) = delete;

    // Sets the code by its index (norm_name) and returns the groups offered.
    int set_code(int code);
    int groups() const { return groups_; }
    std::string group_text(int group) const;  // translated
    // Makes `group` the session's current group; returns its number of categories.
    int set_group(int group);
    std::string category_text(int category) const;  // of the current group, translated

  private:
    int handle_;
    int groups_ = 0;
};

// Brings a load case's group and category into the lists of the session's code; true when the
// record changed. The session's current group is the record's group afterwards (actions 1..15).
bool lb_normalise(StlbRecord& lc, LbSession& session);

// The width in pixels of a text as the page shows it.
using TextWidth = std::function<int(std::string_view)>;

// The longest start of `text` (whole UTF-8 characters, at most `max_bytes`, stopping at a NUL) that
// fits into `pixels`.
std::string lb_fit(std::string_view text, std::size_t max_bytes, int pixels,
                   const TextWidth& width);

// One line of the load-case list, tab-separated, for a normalised record.
std::string lb_case_line(const StlbRecord& lc, LbSession& session, const TextWidth& width);

struct LbListLine {
    int number;
    std::string text;
};
// The lines of every load case in record order; normalised records are stored back.
std::vector<LbListLine> lb_case_lines(LbSession& session, const TextWidth& width);

// The assign button: every listed load case that is selected or already carries `action` gets the
// action, group, category and duration class. Returns the number of records written.
int lb_assign(const std::vector<int>& selected, int action, int group, int category, int kled);

// The status text 2510 and the run time 2511.
std::string lb_status_text(const SystemRecord& header);
std::string lb_time_text(int seconds);
// The model statistics lines ("%s:\t%i").
std::vector<std::string> lb_statistics_lines(const SystemRecord& header);

// The action combo: item data -1, 0, 1..15 with their texts.
struct LbAction {
    int data;
    std::string text;
};
std::vector<LbAction> lb_action_items();

// The design-code names of the code combo.
std::vector<std::string> lb_code_names();

// The default duration class for a group index: "mittel" above group 0, else "ständig".
int lb_default_kled(int group);

// Whether the height fields are shown for the code.
bool lb_height_shown(int code);

}  // namespace rumo
