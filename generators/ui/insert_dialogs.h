// The two questions of every generator and importer: dialog 171 " Generieren und Importieren"
// (replace or add, with or without loads) and dialog 170 " System einfügen" (offsets, name
// prefix, main group and whether the inserted structure's groups are kept).
#pragma once

#include <QDialog>

#include "generators/gen_framework.h"

class QWidget;

namespace rumo {

// Dialog 171 with the flag word of imp_mode_flags: an ImportMode, 0 when cancelled.
int dlg_generate_mode(QWidget* owner, int flags);

// Dialog 170 over `choice`; true on OK (the choice then holds the user's values).
bool dlg_insert_system(QWidget* owner, InsertChoice& choice);

// The dialogs themselves, for tests that look at them before they answer.
class GenerateModeDialog final : public QDialog {
  public:
    GenerateModeDialog(QWidget* owner, int flags);
};

class InsertSystemDialog final : public QDialog {
  public:
    InsertSystemDialog(QWidget* owner, InsertChoice& choice);
    void accept() override;

  private:
    InsertChoice& choice_;
    InsertChoice edited_;
    double values_[IMPORT_MAP_COUNT] = {};
    double group_ = 1;
};

}  // namespace rumo
