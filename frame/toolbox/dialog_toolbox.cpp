// The dialog toolbox over Qt widgets.
#include "frame/toolbox/dialog_toolbox.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QSlider>
#include <QStyle>
#include <QTreeWidget>

#include "frame/frame_texts.h"
#include "frame/toolbox_logic.h"
#include "platform/host/host.h"
#include "platform/host/sinks.h"
#include "platform/text/c_format.h"
#include "platform/translate/translate.h"

namespace rumo {

namespace {

// Connects Qt controls with the plain numbers, texts and item data the dialogs work with. A
// watched number field reaches tool_check_double through its NumberWatcher when the focus changes,
// or take_quietly when a dialog collects unfinished input; both leave parsing and limits to
// tool_number_check. The tree functions share g_tree, so tool_tree_reset has to run before a tree
// is filled, and filling a second tree replaces the numbering, image and preselection settings of
// the first. Lists, combo boxes and trees keep their int under the same item role.
QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// Routes the focus notifications of one field to tool_check_double.
class NumberWatcher final : public QObject {
  public:
    // The field becomes the watcher's parent and deletes it with itself. The number behind `value`
    // is not owned and must exist for as long as the field can report focus changes.
    NumberWatcher(QWidget* dialog, QLineEdit* field, int p, double* value, double min, double max,
                  void (*on_change)(QLineEdit*))
        : QObject(field),
          dialog_(dialog),
          field_(field),
          p_(p),
          value_(value),
          min_(min),
          max_(max),
          on_change_(on_change) {
        field->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == field_ &&
            (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
            const FieldEvent e =
                event->type() == QEvent::FocusIn ? FieldEvent::focus_in : FieldEvent::focus_out;
            if (tool_check_double(dialog_, field_, e, p_, *value_, min_, max_) && on_change_)
                on_change_(field_);
        }
        // The event is never swallowed, so the field still does its own focus handling.
        return false;
    }

    // The focus loss's rule without its box, for a field whose typing is not finished.
    void take_quietly() {
        // The modified flag is set by typing and cleared by setText, so a text put there by the
        // program is not parsed back into the value.
        if (!field_->isEnabled() || !field_->isModified()) return;
        const NumberCheck r =
            tool_number_check(field_->text().toStdString(), p_, *value_, min_, max_);
        if (!r.accepted) return;
        // This also clears the modified flag, so a second call does nothing until the user types
        // again.
        field_->setText(qs(r.shown));
        *value_ = r.value;
        if (r.changed && on_change_) on_change_(field_);
    }

