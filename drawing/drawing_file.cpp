#include "drawing/drawing_file.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <new>
#include <optional>
#include <set>

#include "drawing/draw_messages.h"
#include "platform/host/atomic_file.h"
#include "platform/host/plain_file.h"
#include "platform/host/sinks.h"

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

// One view as stored with its own view version, as far as the bytes go: a field not wholly
// there keeps the value of the new view. Members at or beyond the project's count (or negative)
// are dropped; a member whose index is there is kept even when the rest of its record is cut.
void read_view(ByteReader& in, int projectMembers, CDrawingView& v) {
    int16_t version = 0;
    uint8_t byte = 0;
    in.get_i16(version);
    if (in.get_u8(byte)) v.visible = byte;
    int16_t pointVersion = 0;
    double px = v.position.x, py = v.position.y, pz = v.position.z;
    in.get_i16(pointVersion);  // any version is accepted
    in.get_f64(px);
    in.get_f64(py);
    in.get_f64(pz);
    v.position.Set(px, py, pz);
    in.get_f64(v.shiftX);
    in.get_f64(v.shiftY);
    if (version >= 1) in.get_f64(v.scale);
    if (version >= 2) in.get_f64(v.textFactor);
    in.get_u8(v.projection);
    in.get_u8(v.axis);
    if (version >= 3)
        in.get_u8(v.isBaseView);
    else if (!in.ended_early())
        v.isBaseView = v.axis == 0 ? 1 : 0;
    if (in.get_u8(byte)) v.mirror = byte;
    read_block(in, v.heading);
    read_block(in, v.dims);
    read_block(in, v.labels);
    in.get_u8(v.showAxes);
    int32_t m = 0;
    in.get_i32(m);
    // A count is never trusted beyond the limit, nor allocated beyond the bytes that are left.
    m = std::clamp(m, 0, DRAW_MAX_VIEW_MEMBERS);
    v.members.clear();
    v.members.reserve(std::min(static_cast<size_t>(m), in.remaining() / 12));
    for (int32_t i = 0; i < m && !in.ended_early(); ++i) {
        CViewMember vm;
        if (!in.get_i32(vm.member)) break;
        in.get_i32(vm.mark);
        in.get_i32(vm.hot);
        if (vm.member >= 0 && vm.member < projectMembers) v.members.push_back(vm);
    }
    v.ClearMarks();
    v.undoLevel = -1;
}

// The drawing part, parsed apart from the drawing so that a refused file changes nothing.
struct DrawingPart {
    explicit DrawingPart(const CDrawing& d)
        : format(d.format),
          orientation(d.orientation),
          width(d.width),
          height(d.height),
          gridOn(d.gridOn),
          gridSnapOn(d.gridSnapOn),
          pointSnapOn(d.pointSnapOn),
          gridSpacing(d.gridSpacing),
          gridSnap(d.gridSnap),
          snapRadius(d.snapRadius),
          sheetFrameOn(d.sheetFrameOn),
          screenLabels(d.screenLabels),
          originX(d.originX),
          originY(d.originY) {}
    int32_t format, orientation;
    double width, height;
    int16_t gridOn, gridSnapOn, pointSnapOn;
    double gridSpacing, gridSnap, snapRadius;
    int16_t sheetFrameOn, screenLabels;
    double originX, originY;
    std::vector<CDrawingView> views;
};

