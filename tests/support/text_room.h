// Whether every text a window shows fits its room, measured the way the user sees it: each
// visible widget's text in its own font against the width its style leaves for the text. Labels,
// buttons, check and radio boxes, line edits (their whole value), every item of a combo box, the
// tabs of a tab strip (all inside the strip, none scrolled away), and the cells and headers of
// tree and list views (each inside its column, every column inside the view).
#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTreeWidget>

#include <sstream>
#include <string>
#include <vector>

namespace rumo::test {

struct TextCut {
    std::string widget;  // object name, else its class
    std::string text;
    int needed = 0;  // pixels the text takes
    int room = 0;    // pixels the widget leaves for it
};

inline std::string describe(const std::vector<TextCut>& cuts) {
    std::ostringstream out;
    for (const TextCut& c : cuts)
        out << c.widget << " \"" << c.text << "\": needs " << c.needed << " px, has " << c.room
            << " px\n";
    return out.str();
}

namespace text_room_detail {

inline std::string name_of(const QWidget* w) {
    return w->objectName().isEmpty() ? std::string(w->metaObject()->className())
                                     : w->objectName().toStdString();
}

// The widest line of a text, with the mnemonic marks removed.
inline int text_width(const QFontMetrics& fm, QString text, bool mnemonic = false) {
    if (mnemonic) text.remove(QRegularExpression("&(?!&)"));
    int widest = 0;
    for (const QString& line : text.split('\n'))
        widest = std::max(widest, fm.horizontalAdvance(line));
    return widest;
}

inline void check(std::vector<TextCut>& cuts, const QWidget* w, const QString& text, int needed,
                  int room) {
    if (needed > room) cuts.push_back({name_of(w), text.toStdString(), needed, room});
}

inline void check_label(std::vector<TextCut>& cuts, const QLabel* l) {
    if (l->text().isEmpty() || l->wordWrap() || l->textFormat() == Qt::RichText) return;
    const QFontMetrics fm = l->fontMetrics();
    const int margin = l->margin() * 2 + std::max(l->indent(), 0);
    check(cuts, l, l->text(), text_width(fm, l->text()), l->contentsRect().width() - margin);
    // Every line must fit in height as well.
    const int lines = static_cast<int>(l->text().count('\n')) + 1;
    check(cuts, l, l->text() + " (height)", lines * fm.lineSpacing() - fm.leading(),
          l->contentsRect().height());
}

inline void check_push_button(std::vector<TextCut>& cuts, const QPushButton* b) {
    if (b->text().isEmpty()) return;
    // The label is drawn inside the frame (and the default indicator), centred.
    QStyleOptionButton opt;
    opt.initFrom(b);
    if (b->autoDefault() || b->isDefault()) opt.features |= QStyleOptionButton::AutoDefaultButton;
    int room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b).width();
    if (!b->icon().isNull()) room -= b->iconSize().width() + 4;
    check(cuts, b, b->text(), text_width(b->fontMetrics(), b->text(), true), room);
}

inline void check_check_button(std::vector<TextCut>& cuts, const QAbstractButton* b, bool radio) {
    if (b->text().isEmpty()) return;
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    opt.icon = b->icon();
    opt.iconSize = b->iconSize();
    const QRect contents = b->style()->subElementRect(
        radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &opt, b);
    int room = contents.width();
    if (!b->icon().isNull()) room -= b->iconSize().width() + 4;
    check(cuts, b, b->text(), text_width(b->fontMetrics(), b->text(), true), room);
}

inline void check_line_edit(std::vector<TextCut>& cuts, const QLineEdit* e) {
    if (e->text().isEmpty() || e->echoMode() != QLineEdit::Normal) return;
    const QMargins m = e->textMargins();
    // The style's frame on either side and the edit's own margin of 2 pixels.
    const int frame =
        e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, e) : 0;
    const int room = e->width() - 2 * frame - m.left() - m.right() - 2 * 2;
    check(cuts, e, e->text(), e->fontMetrics().horizontalAdvance(e->text()) + 1, room);
}

inline void check_combo(std::vector<TextCut>& cuts, const QComboBox* c) {
    QStyleOptionComboBox opt;
    opt.initFrom(c);
    opt.editable = c->isEditable();
    opt.frame = c->hasFrame();
    const QRect field =
        c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
    // Every item, as each may be the one shown.
    for (int i = 0; i < c->count(); ++i) {
        const QString text = c->itemText(i);
        int needed = c->fontMetrics().horizontalAdvance(text);
        if (!c->itemIcon(i).isNull()) needed += c->iconSize().width() + 4;
        check(cuts, c, text, needed, field.width());
    }
}

