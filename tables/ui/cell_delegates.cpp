/*
 * Builds the in-cell editors of a grid and carries their text back to the model. A factory hands
 * out one delegate per control id; the delegate creates a line edit or a combo box, registers it
 * with the GridModel through link_editor and fills it in setEditorData. A user's change sets a
 * dynamic property on the editor, and setModelData writes back only while that property is set.
 * Key presses pass through the event filters, which leave them to the editor, swallow them, or
 * commit, close and give control to the grid.
 */
#include "tables/ui/cell_delegates.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

#include <algorithm>

#include "tables/cell_text.h"
#include "tables/grid_model.h"
#include "tables/ui/grid_table_model.h"
#include "tables/ui/grid_widget.h"

namespace rumo::tables {

namespace {

// Name of the dynamic property that marks an editor the user has changed. While it is set,
// setEditorData keeps its hands off the editor; while it is unset, setModelData writes nothing.
constexpr const char* kModified = "gridModified";

// Relies on Qt numbering the function keys without gaps, so that one range test covers them.
bool is_f_key(int key) {
    return key >= Qt::Key_F1 && key <= Qt::Key_F24;
}

// Qt reports the main key as Key_Return and the keypad's as Key_Enter.
bool is_enter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// A missing alignment counts as 2, and whatever is neither 0 nor 1 falls to the right as well, so
// an unstyled cell is right-aligned.
Qt::Alignment cell_alignment(const CellStyle& s) {
    const int kit = s.horizontal_alignment.value_or(2);
    return (kit == 0   ? Qt::AlignLeft
            : kit == 1 ? Qt::AlignHCenter
                       : Qt::AlignRight) |
           Qt::AlignVCenter;
}

}  // namespace

// Judges the whole text an edit would produce, not just the typed character, and never answers
// Intermediate, so each half-typed stage must pass by itself. The comma is replaced in the
// caller's string: with a decimal format "1,5" becomes "1.5" in the editor. An empty format counts
// as decimal; where text is allowed the comma stays.
QValidator::State NumericValidator::validate(QString& input, int& /*pos*/) const {
    // The comma key types the decimal point of a decimal cell, as the keypad's key does.
    if (!allow_text_ && (format_.empty() || !is_integer_format(format_))) input.replace(',', '.');
    if (numeric_text_allowed(input.toStdString(), format_, allow_text_)) return Acceptable;
    if (!quiet_) grid_beep();
    return Invalid;
}

// ---- GridCellDelegate -------------------------------------------------------------------------

GridCellDelegate::GridCellDelegate(GridWidget& grid, int control)
    : QStyledItemDelegate(nullptr), grid_(grid), control_(control) {}

// This base version can read line edits only and gives an empty text for other widgets, which is
// why ComboDelegate overrides it.
QString GridCellDelegate::editor_text(QWidget* editor) const {
    if (auto* line = qobject_cast<QLineEdit*>(editor)) return line->text();
    return {};
}

// Gives the GridModel callbacks to read and commit the open editor without knowing its widget
// type. The editor is held by QPointer because the link can outlast it: a dead editor yields an
// empty text, index -1, not modified, and a commit that does nothing. The delegate, view and model
// are plain pointers and must live as long as the callbacks can be called.
void GridCellDelegate::link_editor(QWidget* editor, const QModelIndex& index) const {
    GridModel* model = &grid_.grid();
    GridWidget* view = &grid_;
    QPointer<QWidget> ed(editor);
    const GridCell cell{GridTableModel::grid_row(index), GridTableModel::grid_col(index)};
    const GridCellDelegate* self = this;
    CellEditorLink link;
    link.cell = cell;
    link.text = [ed, self] { return ed ? self->editor_text(ed).toStdString() : std::string(); };
    link.combo_index = [ed] {
        // The cast gives null for a dead editor as well as for a line edit, so both report -1,
        // which is also QComboBox's value for no selection.
        auto* combo = qobject_cast<QComboBox*>(ed.data());
        return combo ? combo->currentIndex() : -1;
    };
    link.modified = [ed] { return ed && ed->property(kModified).toBool(); };
    link.commit = [ed, view] {
        if (ed) view->commit_editor();
    };
    model->set_editor(std::move(link));
    view->editor_opened(editor);
    // Qt deletes a closed editor with a delay, when another cell's editor may already be
    // registered. Comparing the cells keeps this late signal from clearing that newer link.
    QObject::connect(editor, &QObject::destroyed, [model, cell] {
        if (model->editor() && model->editor()->cell == cell) model->clear_editor();
    });
}

void GridCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const {
    // Leaving an untouched editor must not count as input, so the model is not even asked.
    if (!editor->property(kModified).toBool()) return;
    if (!model->setData(index, editor_text(editor), Qt::EditRole)) grid_beep();
    // Cleared after a refusal too, so a second commit of the same editor neither writes nor beeps
    // again until the user changes something.
    editor->setProperty(kModified, false);
}

// Gives the editor the full cell rectangle instead of the text area the base class would work out.
void GridCellDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                            const QModelIndex& /*index*/) const {
    editor->setGeometry(option.rect);
}

