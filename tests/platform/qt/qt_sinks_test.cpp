// Qt message boxes and file dialogs behind the host sinks, shown on the GUI thread also when the
// calculation worker asks.
#include "platform/qt/qt_sinks.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/platform/qt/qt_test_app.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

struct SeenBox {
    bool on_gui_thread = false;
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
};

// Answers the next box by clicking the button with `answer`'s text, recording what it showed.
void answer_next_box(SeenBox& seen, const QString& answer) {
    test::when_modal_opens([&seen, answer](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        seen.on_gui_thread = QThread::currentThread() == qApp->thread();
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        for (QAbstractButton* b : box->buttons()) {
            seen.buttons << b->text();
            if (b->text() == answer) b->click();
        }
    });
}

// Runs `work` on a worker thread while the GUI thread keeps its event loop running.
template <class Work>
void run_as_worker(Work work) {
    std::atomic<bool> done{false};
    std::thread worker([&] {
        work();
        done = true;
    });
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done) loop.quit();
    });
    poll.start(5);
    loop.exec();
    worker.join();
}

TEST(QtMessageSink, WorkerQuestionIsShownOnTheGuiThreadAndWaitsForTheAnswer) {
    QtSinksInstalled sinks;
    for (const auto& [button, expected] : {std::pair{"&Ja", 1}, std::pair{"&Nein", 0}}) {
        SeenBox seen;
        answer_next_box(seen, button);
        int result = -5;
        bool worker_not_gui = false;
        run_as_worker([&] {
            worker_not_gui = QThread::currentThread() != qApp->thread();
            result = show_box(BoxKind::question, "KV-RUMO", "Weiterrechnen?");
        });
        EXPECT_TRUE(worker_not_gui);
        EXPECT_TRUE(seen.on_gui_thread);
        EXPECT_EQ(result, expected) << button;
        EXPECT_EQ(seen.title, "KV-RUMO");
        EXPECT_EQ(seen.text, "Weiterrechnen?");
        EXPECT_EQ(seen.icon, QMessageBox::Question);
        EXPECT_EQ(seen.buttons, (QStringList{"&Ja", "&Nein"}));
    }
}

TEST(QtMessageSink, BoxCanBeAnsweredWhileTheWindowsAreDisabled) {
    // While a calculation runs every window is disabled; a question of the worker must still be
    // answerable.
    QtSinksInstalled sinks;
    QWidget window;
    window.show();
    QApplication::setActiveWindow(&window);
    window.setEnabled(false);
    bool box_enabled = false;
    test::when_modal_opens([&box_enabled](QWidget* w) {
        box_enabled = w->isEnabled();
        for (QAbstractButton* b : qobject_cast<QMessageBox*>(w)->buttons())
            if (b->text() == "&Ja") b->click();
        if (!box_enabled) qobject_cast<QMessageBox*>(w)->done(0);
    });
    int result = -5;
    run_as_worker([&] { result = show_box(BoxKind::question, "KV-RUMO", "Weiter?"); });
    EXPECT_TRUE(box_enabled);
    EXPECT_EQ(result, 1);
}

TEST(QtMessageSink, WarningsAndErrorsHaveTheirIcons) {
    QtSinksInstalled sinks;
    SeenBox warning;
    answer_next_box(warning, "OK");
    EXPECT_EQ(show_box(BoxKind::warning, "KV-RUMO", "Achtung äöü"), 0);
    EXPECT_EQ(warning.icon, QMessageBox::Warning);
    EXPECT_EQ(warning.text, QString::fromUtf8("Achtung äöü"));

    SeenBox error;
    answer_next_box(error, "OK");
    run_as_worker([] { show_box(BoxKind::error, "RUMO", "Fehler"); });
    EXPECT_EQ(error.icon, QMessageBox::Critical);
    EXPECT_TRUE(error.on_gui_thread);
}

