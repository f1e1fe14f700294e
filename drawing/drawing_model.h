// The drawing model of the overview drawing: the project (member segments and selection groups
// loaded from the model) and the drawing (a sheet with views, each showing chosen project
// members projected onto a plane with its own heading, labels and dimension chains). Every
// change of views goes through CDrawing::SetView, AddView and DeleteView so that it can be
// undone. Operations return 1 for done and 0 for not done (also for an index out of range).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "drawing/draw_settings.h"
#include "drawing/line3d.h"
#include "drawing/undo.h"
#include "store/group_mask.h"

namespace rumo {

constexpr int DRAW_MAX_PROJECT_MEMBERS = 64000;
constexpr int DRAW_MAX_VIEW_MEMBERS = 64000;
constexpr int DRAW_MAX_VIEWS = 64000;
constexpr int DRAW_GROUP_COUNT = 300;

class CModelMember {
  public:
    CModelMember() = default;
    CModelMember(const CModelMember&) = default;
    CModelMember& operator=(const CModelMember&) = default;
    virtual ~CModelMember() = default;

    // 1 when `group` is not negative and its bit is clear (the member belongs to it), else 0.
    int GroupBitClear(int group) const;

    CLine3D axis;
    double rotation = 0;
    int segmentCount = 0;  // on the first segment of a model member only
    int sectionType = 0;
    char sectionName[32] = {};
    double hy = 0;  // cm
    double hz = 0;  // cm
    uint8_t haunched = 0;
    double fv[8] = {};
    int mirr = 0;
    GroupMask groups;  // a set bit: not in that group
};

struct CSelGroup {
    char name[16] = {};
    uint8_t used = 0;
};

class CProject {
  public:
    CProject() = default;
    virtual ~CProject() = default;

    void Reset();
    // 0 when the project holds 64000 members (no message) or memory runs out (message 2002).
    int AddMember(const CModelMember& member);
    int GetMember(int index, CModelMember& out) const;
    int GetMemberName(int index, std::string& out) const;
    int GetMemberCount() const { return static_cast<int>(members.size()); }

    int sectionDb = 0;
    std::vector<CSelGroup> groups;
    int usedGroups = 0;
    std::vector<CModelMember> members;
};

struct CViewMember {
    int32_t member = 0;  // index into the project's members
    int32_t mark = 0;    // shown mark
    int32_t hot = 0;     // pending mark
};

class CDrawing;

class CDrawingView {
  public:
    CDrawingView() = default;
    CDrawingView(const CDrawingView&) = default;
    CDrawingView& operator=(const CDrawingView&) = default;
    virtual ~CDrawingView() = default;

    // Every field to the defaults of a new view, the blocks and scale from `settings`.
    void Init(CDrawing* drawing_, const CDrawSettings& settings = g_settings);
    void SetDrawing(CDrawing* drawing_) { drawing = drawing_; }

    // Equal in everything the user sees: marks, undoLevel, extents and dimension points are
    // not compared; numbers within 0.00001, the blocks byte by byte.
    bool IsEqual(const CDrawingView& other) const;
    bool IsDifferent(const CDrawingView& other) const { return !IsEqual(other); }

    int GetMemberCount() const { return static_cast<int>(members.size()); }
    int GetViewMember(int index, CViewMember& out) const;
    int SetViewMember(int index, const CViewMember& in);
    // 0 at 64000 members (no message) or when memory runs out (message 2002).
    int AddViewMember(const CViewMember& member);
    void ClearMarks();

    // Lays the view out through the installed layout (SetViewLayout); nothing without drawing.
    void Recalc();
    // The sheet rectangle of the laid-out view; 0 without drawing.
    int GetSheetRect(CPoint3D& lowerLeft, CPoint3D& upperRight) const;

    // The view layout (view_layout.cpp). Model point -> view plane: the dimetric image for
    // projection 2, then axis and mirror.
    void ViewTransform(CPoint3D& p) const;
    // View plane (m) -> sheet (cm).
    void ToSheet(CPoint3D& p) const;
    // The dimension points of the vertical or horizontal chain in view-plane metres, ascending,
    // points closer than 0.001 merged; 0 after a memory failure (message 2007).
    int GetDimPoints(int vertical, std::vector<double>& out) const;
    int GetMemberEnds(int index, CPoint3D& start, CPoint3D& end) const;
    int GetDimPointCount(int vertical) const;
    int GetDimPoint(CPoint3D& out, int index, int vertical) const;
    // Chain 0 horizontal single, 1 horizontal total, 2 vertical single, 3 vertical total: 1 with
    // the signed offset in sheet cm, 0 with offset 0 when the chain is not drawn.
    int GetDimChainOffset(int chain, double& offset) const;
    // The two ends of the heading's middle line on the sheet.
    int GetHeadingBox(CPoint3D& start, CPoint3D& end) const;
    // The base line of view member i's label and its text (the section name).
    int GetMemberLabel(int index, CPoint3D& start, CPoint3D& end, std::string& text) const;

