// The record-writing device and its flush.
#include "platform/cad/buffer_device.h"

#include "platform/cad/text_width_cache.h"
#include "platform/host/system_reason.h"
#include "platform/text/c_format.h"

#include <stdlib.h>
#include <strings.h>
#include <sys/stat.h>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace rumo {

namespace {

// The one file the device puts into its folder; an abandoned folder that holds anything else is
// left alone.
constexpr const char* kBufferName = "BrixData.buf";

// The lengths are compared first, so a name does not match a longer one that merely begins with
// it.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && ::strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

// What the user reads when the buffer fails: the file, what failed and the system's reason.
std::string FileFailure(const std::filesystem::path& file, const char* what, int error) {
    return "Die Datei " + file.string() + " " + what + ": " + system_reason(error);
}

}  // namespace

CBufferDevice::CBufferDevice(ICommandExecutor& executor) : executor_(executor) {}

// Runs before the members are destroyed, so the stream is closed before folder_ goes. Records not
// flushed by then are not handed to the executor.
CBufferDevice::~CBufferDevice() {
    CloseBuffer();
}

bool CBufferDevice::CloseBuffer() {
    // No open file counts as closed. After fclose the stream is gone even when it reports an
    // error, so file_ is cleared in both cases.
    const bool closed = !file_ || std::fclose(file_) == 0;
    file_ = nullptr;
    return closed;
}

// Reads errno, so it has to be called straight after the failing call, before anything else can
// change it.
void CBufferDevice::WriteFailed(const char* what) {
    if (!writeFailed_) flushError_ = FileFailure(bufferPath_, what, errno);
    writeFailed_ = true;
}

bool CBufferDevice::OpenBuffer(bool keep) {
    // The folder is made on the first open and reused by later ones, so bufferPath_ stays the same
    // for the life of the device.
    if (folder_.path().empty()) {
        // TMPDIR may name a folder that is gone: said like any other failure, never thrown.
        std::error_code ec;
        const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
        if (ec) {
            lastError_ = "Internal Error: Unable to create temporary file!";
            const char* named = std::getenv("TMPDIR");
            // The folder's own state names the reason better than the library's code, which
            // calls a missing folder no folder.
            struct stat st {};
            const std::string reason =
                named && ::stat(named, &st) != 0 ? system_reason(errno) : system_reason(ec);
            flushError_ = "Der Ordner für temporäre Dateien " + std::string(named ? named : "") +
                          " ist nicht verwendbar: " + reason;
            return false;
        }
        // Locked while this device lives: the folder of a program that was killed goes with the
        // next program's first output.
        if (!folder_.create(base, "rumo-cad-", {kBufferName})) {
            lastError_ = "Internal Error: Unable to create temporary file!";
            flushError_ = "Der Ordner " + (base / "rumo-cad-XXXXXX").string() +
                          " kann nicht angelegt werden: " + system_reason(errno);
            return false;
        }
        bufferPath_ = folder_.path() / kBufferName;
    }
    // "ab" leaves the waiting records in place and adds behind them; "wb" cuts the file to
    // nothing.
    file_ = std::fopen(bufferPath_.c_str(), keep ? "ab" : "wb");
    if (!file_) {
        lastError_ = "Internal Error: Unable to create temporary file!";
        flushError_ = FileFailure(bufferPath_, "kann nicht angelegt werden", errno);
        return false;
    }
    // With `keep`, writeFailed_ stays as it is: a buffer known to lack records must still be
    // dropped by the next flush. The reset comes before the header is written, because Emit can
    // set the flag again.
    if (!keep) {
        writeFailed_ = false;
        flushError_.clear();
        cadbuf::RecordWriter header;
        header.String(cadbuf::kObjectsName);
        Emit(header);
    }
    return true;
}

// The stream buffers its output, so a full disk may not show here but only in the fflush or fclose
// of Flush, which are checked as well.
void CBufferDevice::Emit(const cadbuf::RecordWriter& record) {
    if (!file_) return;
    const std::string& b = record.bytes();
    if (std::fwrite(b.data(), 1, b.size(), file_) != b.size())
        WriteFailed("kann nicht geschrieben werden");
}

