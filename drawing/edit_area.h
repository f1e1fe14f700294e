// The editing area without a window: the drawing area made interactive. Six modes (zoom in, zoom
// out, pan; set origin, place a new view, move marked views), picking and committing marks of
// base-view members and whole views, the snapped pointer, the rubber bands and the status
// read-out, the scroll bars and the layout of the owner's controls. Events arrive as plain calls
// with screen positions; what the owner window does for the area (status line, cursor, point
// dialog, context menu, the other panes) goes through EditAreaHost.
#pragma once

#include <string>
#include <vector>

#include "drawing/draw_area.h"

namespace rumo {

// The mouse flags the editing area's button handlers take: buttons held and modifier keys.
enum AreaMouseFlags : int {
    AREA_MK_LBUTTON = 0x1,
    AREA_MK_RBUTTON = 0x2,
    AREA_MK_SHIFT = 0x4,
    AREA_MK_CONTROL = 0x8,
};

// The scroll codes the editing area's scroll handlers take.
enum AreaScrollCode : int {
    AREA_SB_LINELEFT = 0,  // line up for the vertical bar
    AREA_SB_LINERIGHT = 1,
    AREA_SB_PAGELEFT = 2,
    AREA_SB_PAGERIGHT = 3,
    AREA_SB_THUMBPOSITION = 4,
    AREA_SB_THUMBTRACK = 5,
};

enum EditAreaMode : int {
    AREA_MODE_ZOOM_IN = 0,
    AREA_MODE_ZOOM_OUT = 1,
    AREA_MODE_PAN = 2,
    AREA_MODE_ORIGIN = 3,
    AREA_MODE_NEW_VIEW = 4,
    AREA_MODE_MOVE = 5,
};
constexpr int AREA_MODE_COUNT = 6;
// Commands 3200..3205 toggle the modes in this order.
constexpr int AREA_CMD_FIRST_MODE = 3200;
// Cursor resources of the modes; 0 is the standard arrow.
constexpr int kAreaModeCursors[AREA_MODE_COUNT] = {200, 201, 202, 203, 203, 204};

enum RubberShape : int {
    RUBBER_NONE = 0,
    RUBBER_RECT = 1,      // the selection rectangle
    RUBBER_TEMPLATE = 3,  // the outline of the view to place
    RUBBER_MOVE = 4,      // the move of the marked views
};

// Controls of the owner window.
constexpr int AREA_ID_CONTROL = 1200;
constexpr int AREA_ID_STATUS = 1250;
constexpr int AREA_ID_HSCROLL = 1600;
constexpr int AREA_ID_VSCROLL = 1601;

// What the owning window does for the area. The defaults do nothing and refuse the dialog.
class EditAreaHost {
  public:
    virtual ~EditAreaHost() = default;
    virtual void SetStatusText(const std::string& /*text*/) {}
    // 0 the standard arrow, else a cursor resource of kAreaModeCursors.
    virtual void SetCursor(int /*resource*/) {}
    // Whether the system cursor can be put on a pixel; where it cannot, the area shows a marker
    // at the snapped point instead.
    virtual bool CanWarpCursor() const { return false; }
    virtual void WarpCursor(AreaPoint /*screen*/) {}
    // The point dialog from a to b; true on OK with its absolute point, `form` then the form
    // chosen. Cancel leaves both.
    virtual bool PointDialog(const CPoint3D& /*a*/, const CPoint3D& /*b*/, int16_t& /*form*/,
                             CPoint3D& /*out*/) {
        return false;
    }
    // Context menu 160 at a screen pixel; "&Löschen" greyed unless `canDelete`.
    virtual void ContextMenu(AreaPoint /*screen*/, bool /*canDelete*/) {}
    // The view list and the third pane show the drawing again (with its marks).
    virtual void UpdateOtherPanes() {}
    virtual void SetScrollBar(int /*id*/, int /*min*/, int /*max*/, int /*pos*/) {}
};

// A rectangle of the owner's layout: position and size in the owner's pixels.
struct AreaBox {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const AreaBox&) const = default;
};

struct EditAreaLayout {
    AreaBox control, status, hscroll, vscroll;
};

// A line of the rubber band in sheet coordinates.
struct RubberLine {
    CPoint3D a, b;
};

