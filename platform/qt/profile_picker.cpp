// The profile picker: the folder tree of a section database with each section's main values.
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/qt/section_dialogs.h"
#include "platform/qt/section_outline.h"
#include "platform/qt/section_texts.h"
#include "platform/sections/section_values.h"
#include "platform/sections_db/section_db.h"

namespace rumo {
namespace {

constexpr int kPathRole = Qt::UserRole;
constexpr int kFolderRole = Qt::UserRole + 1;
constexpr int kFilledRole = Qt::UserRole + 2;

std::optional<SectionObject> load_entry(int db, const std::string& path) {
    SectionEntry entry;
    if (TEQ_DB_GetProject(db, path, entry) < 0) return std::nullopt;
    return SectionObject::deserialise(entry.data);
}

std::string item_path(const QTreeWidgetItem* item) {
    const QByteArray bytes = item->data(0, kPathRole).toByteArray();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace

ProfilePicker::ProfilePicker(int db, std::string_view current, QWidget* parent)
    : QDialog(parent), db_(db) {
    setObjectName("profile_picker");
    setWindowTitle(section_text("Querschnitt wählen"));

    tree_ = new QTreeWidget(this);
    tree_->setObjectName("profiles");
    tree_->setColumnCount(5);
    tree_->setHeaderLabels({section_text("Name"), section_text("A [cm²]"), section_text("I1 [cm⁴]"),
                            section_text("I2 [cm⁴]"), section_text("It [cm⁴]")});
    // The values stand right-aligned under right-aligned headings, each column as wide as its
    // widest text; a stretched last column would push its values away from their heading.
    for (int c = 1; c < 5; ++c)
        tree_->headerItem()->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    tree_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tree_->header()->setStretchLastSection(false);
    tree_->setMinimumWidth(480);
    outline_ = new SectionOutlineView(this);
    outline_->setObjectName("outline");

    QDialogButtonBox* buttons = ok_cancel_buttons(this, &ok_);

    auto* body = new QHBoxLayout;
    body->addWidget(tree_, 3);
    body->addWidget(outline_, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addWidget(buttons);

    connect(tree_, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        if (!item->data(0, kFilledRole).toBool()) fill(item, item_path(item));
    });
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { show_current(); });
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (!item->data(0, kFolderRole).toBool()) accept();
    });
    fill(nullptr, "\\");
    select(current);
    show_current();
    resize(860, 480);
}

void ProfilePicker::select(std::string_view name) {
    std::string path;
    if (name.empty() || TEQ_DB_FindFirstMember(db_, name, path) < 0) return;
    // Open the folders down to the entry (each fills as it opens), then make it current.
    QTreeWidgetItem* item = nullptr;
    std::size_t at = 0;
    while (at < path.size()) {
        const std::size_t next = path.find('\\', at + 1);
        const std::string upto = path.substr(0, next);
        QTreeWidgetItem* found = nullptr;
        const int count = item ? item->childCount() : tree_->topLevelItemCount();
        for (int i = 0; i < count && !found; ++i) {
            QTreeWidgetItem* child = item ? item->child(i) : tree_->topLevelItem(i);
            if (item_path(child) == upto) found = child;
        }
        if (!found) return;
        item = found;
        if (next == std::string::npos) break;
        item->setExpanded(true);
        at = next;
    }
    if (!item || item->data(0, kFolderRole).toBool()) return;
    tree_->setCurrentItem(item);
    tree_->scrollToItem(item, QAbstractItemView::PositionAtCenter);
}

void ProfilePicker::fill(QTreeWidgetItem* folder_item, const std::string& folder) {
    if (folder_item) {
        folder_item->setData(0, kFilledRole, true);
        qDeleteAll(folder_item->takeChildren());
    }
    // The walk is one per database: take the members before loading any section.
    std::vector<std::pair<std::string, bool>> members;
    std::string name;
    for (int kind = TEQ_DB_GetFirstFolderMember(db_, folder, name); kind >= 0;
         kind = TEQ_DB_GetNextFolderMember(db_, name))
        members.emplace_back(name, kind == 1);
    const std::string prefix = folder == "\\" ? folder : folder + "\\";
    for (const auto& [member, is_folder] : members) {
        auto* item = folder_item ? new QTreeWidgetItem(folder_item) : new QTreeWidgetItem(tree_);
        const std::string path = prefix + member;
        item->setText(0, shown_name(member));
        item->setData(0, kPathRole, QByteArray(path.data(), static_cast<qsizetype>(path.size())));
        item->setData(0, kFolderRole, is_folder);
        if (is_folder) {
            item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
            continue;
        }
        SectionResults r;
        const auto section = load_entry(db_, path);
        if (!section || !compute_section(*section, r)) continue;
        const SectionValues& v = r.values;
        item->setText(1, shown_number(v.v[SV_AREA], 2));
        item->setText(2, shown_number(v.v[SV_I1], 1));
        item->setText(3, shown_number(v.v[SV_I2], 1));
        item->setText(4, shown_number(v.v[SV_IT_OPEN] + v.v[SV_IT_CELLS], 2));
        for (int c = 1; c < 5; ++c) item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }
}

void ProfilePicker::show_current() {
    QTreeWidgetItem* item = tree_->currentItem();
    std::optional<SectionObject> section;
    if (item && !item->data(0, kFolderRole).toBool()) section = load_entry(db_, item_path(item));
    outline_->set_sections(section ? std::vector<SectionObject>{*section}
                                   : std::vector<SectionObject>{});
    ok_->setEnabled(section.has_value());
}

void ProfilePicker::accept() {
    QTreeWidgetItem* item = tree_->currentItem();
    if (!item || item->data(0, kFolderRole).toBool()) return;
    const std::string path = item_path(item);
    auto section = load_entry(db_, path);
    if (!section) return;
    picked_ = std::move(*section);
    picked_name_ = path.substr(path.rfind('\\') + 1);
    QDialog::accept();
}

}  // namespace rumo
