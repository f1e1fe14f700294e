// Message boxes and the file dialog with Qt widgets.
#include "platform/qt/qt_sinks.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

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

// A text taller than half the screen (a long list of notes) scrolls inside the box, so that the
// box fits the screen and its buttons can be reached. The box's own text label moves into a
// scroll area in its place; the box's text stays what it is.
void scroll_long_text(QMessageBox& box) {
    auto* label = box.findChild<QLabel*>("qt_msgbox_label");
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    const QWidget* parent = box.parentWidget();
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (!label || !grid || !screen) return;
    const QRect area = screen->availableGeometry();
    const QSize text = label->sizeHint();
    if (text.height() <= area.height() / 2) return;
    const int index = grid->indexOf(label);
    if (index < 0) return;
    int row = 0, column = 0, rows = 0, columns = 0;
    grid->getItemPosition(index, &row, &column, &rows, &columns);
    grid->removeWidget(label);
    auto* scroll = new QScrollArea(&box);
    scroll->setObjectName("box_text_scroll");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(label);
    // As wide as the text within half the screen (the box's own width limit lies beyond), as
    // high as half the screen.
    const int bar = scroll->verticalScrollBar()->sizeHint().width();
    scroll->setMinimumSize(std::min({text.width() + bar, area.width() / 2, 800}),
                           area.height() / 2);
    grid->addWidget(scroll, row, column, rows, columns);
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
        QPushButton* yes = nullptr;
        switch (kind) {
            case BoxKind::question: {
                box.setIcon(QMessageBox::Question);
                yes = box.addButton(button_text("&Ja"), QMessageBox::YesRole);
                QPushButton* no = box.addButton(button_text("&Nein"), QMessageBox::NoRole);
                box.setDefaultButton(yes);
                box.setEscapeButton(no);
                break;
            }
            case BoxKind::warning:
                box.setIcon(QMessageBox::Warning);
                box.addButton(button_text("OK"), QMessageBox::AcceptRole);
                break;
            case BoxKind::error:
                box.setIcon(QMessageBox::Critical);
                box.addButton(button_text("OK"), QMessageBox::AcceptRole);
                break;
        }
        // After the icon: setting it lays the box out anew.
        scroll_long_text(box);
        box.exec();
        result = yes && box.clickedButton() == yes ? 1 : 0;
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
