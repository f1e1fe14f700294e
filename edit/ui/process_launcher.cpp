// The outside-program launcher; see process_launcher.h.
#include "edit/ui/process_launcher.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QProcess>
#include <QProgressDialog>
#include <QWidget>

#include "edit/ui/page_parts.h"
#include "platform/host/host.h"

namespace rumo {

// Runs an outside program and holds the caller in a local event loop until the program ends or the
// user cancels. The process starts first, so a failed start returns before any window is hidden.
// Without the "prog/dp" setting the folder is empty and the bare program name is used.
ProcessLauncher::ProcessLauncher() : folder_(host_get("prog/dp").value_or("")) {}

LaunchResult ProcessLauncher::run(const std::string& program,
                                  const std::vector<std::string>& args) {
    QProcess process;
    process.setProgram(QString::fromStdString((folder_ / program).string()));
    QStringList list;
    for (const std::string& a : args) list << QString::fromStdString(a);
    process.setArguments(list);
    process.start();
    if (!process.waitForStarted()) return LaunchResult::not_started;

    // Windows may be deleted while the loop runs; their QPointer then turns null and they are
    // skipped below.
    std::vector<QPointer<QWidget>> hidden;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) hidden.emplace_back(w);
    for (QWidget* w : hidden) w->hide();

    QProgressDialog wait(page_text(program + " läuft ..."), page_text("Abbrechen"), 0, 0);
    wait.setObjectName(LAUNCH_WAIT_BOX);
    wait.setWindowModality(Qt::ApplicationModal);
    wait.setMinimumDuration(0);
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&wait, &QProgressDialog::canceled, &loop, &QEventLoop::quit);
    wait.show();
    // A program that has already ended sends no further finished signal, and the loop would wait
    // for it.
    if (process.state() != QProcess::NotRunning) loop.exec();
    wait.hide();

    LaunchResult result = LaunchResult::finished;
    // Still running here means that the box was cancelled.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        result = LaunchResult::cancelled;
    }
    for (QWidget* w : hidden)
        if (w) w->show();
    return result;
}

}  // namespace rumo
