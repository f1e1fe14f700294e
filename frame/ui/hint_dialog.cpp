// Dialog 111.
#include "frame/ui/hint_dialog.h"
#include "frame/ui/frame_text.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

#include "frame/app_settings.h"
#include "frame/frame_texts.h"
#include "frame/hints.h"

namespace rumo {

namespace {

bool g_unattended = false;

}  // namespace

void hints_set_unattended(bool on) {
    g_unattended = on;
}

int app_show_hint(int n, QWidget* parent) {
    int32_t& mask = g_win_placement[WP_HINT_MASK];
    if (hint_suppressed(mask, n)) return 1;
    const std::string resource = hint_resource(n);
    if (resource.empty()) return 0;
    const HintFields f = hint_fields(resource);
    if (g_unattended) {
        std::fprintf(stderr, "[Hinweis] %s\n", f.text.c_str());
        return f.second ? 0 : 1;
    }

    QDialog dialog(parent);
    dialog.setObjectName("dlg_hint");
    dialog.setWindowTitle(frame_text(" Hinweis"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* text = new QLabel(frame_text(f.text), &dialog);
    text->setObjectName("ctl_1523");
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* box = new QCheckBox(frame_text("Diesen Hinweis künftig nicht mehr anzeigen"), &dialog);
    box->setObjectName("ctl_1522");
    box->setVisible(f.offer_box);
    layout->addWidget(box);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* first = new QPushButton(f.first ? frame_text(*f.first) : frame_text("OK"), &dialog);
    first->setObjectName("ctl_1");
    first->setDefault(true);
    buttons->addWidget(first);
    auto* second =
        new QPushButton(f.second ? frame_text(*f.second) : frame_text("Abbrechen"), &dialog);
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
