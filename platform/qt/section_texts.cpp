// Texts and numbers of the section dialogs.
#include "platform/qt/section_texts.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <charconv>

#include "platform/text/cp1252.h"
#include "platform/translate/translate.h"

namespace rumo {

QString section_text(std::string_view german) {
    return QString::fromStdString(LOC_Translate("Brix Eingabe", "rumo_i", "teq_dlg", german));
}

QString shown_name(std::string_view cp1252) {
    return QString::fromStdString(cp1252_to_utf8(cp1252));
}

std::string stored_name(const QString& text) {
    return utf8_to_cp1252(text.trimmed().toStdString());
}

QString shown_number(double value, int decimals) {
    // QString::number ignores the locale.
    return QString::number(value, 'f', decimals);
}

std::optional<double> typed_number(const QString& text) {
    std::string s = text.trimmed().toStdString();
    for (char& c : s)
        if (c == ',') c = '.';
    double v = 0.0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

QDialogButtonBox* ok_cancel_buttons(QDialog* dialog, QPushButton** ok) {
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* accept = buttons->addButton(section_text("OK"), QDialogButtonBox::AcceptRole);
    accept->setObjectName("ok");
    QPushButton* cancel =
        buttons->addButton(section_text("Abbrechen"), QDialogButtonBox::RejectRole);
    cancel->setObjectName("cancel");
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    if (ok) *ok = accept;
    return buttons;
}

}  // namespace rumo