// The flush comes first because it opens the first buffer, and InitDefaults may write a layer
// record that Emit would drop without one.
int CBufferDevice::Connect() {
    if (!Flush()) return 0;
    InitDefaults();
    return 1;
}

int CBufferDevice::Disconnect() {
    return 1;
}

// Closes the buffer, reads it back whole and gives it to the executor. Afterwards a buffer is open
// again, unless opening it failed; file_ is then null, Emit drops records, and the next flush
// tries to open it again.
int CBufferDevice::Flush() {
    if (!file_) {
        // The first buffer, or a retry after the buffer could not be opened.
        const bool keep = !bufferPath_.empty() && std::filesystem::exists(bufferPath_);
        // A new buffer holds only its header, so there is nothing to execute and the flush is
        // done. A kept one goes on below, so that its waiting records are executed now.
        if (!OpenBuffer(keep)) return 0;
        if (!keep) return 1;
    }
    // Both steps are checked because either can be the first to report that buffered bytes did not
    // reach the file. WriteFailed keeps the message of the earlier one.
    if (std::fflush(file_) != 0) WriteFailed("kann nicht geschrieben werden");
    if (!CloseBuffer()) WriteFailed("kann nicht geschlossen werden");
    if (writeFailed_) {
        // Records are missing from the buffer: none of it can be drawn. It is said once and
        // dropped, so that the next output starts on a whole buffer.
        lastError_ = "the command buffer could not be written: " + bufferPath_.string();
        // OpenBuffer(false) clears flushError_, so the message is saved and put back for the
        // caller to read.
        const std::string said = flushError_;
        OpenBuffer(false);
        flushError_ = said;
        return 0;
    }
    std::ifstream in(bufferPath_, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string error;
    // A file that could not be opened would otherwise pass as an empty buffer and its records
    // would count as drawn.
    if (!in.good() && !in.eof()) {
        error = "the command buffer could not be read back";
        flushError_ = FileFailure(bufferPath_, "kann nicht gelesen werden", errno);
    }
    // Once executed, the records are cut from the file so that the next flush does not draw them
    // twice. The result is still 0 when the new buffer cannot be opened, although the records were
    // executed.
    if (error.empty() && executor_.Execute(bytes, error)) {
        lastError_.clear();
        return OpenBuffer(false) ? 1 : 0;
    }
    // Reopened for appending: later output lands behind the records that were not executed, and
    // the next flush offers them all together.
    lastError_ = error.empty() ? "the command buffer was not executed" : error;
    OpenBuffer(true);
    return 0;
}

int CBufferDevice::Update(int) {
    return Flush();
}

// Until the next SetColor, records carry colour -1.
void CBufferDevice::BeginOutput() {
    colour_ = -1;
    layer_ = -1;
}

int CBufferDevice::EndOutput() {
    return Flush();
}

int CBufferDevice::InitDefaults() {
    SetColor(1);
    SetLayer(1);
    SetHatch("FINETTA", 0.5, 45.0);
    SetTextStyle("standard", 0.1, "LU", 0.3, 0.75);
    SetLinetype(0);
    SetDimStyle(0);
    return 1;
}

// Only remembered: each line, arc, text and hatch record carries the colour itself. A layer, by
// contrast, is a record of its own.
int CBufferDevice::SetColor(int colour) {
    colour_ = colour;
    return 1;
}

int CBufferDevice::SetLayer(int layer) {
    layer_ = layer;
    if (layerRecords_) {
        cadbuf::RecordWriter r;
        r.Int(cadbuf::kLayer);
        r.Int(layer);
        Emit(r);
    }
    return 1;
}

int CBufferDevice::SetLinetype(int i) {
    linetype_ = i;
    return 1;
}

// Returns the index now in force, not a success flag: with 3 styles, 2 gives 2, while 5 and -1
// both select and return 0.
int CBufferDevice::SetDimStyle(int i) {
    dimStyle_ = i >= 0 && i < GetDimStyleCount() ? i : 0;
    return dimStyle_;
}

int CBufferDevice::SetHatch(const std::string& pattern, double scale, double angle) {
    hatchName_ = pattern;
    hatchScale_ = scale;
    hatchAngle_ = angle;
    return 1;
}

// The two unnamed factors have no effect; the width factor comes from the device's list of text
// styles.
int CBufferDevice::SetTextStyle(const std::string& style, double height, const std::string& just,
                                double, double) {
    // forceTextStyle_ starts as true, so the first call gets through even when its values equal
    // the initial ones. Later calls that change nothing end here and skip the search of the list.
    if (!forceTextStyle_ && height == textHeight_ && SameIgnoringCase(style, styleName_) &&
        SameIgnoringCase(just, just_)) {
        return 1;
    }
    forceTextStyle_ = false;
    textHeight_ = height;
    styleName_ = style;
    just_ = just.substr(0, 3);
    GetTextStyleName(0);
    // Stays 1.0 when the list has no such style; if a name occurs twice, the last entry decides.
    widthFactor_ = 1.0;
    for (const CadTextStyle& s : lists_.textStyles)
        if (SameIgnoringCase(s.name, style)) widthFactor_ = s.widthFactor;
    return 1;
}

// An empty text keeps the earlier prompt, so a pick called without one shows the last prompt set.
int CBufferDevice::SetPrompt(const std::string& text) {
    if (!text.empty()) prompt_ = text;
    return 1;
}

int CBufferDevice::GetLinetypeCount() {
    return static_cast<int>(lists_.linetypes.size());
}

std::string CBufferDevice::GetLinetypeName(int i) {
    if (i >= 0 && i < GetLinetypeCount()) return lists_.linetypes[static_cast<size_t>(i)];
    return "continuous";
}

int CBufferDevice::GetTextStyleCount() {
    return static_cast<int>(lists_.textStyles.size());
}

std::string CBufferDevice::GetTextStyleName(int i) {
    if (i >= 0 && i < GetTextStyleCount()) return lists_.textStyles[static_cast<size_t>(i)].name;
    return "STANDARD";
}

int CBufferDevice::GetDimStyleCount() {
    return static_cast<int>(lists_.dimStyles.size());
}

std::string CBufferDevice::GetDimStyleName(int i) {
    const int n = GetDimStyleCount();
    if (n == 0) return "Default";
    // An index outside the list answers with the first style, the same fallback as in SetDimStyle.
    return lists_.dimStyles[static_cast<size_t>(i >= 0 && i < n ? i : 0)].name;
}

double CBufferDevice::GetDimStyleScale(int i) {
    const int n = GetDimStyleCount();
    if (n == 0) return 0.15;
    return lists_.dimStyles[static_cast<size_t>(i >= 0 && i < n ? i : 0)].scale;
}

int CBufferDevice::GetHatchCount() {
    return static_cast<int>(lists_.hatches.size());
}

std::string CBufferDevice::GetHatchName(int i) {
    if (i >= 0 && i < GetHatchCount()) return lists_.hatches[static_cast<size_t>(i)];
    return "Unknown";
}

double CBufferDevice::TextWidth(const std::string& text) {
    if (!measure_) return 0.0;
    const double cached = TextWidthCacheLookup(text, textHeight_, styleName_);
    // Only a width above 0 counts as a hit, matching the insert below, which stores no other.
    if (cached > 0) return cached;
    double w = -1;
    for (int attempt = 0; attempt < kMeasureAttempts && w < 0; ++attempt) {
        w = measure_(text, textHeight_, styleName_, widthFactor_);
        // NaN < 0 is false, so without this a NaN would end the loop and be returned as a width.
        if (!std::isfinite(w)) w = -1;
    }
    // The length is counted in bytes: 10 bytes at height 0.3 and factor 1.0 give 0.6 * 0.3 * 10 =
    // 1.8.
    if (w < 0) return 0.6 * textHeight_ * widthFactor_ * static_cast<double>(text.size());
    // Added before the insert, so a cached width already contains it and must not get it again. At
    // height 0.5 it is 0.07.
    if (text.size() < 3) w += 0.14 * textHeight_;
    if (w > 0) TextWidthCacheInsert(text, textHeight_, styleName_, w);
    return w;
}

int CBufferDevice::Line(double x1, double y1, double x2, double y2) {
    cadbuf::RecordWriter r;
    r.Int(cadbuf::kLine);
    for (double v : {x1, y1, 0.0, x2, y2, 0.0}) r.Double(v);
    r.Int(colour_);
    // The linetype is written by name, looked up now; a later SetLists does not change records
    // already in the buffer.
    r.String(GetLinetypeName(linetype_));
    Emit(r);
    return CCadDevice::Line(x1, y1, x2, y2);
}

int CBufferDevice::Arc(double cx, double cy, double rad, double a1, double a2) {
    cadbuf::RecordWriter r;
    r.Int(cadbuf::kArc);
    for (double v : {cx, cy, 0.0, rad, a1, a2, 0.0, 0.0, 1.0}) r.Double(v);
    r.Int(colour_);
    r.String(GetLinetypeName(linetype_));
    Emit(r);
    return 1;
}

// Has no record of its own: a full circle too is written as an arc with the angles given.
int CBufferDevice::Circle(double cx, double cy, double r, double a1, double a2, int) {
    return Arc(cx, cy, r, a1, a2);
}

int CBufferDevice::Text(const std::string& text, double x, double y, double angle) {
    cadbuf::RecordWriter r;
    r.Int(cadbuf::kText);
    for (double v : {x, y, 0.0, angle, textHeight_}) r.Double(v);
    r.Int(colour_);
    r.String(styleName_);
    r.String(text);
    Emit(r);
    return 1;
}

int CBufferDevice::Polyline(const std::vector<double>& xs, const std::vector<double>& ys) {
    // Three points give two line records, fewer than two give none. Comparing i + 1 avoids size()
    // - 1, which would wrap round for an empty vector.
    for (size_t i = 0; i + 1 < xs.size() && i + 1 < ys.size(); ++i)
        Line(xs[i], ys[i], xs[i + 1], ys[i + 1]);
    return CCadDevice::Polyline(xs, ys);
}

int CBufferDevice::HatchPolygon(const std::vector<double>& xs, const std::vector<double>& ys) {
    cadbuf::RecordWriter r;
    r.Int(cadbuf::kHatch);
    r.Pairs(xs, ys);
    r.Double(hatchScale_);
    r.Double(hatchAngle_);
    r.Int(colour_);
    r.String(hatchName_);
    Emit(r);
    return 1;
}

// Group 7 becomes "BrixObject-7". BeginGroup and ReferToGroup both build their names here, so a
// reference matches the group it means.
std::string CBufferDevice::MakeGroupName(int group) {
    return format_c("BrixObject-%d", group);
}

int CBufferDevice::BeginGroup(int group) {
    cadbuf::RecordWriter r;
    r.Int(cadbuf::kBeginGroup);
    r.String(MakeGroupName(group));
    Emit(r);
    return 1;
}

int CBufferDevice::EndGroup() {
    cadbuf::RecordWriter r;
    r.Int(cadbuf::kEndGroup);
    Emit(r);
    return 1;
}

int CBufferDevice::ReferToGroup(int group) {
    cadbuf::RecordWriter r;
    r.Int(cadbuf::kReferToGroup);
    r.String(MakeGroupName(group));
    Emit(r);
    return 1;
}

int CBufferDevice::WriteMarker(int, int) {
    cadbuf::RecordWriter r;
    r.Int(cadbuf::kMarker);
    Emit(r);
    return 1;
}

int CBufferDevice::ConvertRecord(const std::string& path) {
    cadbuf::RecordWriter r;
    r.Int(cadbuf::kConvert);
    r.String(path);
    Emit(r);
    return 1;
}

// Divides the caller's arrays in place, so xs and ys come back changed: with divisor 100, 250
// becomes 2.5. Calling again with the same arrays would divide them twice.
int CBufferDevice::DimensionChain(double* xs, double* ys, int n, double ax, double ay, double cx,
                                  double cy, double scaleFactor, double divisor, int colour,
                                  bool showValue) {
    if (n < 1 || !xs || !ys) return 1;
    // A divisor of 0 counts as 1 for the coordinates, while the record gets the divisor as it was
    // passed.
    const double s = divisor != 0 ? divisor : 1.0;
    ax /= s, ay /= s, cx /= s, cy /= s;
    for (int i = 0; i < n; ++i) xs[i] /= s, ys[i] /= s;
    // This stays in force after the chain: later texts use the height of the dimension style until
    // SetTextStyle is called again.
    SetTextStyle(styleName_, GetDimStyleScale(dimStyle_), "ZU", 0.3, 0.75);
    // l1 runs from the first point towards (ax, ay), and l2 crosses it at a right angle through
    // (cx, cy). Their intersection is the foot of the perpendicular, so offset is the distance of
    // (cx, cy) from l1. With first point (0, 0), a at (10, 0) and c at (4, 3), the foot is (4, 0)
    // and the offset 3.
    const CLine2D l1(CPoint2D(xs[0], ys[0]), CPoint2D(ax, ay) - CPoint2D(xs[0], ys[0]));
    const CLine2D l2(CPoint2D(cx, cy), l1.direction.Perpendicular(1, 0));
    const double offset = CPoint2D(cx, cy).Distance(l1.Intersect(l2));
    const int side = l1.SideOf(CPoint2D(cx, cy));
    // DimensionChainAt has no colour parameters, so both colours reach it through these members.
    // They are set back to -1 afterwards, which is what a direct call writes.
    chainColourArg_ = colour;
    chainColourCurrent_ = colour_;
    DimensionChainAt(xs, ys, n, l1.direction.x, l1.direction.y, offset, side, scaleFactor, divisor,
                     showValue ? nullptr : " ");
    chainColourArg_ = chainColourCurrent_ = -1;
    return 1;
}

// Takes coordinates that are already divided and leaves them alone; scaleFactor and divisor are
// only passed on in the record.
int CBufferDevice::DimensionChainAt(const double* xs, const double* ys, int n, double dx, double dy,
                                    double offset, int side, double scaleFactor, double divisor,
                                    const char* text) {
    if (n < 0 || (n > 0 && (!xs || !ys))) return 0;
    cadbuf::RecordWriter r;
    r.Int(cadbuf::kChainAt);
    r.Int(n);
    for (int i = 0; i < n; ++i) r.Double(xs[i]), r.Double(ys[i]);
    const CVector2D dir(dx, dy);
    // The first point moved by offset at right angles to the direction, towards `side`: a point of
    // the dimension line. An empty chain has no first point and writes a default one.
    const CPoint2D on =
        n > 0 ? CPoint2D(xs[0], ys[0]) + dir.Perpendicular(offset, side) : CPoint2D();
    for (double v : {on.x, on.y, dx, dy, scaleFactor, divisor}) r.Double(v);
    r.Int(dimStyle_);
    r.Int(chainColourArg_);
    r.Int(chainColourCurrent_);
    // One text for each gap between neighbouring points: 4 points give 3 texts.
    for (int i = 1; i < n; ++i) r.String(text ? text : "");
    Emit(r);
    return 1;
}

// Like DimensionChain it divides xs and ys in place and changes the current text style, but it
// writes its record itself, with both colours taken directly.
int CBufferDevice::DimensionChainAround(double* xs, double* ys, int n, double ax, double ay,
                                        double cx, double cy, double scaleFactor, double divisor,
                                        int colour, bool showValue) {
    if (n < 1 || !xs || !ys) return 1;
    const double s = divisor != 0 ? divisor : 1.0;
    ax /= s, ay /= s, cx /= s, cy /= s;
    for (int i = 0; i < n; ++i) xs[i] /= s, ys[i] /= s;
    SetTextStyle(styleName_, GetDimStyleScale(dimStyle_), "ZU", 0.3, 0.75);
    cadbuf::RecordWriter r;
    r.Int(cadbuf::kChainAround);
    r.Int(n);
    for (int i = 0; i < n; ++i) r.Double(xs[i]), r.Double(ys[i]);
    // Measured after the division, so it is in the same units as the points: from (0, 0) to a
    // first point (3, 4) it is 5.
    const double distance = CPoint2D(ax, ay).Distance(CPoint2D(xs[0], ys[0]));
    for (double v : {ax, ay, distance, cx, cy, scaleFactor, divisor}) r.Double(v);
    r.Int(dimStyle_);
    r.Int(colour);
    r.Int(colour_);
    for (int i = 1; i < n; ++i) r.String(showValue ? "" : " ");
    Emit(r);
    return 1;
}

int CBufferDevice::GetPolyline(const std::string& prompt, double* xs, double* ys, int maximum) {
    if (!pickServer_ || maximum <= 0 || !xs || !ys) return 0;
    // Hands over the waiting records before the user is asked to pick, so that the pick can refer
    // to what has been output so far.
    Flush();
    SetPrompt(prompt);
    std::string answer;
    if (!pickServer_->Exchange('L', WritePolylineRequest(maximum, prompt_), answer, kPickTimeoutMs))
        return 0;
    std::vector<double> px, py;
    const int n = ReadPolylineAnswer(answer, maximum, px, py);
    // xs and ys need room for `maximum` points, the limit given to the request and the reader.
    // When the exchange fails they are left untouched.
    std::copy(px.begin(), px.end(), xs);
    std::copy(py.begin(), py.end(), ys);
    return n;
}

int CBufferDevice::GetTwoPoints(const std::string& prompt, double& x1, double& y1, double& x2,
                                double& y2) {
    if (!pickServer_) return 0;
    Flush();
    SetPrompt(prompt);
    std::string answer;
    if (!pickServer_->Exchange('L', WritePolylineRequest(2, prompt_), answer, kPickTimeoutMs))
        return 0;
    // Counted against every point the answer holds, so that three points are no success.
    std::vector<double> px, py;
    if (ReadPolylineAnswer(answer, kMaxPickPoints, px, py) != 2) return 0;
    // The four results are written only on success; after a 0 the caller still has its old values.
    x1 = px[0], y1 = py[0], x2 = px[1], y2 = py[1];
    return 1;
}

// Takes no prompt of its own and sends the one last kept by SetPrompt.
int CBufferDevice::GetPoint(double& x, double& y, bool fromLast, int lineCount, const double* x1s,
                            const double* y1s, const double* x2s, const double* y2s) {
    if (!pickServer_) return 0;
    Flush();
    std::vector<PickGuideLine> lines;
    // Guide lines are optional: one missing array leaves them all out, and at most kMaxPickPoints
    // of them are sent.
    if (x1s && y1s && x2s && y2s)
        for (int i = 0; i < std::min(lineCount, kMaxPickPoints); ++i)
            lines.push_back({x1s[i], y1s[i], x2s[i], y2s[i]});
    std::string answer;
    if (!pickServer_->Exchange('P',
                               WritePointRequest(fromLast, lastPickX_, lastPickY_, lines, prompt_),
                               answer, kPickTimeoutMs))
        return 0;
    if (!ReadPointAnswer(answer, x, y)) {
        prompt_ = "\nFehler beim Lesen einer tmp-Datei!";
        return 1;
    }
    // Kept for the next request, which sends it along with fromLast. Before the first successful
    // pick it is (0, 0).
    lastPickX_ = x;
    lastPickY_ = y;
    return 1;
}

}  // namespace rumo
