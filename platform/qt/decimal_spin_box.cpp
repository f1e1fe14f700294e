// The spin box that takes a decimal comma.
#include "platform/qt/decimal_spin_box.h"

#include <QLocale>

namespace rumo {

DecimalSpinBox::DecimalSpinBox(QWidget* parent) : QDoubleSpinBox(parent) {
    setLocale(QLocale::c());
    setGroupSeparatorShown(false);
}

QValidator::State DecimalSpinBox::validate(QString& input, int& pos) const {
    // The comma becomes the point in the text itself, so what is shown is what is read.
    input.replace(QLatin1Char(','), QLatin1Char('.'));
    return QDoubleSpinBox::validate(input, pos);
}

double DecimalSpinBox::valueFromText(const QString& text) const {
    QString t = text;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return QDoubleSpinBox::valueFromText(t);
}

}  // namespace rumo
