// Start-up order of rumoze.
#include "apps/rumoze/startup.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "apps/rumoze/command_line.h"
#include "apps/rumoze/frame_commands.h"
#include "apps/rumoze/main_window.h"
#include "drawing/cad_context.h"
#include "drawing/draw_messages.h"
#include "drawing/draw_paths.h"
#include "drawing/drawing_access.h"
#include "drawing/drawing_file.h"
#include "drawing/dwo_doc.h"
#include "drawing/view_layout.h"
#include "platform/host/host.h"
#include "platform/host/position_lock.h"
#include "platform/host/sinks.h"
#include "platform/qt/qt_sinks.h"
#include "platform/qt/qt_translations.h"
#include "store/messages.h"

namespace rumo {

bool KeypadPointFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool decimal = (key->modifiers() & Qt::KeypadModifier) &&
                         (key->key() == Qt::Key_Comma || key->key() == Qt::Key_Period);
    if (!decimal || key->text() == ".") return QObject::eventFilter(watched, event);
    QKeyEvent point(QEvent::KeyPress, Qt::Key_Period, key->modifiers() & ~Qt::KeypadModifier, ".",
                    key->isAutoRepeat(), static_cast<quint16>(key->count()));
    QCoreApplication::sendEvent(watched, &point);
    return true;
}

bool PrepareConfigFolder() {
    std::error_code ec;
    std::filesystem::create_directories(g_cfDir, ec);
    if (!std::filesystem::is_directory(g_cfDir, ec)) return false;
    const std::filesystem::path defaults = g_cfDir / "RUMOZE.CFG";
    if (!std::filesystem::exists(defaults, ec)) WriteDwoFile(defaults.string(), nullptr);
    return true;
}

PositionClaim ClaimPosition(const std::filesystem::path& model, PositionLock& lock) {
    if (model.empty()) return PositionClaim::taken;
    const PositionLock::Result result = lock.acquire(model, "rumoze");
    if (result == PositionLock::Result::taken) {
        // The model file itself shows that the position is open, wherever it was opened from.
        lock.hold_model();
        return PositionClaim::taken;
    }
    if (result == PositionLock::Result::failed) {
        // A model that is not there is said by its load.
        std::error_code ec;
        if (!std::filesystem::exists(model, ec)) return PositionClaim::taken;
        // Without its lock nothing would keep another program from changing the position at the
        // same time: it is only read.
        show_box(BoxKind::warning, FrameString(STR_APP_NAME),
                 "Die Position \"" + model.string() +
                     "\" kann nicht gesperrt werden; sie ist schreibgeschützt geöffnet.\n" +
                     lock.error());
        position_mark_read_only(model, true);
        return PositionClaim::read_only;
    }
    const std::string question = "Die Position \"" + model.string() + "\" wird gerade von " +
                                 lock_holder_text(lock.holder()) +
                                 " bearbeitet.\nSoll sie schreibgeschützt geöffnet werden?";
    if (show_box(BoxKind::question, FrameString(STR_APP_NAME), question) != 1)
        return PositionClaim::declined;
    position_mark_read_only(model, true);
    return PositionClaim::read_only;
}

std::string FrameTitle() {
    // A position that another program holds is marked, so that the two windows differ.
    return host_get("KV-Name/").value_or("") + host_get("KV-Version/").value_or("") + " - " +
           host_get("file/dpfe").value_or("") + (DrawingReadOnly() ? " (schreibgeschützt)" : "");
}

void InstallQtTranslations() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    install_qt_german_translation();
}

int rumoze_run(const std::vector<std::string>& params, const PaneFactory& panes) {
    InstallQtTranslations();
    KeypadPointFilter keypad;
    qApp->installEventFilter(&keypad);

    RTFX_InitHost();
    // The store's messages (what a load of the position could not take) are shown from here on,
    // as rumo and rumod show them.
    msg_out(MSGKIND_CAPTION, "KV-RUMO/ZE");
    PrepareConfigFolder();
    g_dwoPath.clear();
    const DwoCommandLine line = ParseDwoCommandLine(params);
    g_dwoNewDrawing = line.newDrawing;
    if (!line.modelPath.empty() && !NamesPosition(line.modelPath)) {
        show_box(BoxKind::error, FrameString(STR_APP_NAME),
                 DrawString(MSG_MODEL_OPEN) + "\n\"" + line.modelPath +
                     "\"\nEs ist keine Position angegeben.");
        qApp->removeEventFilter(&keypad);
        return RUMOZE_NOT_STARTED;
    }
    if (!g_cad.Connect()) {
        // The device's reason (a temporary folder it cannot use) follows on a line of its own.
        std::string text = FrameString(STR_NO_CAD);
        if (CCadDevice* device = g_cad.Device(); device && !device->FlushError().empty())
            text += "\n" + device->FlushError();
        show_box(BoxKind::error, FrameString(STR_APP_NAME), text);
        return RUMOZE_NO_CAD;
    }

    // The model the document loads is the host's current position. A model named on the command
    // line becomes the current one, so the drawing always lies beside the model it shows.
    std::string model = line.modelPath;
    if (model.empty()) {
        model = host_current_position().string();
    } else {
        std::filesystem::path full(model);
        if (full.is_relative()) full = std::filesystem::path(GetCurrentDir() + "/") / full;
        if (full.lexically_normal() != host_current_position())
            RTFX_SetCurrentFile(("\"" + full.lexically_normal().string() + "\"").c_str());
    }
    g_dwoPath = DwoPathFromModel(model, GetCurrentDir());

    // The position is held from here to the end, as rumo and rumod hold it: a second opener
    // learns who has it and may only look.
    PositionLock lock;
    const std::filesystem::path position = host_current_position();
    const PositionClaim claim = ClaimPosition(position, lock);
    int code = RUMOZE_NOT_STARTED;
    if (claim != PositionClaim::declined) {
        InstallViewLayout();
        g_firstLayout = true;
        CDwoDoc doc;
        if (doc.OnNewDocument()) {
            CMainFrame frame(doc, panes);
            doc.askSaveChanges = [&frame](const std::string& text) {
                return AskSaveChangesBox(&frame, text);
            };
            if (frame.Create()) {
                frame.setWindowTitle(QString::fromStdString(FrameTitle()));
                frame.show();
                if (qEnvironmentVariableIsSet("RUMO_EXIT_AFTER_START")) {
                    QTimer::singleShot(0, &frame, [&frame] {
                        std::printf("%s\n", frame.windowTitle().toLocal8Bit().constData());
                        std::fflush(stdout);
                        QCoreApplication::exit(0);
                    });
                }
                code = QApplication::exec();
            }
        }
    }
    if (claim == PositionClaim::read_only) position_mark_read_only(position, false);
    lock.release();
    g_cad.Disconnect();
    qApp->removeEventFilter(&keypad);
    return code;
}

int rumoze_main(int argc, char** argv, const PaneFactory& panes) {
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    // Unattended, messages go to standard error and questions are answered No.
    std::optional<QtSinksInstalled> sinks;
    if (!qEnvironmentVariableIsSet("RUMO_EXIT_AFTER_START")) sinks.emplace();
    g_cfDir = GetRootDir() / "CF";
    std::vector<std::string> params;
    for (int i = 1; i < argc; ++i) params.emplace_back(argv[i] ? argv[i] : "");
    return rumoze_run(params, panes);
}

}  // namespace rumo
