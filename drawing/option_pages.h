// The pages of the two property sheets of the overview drawing, without windows. Each page keeps
// copies of the values it edits and moves them to and from its controls the way a dialog's data
// exchange does: `Fill` gives what the controls show, `Read` takes what they hold, validates it
// and keeps it only when every control is valid. Handlers that first read all controls (format,
// orientation, spins, presets) do nothing further when that fails. `OnOK` stores the copies in
// their targets; the sheet calls it only for pages that were shown.
//
// Options sheet: pages 1, 2 and 4 edit the program's drawing, pages 3, 4 and 5 the settings.
// Layout sheet: pages 6 and 7 edit view 0 of the view dialog's drawing and can make their values
// the defaults of new views.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "drawing/drawing_model.h"

namespace rumo {

class CCadContext;

// A control whose value failed its validation, with the message the sheet shows for it.
struct ExchangeError {
    int control = 0;
    std::string message;
};

// Doubles as the pages show them: general format with 15 significant digits, "." as decimal point.
std::string FormatPageNumber(double value);
// A number field: the whole text (blanks around it allowed) must be a number within min..max;
// "," is taken as the decimal point as "." is.
bool ReadPageNumber(std::string_view text, double min, double max, int control, double& out,
                    ExchangeError& error);
// A whole-number field within min..max.
bool ReadPageInt(std::string_view text, int min, int max, int control, int& out,
                 ExchangeError& error);
// A text of at most `maximum` characters (UTF-8 as the controls hold it).
bool ReadPageText(std::string_view text, size_t maximum, int control, std::string& out,
                  ExchangeError& error);

// What the CAD offers the pages: its text styles, dimension styles and linetypes (all of them,
// from number 0), in its own order. UTF-8.
struct CadStyleLists {
    std::vector<std::string> textStyles;
    std::vector<std::string> dimStyles;
    std::vector<std::string> linetypes;
};
// The lists of the connected device; empty lists when none is connected.
CadStyleLists ReadCadStyleLists(CCadContext& cad);

// The format list of page 1, byte for byte (UTF-8).
extern const std::array<const char*, 7> kSheetFormatTexts;
constexpr int SHEET_FORMAT_USER = 6;

// Page 1, dialog 133 "Planformat": the drawing's sheet.
class CDwoPp1 {
  public:
    struct Controls {
        int format = 0;       // list 1150
        int orientation = 0;  // radios 1350, 1351
        std::string width;    // edit 1050
        std::string height;   // edit 1051
        bool radiosEnabled = true;
        bool sizeEnabled = false;
    };

    explicit CDwoPp1(CDrawing& drawing) : drawing_(drawing) {}
    void OnInitDialog();
    Controls Fill() const;
    bool Read(const Controls& in, ExchangeError& error);
    void EnableSizeFields();
    // Both return false (with the error) when the controls could not be read; refill afterwards.
    bool OnFormatChanged(const Controls& in, ExchangeError& error);
    bool OnOrientationChanged(const Controls& in, ExchangeError& error);
    void OnOK();

    int format = 0;
    int orientation = 0;
    double width = 0;
    double height = 0;
    bool radiosEnabled = true;
    bool sizeEnabled = false;

  private:
    CDrawing& drawing_;
};

// Page 2, dialog 134 "Raster/Punktschnapp": the drawing's grid and snap.
class CDwoPp2 {
  public:
    struct Controls {
        std::array<bool, 4> checks{};         // 1100..1103
        std::array<std::string, 3> spacings;  // 1050..1052
    };

    explicit CDwoPp2(CDrawing& drawing) : drawing_(drawing) {}
    void OnInitDialog();
    Controls Fill() const;
    bool Read(const Controls& in, ExchangeError& error);
    // Spin `which` (0..2 for 1400..1402) moved by d steps of 0.05.
    bool OnSpin(int which, int d, const Controls& in, ExchangeError& error);
    void OnOK();

    std::array<bool, 4> flags{};       // grid, grid snap, point snap, screen labels
    std::array<double, 3> spacings{};  // grid spacing, grid snap, snap radius

  private:
    CDrawing& drawing_;
};

// Page 3, dialog 136 "Layer/Farben": three layers (not editable) and seven colours of the settings.
class CDwoPp3 {
  public:
    static constexpr int COUNT = 10;
    using Controls = std::array<std::string, COUNT>;  // edits 1050..1059

    explicit CDwoPp3(CDrawSettings& settings);
    Controls Fill() const;
    bool Read(const Controls& in, ExchangeError& error);
    void OnOK();

    std::array<uint8_t, COUNT> values{};

