// Status bar parts and progress bar.
#include "platform/qt/status_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>

#include "platform/qt/gui_thread.h"

namespace rumo {

PartStatusBar::PartStatusBar(int parts, int progress_part, QWidget* parent)
    : QStatusBar(parent), progress_part_(progress_part) {
    setObjectName("status_bar");
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < parts; ++i) {
        auto* label = new QLabel(row);
        label->setObjectName(QString("status_part_%1").arg(i));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setMinimumWidth(0);
        label->setTextFormat(Qt::PlainText);
        layout->addWidget(label);
        labels_.push_back(label);
    }
    layout->addStretch(1);
    addWidget(row, 1);
    if (progress_part >= 0 && progress_part < parts) {
        progress_ = new QProgressBar(labels_[static_cast<size_t>(progress_part)]);
        progress_->setObjectName("progress_bar");
        progress_->setRange(0, 100);
        progress_->setValue(0);
        progress_->setTextVisible(false);
        auto* inner = new QHBoxLayout(labels_[static_cast<size_t>(progress_part)]);
        inner->setContentsMargins(2, 3, 2, 3);
        inner->addWidget(progress_);
    }
}

void PartStatusBar::set_part_edges(const std::vector<int>& edges) {
    int left = 0;
    for (size_t i = 0; i < labels_.size(); ++i) {
        const int right = i < edges.size() ? edges[i] : left;
        labels_[i]->setFixedWidth(right > left ? right - left : 0);
        left = right > left ? right : left;
    }
}

void PartStatusBar::set_part_text(int part, const QString& text) {
    if (part < 0 || part >= static_cast<int>(labels_.size())) return;
    if (part == progress_part_ && progress_) return;
    labels_[static_cast<size_t>(part)]->setText(text);
}

int PartStatusBar::width_for(int part, const QString& text) const {
    if (part < 0 || part >= static_cast<int>(labels_.size())) return 0;
    const QLabel* label = labels_[static_cast<size_t>(part)];
    const QFontMetrics metrics = label->fontMetrics();
    // A framed label indents its text by half an "x"; one "x" on each side keeps it clear.
    return metrics.horizontalAdvance(text) + 2 * metrics.horizontalAdvance(QLatin1Char('x')) +
           2 * label->frameWidth() + 2 * label->margin();
}

QString PartStatusBar::part_text(int part) const {
    if (part < 0 || part >= static_cast<int>(labels_.size())) return {};
    return labels_[static_cast<size_t>(part)]->text();
}

int PartStatusBar::part_width(int part) const {
    if (part < 0 || part >= static_cast<int>(labels_.size())) return 0;
    return labels_[static_cast<size_t>(part)]->width();
}

void PartStatusBar::post_text(int part, std::string_view text) {
    QPointer<PartStatusBar> self(this);
    post_to_gui_thread(
        [self, part, t = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))] {
            if (self) self->set_part_text(part, t);
        });
}

void PartStatusBar::post_progress(int percent) {
    QPointer<PartStatusBar> self(this);
    post_to_gui_thread([self, percent] {
        if (!self || !self->progress_) return;
        // Drawn at the event loop's next turn, once for all values set until then: the bar paints
        // a new value at once, and a worker reports far faster than that, so a run's values
        // painted one by one would hold the loop, every window and the run's clock.
        self->progress_->setUpdatesEnabled(false);
        self->progress_->setValue(percent < 0 ? 0 : percent > 100 ? 100 : percent);
        self->progress_->setUpdatesEnabled(true);
    });
}

void PartStatusBar::post_clear() {
    QPointer<PartStatusBar> self(this);
    post_to_gui_thread([self] {
        if (!self) return;
        for (QLabel* l : self->labels_) l->clear();
    });
}

}  // namespace rumo
