// Typing a text with key events as a keyboard that has its characters would send them: QTest's
// key clicks take ASCII only, and a name may hold "ä", "€" or a character the records lack.
#pragma once

#include <QString>
#include <QWidget>
#include <QtTest/QTest>

namespace rumo::test {

inline void type_text(QWidget* widget, const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.unicode() < 0x80) {
            QTest::keyClick(widget, static_cast<char>(c.unicode()));
            continue;
        }
        // A character beyond U+FFFF comes as one key with both halves of its pair.
        const qsizetype n = c.isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, text.mid(i, n), Qt::NoModifier);
        i += n - 1;
    }
}

}  // namespace rumo::test