inline void check_tabs(std::vector<TextCut>& cuts, const QTabBar* t) {
    // A tab's own padding, as the strip sizes its tabs.
    const int pad = t->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, t);
    for (int i = 0; i < t->count(); ++i) {
        const QRect r = t->tabRect(i);
        const QString text = t->tabText(i);
        check(cuts, t, text, text_width(t->fontMetrics(), text, true) + pad, r.width());
        // No tab lies outside the strip, so nothing needs scrolling.
        if (r.left() < 0 || r.right() >= t->width())
            cuts.push_back({name_of(t), text.toStdString() + " (outside the strip)", r.right() + 1,
                            t->width()});
    }
}

inline void check_tree(std::vector<TextCut>& cuts, const QTreeWidget* tree) {
    const QHeaderView* header = tree->header();
    const int viewport = tree->viewport()->width();
    const int margin =
        2 * (tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1);
    std::vector<bool> used(static_cast<std::size_t>(tree->columnCount()), false);
    const QTreeWidgetItem* head = tree->headerItem();
    const QFontMetrics fm = tree->fontMetrics();
    for (int c = 0; c < tree->columnCount(); ++c) {
        if (tree->isColumnHidden(c)) continue;
        const int width = tree->columnWidth(c);
        if (!tree->isHeaderHidden() && head && !head->text(c).isEmpty()) {
            used[static_cast<std::size_t>(c)] = true;
            check(cuts, tree, head->text(c),
                  header->fontMetrics().horizontalAdvance(head->text(c)) + margin, width);
        }
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = tree->topLevelItem(i);
            const QString text = item->text(c);
            if (text.isEmpty()) continue;
            used[static_cast<std::size_t>(c)] = true;
            const int indent = c == 0 && tree->rootIsDecorated() ? tree->indentation() : 0;
            // A line spanning the columns has the view's whole width.
            const int room = c == 0 && item->isFirstColumnSpanned() ? viewport : width;
            check(cuts, tree, text, fm.horizontalAdvance(text) + margin + indent, room);
        }
    }
    // Every column that shows something lies inside the view without scrolling sideways.
    for (int c = 0; c < tree->columnCount(); ++c)
        if (used[static_cast<std::size_t>(c)] && !tree->isColumnHidden(c)) {
            const int right = header->sectionPosition(c) + tree->columnWidth(c);
            if (right > viewport)
                cuts.push_back({name_of(tree),
                                "column " + std::to_string(c) + " (outside the view)", right,
                                viewport});
        }
}

inline void check_list(std::vector<TextCut>& cuts, const QListWidget* list) {
    const int margin =
        2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    for (int i = 0; i < list->count(); ++i) {
        const QString text = list->item(i)->text();
        check(cuts, list, text, list->fontMetrics().horizontalAdvance(text) + margin,
              list->viewport()->width());
    }
}

}  // namespace text_room_detail

// Every visible text under `root` (itself included) that does not fit its room.
inline std::vector<TextCut> texts_without_room(const QWidget* root) {
    using namespace text_room_detail;
    std::vector<TextCut> cuts;
    std::vector<const QWidget*> all{root};
    for (const QWidget* w : root->findChildren<QWidget*>()) all.push_back(w);
    for (const QWidget* w : all) {
        if (!w->isVisibleTo(root) && w != root) continue;
        if (!w->isVisible()) continue;
        if (auto* l = qobject_cast<const QLabel*>(w))
            check_label(cuts, l);
        else if (auto* b = qobject_cast<const QPushButton*>(w))
            check_push_button(cuts, b);
        else if (auto* r = qobject_cast<const QRadioButton*>(w))
            check_check_button(cuts, r, true);
        else if (auto* x = qobject_cast<const QCheckBox*>(w))
            check_check_button(cuts, x, false);
        else if (auto* e = qobject_cast<const QLineEdit*>(w)) {
            // The edit inside an editable combo box is the combo's own.
            if (!qobject_cast<const QComboBox*>(e->parentWidget())) check_line_edit(cuts, e);
        } else if (auto* c = qobject_cast<const QComboBox*>(w))
            check_combo(cuts, c);
        else if (auto* t = qobject_cast<const QTabBar*>(w))
            check_tabs(cuts, t);
        else if (auto* tree = qobject_cast<const QTreeWidget*>(w))
            check_tree(cuts, tree);
        else if (auto* list = qobject_cast<const QListWidget*>(w))
            check_list(cuts, list);
    }
    return cuts;
}

}  // namespace rumo::test
