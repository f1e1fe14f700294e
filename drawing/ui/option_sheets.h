// The two property sheets of the overview drawing: "Optionen" (five pages over the program's
// drawing and the settings) and "Layout" (two pages over view 0 of the view dialog's drawing).
// The pages are thin widgets over the page logic of drawing/option_pages.h; control ids are the
// widgets' object names, each page is named after its dialog template ("133" ... "142").
//
// A page is set up when it is first shown; leaving a page reads and validates its controls (an
// invalid value keeps the page open with a message); OK validates the current page and then
// stores every page that was shown, in page order.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

#include "drawing/option_pages.h"

class QTabWidget;
class QLineEdit;
class QToolButton;

namespace rumo {

// What the options sheet asks of the windows around it.
struct OptionSheetHooks {
    // Page 2's OK: the option bar shows the new spacings.
    std::function<void()> showSpacings;
    // After OK of the sheet: the editing area is fitted and redrawn.
    std::function<void()> fitAndRedraw;
};

// The two arrows of a spin control beside an edit; `stepped` gives +1 up, -1 down. The arrow keys
// in the edit step as well.
class SpinArrows : public QWidget {
    Q_OBJECT
  public:
    SpinArrows(int id, QLineEdit* buddy, QWidget* parent);
    void step(int d) { Q_EMIT stepped(d); }

  Q_SIGNALS:
    void stepped(int d);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QToolButton* up_;
    QToolButton* down_;
};

// One page of a sheet.
class SheetPage : public QWidget {
    Q_OBJECT
  public:
    SheetPage(int templateId, QWidget* parent = nullptr);
    // The first showing: copies from their sources, controls filled.
    virtual void OnInitDialog() = 0;
    // Controls -> copies; false with the error when a control is invalid.
    virtual bool ReadControls(ExchangeError& error) = 0;
    virtual void FillControls() = 0;
    virtual void OnOK() = 0;
    // Shows the error and puts the focus on its control.
    void ShowError(const ExchangeError& error);
};

// A modal sheet of pages with OK and "Abbrechen".
class PropertySheet : public QDialog {
    Q_OBJECT
  public:
    PropertySheet(const QString& caption, QWidget* parent);
    void AddPage(SheetPage* page, const QString& title);
    SheetPage* Page(int index) const { return pages_[index]; }
    int PageCount() const { return static_cast<int>(pages_.size()); }
    bool WasShown(int index) const { return shown_[index]; }
    QTabWidget* Tabs() const { return tabs_; }

    void accept() override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void Show(int index);
    void OnTabChanged(int index);

    QTabWidget* tabs_;
    std::vector<SheetPage*> pages_;
    std::vector<bool> shown_;
    int current_ = -1;
};

// "Optionen" (string 2250): pages 1 to 5 over `drawing` and `settings`; the style lists are
// those of the CAD.
class CDwoPs0 : public PropertySheet {
    Q_OBJECT
  public:
    CDwoPs0(QWidget* parent, CDrawing& drawing, CDrawSettings& settings, const CadStyleLists& lists,
            OptionSheetHooks hooks = {});
};

// "Layout" (string 2251): pages 6 and 7 over view 0 of the view dialog's drawing.
class CDwoPs1 : public PropertySheet {
    Q_OBJECT
  public:
    CDwoPs1(QWidget* parent, CDrawing& dialogDrawing, CDrawSettings& settings);
};

// The options command of the main frame: the sheet modally; on OK the area is fitted and redrawn.
int RunOptionsSheet(QWidget* parent, CDrawing& drawing, CDrawSettings& settings,
                    const CadStyleLists& lists, const OptionSheetHooks& hooks);

}  // namespace rumo
