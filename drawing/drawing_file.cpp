#include "drawing/drawing_file.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>

#include "drawing/draw_messages.h"
#include "platform/host/atomic_file.h"

namespace rumo {

namespace {

constexpr size_t kOldestViewSize = DWO_VIEW_SIZE - 8 - 8 - 1;  // view version 0

void add_i16(int16_t v, uint32_t& sum) {
    uint8_t b[2];
    store_i16(b, v);
    ChecksumAdd(b, 2, sum);
}

void add_i32(int32_t v, uint32_t& sum) {
    uint8_t b[4];
    store_i32(b, v);
    ChecksumAdd(b, 4, sum);
}

void add_f64(double v, uint32_t& sum) {
    uint8_t b[8];
    store_f64(b, v);
    ChecksumAdd(b, 8, sum);
}

void add_u8(uint8_t v, uint32_t& sum) {
    ChecksumAdd(&v, 1, sum);
}

template <size_t N>
void add_block(const std::array<uint8_t, N>& b, uint32_t& sum) {
    ChecksumAdd(b.data(), N, sum);
}

template <class Block>
bool read_block(ByteReader& in, Block& block) {
    uint8_t b[Block::SIZE];
    if (!in.get_bytes(b, sizeof b)) return false;
    block.Unpack(b);
    return true;
}

// One view as stored with its own view version; members at or beyond the project's count (or
// negative) are dropped.
bool read_view(ByteReader& in, int projectMembers, CDrawingView& v) {
    int16_t version = 0;
    uint8_t byte = 0;
    if (!in.get_i16(version) || !in.get_u8(byte)) return false;
    v.visible = byte;
    if (!v.position.Read(in) || !in.get_f64(v.shiftX) || !in.get_f64(v.shiftY)) return false;
    if (version >= 1 && !in.get_f64(v.scale)) return false;
    if (version >= 2 && !in.get_f64(v.textFactor)) return false;
    if (!in.get_u8(v.projection) || !in.get_u8(v.axis)) return false;
    if (version >= 3) {
        if (!in.get_u8(v.isBaseView)) return false;
    } else {
        v.isBaseView = v.axis == 0 ? 1 : 0;
    }
    if (!in.get_u8(byte)) return false;
    v.mirror = byte;
    if (!read_block(in, v.heading) || !read_block(in, v.dims) || !read_block(in, v.labels) ||
        !in.get_u8(v.showAxes))
        return false;
    int32_t m = 0;
    if (!in.get_i32(m)) return false;
    // A count is never trusted beyond the limit, nor allocated beyond the bytes that are left;
    // a list that ends early fails the read.
    m = std::clamp(m, 0, DRAW_MAX_VIEW_MEMBERS);
    v.members.clear();
    v.members.reserve(std::min(static_cast<size_t>(m), in.remaining() / 12));
    for (int32_t i = 0; i < m; ++i) {
        CViewMember vm;
        if (!in.get_i32(vm.member) || !in.get_i32(vm.mark) || !in.get_i32(vm.hot)) return false;
        if (vm.member >= 0 && vm.member < projectMembers) v.members.push_back(vm);
    }
    v.ClearMarks();
    v.undoLevel = -1;
    return true;
}

// The drawing part, parsed apart from the drawing so that a damaged file changes nothing.
struct DrawingPart {
    int32_t format = 0, orientation = 0;
    double width = 0, height = 0;
    int16_t gridOn = 0, gridSnapOn = 0, pointSnapOn = 0;
    double gridSpacing = 0, gridSnap = 0, snapRadius = 0;
    int16_t sheetFrameOn = 0, screenLabels = 0;
    double originX = 0, originY = 0;
    std::vector<CDrawingView> views;
};

bool parse_drawing(ByteReader& in, const CDrawSettings& settings, CDrawing& drawing,
                   DrawingPart& part) {
    int16_t version = 0;
    int32_t count = 0;
    if (!in.get_i16(version) || !in.get_i32(part.format) || !in.get_i32(part.orientation) ||
        !in.get_f64(part.width) || !in.get_f64(part.height) || !in.get_i16(part.gridOn) ||
        !in.get_i16(part.gridSnapOn) || !in.get_i16(part.pointSnapOn) ||
        !in.get_f64(part.gridSpacing) || !in.get_f64(part.gridSnap) ||
        !in.get_f64(part.snapRadius) || !in.get_i16(part.sheetFrameOn) ||
        !in.get_i16(part.screenLabels) || !in.get_f64(part.originX) || !in.get_f64(part.originY) ||
        !in.get_i32(count))
        return false;
    count = std::clamp(count, 0, DRAW_MAX_VIEWS);
    part.views.reserve(std::min(static_cast<size_t>(count), in.remaining() / kOldestViewSize));
    const int projectMembers = drawing.GetProjectMemberCount();
    for (int32_t i = 0; i < count; ++i) {
        CDrawingView v;
        v.Init(&drawing, settings);
        if (!read_view(in, projectMembers, v)) return false;
        if (!v.members.empty()) part.views.push_back(std::move(v));
    }
    return true;
}

void commit_drawing(DrawingPart& part, CDrawing& d) {
    d.format = part.format;
    d.orientation = part.orientation;
    d.width = part.width;
    d.height = part.height;
    d.gridOn = part.gridOn;
    d.gridSnapOn = part.gridSnapOn;
    d.pointSnapOn = part.pointSnapOn;
    d.gridSpacing = part.gridSpacing;
    d.gridSnap = part.gridSnap;
    d.snapRadius = part.snapRadius;
    d.sheetFrameOn = part.sheetFrameOn;
    d.screenLabels = part.screenLabels;
    d.originX = part.originX;
    d.originY = part.originY;
    d.views = std::move(part.views);
    // Saved steps refer to views that are gone.
    d.undo.Reset(&d);
    for (CDrawingView& v : d.views) v.Recalc();
}

void write_header(ByteWriter& out) {
    uint8_t text[36] = {};
    std::memcpy(text, DWO_HEADER_TEXT, sizeof DWO_HEADER_TEXT);
    out.put_bytes(text, sizeof text);
    out.put_i32(DWO_FILE_TYPE);
    out.put_i32(DWO_FORMAT_VERSION);
    out.put_i32(0);
    out.put_i32(0);
}

}  // namespace

void CDrawingView::Write(ByteWriter& out) const {
    out.put_i16(DWO_VIEW_VERSION);
    out.put_u8(static_cast<uint8_t>(visible));
    position.Write(out);
    out.put_f64(shiftX);
    out.put_f64(shiftY);
    out.put_f64(scale);
    out.put_f64(textFactor);
    out.put_u8(projection);
    out.put_u8(axis);
    out.put_u8(isBaseView);
    out.put_u8(static_cast<uint8_t>(mirror));
    const auto h = heading.Pack();
    const auto d = dims.Pack();
    const auto l = labels.Pack();
    out.put_bytes(h.data(), h.size());
    out.put_bytes(d.data(), d.size());
    out.put_bytes(l.data(), l.size());
    out.put_u8(showAxes);
    out.put_i32(GetMemberCount());
    for (const CViewMember& m : members) {
        out.put_i32(m.member);
        out.put_i32(m.mark);
        out.put_i32(m.hot);
    }
}

void CDrawingView::AddToChecksum(uint32_t& sum) const {
    sum += 146;
    add_u8(static_cast<uint8_t>(visible), sum);
    add_f64(position.x, sum);
    add_f64(position.y, sum);
    add_f64(shiftX, sum);
    add_f64(shiftY, sum);
    add_f64(scale, sum);
    add_f64(textFactor, sum);
    add_u8(projection, sum);
    add_u8(axis, sum);
    add_u8(isBaseView, sum);
    add_u8(static_cast<uint8_t>(mirror), sum);
    add_block(heading.Pack(), sum);
    add_block(dims.Pack(), sum);
    add_block(labels.Pack(), sum);
    add_u8(showAxes, sum);
    add_i32(GetMemberCount(), sum);
    for (const CViewMember& m : members) add_i32(m.member, sum);
}

int32_t CDrawing::Checksum(const CDrawSettings& settings) const {
    uint32_t sum = 313;
    settings.AddToChecksum(sum);
    add_i32(format, sum);
    add_i32(orientation, sum);
    add_f64(width, sum);
    add_f64(height, sum);
    add_i16(gridOn, sum);
    add_i16(gridSnapOn, sum);
    add_i16(pointSnapOn, sum);
    add_f64(gridSpacing, sum);
    add_f64(gridSnap, sum);
    add_f64(snapRadius, sum);
    add_i16(sheetFrameOn, sum);
    add_i16(screenLabels, sum);
    add_f64(originX, sum);
    add_f64(originY, sum);
    add_i32(GetViewCount(), sum);
    for (const CDrawingView& v : views) v.AddToChecksum(sum);
    return static_cast<int32_t>(sum);
}

void CDrawing::Write(ByteWriter& out) const {
    out.put_i16(0);
    out.put_i32(format);
    out.put_i32(orientation);
    out.put_f64(width);
    out.put_f64(height);
    out.put_i16(gridOn);
    out.put_i16(gridSnapOn);
    out.put_i16(pointSnapOn);
    out.put_f64(gridSpacing);
    out.put_f64(gridSnap);
    out.put_f64(snapRadius);
    out.put_i16(sheetFrameOn);
    out.put_i16(screenLabels);
    out.put_f64(originX);
    out.put_f64(originY);
    out.put_i32(GetViewCount());
    for (const CDrawingView& v : views) v.Write(out);
}

int ReadDwoBytes(std::span<const uint8_t> bytes, const std::string& path, CDrawing* drawing) {
    ByteReader in(bytes);
    uint8_t header[DWO_HEADER_SIZE];
    if (!in.get_bytes(header, sizeof header) || load_i32(header + 36) != DWO_FILE_TYPE) {
        DrawError(MSG_DWO_TYPE, path);
        return 0;
    }
    if (static_cast<uint32_t>(load_i32(header + 40)) > DWO_FORMAT_VERSION ||
        load_i32(header + 44) != 0) {
        DrawError(MSG_DWO_VERSION);
        return 0;
    }
    CDrawSettings settings = g_settings;
    DrawingPart part;
    try {
        if (!settings.Read(in) ||
            (drawing != nullptr && !parse_drawing(in, settings, *drawing, part))) {
            DrawError(MSG_DWO_TYPE, path);
            return 0;
        }
    } catch (const std::bad_alloc&) {
        DrawError(MSG_NO_MEMORY_VIEW);
        return 0;
    }
    g_settings = settings;
    if (drawing != nullptr) {
        commit_drawing(part, *drawing);
        g_drawingChecksum = drawing->Checksum();
    }
    return 1;
}

int ReadDwoFile(const std::string& path, CDrawing* drawing) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        DrawError(MSG_DWO_OPEN, path);
        return 0;
    }
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad()) {
        DrawError(MSG_DWO_OPEN, path);
        return 0;
    }
    return ReadDwoBytes(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                        path, drawing);
}

std::string DwoFileBytes(const CDrawing* drawing) {
    ByteWriter out;
    write_header(out);
    g_settings.Write(out);
    if (drawing != nullptr) drawing->Write(out);
    return out.bytes();
}

int WriteDwoFile(const std::string& path, const CDrawing* drawing) {
    const std::string bytes = DwoFileBytes(drawing);
    AtomicFile file(path);
    if (!file.ok() || !file.write(bytes) || !file.commit()) {
        DrawError(MSG_DWO_OPEN, path);
        return 0;
    }
    if (drawing != nullptr) g_drawingChecksum = drawing->Checksum();
    return 1;
}

}  // namespace rumo
