// Lines with tab stops; see tab_stop_text.h.
#include "handover/ui/tab_stop_text.h"

#include <QApplication>
#include <QPainter>

namespace rumo {

// Lays out a line by its tabs: the text is cut at each tab, and each piece gets the x where it
// starts. The width function, the list delegate and the heading label all work from this one
// layout, so a heading and a list with the same stops, font and left edge line up. The stops must
// be ascending, since the search takes the first one greater than x.
std::vector<std::pair<int, QString>> tab_stop_pieces(const QFontMetrics& fm, const QString& text,
                                                     const QList<int>& stops) {
    std::vector<std::pair<int, QString>> pieces;
    // The spacing is the gap between the last two stops, the single stop itself, or eight average
    // characters when there are no stops. Stops 40 and 100 give 60.
    const int step = stops.size() > 1    ? stops.back() - stops[stops.size() - 2]
                     : stops.size() == 1 ? stops.back()
                                         : 8 * fm.averageCharWidth();
    int x = 0;
    const QStringList parts = text.split('\t');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            int next = -1;
            for (const int stop : stops)
                if (stop > x) {
                    next = stop;
                    break;
                }
            // The multiples count from the line's start, not from the last stop: with stops 40 and
            // 100, text ending at 130 continues at (130 / 60 + 1) * 60 = 180. With a step of zero
            // or less x stays put, which also avoids a division by zero.
            if (next < 0) next = step > 0 ? (x / step + 1) * step : x;
            x = next;
        }
        pieces.emplace_back(x, parts[i]);
        x += fm.horizontalAdvance(parts[i]);
    }
    return pieces;
}

int tab_stop_width(const QFontMetrics& fm, const QString& text, const QList<int>& stops) {
    const auto pieces = tab_stop_pieces(fm, text, stops);
    return pieces.empty() ? 0 : pieces.back().first + fm.horizontalAdvance(pieces.back().second);
}

TabStopDelegate::TabStopDelegate(QObject* parent, QList<int> stops)
    : QStyledItemDelegate(parent), stops_(std::move(stops)) {}

void TabStopDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString text = opt.text;
    // With the text emptied, the style paints the item's background and selection but no line of
    // its own beneath the pieces drawn below.
    opt.text.clear();
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
    painter->save();
    painter->setFont(opt.font);
    painter->setPen(opt.palette.color(
        opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled,
        opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    const QFontMetrics fm(opt.font);
    for (const auto& [x, piece] : tab_stop_pieces(fm, text, stops_))
        painter->drawText(
            QRect(area.left() + x, area.top(), fm.horizontalAdvance(piece) + 1, area.height()),
            Qt::AlignLeft | Qt::AlignVCenter, piece);
    painter->restore();
}

QSize TabStopDelegate::sizeHint(const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const QFontMetrics fm(option.font);
    const int width = tab_stop_width(fm, index.data().toString(), stops_) + 8;
    size.setWidth(std::max(size.width(), width));
    return size;
}

TabStopLabel::TabStopLabel(QWidget* parent, QList<int> stops, int indent)
    : QWidget(parent), stops_(std::move(stops)), indent_(indent) {}

void TabStopLabel::setText(const QString& text) {
    text_ = text;
    // The text determines the size hint, so the layout has to be told in addition to the repaint.
    updateGeometry();
    update();
}

QSize TabStopLabel::sizeHint() const {
    return {indent_ + tab_stop_width(fontMetrics(), text_, stops_) + 2, fontMetrics().height() + 2};
}

void TabStopLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    const QFontMetrics fm = fontMetrics();
    for (const auto& [x, piece] : tab_stop_pieces(fm, text_, stops_))
        p.drawText(QRect(indent_ + x, 0, fm.horizontalAdvance(piece) + 1, height()),
                   Qt::AlignLeft | Qt::AlignVCenter, piece);
}

}  // namespace rumo
