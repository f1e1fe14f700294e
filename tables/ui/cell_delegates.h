// The cell editors of rumod's grids and the factory that gives each control id its delegate: the
// numeric edit (6139) with the typing filter of the numeric cell, the text edit (6141), the
// drop-down list (6137) and the drop-downs with an edit field (6138, and the plain 52528). Every
// other id gets a plain text editor. Locked cells are read-only in the model and never open an
// editor; they paint grey through the model's background.
//
// Both edit controls refuse pasting into the open editor: whole rows are pasted by the grid. The
// drop-downs of 6137 and 6138 route keys as the grid needs: Ctrl with any key, Tab, Escape, F1 to
// F24 and Delete go to the grid; Enter closes an open list (the list itself takes it) and goes to
// the grid when the list is closed; arrow and page keys stay with the drop-down. Their selection
// changes send GN_COMBOSEL before the value is committed.
#pragma once

#include <QStyledItemDelegate>
#include <QValidator>

#include <map>
#include <memory>
#include <string>

namespace rumo::tables {

class GridWidget;

// The typing filter of a numeric cell; a refused text beeps unless quiet.
class NumericValidator final : public QValidator {
  public:
    NumericValidator(std::string format, bool allow_text, QObject* parent)
        : QValidator(parent), format_(std::move(format)), allow_text_(allow_text) {}
    State validate(QString& input, int& pos) const override;
    void set_quiet(bool quiet) { quiet_ = quiet; }

  private:
    std::string format_;
    bool allow_text_;
    bool quiet_ = false;
};

// Shared by every cell delegate: the link of the open editor into the model, and Enter.
class GridCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    GridCellDelegate(GridWidget& grid, int control);
    int control() const { return control_; }

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

  protected:
    bool eventFilter(QObject* object, QEvent* event) override;
    // Registers the open editor with the model (texts read before the commit, the commit itself).
    void link_editor(QWidget* editor, const QModelIndex& index) const;
    virtual QString editor_text(QWidget* editor) const;
    // The key goes to the grid: the editor is committed and closed, the grid handles the key.
    void key_to_grid(QWidget* editor, QKeyEvent* key);

    GridWidget& grid_;
    int control_;
};

class LineEditDelegate final : public GridCellDelegate {
    Q_OBJECT
  public:
    using GridCellDelegate::GridCellDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;

  protected:
    bool eventFilter(QObject* object, QEvent* event) override;
};

class ComboDelegate final : public GridCellDelegate {
    Q_OBJECT
  public:
    ComboDelegate(GridWidget& grid, int control, bool editable, bool routes_keys);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;

  protected:
    bool eventFilter(QObject* object, QEvent* event) override;
    QString editor_text(QWidget* editor) const override;

  private:
    bool editable_;
    bool routes_keys_;
};

// One delegate per control id and grid, made when the grid first needs it.
class ControlFactory {
  public:
    explicit ControlFactory(GridWidget& grid) : grid_(grid) {}
    GridCellDelegate* delegate_for(int control);

  private:
    GridWidget& grid_;
    std::map<int, std::unique_ptr<GridCellDelegate>> made_;
};

}  // namespace rumo::tables
