// The file dialogs of the position commands: the open dialog with the preview picture of the
// selected position, its file version and the button "Löschen", and the save-as dialog. Both are
// Qt's own (non-native) file dialogs; what they decide is done by the position commands.
#pragma once

#include <QFileDialog>

class QLabel;

namespace rumo {

class PositionOpenDialog final : public QFileDialog {
  public:
    PositionOpenDialog(QWidget* parent, const QString& title, const QString& folder);

    // Shows the picture "<base>.bmp" and the program version of the file `path`.
    void show_preview(const QString& path);
    // The button "Löschen": the typed name's position with all its files, after the question.
    void delete_typed();

  private:
    QLabel* picture_;
    QLabel* no_picture_;
    QLabel* version_;
};

// Plugs both dialogs into the position commands (parent: the main window); nullptr removes them.
void install_position_dialogs(QWidget* parent);

}  // namespace rumo