// Reads as far as the bytes go; false when they ended early.
bool parse_drawing(ByteReader& in, const CDrawSettings& settings, CDrawing& drawing,
                   DrawingPart& part) {
    int16_t version = 0;
    int32_t count = 0;
    in.get_i16(version);
    in.get_i32(part.format);
    in.get_i32(part.orientation);
    in.get_f64(part.width);
    in.get_f64(part.height);
    in.get_i16(part.gridOn);
    in.get_i16(part.gridSnapOn);
    in.get_i16(part.pointSnapOn);
    in.get_f64(part.gridSpacing);
    in.get_f64(part.gridSnap);
    in.get_f64(part.snapRadius);
    in.get_i16(part.sheetFrameOn);
    in.get_i16(part.screenLabels);
    in.get_f64(part.originX);
    in.get_f64(part.originY);
    in.get_i32(count);
    count = std::clamp(count, 0, DRAW_MAX_VIEWS);
    part.views.reserve(std::min(static_cast<size_t>(count), in.remaining() / kOldestViewSize));
    const int projectMembers = drawing.GetProjectMemberCount();
    for (int32_t i = 0; i < count && !in.ended_early(); ++i) {
        CDrawingView v;
        v.Init(&drawing, settings);
        read_view(in, projectMembers, v);
        if (!v.members.empty()) part.views.push_back(std::move(v));
    }
    return !in.ended_early();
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

int CDrawing::Read(ByteReader& in) {
    DrawingPart part(*this);
    const bool complete = parse_drawing(in, g_settings, *this, part);
    commit_drawing(part, *this);
    return complete ? 1 : 0;
}

namespace {

// Files of this run that could not be read fully (ended early, refused, unreadable): they are
// replaced only after the user agreed, and then kept as "<name>.bak".
std::set<std::string>& not_read_fully() {
    static std::set<std::string> paths;
    return paths;
}

std::string path_key(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    return (ec ? std::filesystem::path(path) : absolute).lexically_normal().string();
}

void mark_not_read_fully(const std::string& path) {
    not_read_fully().insert(path_key(path));
}

enum class Replace { go, declined, failed };

// Asks before a file that was not read fully is replaced, and keeps it as "<name>.bak" first.
Replace keep_unread_original(const std::string& path) {
    const std::string key = path_key(path);
    std::error_code ec;
    if (!not_read_fully().contains(key)) return Replace::go;
    if (!std::filesystem::exists(path, ec)) return Replace::go;
    const std::string bak = path + ".bak";
    if (show_box(BoxKind::question, "KV-RUMO/ZE", DrawString(MSG_DWO_REPLACE_UNREAD, path)) != 1)
        return Replace::declined;
    // Through a new temporary file: a link named like the copy is replaced, never written
    // through, and a folder, pipe or device of that name stays and is named as the reason.
    std::string why;
    if (!copy_file_atomic(path, bak, why)) {
        std::string text = DrawString(MSG_DWO_BACKUP, bak);
        const size_t second = text.find('\n');
        text.insert(second == std::string::npos ? text.size() : second, "\n" + why);
        show_box(BoxKind::error, "KV-RUMO/ZE", text);
        return Replace::failed;
    }
    return Replace::go;
}

// Message 2008 with the reason below it.
void open_error(const std::string& path, const std::string& why, const std::string& then = {}) {
    std::string text = DrawString(MSG_DWO_OPEN, path);
    if (!why.empty()) text += "\n" + why;
    if (!then.empty()) text += "\n" + then;
    show_box(BoxKind::error, "KV-RUMO/ZE", text);
}

}  // namespace

bool DwoFileReadFully(const std::string& path) {
    return !not_read_fully().contains(path_key(path));
}

int ReadDwoBytes(std::span<const uint8_t> bytes, const std::string& path, CDrawing* drawing) {
    ByteReader in(bytes);
    // A header cut before its file type is not a drawing file; the fields after it that are
    // missing count as 0.
    uint8_t header[DWO_HEADER_SIZE] = {};
    const size_t got = in.get_some(header, sizeof header);
    if (got < 40 || load_i32(header + 36) != DWO_FILE_TYPE) {
        mark_not_read_fully(path);
        DrawError(MSG_DWO_TYPE, path);
        return 0;
    }
    if (static_cast<uint32_t>(load_i32(header + 40)) > DWO_FORMAT_VERSION ||
        load_i32(header + 44) != 0) {
        mark_not_read_fully(path);
        DrawError(MSG_DWO_VERSION);
        return 0;
    }
    // A file that ends early is read as far as it goes.
    CDrawSettings settings = g_settings;
    std::optional<DrawingPart> part;
    try {
        settings.Read(in);
        if (drawing != nullptr) {
            part.emplace(*drawing);
            parse_drawing(in, settings, *drawing, *part);
        }
    } catch (const std::bad_alloc&) {
        DrawError(MSG_NO_MEMORY_VIEW);
        return 0;
    }
    g_settings = settings;
    if (drawing != nullptr) {
        commit_drawing(*part, *drawing);
        g_drawingChecksum = drawing->Checksum();
    }
    if (in.ended_early()) {
        mark_not_read_fully(path);
        show_box(BoxKind::warning, "KV-RUMO/ZE", DrawString(MSG_DWO_INCOMPLETE, path));
    } else {
        not_read_fully().erase(path_key(path));
    }
    return 1;
}

int ReadDwoFile(const std::string& path, CDrawing* drawing) {
    std::string bytes, why;
    // Only a plain file of a drawing's size is read: a pipe would never end, a device never stop.
    const PlainRead read = read_plain_file(path, DWO_FILE_LIMIT, bytes, why);
    if (read != PlainRead::ok) {
        if (read != PlainRead::missing) mark_not_read_fully(path);
        int then = MSG_DWO_UNREAD_SETTINGS;
        if (drawing != nullptr)
            then = read == PlainRead::missing   ? MSG_DWO_UNREAD_DRAWING
                   : read == PlainRead::special ? MSG_DWO_NOT_PLAIN_DRAWING
                                                : MSG_DWO_UNREAD_KEPT;
        open_error(path, why, DrawString(then, path));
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

int WriteDwoFile(const std::string& path, const CDrawing* drawing, bool* declined) {
    if (declined != nullptr) *declined = false;
    std::string why;
    // A folder, pipe or device in the file's place stays: it was never the drawing.
    if (!is_plain_file(path, why)) {
        open_error(path, why);
        return 0;
    }
    switch (keep_unread_original(path)) {
        case Replace::go:
            break;
        case Replace::declined:
            if (declined != nullptr) *declined = true;
            return 0;
        case Replace::failed:
            return 0;
    }
    const std::string bytes = DwoFileBytes(drawing);
    AtomicFile file(path);
    if (!file.ok() || !file.write(bytes) || !file.commit()) {
        open_error(path, file.error());
        return 0;
    }
    not_read_fully().erase(path_key(path));
    if (drawing != nullptr) g_drawingChecksum = drawing->Checksum();
    return 1;
}

}  // namespace rumo
