// Shared parts of the noise-wall dialogs.
#include "generators/ui/lsw_dialog_parts.h"

#include <QAbstractTextDocumentLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <QTextOption>

#include <algorithm>
#include <cstdlib>

#include "frame/toolbox/dialog_toolbox.h"
#include "generators/gen_texts.h"
#include "generators/ui/gen_number_field.h"
#include "platform/host/host.h"
#include "platform/sections_db/section_db.h"
#include "platform/text/cp1252.h"
#include "store/material_db.h"

namespace rumo {

namespace {

// Paints a line's text with its tabs at fixed stops.
class TabStopDelegate final : public QStyledItemDelegate {
  public:
    // The stops stay in dialog units and become pixels only while painting, so the columns follow
    // the font of the list.
    TabStopDelegate(QObject* parent, std::vector<int> stops)
        : QStyledItemDelegate(parent), stops_(std::move(stops)) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        const QString text = o.text;
        // The style draws background, selection and focus only, because the text has been taken
        // out. With the text left in, it would appear twice, once without the tab stops.
        o.text.clear();
        o.widget->style()->drawControl(QStyle::CE_ItemViewItem, &o, painter, o.widget);
        QTextOption layout;
        QList<QTextOption::Tab> tabs;
        // A stop is a quarter of the mean character width: at a width of 8 pixels the unit is 2,
        // and stop 15 lies at 30 pixels. Dividing by 4.0 keeps the fraction, so a width of 7 gives
        // 1.75 and not 1.
        const double unit = o.fontMetrics.averageCharWidth() / 4.0;
        for (int s : stops_) tabs.append(QTextOption::Tab(s * unit, QTextOption::LeftTab));
        layout.setTabs(tabs);
        layout.setWrapMode(QTextOption::NoWrap);
        painter->save();
        // The text is drawn by hand, so its colour has to be chosen here too; otherwise a selected
        // line would not get the palette's highlighted text colour.
        painter->setPen(o.state & QStyle::State_Selected
                            ? o.palette.color(QPalette::HighlightedText)
                            : o.palette.color(QPalette::Text));
        // The tab positions count from the left edge of this rectangle, which is 3 pixels inside
        // the line.
        painter->drawText(QRectF(o.rect.adjusted(3, 0, -3, 0)), text, layout);
        painter->restore();
    }

  private:
    std::vector<int> stops_;
};

// Measures a sample with sign, six digits and three decimals in the edit's own font and adds 16
// pixels, so the width grows with the font.
int number_width(const QLineEdit* edit) {
    return edit->fontMetrics().horizontalAdvance("-100000.000") + 16;
}

}  // namespace

QString lsw_tr(const char* german) {
    return QString::fromStdString(gen_translate(german));
}

QLineEdit* lsw_number_edit(QWidget* dialog, int id, double* value, double min, double max,
                           int decimals, void (*on_change)(QLineEdit*)) {
    auto* e = new QLineEdit(dialog);
    // The name is the key by which a dialog finds the edit again. LswWallDialog::edited also reads
    // the id back from it by cutting off the four characters "ctl_", so the prefix must keep that
    // length.
    e->setObjectName(QString("ctl_%1").arg(id));
    e->setAlignment(Qt::AlignRight);
    e->setFixedWidth(number_width(e));
    gen_watch_number(e, decimals, value, min, max, on_change);
    return e;
}

void lsw_name_fields(const std::vector<QLineEdit*>& fields, const QString& names) {
    const QStringList parts = names.split(',');
    // Ends with the shorter of the two lists: surplus edits stay unnamed and surplus names are
    // ignored. "d [m], ko, ku [kN/m³]" gives the three names "d [m]", "ko" and "ku [kN/m³]".
    for (size_t i = 0; i < fields.size() && i < size_t(parts.size()); ++i)
        gen_set_field_name(fields[i], parts[qsizetype(i)].trimmed());
}

QLabel* lsw_label(QWidget* dialog, int id, const QString& text) {
    auto* label = new QLabel(text, dialog);
    label->setObjectName(QString("ctl_%1").arg(id));
    return label;
}

