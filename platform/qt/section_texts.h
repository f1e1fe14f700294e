// Texts and numbers shared by the section dialogs: user texts through the translation layer,
// names between Windows-1252 and Qt, and numbers shown and read independently of the locale.
#pragma once

#include <QString>
class QDialog;
class QDialogButtonBox;
class QPushButton;
#include <optional>
#include <string>
#include <string_view>

namespace rumo {

QString section_text(std::string_view german);
QString shown_name(std::string_view cp1252);
std::string stored_name(const QString& text);
// "%.*f" with a decimal point.
QString shown_number(double value, int decimals);
// A number typed with a decimal point or comma; nullopt for anything else.
std::optional<double> typed_number(const QString& text);
// "OK" and "Abbrechen" (object names "ok" and "cancel") wired to the dialog's accept and reject;
// `ok` receives the OK button when given.
QDialogButtonBox* ok_cancel_buttons(QDialog* dialog, QPushButton** ok = nullptr);

}  // namespace rumo
