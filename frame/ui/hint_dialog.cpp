// Dialog 111.
#include "frame/ui/hint_dialog.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "frame/app_settings.h"
#include "frame/frame_texts.h"
#include "frame/hints.h"

namespace rumo {

namespace {

QString tr_text(const std::string& german) {
    return QString::fromStdString(frame_translate(german));
}

}  // namespace

int app_show_hint(int n, QWidget* parent) {
    int32_t& mask = g_win_placement[WP_HINT_MASK];
    if (hint_suppressed(mask, n)) return 1;
    const std::string resource = hint_resource(n);
    if (resource.empty()) return 0;
    const HintFields f = hint_fields(resource);

    QDialog dialog(parent);
    dialog.setObjectName("dlg_hint");
    dialog.setWindowTitle(tr_text(" Hinweis"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* text = new QLabel(tr_text(f.text), &dialog);
    text->setObjectName("ctl_1523");
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* box = new QCheckBox(tr_text("Diesen Hinweis künftig nicht mehr anzeigen"), &dialog);
    box->setObjectName("ctl_1522");
    box->setVisible(f.offer_box);
    layout->addWidget(box);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* first = new QPushButton(f.first ? tr_text(*f.first) : tr_text("OK"), &dialog);
    first->setObjectName("ctl_1");
    first->setDefault(true);
    buttons->addWidget(first);
    auto* second = new QPushButton(f.second ? tr_text(*f.second) : tr_text("Abbrechen"), &dialog);
    second->setObjectName("ctl_2");
    second->setVisible(f.second.has_value());
    buttons->addWidget(second);
    layout->addLayout(buttons);
    QObject::connect(first, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(1); });
    QObject::connect(second, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(0); });
    dialog.resize(420, dialog.sizeHint().height());

    const int32_t before = mask;
    QObject::connect(box, &QCheckBox::clicked, &dialog,
                     [&mask, n] { mask = hint_mask_toggled(mask, n); });
    const int result = dialog.exec() == 1 ? 1 : 0;
    mask = hint_mask_after(before, mask, n, f.second.has_value(), result);
    return result;
}

}  // namespace rumo
