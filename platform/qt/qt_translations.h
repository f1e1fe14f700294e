// Qt's own texts (standard buttons, the file and colour dialogs) in German.
#pragma once

class QTranslator;

namespace rumo {

// Installs Qt's German translation into the application, which owns it, and returns it; nullptr
// when the translation is not installed on the machine.
QTranslator* install_qt_german_translation();

}  // namespace rumo
