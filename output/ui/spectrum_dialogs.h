// The response-spectrum preview and the three modal dialogs that edit the spectrum parameters of
// the earthquake check: 202 for DIN 4149 and DIN EN 1998-1/NA, 203 for SIA 261, 204 for
// EN 1998-1. Every accepted change is stored in record 1 at once, so the preview (which reads
// record 1) follows; Cancel puts back what the dialog kept when it opened.
#pragma once

#include <QDialog>
#include <QPixmap>
#include <QWidget>
#include <array>

#include "output/dynamic_page.h"

class QButtonGroup;
class QLineEdit;
class QPushButton;
class QSlider;

namespace rumo {

// The owner-drawn preview (object name "c2577"): the spectrum of record 1 for the directions in
// `dirs`, magnified by the zoom, with the values at `period` marked when it is above 0. The
// picture is drawn when asked (redraw), not on every paint, so it can be held still while a
// calculation owns the store.
class SpectrumPreview final : public QWidget {
    Q_OBJECT
  public:
    explicit SpectrumPreview(QWidget* parent);
    void set_view(int dirs, double zoom, double period);
    void redraw();
    double period() const { return period_; }
    double zoom() const { return zoom_; }
    int dirs() const { return dirs_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    int dirs_ = 1;
    double zoom_ = 1;
    double period_ = 0;
    QPixmap picture_;
};

// The zoom slider of a preview (object name "c2578"): -2000 .. 1000, page and tick 100.
QSlider* spectrum_zoom_slider(QWidget* parent, double zoom);

class SpectrumDialog final : public QDialog {
    Q_OBJECT
  public:
    // `code` is the earthquake code of g_header; the dialog is the one db_spectrum_dialog gives.
    SpectrumDialog(QWidget* parent, int code);

    int dialog() const { return dialog_; }
    // The focus-loss check of a field, as leaving the field does it; true when the value changed.
    bool check_field(SpectrumField field);
    QLineEdit* field(SpectrumField f) const { return fields_[f]; }
    // Cancel: the kept values back into g_header and record 1, and the dialog ends with 0.
    void cancel();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

  private:
    void stored();
    void build_radios(QWidget* box, const std::vector<std::string>& texts, int first_id,
                      QButtonGroup*& group, int checked);

    int dialog_ = 202;
    int code_ = 0;
    SpectrumKeep keep_;
    std::array<QLineEdit*, SF_COUNT> fields_{};
    QButtonGroup* zones_ = nullptr;
    QButtonGroup* grounds_ = nullptr;
    SpectrumPreview* preview_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// Opens the dialog of `code` modally; 1 after OK, 0 after Cancel.
int spectrum_dialog_exec(QWidget* parent, int code);

}  // namespace rumo
