// The section library's dialog calls answered with the Qt dialogs, modal or modeless.
#include "platform/qt/section_dialogs.h"

#include <QApplication>
#include <QPointer>
#include <algorithm>
#include <cstring>
#include <string>

namespace rumo {
namespace {

// The owner's window when the owner is one, else the active window.
QWidget* parent_of(SectionDialogOwner* owner) {
    if (auto* w = dynamic_cast<QWidget*>(owner)) return w;
    return QApplication::activeWindow();
}

// A modeless dialog goes into the caller's slot, replacing (closing) the one there.
void open_modeless(QDialog* dialog, void* sub_dialog) {
    auto* slot = static_cast<QPointer<QWidget>*>(sub_dialog);
    if (*slot) (*slot)->close();
    *slot = dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(false);
    dialog->show();
}

}  // namespace

bool QtSectionDialogs::pick_profile(int db, std::string& name, SectionObject& section) {
    ProfilePicker picker(db, name, QApplication::activeWindow());
    if (picker.exec() != QDialog::Accepted) return false;
    name = picker.picked_name();
    section = picker.picked_section();
    return true;
}

bool QtSectionDialogs::edit_section(int db, std::string_view name, int, bool read_only,
                                    void* sub_dialog, void* owner) {
    auto* told = static_cast<SectionDialogOwner*>(owner);
    if (sub_dialog && told) {
        auto* editor = new SectionEditor(db, name, read_only, true, parent_of(told));
        QObject::connect(editor, &QDialog::accepted, editor, [editor, told] {
            if (!editor->stored()) return;
            SectionDialogBlock block;
            section_block_set_name(block, editor->name());
            block.type = (editor->section().kind + 1) * 100;
            told->section_edited(SECTION_EDITED_NAME, block);
        });
        open_modeless(editor, sub_dialog);
        return false;
    }
    SectionEditor editor(db, name, read_only, false, QApplication::activeWindow());
    return editor.exec() == QDialog::Accepted && editor.stored();
}

bool QtSectionDialogs::edit_values(int db, std::string_view name, bool read_only, double values[8],
                                   void* sub_dialog, void* owner) {
    auto* told = static_cast<SectionDialogOwner*>(owner);
    if (sub_dialog && told) {
        auto* editor = new HaunchValuesEditor(db, name, read_only, values, parent_of(told));
        const std::string kept(name);
        QObject::connect(editor, &QDialog::accepted, editor, [editor, told, read_only, kept] {
            if (read_only) return;
            SectionDialogBlock block;
            section_block_set_name(block, kept);
            editor->values(block.values);
            told->section_edited(SECTION_EDITED_VALUES, block);
        });
        open_modeless(editor, sub_dialog);
        return false;
    }
    HaunchValuesEditor editor(db, name, read_only, values, QApplication::activeWindow());
    if (editor.exec() != QDialog::Accepted || read_only) return false;
    editor.values(values);
    return true;
}

bool QtSectionDialogs::pick(void* sub_dialog, const SectionDialogBlock& block) {
    auto* slot = static_cast<QPointer<QWidget>*>(sub_dialog);
    QWidget* open = slot ? slot->data() : nullptr;
    if (!open || !open->isVisible()) return false;
    auto* editor = qobject_cast<SectionEditor*>(open);
    auto* haunch = qobject_cast<HaunchValuesEditor*>(open);
    if (!editor && !haunch) return false;
    const std::string name(block.name, strnlen(block.name, kSectionNameBytes));
    if (name.empty()) {
        open->close();  // as cancelled: no report
        return true;
    }
    if (editor) editor->show_section(name);
    if (haunch) haunch->show_section(name, block.values);
    return true;
}

}  // namespace rumo
