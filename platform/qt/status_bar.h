// The main window's status bar: a row of text parts at given right edges and a progress bar
// inside one of them. Texts and progress may be set from any thread; they are applied on the GUI
// thread.
#pragma once

#include <QStatusBar>
#include <array>
#include <string>
#include <string_view>
#include <vector>

class QLabel;
class QProgressBar;

namespace rumo {

class PartStatusBar : public QStatusBar {
    Q_OBJECT
  public:
    // `parts` text parts; the progress bar sits in part `progress_part`.
    PartStatusBar(int parts, int progress_part, QWidget* parent = nullptr);

    // Right edges of the parts in pixels from the left of the bar; the last part ends at the last
    // edge. Missing edges leave the remaining parts at width 0.
    void set_part_edges(const std::vector<int>& edges);

    // GUI thread only.
    void set_part_text(int part, const QString& text);
    QString part_text(int part) const;
    int part_width(int part) const;
    // The width a part needs to show `text` uncut in its own font, frame and indent.
    int width_for(int part, const QString& text) const;
    QProgressBar* progress_bar() const { return progress_; }

    // Any thread; `text` is UTF-8. Parts outside the bar are ignored.
    void post_text(int part, std::string_view text);
    void post_progress(int percent);
    void post_clear();

  private:
    std::vector<QLabel*> labels_;
    QProgressBar* progress_ = nullptr;
    int progress_part_ = 0;
};

}  // namespace rumo
