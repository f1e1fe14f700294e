// The presenters of the toolbox's four pages that copy, move and rotate the current group:
// "Versch.+kopieren" (template 185), "Drehen+kopieren" (186), "Verschieben" (182) and "Drehen"
// (184). Each keeps the page's values (counts, increments, loads and group mode live for the
// program's run; vectors, centres and angles start at 0 with every opening), checks what is typed
// into its fields, takes node picks, states what the status line and the preview show, and acts
// on OK. A Qt page shows what these compute and forwards input; the preview goes to the view's
// preview list as it is returned here.
#pragma once

#include <string>
#include <string_view>

#include "edit/copy_transform.h"
#include "edit/edit_services.h"
#include "edit/object_page.h"
#include "edit/toolbox_preview.h"

namespace rumo {

// Templates of the four pages.
constexpr int PAGE_SHIFT_COPY = 185;
constexpr int PAGE_ROTATE_COPY = 186;
constexpr int PAGE_SHIFT = 182;
constexpr int PAGE_ROTATE = 184;

// Controls (objectNames of the Qt page).
constexpr int IDC_TBX_X = 1401;           // vector or centre x, y, z: 1401..1403
constexpr int IDC_TBX_1404 = 1404;        // copies on 185, the angle on 186 and 184
constexpr int IDC_TBX_COPIES_186 = 1405;  // copies on 186
constexpr int IDC_TBX_INCREMENT = 1406;   // 185, 186
constexpr int IDC_TBX_LOADS = 2448;       // check box "inklusive Belastung"
constexpr int IDC_TBX_AXIS = 2458;        // combo box "phi.x", "phi.y", "phi.z"
constexpr int IDC_TBX_RADIO = 1300;       // 1300..1302 group mode (185, 186); 1300, 1301 kind
                                          // of move (182, 184)
constexpr int IDC_TBX_STATUS = 2510;

// Puts the values that live for the program's run back to their start (a new run; tests).
void copy_pages_reset();

class CopyPage {
  public:
    // Opens page `page` (one of PAGE_*): the values that start anew are reset, the axis follows
    // the system type, the preview is built.
    CopyPage(EditServices& services, int page);

    int page() const { return page_; }
    bool rotates() const { return page_ == PAGE_ROTATE_COPY || page_ == PAGE_ROTATE; }
    bool makes_copies() const { return page_ == PAGE_SHIFT_COPY || page_ == PAGE_ROTATE_COPY; }

    // WM_REREAD: as at opening.
    void reread();

    // The number fields of the page (1401..1406 as it has them) and the check of a typed text.
    // A refused text leaves the value; `message` is the warning's text ("Unzulässiger Wert").
    bool has_field(int control) const;
    FieldState field(int control) const;
    Entry commit(int control, std::string_view text);

    bool loads() const;
    void set_loads(bool on);
    // The checked radio button: 1300 + group mode on 185 and 186, 1300 (renumbering) or 1301
    // (in place) on 182 and 184.
    int radio() const;
    void set_radio(int control);
    ComboState axis_combo() const;
    void set_axis(int axis);

    // Static 2510: " %s %.3i %s" with the current group + 1 and the page's verb.
    std::string status_line() const;

    // WM_PICK: node picks (kind 4) give the vector (182, 185: two nodes) or the centre (184,
    // 186); kind 0 refreshes the status line. True when the page changed.
    bool on_pick(int number, int kind, int modifier);
    int first_pick() const { return first_; }

    // The preview of the page as lines and points in model coordinates (on the rotating pages
    // the centre is its one point, where the rotation symbol is drawn about symbol_axis(),
    // turned to the negative axis for a negative angle), and whether OK is enabled.
    const ToolboxPreview& preview() const { return preview_; }
    bool ok_enabled() const { return ok_enabled_; }
    int symbol_axis() const { return axis_; }
    bool symbol_negative() const { return angle_ < 0; }

    // The camera's model radius while the page is open, so that the preview fits: the radius
    // `saved` at opening grown by the reach of the copies or up to the centre.
    double view_radius(double saved, const Vec3& model_centre) const;

    // OK: nothing while the vector (all components below 0.01) or the angle (below 0.01 degrees)
    // is too small; else an undo copy, the operation, and the vector or angle back to 0. True when
    // the model changed; the page then puts the saved radius back.
    bool ok();

    const Vec3& vector() const { return vector_; }
    double angle() const { return angle_; }
    int axis() const { return axis_; }
    int copies() const;
    int increment() const;
    int group_mode() const;

  private:
    void open();
    void rebuild_preview();
    int current_group() const { return services_.header().current_group; }

    EditServices& services_;
    int page_;
    Vec3 vector_{};  // vector (182, 185) or centre (184, 186)
    double angle_ = 0;
    int axis_ = 2;
    int move_kind_ = 0;  // 182, 184: 0 renumbering, 1 in place
    int first_ = 0;
    ToolboxPreview preview_;
    bool ok_enabled_ = false;
};

}  // namespace rumo