  private:
    QPointer<QWidget> dialog_;
    QLineEdit* field_;
    int p_;
    double* value_;
    double min_, max_;
    void (*on_change_)(QLineEdit*);
};

// Settings and result of the tree being filled, written by tool_tree_reset and used by the insert,
// text and expand functions.
struct TreeState {
    QPointer<QTreeWidget> tree;
    int preselect_data = 0;
    bool numbered = false;
    bool images = false;
    // Points into the tree without owning the item, so it is valid only while that item exists.
    QTreeWidgetItem* preselected = nullptr;
};
TreeState g_tree;

double g_scale_x = 1.0;
double g_scale_y = 1.0;

// QComboBox::addItem stores its data under this role too, which is why the combo functions can
// look it up with the same constant.
constexpr int kDataRole = Qt::UserRole;

QIcon tree_image(int image) {
    const QStyle* style = QApplication::style();
    switch (image) {
        case 0:
            return style->standardIcon(QStyle::SP_FileIcon);
        case 1:
            return style->standardIcon(QStyle::SP_DirClosedIcon);
        case 2:
            return style->standardIcon(QStyle::SP_DirOpenIcon);
        default:
            return {};
    }
}

// A null pointer or another kind of widget fails both casts and is ignored, so callers may pass no
// text control.
void set_text_of(QWidget* text, const QString& s) {
    if (auto* label = qobject_cast<QLabel*>(text))
        label->setText(s);
    else if (auto* edit = qobject_cast<QLineEdit*>(text))
        edit->setText(s);
}

}  // namespace

int tool_check_double(QWidget* dialog, QLineEdit* field, FieldEvent event, int p, double& value,
                      double min, double max) {
    if (!field || !field->isEnabled()) return 0;
    if (event == FieldEvent::focus_in) {
        field->selectAll();
        return 0;
    }
    if (event != FieldEvent::focus_out) return 0;
    const NumberCheck r = tool_number_check(field->text().toStdString(), p, value, min, max);
    if (!r.accepted) {
        (void)dialog;  // the box belongs to the active window, which is the dialog being typed in
        // The value is not touched on this path. The focus goes back only after show_box returns,
        // with the refused text selected for overtyping.
        show_box(BoxKind::warning, tool_translate("Unzulässiger Wert"), r.message);
        field->setFocus(Qt::OtherFocusReason);
        field->selectAll();
        return 0;
    }
    field->setText(qs(r.shown));
    // Stored after each accepted check, even when the result is 0 because r.changed is false.
    value = r.value;
    return r.changed ? 1 : 0;
}

void tool_watch_number(QWidget* dialog, QLineEdit* field, int p, double* value, double min,
                       double max, void (*on_change)(QLineEdit*)) {
    // No delete is needed, as the field owns the watcher. Without a field or a value nothing is
    // watched, so the watcher can dereference both.
    if (field && value) new NumberWatcher(dialog, field, p, value, min, max, on_change);
}

void tool_take_numbers(QWidget* within) {
    if (!within) return;
    // findChildren searches all levels below `within`, while a watcher is a direct child of its
    // field. NumberWatcher has no Q_OBJECT macro, so dynamic_cast has to recognise it.
    for (QLineEdit* field : within->findChildren<QLineEdit*>())
        for (QObject* child : field->children())
            if (auto* watcher = dynamic_cast<NumberWatcher*>(child)) watcher->take_quietly();
}

void tool_finish_typing(QWidget* within) {
    QWidget* focus = QApplication::focusWidget();
    // Clearing the focus sends the field a FocusOut event, which runs the watcher's check, with
    // its box for a refused text. With no focus widget the cast gives null and nothing happens.
    if (within && qobject_cast<QLineEdit*>(focus) && within->isAncestorOf(focus))
        focus->clearFocus();
}

void tool_set_number(QLineEdit* field, int state, const char* format, double value) {
    if (!field) return;
    if (state == 0 || !format)
        field->clear();
    else
        field->setText(qs(tool_format_value(format, value)));
    // A negative state shows the value in a disabled field; state 0 leaves it empty and disabled.
    field->setEnabled(state >= 1);
}

int tool_list_add_item(QListWidget* list, int data, const QString& text) {
    // Giving the list to the constructor inserts the item and makes the list its owner.
    auto* item = new QListWidgetItem(text, list);
    item->setData(kDataRole, data);
    return list->row(item);
}

int tool_list_get_data(QListWidget* list) {
    const QListWidgetItem* item = list ? list->currentItem() : nullptr;
    // The current item can be unselected, and then counts as no choice. Data of -1 could not be
    // told apart from that, so it is a poor value to store.
    return item && item->isSelected() ? item->data(kDataRole).toInt() : -1;
}

int tool_list_select_data(QListWidget* list, int data) {
    if (!list || list->count() == 0) return -1;
    // Falls back to the first row: with data 10, 20, 30, asking for 20 gives row 1 and asking for
    // 99 gives row 0.
    int index = 0;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->data(kDataRole).toInt() == data) {
            index = i;
            break;
        }
    }
    list->setCurrentRow(index);
    return index;
}

int tool_combo_add_item(QComboBox* combo, int data, const QString& text) {
    combo->addItem(text, data);
    return combo->count() - 1;
}

int tool_combo_get_data(QComboBox* combo) {
    if (!combo || combo->currentIndex() < 0) return -1;
    return combo->currentData(kDataRole).toInt();
}

int tool_combo_select_data(QComboBox* combo, int data) {
    if (!combo || combo->count() == 0) return -1;
    int index = combo->findData(data, kDataRole);
    // findData gives -1 when nothing matches; setting that index would leave the combo box without
    // a choice.
    if (index < 0) index = 0;
    combo->setCurrentIndex(index);
    return index;
}

void tool_tree_reset(QTreeWidget* tree, int preselect_data, bool numbered, bool images) {
    if (tree) tree->clear();
    g_tree.tree = tree;
    g_tree.preselect_data = preselect_data;
    g_tree.numbered = numbered;
    g_tree.images = images;
    // Clearing the tree deleted its items, so the old pointer must be dropped, and the next insert
    // then finds no preselection.
    g_tree.preselected = nullptr;
}

