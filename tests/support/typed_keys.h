// Typing a text with key events as a keyboard that has its characters would send them (QTest's
// key clicks take ASCII only, and a name may hold "ä", "€" or a character the records lack), and
// the box that refuses such a character.
#pragma once

#include <QString>
#include <QWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <string>

#include "tests/support/recording_sinks.h"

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

// After a typed text: with `refused`, exactly one box, naming that character in quotes; without,
// no box at all.
inline void expect_refusal(const RecordingMessages& messages, const char* refused) {
    if (!refused) {
        for (const RecordingMessages::Box& b : messages.boxes) ADD_FAILURE() << b.text;
        return;
    }
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_NE(messages.boxes[0].text.find(std::string("\"") + refused + "\""), std::string::npos)
        << messages.boxes[0].text;
}

}  // namespace rumo::test
