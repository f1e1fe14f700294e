// The point dialog 400 "Anfangs-/Endpunkt setzen": a point typed as polar, relative or absolute
// form from a start point. The three forms are kept consistent whenever a field loses the focus;
// the form chosen on OK is written back to the caller's remembered form.
#pragma once

#include <QDialog>
#include <QString>

#include <array>
#include <functional>

#include "drawing/point_entry.h"

class QLineEdit;
class QRadioButton;

namespace rumo {

class CPointDlg : public QDialog {
  public:
    // From a to b; `rememberedForm` preselects the form and receives the one chosen on OK.
    CPointDlg(QWidget* parent, const CPoint3D& a, const CPoint3D& b, int16_t* rememberedForm);

    // The absolute point: valid after OK.
    CPoint3D Point() const { return {entry_.px, entry_.py, 0}; }
    const PointEntry& Entry() const { return entry_; }

    // Shows a refused value; a message box unless replaced (tests record it).
    std::function<void(const QString& text)> warn;

    void accept() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Reads every field; false after the first refused one, which keeps the focus.
    bool ReadAll();
    void WriteAll();
    void EnableFields();
    void OnRadio(int form);

    PointEntry entry_;
    int16_t* remembered_;
    bool checking_ = false;
    std::array<QRadioButton*, 3> radios_{};
    std::array<QLineEdit*, POINT_FIELD_COUNT> fields_{};
    std::array<QString, POINT_FIELD_COUNT> shown_;
};

}  // namespace rumo
