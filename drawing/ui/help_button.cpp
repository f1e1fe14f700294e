/*
 * Builds the message that no help is installed and wires both a dialog's help button and its F1
 * key to the same warning box.
 */
#include "drawing/ui/help_button.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QShortcut>

#include "platform/host/host.h"
#include "platform/host/sinks.h"

namespace rumo {

std::string MissingHelpText() {
    // No separator is added, so the folder has to bring its own; without a folder the bare file
    // name is shown.
    const std::string file = host_get("prog/dp").value_or("") + "rumoze.HLP";
    return "Für dieses Programm ist keine Hilfe installiert (" + file + ").";
}

void ShowMissingHelp() {
    show_box(BoxKind::warning, "KV-RUMO/ZE", MissingHelpText());
}

QPushButton* AddHelpButton(QDialog* dialog, QDialogButtonBox* buttons) {
    QPushButton* help =
        buttons ? buttons->addButton(QStringLiteral("&Hilfe"), QDialogButtonBox::HelpRole)
                : new QPushButton(QStringLiteral("&Hilfe"), dialog);
    help->setObjectName(QStringLiteral("57670"));
    // The button cannot become the dialog's default and take Enter.
    help->setAutoDefault(false);
    QObject::connect(help, &QPushButton::clicked, help, [] { ShowMissingHelp(); });
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), dialog);
    f1->setObjectName(QStringLiteral("help_key"));
    QObject::connect(f1, &QShortcut::activated, dialog, [] { ShowMissingHelp(); });
    return help;
}

}  // namespace rumo
