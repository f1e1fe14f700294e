// Number fields of the generator dialogs.
#include "generators/ui/gen_number_field.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QVariant>

#include <optional>
#include <utility>
#include <vector>

#include "generators/gen_field_check.h"
#include "generators/gen_texts.h"
#include "platform/host/sinks.h"

namespace rumo {

namespace {

constexpr const char* kNameProperty = "gen_field_name";

QLabel* label_of(QLayoutItem* item) {
    if (!item) return nullptr;
    if (auto* label = qobject_cast<QLabel*>(item->widget()))
        return label->text().trimmed().isEmpty() ? nullptr : label;
    // A cell that holds a small row of its own: its last label.
    if (QLayout* inner = item->layout())
        return inner->count() > 0 ? label_of(inner->itemAt(inner->count() - 1)) : nullptr;
    return nullptr;
}

// The item before item `index` of `layout`: the cell to the left in a grid, the item before in a
// row.
QLayoutItem* item_before(QLayout* layout, int index) {
    if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(index, &row, &column, &rows, &columns);
        return column > 0 ? grid->itemAtPosition(row, column - 1) : nullptr;
    }
    if (auto* box = qobject_cast<QBoxLayout*>(layout))
        return index > 0 && box->direction() == QBoxLayout::LeftToRight ? box->itemAt(index - 1)
                                                                        : nullptr;
    return nullptr;
}

enum class Found { no, named, unnamed };

// Looks for `field` in `layout` and its inner layouts; where the cell holding it has no label
// before it, the cell holding that cell is asked.
Found label_before(QLayout* layout, const QWidget* field, QString& name) {
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        Found found = Found::no;
        if (item->widget() == field)
            found = Found::unnamed;
        else if (item->layout())
            found = label_before(item->layout(), field, name);
        if (found == Found::named) return found;
        if (found == Found::unnamed) {
            if (QLabel* label = label_of(item_before(layout, i))) {
                name = label->text();
                return Found::named;
            }
            return Found::unnamed;
        }
    }
    return Found::no;
}

std::string name_for_check(const QLineEdit* field) {
    return gen_field_name(gen_field_name_of(field).toStdString());
}

class NumberField final : public QObject {
  public:
    NumberField(QLineEdit* field, std::function<GenFieldRange()> range, double* value,
                std::function<void(QLineEdit*)> on_change)
        : QObject(field),
          field_(field),
          range_(std::move(range)),
          value_(value),
          on_change_(std::move(on_change)) {
        field->installEventFilter(this);
        QObject::connect(field, &QLineEdit::textEdited, this, [this] { told_.reset(); });
    }

    bool takes_input() const {
        return field_->isEnabled() && !field_->isReadOnly() &&
               field_->isVisibleTo(field_->window());
    }

    GenFieldCheck check() const {
        const GenFieldRange r = range_();
        return gen_field_check(name_for_check(field_), field_->text().toStdString(), r.decimals,
                               *value_, r.min, r.max);
    }

    // Refuses with the focus on the field. Leaving the field always tells why; OK tells it unless
    // leaving the field for the OK button just did.
    void refuse(const GenFieldCheck& r, bool on_leaving) {
        const QString text = field_->text();
        const bool told = !on_leaving && told_ == text;
        told_.reset();
        if (on_leaving) told_ = text;
        if (!told) {
            const QPointer<QLineEdit> alive(field_);
            show_box(BoxKind::warning, gen_translate("Unzulässiger Wert"), r.message);
            if (!alive) return;
        }
        field_->setFocus(Qt::OtherFocusReason);
        field_->selectAll();
    }

    void take(const GenFieldCheck& r) {
        told_.reset();
        if (field_->text() != QString::fromStdString(r.shown))
            field_->setText(QString::fromStdString(r.shown));
        *value_ = r.value;
        if (r.changed && on_change_) on_change_(field_);
    }

    // Leaving the field: checked as OK checks it.
    bool leave() {
        if (!takes_input()) return true;
        const GenFieldCheck r = check();
        if (!r.accepted) {
            refuse(r, true);
            return false;
        }
        take(r);
        return true;
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != field_ || busy_) return false;
        if (event->type() == QEvent::FocusIn) {
            if (field_->isEnabled()) field_->selectAll();
        } else if (event->type() == QEvent::FocusOut) {
            // Another window or a popup taking the focus is no leaving of the field.
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
                busy_ = true;
                const QPointer<NumberField> alive(this);
                leave();
                if (alive) busy_ = false;
            }
        }
        return false;
    }

  private:
    QLineEdit* field_;
    std::function<GenFieldRange()> range_;
    double* value_;
    std::function<void(QLineEdit*)> on_change_;
    std::optional<QString> told_;  // the refused text last told in a box on leaving
    bool busy_ = false;
};

NumberField* watcher_of(QLineEdit* field) {
    for (QObject* child : field->children())
        if (auto* w = dynamic_cast<NumberField*>(child)) return w;
    return nullptr;
}

}  // namespace

void gen_watch_number(QLineEdit* field, int p, double* value, double min, double max,
                      std::function<void(QLineEdit*)> on_change) {
    gen_watch_number(
        field,
        [=] {
            return GenFieldRange{min, max, p};
        },
        value, std::move(on_change));
}

void gen_watch_number(QLineEdit* field, std::function<GenFieldRange()> range, double* value,
                      std::function<void(QLineEdit*)> on_change) {
    if (field && value) new NumberField(field, std::move(range), value, std::move(on_change));
}

void gen_set_field_name(QLineEdit* field, const QString& name) {
    if (field) field->setProperty(kNameProperty, name);
}

QString gen_field_name_of(const QLineEdit* field) {
    if (!field) return {};
    const QVariant set = field->property(kNameProperty);
    if (set.isValid()) return set.toString();
    QString name;
    if (QWidget* parent = field->parentWidget(); parent && parent->layout())
        label_before(parent->layout(), field, name);
    return name;
}

bool gen_field_leave(QLineEdit* field) {
    NumberField* w = field ? watcher_of(field) : nullptr;
    return !w || w->leave();
}

bool gen_fields_accept(QWidget* dialog) {
    if (!dialog) return true;
    std::vector<NumberField*> fields;
    for (QLineEdit* edit : dialog->findChildren<QLineEdit*>())
        if (NumberField* w = watcher_of(edit); w && w->takes_input()) fields.push_back(w);
    for (NumberField* w : fields) {
        const GenFieldCheck r = w->check();
        if (!r.accepted) {
            w->refuse(r, false);
            return false;
        }
    }
    // Each accepted text is taken as it is shown, as on leaving its field.
    for (QLineEdit* edit : dialog->findChildren<QLineEdit*>())
        if (NumberField* w = watcher_of(edit); w && w->takes_input()) w->leave();
    return true;
}

}  // namespace rumo
