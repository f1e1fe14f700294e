// Checks of what a user sees in a generator dialog, shared by the dialog tests.
#pragma once

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

namespace rumo {

// Labels and fields show their whole text: the width Qt gave them holds the text.
inline void gen_expect_unclipped(QWidget* d) {
    for (QLineEdit* edit : d->findChildren<QLineEdit*>()) {
        if (!edit->isVisible()) continue;
        const int needed = QFontMetrics(edit->font()).horizontalAdvance(edit->text());
        EXPECT_GE(edit->width() - 8, needed) << edit->objectName().toStdString();
    }
    for (QLabel* label : d->findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty() || label->text().contains('\n'))
            continue;
        const int needed = QFontMetrics(label->font()).horizontalAdvance(label->text());
        EXPECT_GE(label->contentsRect().width(), needed) << label->text().toStdString();
    }
}

}  // namespace rumo
