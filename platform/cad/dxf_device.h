// The DXF device: it writes command-buffer records as the CAD device does and executes them
// itself into a DXF drawing, saved as "<name>.dxf".
//
// The executor reads the records of a flushed buffer in file order and
// turns lines, arcs and texts into DXF entities and dimension chains (record 9) into lines and
// texts drawn with the generic chain of the base device. Lines of a chain go in the chain colour,
// its texts in the current colour, at the height of the dimension style's scale base times the
// chain's scale factor, in the style "standard". Hatches (8), chains around a point (10), groups
// and markers (2, 3, 4, 7) and drawings to take over (11) are not drawn into the DXF: they are
// skipped. Layer records (12) put the following entities on the layer of that number.
//
// The STYLE table holds the CAD's text styles, the text style of every dimension style and every
// style a text names (the drawing's "NORMAL" among them), all in the font the widths are measured
// with; the DIMSTYLE table holds every dimension style of the list with its text height.
#pragma once

#include "platform/cad/buffer_device.h"
#include "platform/cad/dxf_drawing.h"

#include <functional>
#include <string>

namespace rumo {

// The built-in lists: text styles "standard" (1.0) and "schmal" (0.8), linetypes "CONTINUOUS"
// and the centre line "MITTE", one dimension style "Default" 0.15, one hatch "FINETTA".
CadLists DefaultCadLists();

class CDxfExecutor : public ICommandExecutor {
  public:
    CDxfExecutor(CDxfDrawing& drawing, const CadLists& lists, const TextMeasure& measure)
        : drawing_(drawing), lists_(lists), measure_(measure) {}
    bool Execute(const std::string& buffer, std::string& error) override;
    // The layer of entities before the first layer record of an output.
    void ResetLayer() { layer_ = "0"; }

  private:
    CDxfDrawing& drawing_;
    const CadLists& lists_;
    const TextMeasure& measure_;
    std::string layer_ = "0";
};

class CDxfDevice : public CBufferDevice {
  public:
    // `loadLists` gives the lists at Connect (the program reads its configuration files there);
    // without one the built-in lists serve.
    explicit CDxfDevice(std::function<CadLists()> loadLists = {});

    int Connect() override;
    void BeginOutput() override;
    // Writes the drawing; 0 when the file could not be written (LastError and SaveError say why).
    int SaveAs(const std::string& path) override;
    std::string SaveError() const override { return saveError_; }
    std::string FileExtension() const override { return ".dxf"; }

    const CDxfDrawing& Drawing() const { return drawing_; }

  private:
    void ResetTables();

    std::function<CadLists()> loadLists_;
    CDxfDrawing drawing_;
    CDxfExecutor executor_;
    std::string saveError_;
};

}  // namespace rumo