// The commit has to come first, while the editor still holds its text. NoHint keeps the view from
// moving or opening another editor, so the key alone decides what follows. sendEvent delivers at
// once, which allows the copy to live on the stack.
void GridCellDelegate::key_to_grid(QWidget* editor, QKeyEvent* key) {
    Q_EMIT commitData(editor);
    Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
    QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                   static_cast<ushort>(key->count()));
    QCoreApplication::sendEvent(&grid_, &copy);
}

bool GridCellDelegate::eventFilter(QObject* object, QEvent* event) {
    auto* editor = qobject_cast<QWidget*>(object);
    if (editor && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Enter moves on by step_next after the editor is closed, so the next cell becomes current
        // without an editor opening in it. Ctrl+Enter is left to the base class, as are Tab and
        // Escape, which it turns into commit and close signals.
        if (is_enter(key->key()) && !(key->modifiers() & Qt::ControlModifier)) {
            Q_EMIT commitData(editor);
            Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
            grid_.step_next();
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

// ---- LineEditDelegate -------------------------------------------------------------------------

QWidget* LineEditDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& /*option*/,
                                        const QModelIndex& index) const {
    const CellStyle s =
        grid_.grid().style(GridTableModel::grid_row(index), GridTableModel::grid_col(index));
    auto* edit = new QLineEdit(parent);
    edit->setFrame(false);
    edit->setAlignment(cell_alignment(s));
    // Whole cells are pasted by the grid, never into an open editor.
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    edit->setAcceptDrops(false);
    // A line edit for another control id takes any typing. Without a format attribute the
    // validator gets an empty format and so treats the cell as decimal. The editor is the
    // validator's parent and deletes it.
    if (s.control == IDS_CTRL_BRIX_EDIT) {
        const std::string* format = s.attribute(IDS_UA_FORMAT);
        edit->setValidator(new NumericValidator(format ? *format : std::string(),
                                                s.attribute_is(IDS_UA_ALLOW_TEXT, "TRUE"), edit));
    }
    // textEdited fires for the user's input but not for setText, so filling the editor does not
    // mark it as modified.
    QObject::connect(edit, &QLineEdit::textEdited, edit,
                     [edit] { edit->setProperty(kModified, true); });
    link_editor(edit, index);
    return edit;
}

void LineEditDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* edit = qobject_cast<QLineEdit*>(editor);
    // Qt can call this again while the editor is open, for instance when the cell's data changes;
    // a text the user has begun must survive that.
    if (!edit || edit->property(kModified).toBool()) return;
    // QLineEdit hands out its validator as const, but set_quiet has to change it.
    auto* validator =
        const_cast<NumericValidator*>(dynamic_cast<const NumericValidator*>(edit->validator()));
    // setText runs the validator as well, and a stored text that fails the filter would beep
    // although nobody typed.
    if (validator) validator->set_quiet(true);
    edit->setText(index.data(Qt::EditRole).toString());
    if (validator) validator->set_quiet(false);
}

bool LineEditDelegate::eventFilter(QObject* object, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Returning true swallows the shortcut before the line edit sees it.
        if (key->matches(QKeySequence::Paste)) return true;
    }
    return GridCellDelegate::eventFilter(object, event);
}

// ---- ComboDelegate ----------------------------------------------------------------------------

ComboDelegate::ComboDelegate(GridWidget& grid, int control, bool editable, bool routes_keys)
    : GridCellDelegate(grid, control), editable_(editable), routes_keys_(routes_keys) {}

QString ComboDelegate::editor_text(QWidget* editor) const {
    auto* combo = qobject_cast<QComboBox*>(editor);
    return combo ? combo->currentText() : QString();
}

