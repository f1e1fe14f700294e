// The outline preview of the section dialogs: one or two section objects drawn to fit the widget,
// z upwards, with the axes through the first one's centroid. The second object (the end of a
// haunch) is drawn dashed.
#pragma once

#include <QWidget>
#include <vector>

#include "platform/sections/section_records.h"

namespace rumo {

class SectionObject;

class SectionOutlineView : public QWidget {
    Q_OBJECT
  public:
    explicit SectionOutlineView(QWidget* parent = nullptr);

    // Objects whose values cannot be computed (no material, an open outline) are left out.
    void set_sections(const std::vector<SectionObject>& sections);
    // Number of contours drawn; for tests.
    int contour_count() const;

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    struct Drawn {
        std::vector<OutlinePoint> outline;
        double yc = 0.0, zc = 0.0;
        bool solid = false;  // contours with holes, else walls drawn one by one
    };
    std::vector<Drawn> drawn_;
};

}  // namespace rumo