LswProfileCombos lsw_part_dimensions(
    QWidget* dialog, QGridLayout* grid, const LswPartValues& v,
    const std::function<QLineEdit*(int id, double* value)>& number) {
    // Puts a label and its widget side by side into one grid cell, so each pair takes a single
    // column.
    const auto cell = [&](int row, int column, int label_id, const char* text, QWidget* w) {
        auto* h = new QHBoxLayout;
        h->addWidget(lsw_label(dialog, label_id, text));
        h->addWidget(w);
        grid->addLayout(h, row, column);
    };
    // The dimensions of part i (from 0) stand in row 2 * i + 1. The dialog uses the same odd rows
    // for the material combos in column 1 and the even rows for the part titles, so both places
    // must change together.
    cell(1, 2, 2540, "t1", number(1411, v.element_t));
    cell(1, 3, 2541, "d1", number(1412, v.element_d));
    cell(1, 4, 2542, "h1", number(1413, v.element_h));
    cell(1, 5, 2544, "n1", number(1414, v.element_count));
    // The height labels are created empty; they get their text from the dialog, which looks them
    // up by id.
    cell(1, 6, 2545, "H1 =", lsw_label(dialog, 2515, QString()));
    cell(3, 3, 2551, "d2", number(1422, v.base_d));
    cell(3, 4, 2552, "h2", number(1423, v.base_h));
    cell(3, 5, 2554, "n2", number(1424, v.base_count));
    cell(3, 6, 2555, "H2 =", lsw_label(dialog, 2525, QString()));
    // Both combos are still empty here. LswProfilePicker fills them once the dialog hands them
    // over.
    LswProfileCombos combos{new QComboBox(dialog), new QComboBox(dialog)};
    combos.folders->setObjectName("ctl_2304");
    combos.profile->setObjectName("ctl_2305");
    combos.profile->setMinimumContentsLength(10);
    grid->addWidget(combos.folders, 5, 2);
    grid->addWidget(combos.profile, 5, 3, 1, 2);
    cell(5, 6, 2565, "H3 =", lsw_label(dialog, 2535, QString()));
    cell(7, 2, 2570, "t4", number(1441, v.pile_t));
    cell(7, 3, 2571, "d4", number(1442, v.pile_d));
    cell(7, 4, 2573, "H4", number(1445, v.pile_length));
    cell(7, 5, 2574, "n4", number(1444, v.pile_count));
    cell(7, 6, 2575, "h4 =", lsw_label(dialog, 2543, QString()));
    return combos;
}

QListWidget* lsw_tab_list(QWidget* dialog, int id, std::vector<int> stops) {
    auto* list = new QListWidget(dialog);
    list->setObjectName(QString("ctl_%1").arg(id));
    // A view does not take ownership of its delegate, so the list is also given as the parent and
    // deletes it.
    list->setItemDelegate(new TabStopDelegate(list, std::move(stops)));
    return list;
}

void lsw_list_set(QListWidget* list, const std::vector<std::string>& lines, int sel) {
    // Clearing and selecting would emit currentRowChanged. In the wall dialog that handler calls
    // show_values, which fills this list again, so without the blocker the refresh would call
    // itself.
    const QSignalBlocker block(list);
    list->clear();
    for (const std::string& l : lines) list->addItem(QString::fromStdString(cp1252_to_utf8(l)));
    // A selection outside the lines is ignored rather than clamped.
    if (sel >= 0 && sel < list->count()) list->setCurrentRow(sel);
}

int lsw_fill_materials(QComboBox* combo, int key, int choice) {
    // Keeps the refill from reaching a connected handler, which would store the passing indexes as
    // the user's choice.
    const QSignalBlocker block(combo);
    combo->clear();
    std::vector<std::string> names;
    matdb_fill_list(key, names);
    for (const std::string& n : names) combo->addItem(QString::fromStdString(n));
    // With no materials to offer, the stored choice is handed back untouched and so survives an
    // empty list.
    if (combo->count() == 0) return choice;
    // With 5 entries a choice of 7 becomes 4, and a negative one becomes 0.
    choice = std::clamp(choice, 0, combo->count() - 1);
    combo->setCurrentIndex(choice);
    return choice;
}

std::optional<std::array<std::string, LSW_PARTS>> lsw_combo_names(
    const std::array<QComboBox*, LSW_PARTS>& combos, int norm,
    const std::array<int32_t, LSW_PARTS>& kinds, std::string& why) {
    std::array<std::string, LSW_PARTS> names;
    for (size_t i = 0; i < LSW_PARTS; ++i) {
        // The first part without a record name ends the search, so the caller gets either the
        // names of all parts or none, and `why` belongs to that part.
        const std::optional<std::string> name = matdb_record_name(
            norm + std::abs(kinds[i]), combos[i]->currentText().toStdString(), &why);
        if (!name) return std::nullopt;
        names[i] = *name;
    }
    return names;
}

LswProfilePicker::LswProfilePicker(QComboBox* folders, QComboBox* profiles)
    : folders_(folders), profiles_(profiles) {
    // Without a path from the host db_ stays at -1, which close() takes as nothing to close.
    if (const auto path = host_get("gets/Profil2"); path && !path->empty())
        db_ = TEQ_DB_Open(*path, TEQ_DB_OPEN);
}

LswProfilePicker::~LswProfilePicker() {
    close();
}

void LswProfilePicker::close() {
    if (db_ >= 0) TEQ_DB_Close(db_);
    // Resetting the handle makes a second call harmless: the dialog closes the database after
    // generating, and the destructor calls this again.
    db_ = -1;
}