QTreeWidgetItem* tool_tree_insert_item(QTreeWidget* tree, QTreeWidgetItem* parent, int image,
                                       int check, int data, const QString& text) {
    if (!tree) return nullptr;
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    // In numbered mode data 42 with the text "Beam" is shown as "[00000042] Beam".
    const QString shown = g_tree.numbered ? qs(format_c("[%.8i] ", data)) + text : text;
    item->setText(0, shown);
    item->setData(0, kDataRole, data);
    if (g_tree.images && image >= 0 && image <= 2) item->setIcon(0, tree_image(image));
    if (check >= 0) tool_tree_set_check(tree, item, check);
    // When several items carry the preselect data, the last one inserted wins.
    if (!g_tree.preselected || data == g_tree.preselect_data) g_tree.preselected = item;
    return item;
}

QTreeWidgetItem* tool_tree_get_preselect() {
    return g_tree.preselected;
}

void tool_tree_set_check(QTreeWidget* /*tree*/, QTreeWidgetItem* item, int state) {
    if (!item) return;
    if (state < 0) {
        // An invalid variant removes the check box altogether, which differs from an unchecked
        // one.
        item->setData(0, Qt::CheckStateRole, QVariant());
        item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
        return;
    }
    // Auto-tristate is switched off because Qt would otherwise derive a parent's state from its
    // children; here tool_tree_sync_check does that on request.
    item->setFlags((item->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsAutoTristate);
    item->setCheckState(0, state == 0   ? Qt::Unchecked
                           : state == 1 ? Qt::Checked
                                        : Qt::PartiallyChecked);
}

int tool_tree_get_check(QTreeWidget* /*tree*/, QTreeWidgetItem* item) {
    if (!item) return -1;
    const QVariant v = item->data(0, Qt::CheckStateRole);
    // No stored state means no check box, matching the -1 that tool_tree_set_check takes.
    if (!v.isValid()) return -1;
    switch (static_cast<Qt::CheckState>(v.toInt())) {
        case Qt::Unchecked:
            return 0;
        case Qt::Checked:
            return 1;
        default:
            return 2;
    }
}

// Applies the state to the item and its whole subtree; a negative state removes all their check
// boxes.
void tool_tree_set_check_all(QTreeWidget* tree, QTreeWidgetItem* item, int state) {
    if (!item) return;
    tool_tree_set_check(tree, item, state);
    for (int i = 0; i < item->childCount(); ++i)
        tool_tree_set_check_all(tree, item->child(i), state);
}

int tool_tree_sync_check(QTreeWidget* tree, QTreeWidgetItem* item) {
    if (!tree) return -1;
    // -2 means no child seen yet. States 1, 1 combine to 1, and 1, 0 to 2; once mixed, the result
    // stays 2 whatever follows.
    auto combine = [](int common, int s) { return common == -2 ? s : common == s ? common : 2; };
    if (!item) {
        int common = -2;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            common = combine(common, tool_tree_sync_check(tree, tree->topLevelItem(i)));
        return common == -2 ? -1 : common;
    }
    if (item->childCount() == 0) return tool_tree_get_check(tree, item);
    int common = -2;
    // Children are settled before their parent, so a change in a deep leaf reaches the top in one
    // call.
    for (int i = 0; i < item->childCount(); ++i)
        common = combine(common, tool_tree_sync_check(tree, item->child(i)));
    tool_tree_set_check(tree, item, common);
    return common;
}

QTreeWidgetItem* tool_tree_next_item(QTreeWidget* tree, QTreeWidgetItem* item) {
    if (!tree || !item) return nullptr;
    if (item->childCount() > 0) return item->child(0);
    // Without children, climbs until a level has a following sibling. For A with children A1 and
    // A2, followed by B, the step after A2 finds none below A, moves up to A and returns B.
    for (QTreeWidgetItem* at = item; at; at = at->parent()) {
        QTreeWidgetItem* parent = at->parent();
        const int index = parent ? parent->indexOfChild(at) : tree->indexOfTopLevelItem(at);
        const int count = parent ? parent->childCount() : tree->topLevelItemCount();
        if (index + 1 < count)
            return parent ? parent->child(index + 1) : tree->topLevelItem(index + 1);
    }
    return nullptr;
}

int tool_tree_get_data(QTreeWidget* tree, QTreeWidgetItem* item) {
    if (!item && tree) item = tree->currentItem();
    return item ? item->data(0, kDataRole).toInt() : -1;
}

QString tool_tree_get_text(QTreeWidget* tree, QTreeWidgetItem* item) {
    if (!item && tree) item = tree->currentItem();
    if (!item) return {};
    QString text = item->text(0);
    // The prefix for an eight-digit number takes 11 characters: two brackets, eight digits and a
    // space. It is removed before the cut to 63, so it does not use up any of that length.
    if (g_tree.numbered && text.size() >= 11 && text.startsWith('[')) text = text.mid(11);
    return text.left(63);
}

void tool_tree_expand_all(QTreeWidget* tree, bool expand) {
    if (!tree) return;
    for (QTreeWidgetItem* item = tree->topLevelItemCount() ? tree->topLevelItem(0) : nullptr; item;
         item = tool_tree_next_item(tree, item)) {
        // Leaves have nothing to open and keep the image they were given.
        if (item->childCount() == 0) continue;
        item->setExpanded(expand);
        if (g_tree.images) item->setIcon(0, tree_image(expand ? 2 : 1));
    }
    // Scrolling comes after the loop, because opening or closing nodes moves the rows.
    if (QTreeWidgetItem* selected = tree->currentItem())
        tree->scrollToItem(selected, QAbstractItemView::PositionAtTop);
}

void tool_tooltip(QWidget* /*dialog*/, QWidget* control, int string_id) {
    if (!control || string_id == 0) return;
    if (string_id < 0) {
        control->setToolTip(QString());
        return;
    }
    const std::string text = frame_string(string_id).substr(0, 511);
    // An empty text leaves the present tooltip as it is; only a negative id clears it.
    if (text.empty()) return;
    control->setToolTip(qs(tool_translate(text)));
}

void tool_keep_position(QWidget* window, int& x, int& y, int mode) {
    if (!window) return;
    if (mode == 0) {
        // For a top-level window pos() and move() both include the frame, so a stored pair puts
        // the window back in the same place.
        const QPoint at = window->pos();
        x = at.x();
        y = at.y();
    } else if (mode == 1) {
        window->move(x, y);
    }
}

void tool_trackbar_init(QSlider* slider, int min, int max, int page, int tic) {
    if (!slider) return;
    // The range has to be set before a position, because the slider limits its value to it.
    slider->setRange(min, max);
    slider->setPageStep(page);
    slider->setTickInterval(tic);
    slider->setTickPosition(QSlider::TicksBelow);
}

void tool_trackbar_set_pos(QSlider* slider, QWidget* text, int pos) {
    if (!slider) return;
    slider->setValue(pos);
    // Reads the value back because the slider limits it: with a range of 0 to 100, position 120 is
    // shown as 100.
    set_text_of(text, QString::number(slider->value()));
}

int tool_trackbar_get_pos(QSlider* slider, QWidget* text) {
    if (!slider) return 0;
    const int pos = slider->value();
    set_text_of(text, QString::number(pos));
    return pos;
}

void tool_set_scale(double x, double y) {
    g_scale_x = x;
    g_scale_y = y;
}
double tool_scale_x() {
    return g_scale_x;
}
double tool_scale_y() {
    return g_scale_y;
}

void tool_help(QWidget* /*window*/, const char* topic) {
    const std::string file = host_get("prog/dp").value_or("") + "kv-rumo.chm";
    // A null topic and an empty one are treated alike, as std::string must not be built from null.
    const std::string where = topic && *topic ? std::string(topic) : std::string();
    // The translated text serves as the printf format, so a translation must keep both %s, file
    // first and topic second.
    show_box(BoxKind::warning, host_get("KV-Name/").value_or(""),
             format_c(LOC_TranslateFormat("Brix Eingabe", "rumo_i", "tool_dlg",
                                          "Für dieses Programm ist keine Hilfe installiert (%s%s).")
                          .c_str(),
                      file.c_str(), where.c_str()));
}

}  // namespace rumo
