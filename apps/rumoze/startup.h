// rumoze's start and end: host services, the configuration folder, the CAD connection, the
// drawing path from the command line, the new document that loads the position's model, the main
// frame with its panes, the title, the event loop, and the CAD let go at the end.
#pragma once

#include <QObject>

#include <filesystem>
#include <string>
#include <vector>

#include "apps/rumoze/panes.h"

namespace rumo {

class PositionLock;

// The numeric keypad's decimal key types "." whatever the keyboard layout's separator is; key
// releases pass unchanged. Installed on the application.
class KeypadPointFilter final : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The configuration folder g_cfDir made when missing, with the defaults file "RUMOZE.CFG" holding
// the built-in settings when there is none yet. False when the folder cannot be made.
bool PrepareConfigFolder();

// The claim on the position at start: its lock ("<model file>.~lck", shared with rumo and rumod),
// or, when another program holds it, read-only after the user agreed; declined otherwise. A lock
// that cannot be made (a link, folder or pipe in its place) is said with its reason, and the
// position is then read-only too.
enum class PositionClaim { taken, read_only, declined };
PositionClaim ClaimPosition(const std::filesystem::path& model, PositionLock& lock);

// Qt's own texts (the colour dialog of the swatches, standard buttons) in German, as the
// program's own texts are; once per run.
void InstallQtTranslations();

// The title "%s%s - %s": program name and version from the host, then the model's full path;
// " (schreibgeschützt)" after it while the position is open read-only.
std::string FrameTitle();

// rumoze's exit codes.
enum RumozeExit : int {
    RUMOZE_OK = 0,
    RUMOZE_NO_CAD = 1,  // no connection to the CAD: message 2003, no window shown
    // The model could not be loaded, the frame not made, or the user did not open a position that
    // another program holds.
    RUMOZE_NOT_STARTED = 2,
};

// The program's run inside an existing QApplication with the parameters after the program's
// name and the panes to show; g_cfDir names the configuration folder. With the environment
// variable RUMO_EXIT_AFTER_START set it prints the window title and ends with 0 as soon as its
// event loop runs (an unattended start).
int rumoze_run(const std::vector<std::string>& params, const PaneFactory& panes);

// The program: the configuration folder below the installation root, then rumoze_run.
int rumoze_main(int argc, char** argv, const PaneFactory& panes);

}  // namespace rumo
