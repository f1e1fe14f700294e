// The cover-page data dialog; see cover_page_dialog.h.
#include "output/ui/cover_page_dialog.h"

#include <algorithm>

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/host/host.h"
#include "platform/host/plain_file.h"
#include "platform/rtf/rtf_cover.h"
#include "platform/rtf/rtf_document.h"
#include "platform/text/c_format.h"
#include "platform/translate/translate.h"

namespace rumo {

namespace {

// Takes the German text as the key of the translation; the result is read as UTF-8.
QString tr_dlg(const char* text) {
    return QString::fromStdString(LOC_Translate("Brix Eingabe", "rumo_i", "rumo_dlg_main", text));
}

void warn(const std::string& text) {
    RTFX_MessageBox(("w " + text).c_str());
}

}  // namespace

// The path is taken once, so the fields are saved to the same file they were loaded from.
int cover_page_dialog(QWidget* parent) {
    const std::filesystem::path path = cover_data_path();
    if (path.empty()) {
        warn(tr_dlg("Es ist keine Position geöffnet.").toStdString());
        return 0;
    }
    CoverData data;
    if (!cover_data_load(path, data)) {
        std::string why;
        // is_plain_file is asked only for its explanation. When it finds nothing wrong with the
        // file, the message ends with the path; otherwise ": " and the explanation follow.
        const std::string reason = is_plain_file(path, why) ? std::string() : ": " + why;
        warn(tr_dlg("Die Projektdaten können nicht gelesen werden:").toStdString() + "\n" +
             path.string() + reason);
        return 0;
    }

    QDialog dlg(parent);
    dlg.setObjectName("dlg_cover_page");
    dlg.setWindowTitle(tr_dlg("Projektdaten für Deckblatt"));
    auto* form = new QFormLayout;
    // Ties an input to its field, so the save can find the key and a refusal can find the input.
    struct Edit {
        const CoverField* field;
        QLineEdit* edit;
        QString shown;  // the text as the dialog opened
    };
    std::vector<Edit> edits;
    // The edits keep pointers to these elements, so the list has to outlive the dialog's run.
    for (const CoverField& f : cover_fields()) {
        auto* edit = new QLineEdit(&dlg);
        edit->setObjectName(f.key);
        edit->setMaxLength(200);
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QString(40, QChar('M'))));
        // A key that the file lacks leaves its input empty. Empty is then also the text it opened
        // with, so an untouched input adds no key.
        const auto it = data.find(f.key);
        if (it != data.end()) edit->setText(QString::fromStdString(it->second));
        form->addRow(tr_dlg(f.caption), edit);
        // The opening text is read back from the input and not from the data: a value of 250
        // characters is cut to 200 by the length limit, and comparing with the full value would
        // count the cut as a change by the user.
        edits.push_back({&f, edit, edit->text()});
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    buttons->button(QDialogButtonBox::Ok)->setText(tr_dlg("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr_dlg("Abbrechen"));
    auto* layout = new QVBoxLayout(&dlg);
    layout->addLayout(form);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    // OK is not connected to accept() directly, because a failed save has to leave the dialog
    // open. Capturing by reference works since exec() returns before the locals go.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, [&] {
        // Only what the user changed goes back; the other fields keep their bytes in the file.
        CoverData entered;
        // A field the user emptied differs from its opening text and is passed on as an empty
        // value; one changed and typed back counts as unchanged.
        for (const auto& [field, edit, shown] : edits)
            if (edit->text() != shown) entered[field->key] = edit->text().toStdString();
        std::string why;
        CoverRefusal refused;
        if (!cover_data_save(path, entered, &why, &refused)) {
            // The dialog stays open with what was typed.
            if (refused.key.empty()) {
                warn(tr_dlg("Die Projektdaten konnten nicht gespeichert werden:").toStdString() +
                     "\n" + path.string() + ": " + why);
                return;
            }
            // The keys in entered were taken from edits, so the refused key is looked up there to
            // get the caption and the input.
            const auto it = std::find_if(edits.begin(), edits.end(), [&](const Edit& e) {
                return refused.key == e.field->key;
            });
            warn(format_c(LOC_TranslateFormat("Brix Eingabe", "rumo_i", "rumo_dlg_main",
                                              "Das Zeichen \"%s\" im Feld \"%s\" kann in den "
                                              "Projektdaten nicht gespeichert werden: die Datei %s "
                                              "ist in Windows-1252 geschrieben. Die Projektdaten "
                                              "bleiben, wie sie waren.")
                              .c_str(),
                          refused.character.c_str(),
                          tr_dlg(it->field->caption).toStdString().c_str(), path.string().c_str()));
            it->edit->setFocus();
            return;
        }
        dlg.accept();
    });
    return dlg.exec() == QDialog::Accepted ? 1 : 0;
}

// The window arrives as a void pointer and is cast straight back, so callers must pass the address
// of the QWidget part of their object. The two numbers are not used.
void install_cover_page_dialog() {
    set_cover_page_dialog(
        [](void* window, int, int) { return cover_page_dialog(static_cast<QWidget*>(window)); });
}

}  // namespace rumo
