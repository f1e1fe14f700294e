// The modal dialog " Einstellungen" (dialog 129): system type, design code, the languages of
// input and output texts, and the number and place of the undo copies. It collects the choices;
// system_settings applies them to the model.
#pragma once

#include <QDialog>

namespace rumo {

class SettingsDialog final : public QDialog {
    Q_OBJECT
  public:
    explicit SettingsDialog(QWidget* parent);

    int selected_type() const { return type_; }
    int selected_code() const { return code_; }

  public Q_SLOTS:
    // "Übernehmen": asks hint 1 before a type change and hint 8 before a code change (declining
    // keeps the dialog open with the stored choice), then applies everything.
    void accept() override;

  private:
    void show_kind();
    void show_language_state(int which);

    int type_ = 3;
    int code_ = 1;
    int input_lang_ = 0;
    int output_lang_ = 0;
    double undo_count_ = 100;
};

// Runs the dialog modally over `parent`; returns 0.
int dlg_settings(QWidget* parent);

}  // namespace rumo
