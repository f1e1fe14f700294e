// Message boxes and the file dialog with Qt widgets.
#include "platform/qt/qt_sinks.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include <cstdio>
#include <cstdlib>

#include "platform/qt/gui_thread.h"
#include "platform/translate/translate.h"

namespace rumo {

namespace {

QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QString button_text(std::string_view german) {
    return QString::fromStdString(LOC_Translate("Brix Eingabe", "rumo_i", "rumo", german));
}

// Every box is also appended to the file that RUMO_MESSAGE_LOG names, when set: tests of the
// running program read there what its boxes said.
void log_box(std::string_view caption, std::string_view text) {
    const char* path = std::getenv("RUMO_MESSAGE_LOG");
    if (!path || !*path) return;
    std::FILE* log = std::fopen(path, "a");
    if (!log) return;
    std::fprintf(log, "[%.*s] %.*s\n", static_cast<int>(caption.size()), caption.data(),
                 static_cast<int>(text.size()), text.data());
    std::fclose(log);
}

}  // namespace

int QtMessageSink::show(BoxKind kind, std::string_view caption, std::string_view text) {
    int result = 0;
    log_box(caption, text);
    const QString title = qs(caption);
    const QString body = qs(text);
    run_on_gui_thread([&] {
        QMessageBox box(QApplication::activeWindow());
        box.setWindowModality(Qt::ApplicationModal);
        box.setWindowTitle(title);
        box.setText(body);
        switch (kind) {
            case BoxKind::question: {
                box.setIcon(QMessageBox::Question);
                QPushButton* yes = box.addButton(button_text("&Ja"), QMessageBox::YesRole);
                QPushButton* no = box.addButton(button_text("&Nein"), QMessageBox::NoRole);
                box.setDefaultButton(yes);
                box.setEscapeButton(no);
                box.exec();
                result = box.clickedButton() == yes ? 1 : 0;
                return;
            }
            case BoxKind::warning:
                box.setIcon(QMessageBox::Warning);
                break;
            case BoxKind::error:
                box.setIcon(QMessageBox::Critical);
                break;
        }
        box.addButton(button_text("OK"), QMessageBox::AcceptRole);
        box.exec();
    });
    return result;
}

void QtMessageSink::beep() {
    run_on_gui_thread([] { QApplication::beep(); });
}

bool QtFileDialogSink::open_file(std::string_view title, std::string_view filter,
                                 std::string_view extension, std::string& path) {
    bool chosen = false;
    run_on_gui_thread([&] {
        QFileDialog dialog(QApplication::activeWindow(), qs(title));
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setNameFilter(qs(filter));
        dialog.setDefaultSuffix(qs(extension));
        if (!path.empty()) {
            const QFileInfo proposal(qs(path));
            if (proposal.isDir()) {
                dialog.setDirectory(proposal.absoluteFilePath());
            } else {
                dialog.setDirectory(proposal.absolutePath());
                dialog.selectFile(proposal.fileName());
            }
        }
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
        path = dialog.selectedFiles().front().toStdString();
        chosen = true;
    });
    return chosen;
}

QtSinksInstalled::QtSinksInstalled() {
    set_message_sink(&messages_);
    set_file_dialog_sink(&files_);
}

QtSinksInstalled::~QtSinksInstalled() {
    set_message_sink(nullptr);
    set_file_dialog_sink(nullptr);
}

}  // namespace rumo