QWidget* ComboDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& /*option*/,
                                     const QModelIndex& index) const {
    const CellStyle s =
        grid_.grid().style(GridTableModel::grid_row(index), GridTableModel::grid_col(index));
    auto* combo = new QComboBox(parent);
    combo->setObjectName("cellCombo");
    combo->setEditable(editable_);
    combo->setFrame(false);
    // Items are separated by line feeds and empty ones are dropped: "A\n\nB" gives two entries.
    if (s.choice_list) {
        const QString list = QString::fromStdString(*s.choice_list);
        for (const QString& item : list.split('\n', Qt::SkipEmptyParts)) combo->addItem(item);
    }
    const bool sends = routes_keys_;
    GridModel* model = &grid_.grid();
    // Connected only after the items are in, because the first addItem moves the index from -1 to
    // 0 and would mark the new editor as modified. The property is set before the model is told,
    // so whoever reacts to the selection change already finds the link modified.
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo, [combo, model, sends] {
        combo->setProperty(kModified, true);
        if (sends) model->combo_selection_changed();
    });
    // Free text that matches no item leaves the index alone, so the edit field needs its own
    // signal.
    if (editable_)
        QObject::connect(combo, &QComboBox::editTextChanged, combo,
                         [combo] { combo->setProperty(kModified, true); });
    link_editor(combo, index);
    return combo;
}

void ComboDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (!combo || combo->property(kModified).toBool()) return;
    const QString value = index.data(Qt::EditRole).toString();
    // Holds back the signals connected in createEditor; otherwise filling the box would mark it as
    // modified and report a selection the user never made.
    const QSignalBlocker block(combo);
    const int i = combo->findText(value);
    combo->setCurrentIndex(i);
    // A value missing from the list gives index -1. A pure list then shows no selection, while an
    // edit field still shows the value; this must follow setCurrentIndex, which replaces the
    // field's text.
    if (editable_ && i < 0) combo->setEditText(value);
}

// The box may be wider than its cell: in a 40 pixel column a box that asks for 90 gets 90 and
// covers part of the cells to the right.
void ComboDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                         const QModelIndex& /*index*/) const {
    QRect r = option.rect;
    r.setWidth(std::max(r.width(), editor->sizeHint().width()));
    editor->setGeometry(r);
}

bool ComboDelegate::eventFilter(QObject* object, QEvent* event) {
    auto* combo = qobject_cast<QComboBox*>(object);
    if (!combo || event->type() != QEvent::KeyPress || !routes_keys_)
        return GridCellDelegate::eventFilter(object, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const int k = key->key();
    // Tested before the other keys, so Ctrl with an arrow key or Enter also reaches the grid.
    if (key->modifiers() & Qt::ControlModifier) {
        key_to_grid(combo, key);
        return true;
    }
    if (is_f_key(k) || k == Qt::Key_Delete) {
        key_to_grid(combo, key);
        return true;
    }
    switch (k) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // They stay with the drop-down and never move the grid's current cell.
            static_cast<QObject*>(combo)->event(event);
            // The box may ignore a key it has no use for, and an ignored key press travels on to
            // the parent widget even when a filter returns true. Accepting it stops that.
            event->accept();
            return true;
        default:
            break;
    }
    // Tab, Escape and Enter with the list closed: as every cell editor.
    return GridCellDelegate::eventFilter(object, event);
}

// ---- ControlFactory ---------------------------------------------------------------------------

GridCellDelegate* ControlFactory::delegate_for(int control) {
    // The view asks for a delegate again and again, so existing ones are looked up first. made_
    // keeps the ownership and never drops an entry, so a returned pointer stays valid as long as
    // the factory.
    auto it = made_.find(control);
    if (it != made_.end()) return it->second.get();
    std::unique_ptr<GridCellDelegate> d;
    switch (control) {
        case IDS_CTRL_BRIX_COMBOBOX:
            // The two flags are editable and routes_keys.
            d = std::make_unique<ComboDelegate>(grid_, control, false, true);
            break;
        case IDS_CTRL_BRIX_COMBOEDIT:
            d = std::make_unique<ComboDelegate>(grid_, control, true, true);
            break;
        case IDS_CTRL_PLAIN_COMBOBOX:
            d = std::make_unique<ComboDelegate>(grid_, control, true, false);
            break;
        default:
            d = std::make_unique<LineEditDelegate>(grid_, control);
            break;
    }
    // Must happen before the delegate opens an editor, or its commit and close signals would reach
    // nobody.
    grid_.adopt_delegate(d.get());
    return made_.emplace(control, std::move(d)).first->second.get();
}

}  // namespace rumo::tables