  private:
    CDrawSettings& settings_;
};

// Page 4, dialog 137 "Texte/Textstile": spacings, text heights and text styles of the settings.
class CDwoPp4 {
  public:
    static constexpr size_t STYLE_MAX = 32;
    struct Controls {
        std::array<std::string, 6> numbers;  // edits 1050..1055
        std::array<std::string, 2> styles;   // combos 1150, 1151
    };

    CDwoPp4(CDrawSettings& settings, CDrawing& drawing);
    // Fills the style lists from the CAD's text styles, sorted, without names over 32 characters.
    void OnInitDialog(const std::vector<std::string>& cadTextStyles);
    Controls Fill() const;
    bool Read(const Controls& in, ExchangeError& error);
    // The settings get the values, then every view of the drawing is laid out again.
    void OnOK();

    std::array<double, 6> numbers{};    // charSpacing, lineSpacing, charWidth, three text heights
    std::array<std::string, 2> styles;  // UTF-8
    std::vector<std::string> styleList;

  private:
    CDrawSettings& settings_;
    CDrawing& drawing_;
};

// Page 5, dialog 139 "Allgemein": dimension style and axis linetype of the settings.
class CDwoPp5 {
  public:
    struct Controls {
        int dimStyle = -1;  // list 1150
        int linetype = -1;  // list 1151
    };

    explicit CDwoPp5(CDrawSettings& settings) : settings_(settings) {}
    // The dimension styles (the built-in "Default" when the CAD has none) and the linetypes from
    // number 1. A stored index the lists do not hold selects nothing (-1), so OK keeps it.
    void OnInitDialog(const CadStyleLists& lists);
    Controls Fill() const { return {dimStyle, linetype}; }
    void Read(const Controls& in) {
        dimStyle = in.dimStyle;
        linetype = in.linetype;
    }
    // With nothing selected (an empty list) the stored value stays.
    void OnOK();

    std::vector<std::string> dimStyleList;
    std::vector<std::string> linetypeList;
    int dimStyle = -1;
    int linetype = -1;

  private:
    CDrawSettings& settings_;
};

// Page 6, dialog 141 "Ausgabe/Überschrift/Beschriftung": view 0's output flags, heading and labels.
class CDwoPp6 {
  public:
    struct Controls {
        std::array<bool, 4> checks{};  // 1100 heading, 1101 labels, 1102 visible, 1103 axes
        std::array<int, 4> lists{};    // 1150 heading align, 1151 underline, 1152 side, 1153 align
        std::array<std::string, 3>
            numbers;  // 1050 heading distance, 1051 label distance, 1052 factor
    };

    CDwoPp6(CDrawing& dialogDrawing, CDrawSettings& settings)
        : drawing_(dialogDrawing), settings_(settings) {}
    void OnInitDialog();
    Controls Fill() const;
    bool Read(const Controls& in, ExchangeError& error);
    // "Werte voreinstellen": the values become the defaults of new views (not output flag and
    // factor).
    bool OnPreset(const Controls& in, ExchangeError& error);
    void OnOK();

    CDrawingView view;  // the copy edited

  private:
    CDrawing& drawing_;
    CDrawSettings& settings_;
};

// Page 7, dialog 142 "Maßketten": view 0's dimension chains.
class CDwoPp7 {
  public:
    struct Controls {
        std::array<bool, 4>
            checks{};  // 1100 hor single, 1101 hor total, 1102 ver single, 1103 ver total
        std::array<int, 2> lists{};          // 1150 hor side, 1151 ver side
        std::array<std::string, 3> numbers;  // 1050 hor distance, 1051 ver distance, 1052 gap
    };

    CDwoPp7(CDrawing& dialogDrawing, CDrawSettings& settings)
        : drawing_(dialogDrawing), settings_(settings) {}
    void OnInitDialog();
    Controls Fill() const;
    bool Read(const Controls& in, ExchangeError& error);
    bool OnPreset(const Controls& in, ExchangeError& error);
    void OnOK();

    CDrawingView view;

  private:
    CDrawing& drawing_;
    CDrawSettings& settings_;
};

// The choice of the defaults dialog and what the main frame does with it: 0 writes the settings
// to "RUMOZE.CFG" in the configuration folder, 1 reads them from there and lays out every view of
// `drawing` again. Returns the file function's result (1 done, 0 after its message).
enum DefaultsChoice : int { DEFAULTS_SAVE = 0, DEFAULTS_LOAD = 1 };
int ApplyDefaultsChoice(int choice, CDrawing& drawing);

}  // namespace rumo
