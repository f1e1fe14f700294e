/*
 * Stops saving and output with an error box while the host's current position is open for reading
 * only or has the access value "other". DrawingWriteRefusal supplies the reason as text, and an
 * empty text means that writing may go on. The state is asked for anew in each call, and nothing
 * is kept here.
 */
#include "drawing/drawing_access.h"

#include "drawing/drawing_file.h"
#include "platform/host/host.h"
#include "platform/host/position_lock.h"
#include "platform/host/sinks.h"

namespace rumo {

std::string DrawingWriteRefusal() {
    const std::filesystem::path model = host_current_position();
    if (model.empty()) return {};
    const PositionAccess access = position_access(model);
    if (access != PositionAccess::read_only && access != PositionAccess::other) return {};
    std::string why = "Die Position \"" + model.string() + "\" ist schreibgeschützt geöffnet.";
    // The holder may be unknown; the reason then ends after the first sentence.
    if (const auto holder = position_lock_holder(model))
        why += "\nSie wird von " + lock_holder_text(*holder) + " bearbeitet.";
    return why;
}

// Makes the same test as DrawingWriteRefusal without looking up the holder; the two conditions
// must stay alike.
bool DrawingReadOnly() {
    const std::filesystem::path model = host_current_position();
    if (model.empty()) return false;
    const PositionAccess access = position_access(model);
    return access == PositionAccess::read_only || access == PositionAccess::other;
}

// The check concerns the current position, not dwoPath.
bool SaveDrawingFile(const std::filesystem::path& dwoPath, CDrawing* drawing) {
    const std::string why = DrawingWriteRefusal();
    if (!why.empty()) {
        show_box(BoxKind::error, "KV-RUMO/ZE",
                 "Die Zeichnung \"" + dwoPath.string() + "\" wird nicht gespeichert.\n" + why);
        return false;
    }
    return WriteDwoFile(dwoPath.string(), drawing) != 0;
}

bool RefuseDrawingOutput() {
    const std::string why = DrawingWriteRefusal();
    if (why.empty()) return false;
    show_box(BoxKind::error, "KV-RUMO/ZE", "Die Ausgabe ist nicht möglich.\n" + why);
    return true;
}

}  // namespace rumo
