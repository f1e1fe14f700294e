// The two small dialogs of the main frame: "Einstellungen" (402) edits the seven screen colours of
// an editing area, "Standardwerte" (403) chooses between saving the settings as defaults and
// loading them. And the colour dialog that centres itself, which serves the swatches.
#pragma once

#include <QColorDialog>
#include <QDialog>

#include <array>
#include <cstdint>
#include <functional>

class QRadioButton;

namespace rumo {

class CDrawing;

// Screen colours as the area keeps them: red in the lowest byte, then green and blue.
using ScreenColours = std::array<uint32_t, 7>;
QColor ColourFromRef(uint32_t colour);
uint32_t ColourRef(const QColor& colour);

// A colour dialog that centres itself on its parent, or on the screen without one.
class CDwoCDlg : public QColorDialog {
    Q_OBJECT
  public:
    CDwoCDlg(const QColor& initial, QWidget* parent);

  protected:
    void showEvent(QShowEvent* event) override;
};

// One clickable colour field: painted whole in its colour.
class ColourSwatch : public QWidget {
    Q_OBJECT
  public:
    ColourSwatch(int id, QWidget* parent);
    void SetColour(uint32_t colour);
    uint32_t Colour() const { return colour_; }

  Q_SIGNALS:
    void clicked();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    uint32_t colour_ = 0;
};

// Dialog 402: a working copy of the area's seven colours; OK copies all of them back, Cancel none.
class CColourDlg : public QDialog {
    Q_OBJECT
  public:
    CColourDlg(QWidget* parent, ScreenColours& areaColours);
    const ScreenColours& Working() const { return working_; }
    ColourSwatch* Swatch(int index) const { return swatches_[index]; }
    // A click on swatch `index`: the centred colour dialog with its colour; its OK replaces it.
    void OnSwatch(int index);

    void accept() override;

  private:
    ScreenColours& area_;
    ScreenColours working_;
    std::array<ColourSwatch*, 7> swatches_{};
};

// Dialog 403: choice 0 save (selected at every opening), 1 load.
class CDefaultsDlg : public QDialog {
    Q_OBJECT
  public:
    explicit CDefaultsDlg(QWidget* parent);
    int Choice() const;

  private:
    QRadioButton* save_;
    QRadioButton* load_;
};

// The main frame's commands: the colour dialog over the area's colours, then fit and redraw on OK;
// the defaults dialog, then the file written or read and, after loading, fit and redraw.
int RunColourDialog(QWidget* parent, ScreenColours& areaColours,
                    const std::function<void()>& fitAndRedraw);
int RunDefaultsDialog(QWidget* parent, CDrawing& drawing,
                      const std::function<void()>& fitAndRedraw);

}  // namespace rumo
