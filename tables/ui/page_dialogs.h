// The generator and selector dialogs of the table pages (the rules are tables/page_dialogs.h).
//
// A generator dialog has one line per generated quantity: its label, "erster Wert" and
// "Schrittweite"; below them "Anzahl", OK and "Abbrechen", the default button. Lines the system
// type leaves out are hidden. Enter moves on like Tab; a real field is shown again as "%.3lf" when
// it is left; OK checks the texts and, on a refusal, says why and keeps the dialog open with the
// field to mend in focus. F1 opens the page's help topic.
//
// A selector dialog lists the numbers of a chapter ("0" first where none is allowed) and shows
// the chosen record's values beside their labels; OK gives the chosen number, "Abbrechen" the
// preset. Control ids are the object names ("ctl<id>").
#pragma once

#include <QDialog>

#include <span>
#include <vector>

#include "tables/page_dialogs.h"
#include "tables/ui/tabs_page.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace rumo::tables {

// A generator input `read_generator` refused: says why and puts the cursor into the field it
// names (0 the count, then first value and step of each line in turn), all of it selected.
void refuse_generator_input(const GeneratorCheck& check, QLineEdit* count,
                            std::span<QLineEdit* const> first, std::span<QLineEdit* const> step);

class GeneratorDialog final : public PopupDialog {
    Q_OBJECT
  public:
    explicit GeneratorDialog(GeneratorForm setup, QWidget* parent = nullptr);

    // The values read by the last accepted OK.
    const GeneratorValues& values() const { return values_; }
    QLineEdit* first_edit(int line) const { return first_[static_cast<size_t>(line)]; }
    QLineEdit* step_edit(int line) const { return step_[static_cast<size_t>(line)]; }
    QLineEdit* count_edit() const { return count_; }
    QLineEdit* field_edit(int i) const { return fields_[static_cast<size_t>(i)]; }
    QPushButton* cancel_button() const { return cancel_; }

    void accept() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    GeneratorForm spec_;
    GeneratorValues values_;
    std::vector<QLineEdit*> first_;
    std::vector<QLineEdit*> step_;
    std::vector<QLineEdit*> fields_;
    QLineEdit* count_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

class SelectorDialog final : public PopupDialog {
    Q_OBJECT
  public:
    explicit SelectorDialog(SelectorForm setup, QWidget* parent = nullptr);

    // The chosen number after OK, the preset after "Abbrechen" (or before either).
    int result_number() const { return result_; }
    QComboBox* list() const { return list_; }
    QLabel* value_label(int index) const { return values_[static_cast<size_t>(index)]; }

    void accept() override;
    void reject() override;

  private:
    void show_values();

    SelectorForm spec_;
    QComboBox* list_ = nullptr;
    std::vector<QLabel*> values_;
    int result_ = 0;
};

}  // namespace rumo::tables