class EditAreaLogic : public DrawAreaLogic {
  public:
    EditAreaLogic() = default;
    EditAreaLogic(const EditAreaLogic&) = default;
    EditAreaLogic& operator=(const EditAreaLogic&) = default;
    ~EditAreaLogic() override = default;

    void SetHost(EditAreaHost* host_) { host = host_; }

    // Mode commands and toggles.
    void ToggleViewMode(int command);
    void ToggleEditMode(int command);
    void ResetModes();
    void ResetCounts();
    void ToolsOff();
    int GetModeCursor(AreaPoint screen) const;
    void ToggleGrid();
    void ToggleGridSnap();
    void TogglePointSnap();
    void ToggleLabels();
    void FitAndRedraw();

    // Mouse messages with screen positions.
    void OnMouseMove(int flags, int x, int y);
    void OnLButtonDown(int flags, int x, int y, int update);
    void OnLButtonDblClk(int flags, int x, int y, int update);
    void OnRButtonDown(int flags, int x, int y, int update);
    void OnRButtonDblClk(int flags, int x, int y, int update);
    void OnButtonUp(int flags, int x, int y, int update);
    // The common core of the button handlers; action 0 selection, 1 zoom in, 2 zoom out, 3 pan,
    // 4 set origin, 5 place new view, 6 move marked views.
    void MouseAction(int flags, int x, int y, int action, int doubleClick, int update);

    void OnHScroll(int code, int position);
    void OnVScroll(int code, int position);
    void UpdateScrollBars();
    // The places of the owner's controls for a client of cx by cy with `top` pixels above.
    EditAreaLayout Layout(int cx, int cy, int top);

    // 1 when a pending mark changed.
    int PickMarks(const CPoint3D& a, const CPoint3D& b, int flags);
    void CommitMarks(int update);
    // 1 when a member of the base view belongs to group g; the caller commits.
    int SelectGroup(const CProject& project, int group);
    // Deletes every marked view but the base view; the caller wraps it in an undo action.
    void DeleteMarkedViews(int update);
    void UpdateOtherPanes();

    void Draw(int invalidate) override;
    void DrawRubber(const CPoint3D& a, const CPoint3D& b, int shape);
    void EraseRubber();
    void SetStatusText(const std::string& text);
    // The band as it stands on the screen, in sheet coordinates; empty when none is shown.
    std::vector<RubberLine> RubberLines() const;

    // Everything of the other area (bindings, mapping, colours, modes, marks, pointer) but its
    // host: the view dialog starts from the main area this way, then binds its own control and
    // resets counts and modes.
    void CopyFrom(const EditAreaLogic& other);

    EditAreaHost* host = nullptr;  // not owned
    int markedMembers = 0;
    int markedViews = 0;
    int lastMarkedMember = 0;
    int lastMarkedView = 0;
    int modes[AREA_MODE_COUNT] = {};
    int viewModeActive = 0;
    int editModeActive = 0;
    uint8_t shape = RUBBER_NONE;
    uint8_t tracking = 0;
    uint8_t fresh = 1;
    // The band is on the screen (painted from the state below).
    bool bandShown = false;
    int bandShape = RUBBER_NONE;
    CPoint3D bandA, bandB;
    AreaPoint lastPos;
    int resync = 1;
    int driftX = 0, driftY = 0;
    AreaPoint anchorScreen, currentScreen;
    CPoint3D anchor, current;
    // Where the pointer snapped while the cursor could not be put there (a marker shows it).
    bool snapMarkerOn = false;
    CPoint3D snapMarker;
    std::string statusText;

  private:
    bool Inside(AreaPoint p) const;
    int FirstMode(int from, int to) const;
    // The point of actions 4 to 6: snapped, through the point dialog with the right button.
    // False when the dialog was cancelled.
    bool EnterPoint(int flags, AreaPoint& screen, const CPoint3D& start, CPoint3D& p);
    void TrackBand(AreaPoint screen, const CPoint3D& p);
};

// " x=%.3lf,y=%.3lf" and the long read-out of the selection rectangle.
std::string AreaPointText(const CPoint3D& p);
std::string AreaBandText(const CPoint3D& a, const CPoint3D& b);

}  // namespace rumo
