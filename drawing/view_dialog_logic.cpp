/*
 * Changes the single view of the dialog's drawing and supplies the texts for the dialog's lists
 * and tool bar. The Change functions and ViewDialogOK share one pattern: they copy view 0 out with
 * GetView, alter the copy and store it with SetView, so a bad index or a missing view returns 0
 * before the drawing is touched. The two command text functions belong together: the first returns
 * prompt and tip in one string, the second cuts out the tip.
 */
#include "drawing/view_dialog_logic.h"

#include <utility>

#include "platform/text/cp1252.h"

namespace rumo {

namespace {

// At most 32 characters, always NUL-terminated.
void set_heading(CDrawingView& view, const std::string& text) {
    set_field_text(view.heading.text, sizeof view.heading.text - 1, text);
    view.heading.text[sizeof view.heading.text - 1] = '\0';
}

}  // namespace

const std::array<const char*, VIEW_DIRECTION_COUNT> kViewDirectionTexts = {
    "-Z-Achse", "+Z-Achse", "+Y-Achse", "-Y-Achse", "-X-Achse", "+X-Achse"};
const std::array<const char*, VIEW_SCALE_COUNT> kViewScaleTexts = {"500", "250", "200", "100", "50",
                                                                   "25",  "20",  "10",  "5"};
// Each value times the number at the same index of kViewScaleTexts gives 100, such as 200 * 0.5 or
// 5 * 20. The order must stay ascending, because ViewScaleIndex takes the first value that is
// large enough.
const std::array<double, VIEW_SCALE_COUNT> kViewScales = {0.2, 0.4, 0.5,  1.0, 2.0,
                                                          4.0, 5.0, 10.0, 20.0};

// Axis 1 mirrored gives 3, which SetViewDirection splits back into axis 1 and mirror 1.
int ViewDirectionIndex(const CDrawingView& view) {
    if (view.isBaseView) return -1;
    return 2 * view.axis + (view.mirror ? 1 : 0);
}

int SetViewDirection(CDrawingView& view, int index) {
    if (index < 0 || index >= VIEW_DIRECTION_COUNT) return 0;
    view.axis = static_cast<uint8_t>(index / 2);
    view.mirror = index % 2;
    return 1;
}

// A scale between two entries goes to the larger one: 0.3 gives index 1 (0.4). The tolerance lets
// 0.5004 still match 0.5.
int ViewScaleIndex(double scale) {
    for (int i = 0; i < VIEW_SCALE_COUNT; ++i)
        if (kViewScales[i] >= scale - 0.001) return i;
    return VIEW_SCALE_COUNT;
}

int ChangeViewDirection(CDrawing& dialogDrawing, int index) {
    CDrawingView view;
    if (!dialogDrawing.GetView(0, view) || !SetViewDirection(view, index)) return 0;
    view.Recalc();
    view.position.Set(0, 0, 0);
    return dialogDrawing.SetView(0, view);
}

int ChangeViewScale(CDrawing& dialogDrawing, int index) {
    CDrawingView view;
    if (index < 0 || index >= VIEW_SCALE_COUNT || !dialogDrawing.GetView(0, view)) return 0;
    // A view read from a damaged file may hold scale 0; it then starts from its point as it is.
    if (view.scale != 0) {
        // Example: x is 10 at scale 2 and index 2 (0.5) is chosen. The point and the origin become
        // 5 for the layout, then both become 2.5.
        view.position.x /= view.scale;
        view.position.y /= view.scale;
    }
    dialogDrawing.originX = view.position.x;
    dialogDrawing.originY = view.position.y;
    view.scale = kViewScales[index];
    view.Recalc();
    view.position.x *= view.scale;
    view.position.y *= view.scale;
    dialogDrawing.originX = view.position.x;
    dialogDrawing.originY = view.position.y;
    return dialogDrawing.SetView(0, view);
}

int ChangeViewHeading(CDrawing& dialogDrawing, const std::string& headingCp1252) {
    CDrawingView view;
    if (!dialogDrawing.GetView(0, view)) return 0;
    set_heading(view, headingCp1252);
    view.Recalc();
    return dialogDrawing.SetView(0, view);
}

int ViewDialogOK(CDrawing& dialogDrawing, const std::string& headingCp1252,
                 CDrawSettings& settings) {
    CDrawingView view;
    if (!dialogDrawing.GetView(0, view)) return 0;
    set_heading(view, headingCp1252);
    // Taken from the view and not from a list index, so a scale that is not in the list is carried
    // over as well.
    settings.viewScale = view.scale;
    return dialogDrawing.SetView(0, view);
}

}  // namespace rumo

namespace rumo {

std::string ViewDialogCommandText(int id) {
    static const std::pair<int, const char*> kTexts[] = {
        {3100, "Rasterteilung ein- oder ausschalten.\nRasterteilung ein/aus"},
        {3101, "Rasterschnapp ein- oder ausschalten.\nRasterschnapp ein/aus"},
        {3102, "Punktschnapp ein- oder ausschalten.\nPunktschnapp ein/aus"},
        {3103, "Zeichnung bildschirmfüllend darstellen.\nZeichnung bildschirmfüllend"},
        {3108, "Stabbeschriftung ein- oder ausschalten.\nStabbeschriftung ein/aus"},
        {3110, "Zoom- und Zeichenfunktionen ausschalten\nZoom-/Zeichenfunktionen aus"},
        {3200, "Zeichnung um Mauszeigerzentrum vergrößern.\nZeichnung vergrößern"},
        {3201, "Zeichnung um Mauszeigerzentrum verkleinern.\nZeichnung verkleinern"},
        {3202, "Zeichnung zum Bildschirmmittelpunkt verschieben.\nZeichnung verschieben"},
        {3203, "Neuen Zeichnungsursprung setzen.\nZeichnungsursprung setzen"},
    };
    for (const auto& [command, text] : kTexts)
        if (command == id) return text;
    return {};
}

std::string CommandToolTip(const std::string& text) {
    const size_t brk = text.find('\n');
    if (brk == std::string::npos) return {};
    std::string tip = text.substr(brk + 1);
    // At most 80 characters, never cutting a character of UTF-8 in two.
    size_t bytes = 0;
    // Each pass takes one lead byte and the continuation bytes (10xxxxxx) after it, so an umlaut
    // of two bytes counts as one character and 80 of them keep 160 bytes.
    for (int chars = 0; bytes < tip.size() && chars < 80; ++chars) {
        ++bytes;
        while (bytes < tip.size() && (static_cast<unsigned char>(tip[bytes]) & 0xC0) == 0x80)
            ++bytes;
    }
    tip.resize(bytes);
    return tip;
}

}  // namespace rumo
