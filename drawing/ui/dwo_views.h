// The three panes of rumoze's main window, views of one document:
//   CDwoView1  the editing area (control 1200 with status line 1250 and scroll bars 1600, 1601)
//              over the program's drawing: it makes or reads the drawing, runs the view commands
//              (new, change, delete, the edit modes) and the output into the CAD;
//   CDwoView2  the list of the drawing's views ("Ansichten"): selecting rows marks views, the
//              arrow button of a row opens the view dialog for its view;
//   CDwoView3  the whole structure in a dimetric overview with what is marked in the drawing.
// The panes (and the option tool bar) of a document find each other through it, whatever order
// they are made in. The frame calls CDwoView1::OnInitialUpdate after every new document; it fills
// the other two panes and the option tool bar as well.
#pragma once

#include <QTableWidget>
#include <QWidget>

#include <functional>
#include <string>

#include "drawing/drawing_model.h"

class QKeyEvent;

namespace rumo {

class CDwoDoc;
class CDwoView1;
class CDwoView2;
class CDwoView3;
class CDrawArea;
class CEditArea;
class CViewDlg;
class OptionToolBar;
class ViewRowSelection;

// The windows that show one document; null where a window does not exist (yet).
struct DocumentPanes {
    CDwoView1* first = nullptr;
    CDwoView2* list = nullptr;
    CDwoView3* overview = nullptr;
    OptionToolBar* optionBar = nullptr;
};
DocumentPanes PanesOf(const CDwoDoc& doc);
// Windows register themselves on construction and leave on destruction.
void RegisterPane(const CDwoDoc& doc, const std::function<void(DocumentPanes&)>& change);

// Runs a view dialog modally; true on OK. The panes use ExecViewDialog unless a test replaces it.
using ViewDialogRunner = std::function<bool(CViewDlg& dialog)>;
bool ExecViewDialog(CViewDlg& dialog);

class CDwoView1 : public QWidget {
    Q_OBJECT
  public:
    CDwoView1(CDwoDoc& doc, QWidget* parent);
    ~CDwoView1() override;

    // After every new document: on the program's first run the drawing file at g_dwoPath when it
    // exists and can be read (unless g_dwoNewDrawing is set), else a new drawing with only the
    // base view; then the other panes and the option bar follow.
    void OnInitialUpdate();
    bool InitialUpdateDone() const { return initialised_; }

    CDwoDoc& Document() { return doc_; }
    CDrawing& Drawing() { return drawing_; }
    CDrawing& TemplateDrawing() { return template_; }
    CEditArea& Area() { return *area_; }
    const std::string& HeadingProposal() const { return headingProposal_; }

    // The commands of the area (3100-3103, 3108, 3110, 3200-3205), 3104 and 3107; false for any
    // other id.
    bool OnCommand(int id);
    void OnDeleteViews();
    void OnChangeView();
    void OnEditMode(int id);
    // Escape switches the tools off; Delete deletes the marked views when there are any. True
    // when the key was taken.
    bool RelayKey(const QKeyEvent& event);
    // The view dialog for a view of the base view's marked members; 1 on OK.
    int NewViewFromMarks();
    void CommitListMarks(int update);
    // Marks the members of group `group` in the base view; its name becomes the heading proposal.
    void SelectGroup(const CProject& project, int group);
    void Redraw();
    // The view list and the overview show the drawing again.
    void UpdateOtherPanes();

    // The output command: drawing file, views into the CAD, the CAD drawing saved beside it. When
    // every stage succeeded closeRequested is emitted and true returned; otherwise a message
    // names the stages that failed and the program stays open.
    bool RunOutput();

    ViewDialogRunner runViewDialog = ExecViewDialog;

  Q_SIGNALS:
    // The output is done: the main window closes (its drawing has just been saved).
    void closeRequested();
    // A command or a click may have changed what the tool bars show.
    void stateChanged();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    int Bind();
    bool RunDialog(CViewDlg& dialog);
    // Fits the drawing once the area has a size.
    void FitOnce();

    CDwoDoc& doc_;
    CDrawing drawing_;
    CDrawing template_;
    CEditArea* area_;
    std::string headingProposal_;
    bool initialised_ = false;
    bool fitted_ = false;
};

class CDwoView2 : public QTableWidget {
    Q_OBJECT
  public:
    CDwoView2(CDwoDoc& doc, QWidget* parent);
    ~CDwoView2() override;

    // Sets the grid up once; later calls only refill.
    void OnInitialUpdate();
    // A row per view, the rows selected from the views' marks, the column widths.
    void Refill();
    void FillRow(int viewIndex, int row);
    void SelectRow(int row, bool on);
    void AddRows(int n);
    void SetColumnWidths();
    void SetTitleColours(bool active);
    // The view dialog for view i (row r), with the view's marks kept.
    void ChangeView(int viewIndex, int row);
    bool Ready() const { return ready_; }

    ViewDialogRunner runViewDialog = ExecViewDialog;

  protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

  private:
    void OnChangedSelection();
    void OnCellClicked(int row, int column);
    CDwoView1* First() const;

    CDwoDoc& doc_;
    CDrawing scratch_;
    ViewRowSelection* selection_ = nullptr;
    bool ready_ = false;
    bool returnPending_ = false;
    bool fixingCurrent_ = false;
};

class CDwoView3 : public QWidget {
    Q_OBJECT
  public:
    CDwoView3(CDwoDoc& doc, QWidget* parent);
    ~CDwoView3() override;

    void BuildOverview(CDwoDoc& doc);
    void ShowMarks(const CDrawing& drawing);
    void Redraw();

    CDrawing& Overview() { return overview_; }
    CDrawArea& Area() { return *area_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    CDwoDoc& doc_;
    CDrawing overview_;
    CDrawArea* area_;
};

}  // namespace rumo
