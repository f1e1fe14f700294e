// A spin box for a real number as rumo's dialogs show numbers: the "C" format with a point, no
// digit grouping. A typed comma is the decimal point, as in every number field of the dialogs, so
// a German user's "1,5" is 1.5 and not 1 (the "C" locale would read the comma as a group
// separator); "1.5" stays 1.5 whatever the desktop's locale.
#pragma once

#include <QDoubleSpinBox>

namespace rumo {

class DecimalSpinBox : public QDoubleSpinBox {
  public:
    explicit DecimalSpinBox(QWidget* parent = nullptr);

  protected:
    QValidator::State validate(QString& input, int& pos) const override;
    double valueFromText(const QString& text) const override;
};

}  // namespace rumo