std::string LswProfilePicker::select(const std::string& profile) {
    {
        const QSignalBlocker block(folders_);
        folders_->clear();
        std::string name;
        // A negative result ends the listing. Entries reported as 1 are taken as folders here,
        // while fill_profiles takes those reported as 0 as sections.
        for (int r = TEQ_DB_GetFirstFolderMember(db_, "\\", name); r >= 0;
             r = TEQ_DB_GetNextFolderMember(db_, name))
            if (r == 1 && lsw_profile_folder(name))
                folders_->addItem(QString::fromStdString(cp1252_to_utf8(name)));
        // findText returns -1 for an unknown folder, which std::max turns into the first entry. On
        // an empty combo index 0 selects nothing.
        const int at = folders_->findText(
            QString::fromStdString(cp1252_to_utf8(lsw_profile_folder_of(profile))));
        folders_->setCurrentIndex(std::max(at, 0));
    }
    // Must follow the selection of the folder, because fill_profiles reads the folder from the
    // combo's current text.
    fill_profiles(profile);
    return profiles_->count() > 0 ? current() : profile;
}

std::string LswProfilePicker::folder_changed() {
    fill_profiles({});
    return current();
}

std::string LswProfilePicker::current() const {
    // The cut to 31 bytes comes after the conversion: Windows-1252 has one byte per character,
    // whereas cutting UTF-8 could split an umlaut in two.
    return utf8_to_cp1252(profiles_->currentText().toStdString()).substr(0, 31);
}

void LswProfilePicker::fill_profiles(const std::string& wanted) {
    const QSignalBlocker block(profiles_);
    profiles_->clear();
    const std::string folder = utf8_to_cp1252(folders_->currentText().toStdString());
    // With no folder selected the path below would be the bare root, where select() looks for
    // folders, so the combo is left empty instead.
    if (folder.empty()) return;
    std::string name;
    for (int r = TEQ_DB_GetFirstFolderMember(db_, "\\" + folder, name); r >= 0;
         r = TEQ_DB_GetNextFolderMember(db_, name))
        if (r == 0) profiles_->addItem(QString::fromStdString(cp1252_to_utf8(name)));
    // A name that the folder does not hold gives -1 and so selects the first section.
    const int at = profiles_->findText(QString::fromStdString(cp1252_to_utf8(wanted)));
    profiles_->setCurrentIndex(std::max(at, 0));
}

QPixmap lsw_wall_picture(bool cantilever) {
    QPixmap pixmap(150, 190);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Without a cantilever, post and pile share the axis at 75; with one, the pile stands 40
    // pixels to the right of the post.
    const int ground = 105, post_x = cantilever ? 55 : 75, pile_x = cantilever ? 95 : 75;
    // Soil.
    p.fillRect(QRect(0, ground, 150, 85), QColor(225, 205, 160));
    p.setPen(QPen(QColor(120, 90, 40), 1));
    p.drawLine(0, ground, 150, ground);
    // Wall elements (1) and base (2).
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(200, 215, 235));
    // Four boxes of 16 pixels reach from 15 to 79, where the base begins; its 26 pixels end at
    // 105, the ground line. A change to one of these numbers needs the others adjusted.
    for (int i = 0; i < 4; ++i) p.drawRect(post_x - 10, 15 + 16 * i, 20, 16);
    p.setBrush(QColor(190, 190, 190));
    p.drawRect(post_x - 12, 79, 24, 26);
    // Post (3) and pile (4).
    p.setPen(QPen(QColor(30, 30, 120), 3));
    // With a cantilever the post runs 8 pixels into the soil to meet the horizontal arm, and a
    // short piece leads from the arm to the pile head at ground + 14.
    p.drawLine(post_x, 10, post_x, cantilever ? ground + 8 : ground);
    if (cantilever) {
        p.drawLine(post_x - 6, ground + 8, pile_x + 6, ground + 8);
        p.drawLine(pile_x, ground + 8, pile_x, ground + 14);
    }
    p.setPen(QPen(QColor(90, 90, 90), 6));
    p.drawLine(pile_x, cantilever ? ground + 14 : ground, pile_x, 182);
    p.setPen(Qt::black);
    QFont f = p.font();
    f.setPointSize(8);
    p.setFont(f);
    p.drawText(QPointF(post_x + 14, 40), "(1)");
    p.drawText(QPointF(post_x + 14, 96), "(2)");
    p.drawText(QPointF(post_x - 30, 14), "(3)");
    p.drawText(QPointF(pile_x + 8, 160), "(4)");
    if (cantilever) p.drawText(QPointF(pile_x - 12, ground + 26), "(5)");
    return pixmap;
}

}  // namespace rumo