    // The view in the drawing file, written as view version 3.
    void Write(ByteWriter& out) const;
    // The view's checksum part: 146, then its fields without marks and without position.z.
    void AddToChecksum(uint32_t& sum) const;

    int undoLevel = -1;
    int visible = 1;
    CPoint3D position;
    double shiftX = 0;
    double shiftY = 0;
    double scale = 1.0;
    double textFactor = 1.0;
    uint8_t projection = 0;  // 0 parallel onto a coordinate plane, 2 dimetric
    uint8_t axis = 0;        // 0 x-y, 1 x-z, 2 y-z
    uint8_t isBaseView = 0;
    int mirror = 0;
    int marked = 0;
    int hot = 0;
    double extentWidth = 0;
    double extentHeight = 0;
    HeadingBlock heading;
    DimBlock dims;
    LabelBlock labels;
    uint8_t showAxes = 1;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    CDrawing* drawing = nullptr;  // not owned
    std::vector<CViewMember> members;
    std::vector<double> vDimPoints;
    std::vector<double> hDimPoints;
    CPoint3D boxMin, boxMax;
    CPoint3D frameMin, frameMax;
};

// Lays a view out (the view layout installs it); without one, Recalc leaves the extents as
// they are.
using ViewLayoutFn = void (*)(CDrawingView& view);
void SetViewLayout(ViewLayoutFn layout);

// DIN A0..A5 (format 0..5) long by short side in cm, swapped for portrait; 0 and the outputs
// untouched for any other format.
int GetSheetSize(int format, int portrait, double& width, double& height);

class CDrawing {
  public:
    CDrawing();
    CDrawing(const CDrawing&) = delete;
    CDrawing& operator=(const CDrawing&) = delete;
    virtual ~CDrawing() = default;

    // Sheet defaults (A2 landscape), no views, the undo manager reset.
    void Init(CProject* project_, int undoEnabled_);
    void CopySheet(const CDrawing& other);

    int GetProjectMemberCount() const;
    int GetProjectMember(int index, CModelMember& out) const;
    int GetMemberName(int index, std::string& out) const;

    int GetViewCount() const { return static_cast<int>(views.size()); }
    int GetView(int index, CDrawingView& out) const;
    int GetViewMark(int index) const;
    int GetViewRect(int index, CPoint3D& lowerLeft, CPoint3D& upperRight) const;
    int RecalcViews(int first, int count);

    // Replaces view `index`; a view that differs is first saved for undo.
    int SetView(int index, const CDrawingView& view);
    // Appends a view; 0 at 64000 views (no message) or when memory runs out (message 2000).
    int AddView(const CDrawingView& view);
    int DeleteView(int index);
    // The base view "Draufsicht" with every project member, its top at the top of the sheet.
    int AddDefaultView();

    int GetUndoLevel(int redo) const;
    int GetUndoActionType(int redo) const;
    int UndoRedo(int redo);
    void BeginUndoAction(int type);
    void EndUndoAction();

    // The checksum over the settings and this drawing; marks and view positions' z excluded.
    int32_t Checksum(const CDrawSettings& settings = g_settings) const;
    // The drawing part of the file: sheet fields, then the views.
    void Write(ByteWriter& out) const;
    // Reads the drawing part, each view starting from the defaults of g_settings; views without
    // members are dropped, the rest laid out. A part that ends early is read as far as it goes
    // (fields not wholly there keep their values) and gives 0; a complete part gives 1.
    int Read(ByteReader& in);

    int32_t format = 2;
    int32_t orientation = 0;
    double width = 59.4;
    double height = 42.0;
    int16_t gridOn = 0;
    int16_t gridSnapOn = 1;
    int16_t pointSnapOn = 1;
    double gridSpacing = 1.0;
    double gridSnap = 0.01;
    double snapRadius = 0.25;
    int16_t sheetFrameOn = 1;
    int markingOn = 1;
    int16_t screenLabels = 1;
    double originX = 0;
    double originY = 0;
    CProject* project = nullptr;  // not owned
    std::vector<CDrawingView> views;
    int undoEnabled = 0;
    CUndoManager undo;
};

// The drawing's checksum at its last read, write or default view; 0 at start.
extern int32_t g_drawingChecksum;

}  // namespace rumo