// A box of 200 notes fits the screen: the notes scroll inside it, the button lies within the
// screen, and the box's text is all the notes. A short text is shown as it is.
TEST(QtMessageSink, ALongTextScrollsInABoxThatFitsTheScreen) {
    QtSinksInstalled sinks;
    QWidget window;
    window.show();
    QApplication::setActiveWindow(&window);
    std::string notes = "Beim Import wurde übergangen:";
    for (int line = 3; line < 203; ++line)
        notes += "\n  mat.csv, Zeile " + std::to_string(line) +
                 ": Spalte 4 ist keine Zahl (\"x\"), der Wert der vorigen Zeile gilt";
    for (const std::string& text : {notes, std::string("Zwei\nZeilen")}) {
        const bool long_text = text.size() > 100;
        SCOPED_TRACE(long_text ? "long" : "short");
        struct {
            bool seen = false;
            QString text;
            QRect screen, frame, ok;
            bool scrolls = false, scroll_area = false;
        } box_was;
        test::when_modal_opens([&box_was](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || box->buttons().size() != 1) return;
            box_was.seen = true;
            box_was.text = box->text();
            box_was.screen = box->screen()->availableGeometry();
            box_was.frame = box->frameGeometry();
            QAbstractButton* ok = box->buttons()[0];
            box_was.ok = QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size());
            auto* scroll = box->findChild<QScrollArea*>("box_text_scroll");
            box_was.scroll_area = scroll != nullptr;
            box_was.scrolls = scroll && scroll->verticalScrollBar()->maximum() > 0 &&
                              scroll->width() >= scroll->widget()->width();
            ok->click();
        });
        EXPECT_EQ(show_box(BoxKind::warning, "KV-RUMO", text), 0);
        ASSERT_TRUE(box_was.seen);
        EXPECT_EQ(box_was.text, QString::fromStdString(text));
        EXPECT_TRUE(box_was.screen.contains(box_was.frame))
            << box_was.frame.y() << " + " << box_was.frame.height();
        EXPECT_TRUE(box_was.screen.contains(box_was.ok)) << box_was.ok.y();
        EXPECT_EQ(box_was.scroll_area, long_text);
        EXPECT_EQ(box_was.scrolls, long_text);
    }
}

// With RUMO_MESSAGE_LOG set, every box is also appended to that file, caption and text, so that
// a test of the running program can read what it said; without it nothing is written.
TEST(QtMessageSink, BoxesAreLoggedWhereTheEnvironmentSays) {
    QtSinksInstalled sinks;
    test::TempDir dir;
    const std::filesystem::path log = dir / "boxes.log";
    qputenv("RUMO_MESSAGE_LOG", log.string().c_str());
    for (const char* text : {"Erste Zeile\nzweite Zeile", "Datei zu groß"}) {
        SeenBox seen;
        answer_next_box(seen, "OK");
        show_box(BoxKind::warning, "KV-RUMO", text);
    }
    qunsetenv("RUMO_MESSAGE_LOG");
    SeenBox unlogged;
    answer_next_box(unlogged, "OK");
    show_box(BoxKind::warning, "KV-RUMO", "nicht protokolliert");
    std::ifstream in(log, std::ios::binary);
    const std::string logged{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(logged, "[KV-RUMO] Erste Zeile\nzweite Zeile\n[KV-RUMO] Datei zu groß\n");
}

TEST(QtFileDialogSink, ChosenNameIsReturnedAndCancelLeavesThePath) {
    QtSinksInstalled sinks;
    test::TempDir dir;
    std::string path = dir.path().string();
    QString title;
    test::when_modal_opens([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        dialog->selectFile("neu");
        static_cast<QDialog*>(dialog)->accept();
    });
    EXPECT_TRUE(ask_open_file("Position öffnen", "KV-RUMO (*.rmo)", "rmo", path));
    EXPECT_EQ(title, QString::fromUtf8("Position öffnen"));
    EXPECT_EQ(path, (dir.path() / "neu.rmo").string());

    test::when_modal_opens([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    std::string kept = "unverändert";
    EXPECT_FALSE(ask_open_file("Position öffnen", "KV-RUMO (*.rmo)", "rmo", kept));
    EXPECT_EQ(kept, "unverändert");
}

}  // namespace
}  // namespace rumo
