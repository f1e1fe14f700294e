// Lines with tab stops, as the hand-over dialogs' list boxes and column headings show them: a tab
// moves to the next stop right of the text so far; beyond the last stop, to the next multiple of
// the last stop's spacing. Stops are in pixels from the line's start.
#pragma once

#include <QList>
#include <QStyledItemDelegate>
#include <QWidget>

#include <utility>
#include <vector>

namespace rumo {

// Dialog units of the hand-over pages in pixels.
constexpr int CONN_UNIT_PX = 2;

// The pieces of `text` between tabs with the x at which each starts.
std::vector<std::pair<int, QString>> tab_stop_pieces(const QFontMetrics& fm, const QString& text,
                                                     const QList<int>& stops);
// The width the line takes.
int tab_stop_width(const QFontMetrics& fm, const QString& text, const QList<int>& stops);

// Draws a list's lines at the tab stops.
class TabStopDelegate final : public QStyledItemDelegate {
  public:
    TabStopDelegate(QObject* parent, QList<int> stops);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    const QList<int>& stops() const { return stops_; }

  private:
    QList<int> stops_;
};

// A heading line with tab stops.
class TabStopLabel final : public QWidget {
  public:
    TabStopLabel(QWidget* parent, QList<int> stops, int indent);
    void setText(const QString& text);
    const QString& text() const { return text_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QList<int> stops_;
    int indent_;
    QString text_;
};

}  // namespace rumo
