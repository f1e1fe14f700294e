// The support panel.
#include "frame/ui/test_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "frame/app_settings.h"
#include "frame/frame_texts.h"
#include "frame/toolbox/dialog_toolbox.h"
#include "frame/ui/frame_services.h"
#include "platform/host/host.h"
#include "platform/sections/plastic_check.h"
#include "platform/text/c_format.h"
#include "store/messages.h"
#include "store/model_load.h"
#include "view/camera.h"

namespace rumo {

namespace {

double g_bit_pos = 0;  // the field's value, kept for its number check

QLabel* text_field(QWidget* parent, const char* name) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l->setMinimumWidth(120);
    return l;
}

}  // namespace

TestDialog::TestDialog(QWidget* owner) : ModelessDialog(owner, -1) {
    setObjectName("dlg_test_settings");
    setWindowTitle(QString::fromStdString(frame_translate(" Testeinstellungen")));
    auto* layout = new QGridLayout(this);

    auto* flags = new QVBoxLayout;
    for (const TestFlagEntry& f : kTestFlags) {
        auto* box = new QCheckBox(QString::fromStdString(f.text), this);
        box->setObjectName(QString("ctl_%1").arg(1200 + f.bit));
        box->setChecked((g_app.test_flags >> f.bit) & 1);
        const int bit = f.bit;
        connect(box, &QCheckBox::clicked, this, [bit](bool on) {
            if (test_flag_set(bit, on)) frame_update_menus();
        });
        flags->addWidget(box);
    }
    layout->addLayout(flags, 0, 0, 3, 1);

    auto* pos = new QGroupBox(this);
    auto* pl = new QGridLayout(pos);
    const char* captions[] = {"file/dp", "file/fe", "Version", " Iterationen plastische Nachweise"};
    for (int i = 0; i < 4; ++i) {
        pl->addWidget(
            new QLabel(QString::fromStdString(i == 3 ? frame_translate(captions[i]) : captions[i]),
                       pos),
            i, 0);
        pl->addWidget(text_field(pos, QString("ctl_%1").arg(2500 + i).toLatin1().constData()), i,
                      1);
    }
    auto* dump = new QPushButton("Dump", pos);
    dump->setObjectName("ctl_2436");
    dump->setToolTip(QString::fromStdString(frame_translate(" Testausgabe der Datenbank")));
    connect(dump, &QPushButton::clicked, this, [] {
        if (std::string why; !test_dump_write(&why)) msg_out('W', why.c_str());
    });
    pl->addWidget(dump, 4, 0);
    layout->addWidget(pos, 0, 1);

    auto* calc = new QGroupBox("RUMO_MIGRP", this);
    auto* cl = new QGridLayout(calc);
    pos_ = new QLineEdit(calc);
    pos_->setObjectName("ctl_1422");
    g_bit_pos = 0;
    tool_set_number(pos_, 1, "%.0lf", 0);
    tool_watch_number(this, pos_, 0, &g_bit_pos, BITCALC_MIN_POS, BITCALC_MAX_POS);
    cl->addWidget(pos_, 0, 0);
    const struct {
        int id;
        const char* text;
        BitOp op;
    } ops[] = {{1600, "XTST", BitOp::test},  {1601, "XSET", BitOp::set},
               {1602, "XDEL", BitOp::clear}, {1603, "XTOG", BitOp::toggle},
               {1604, "NONE", BitOp::none},  {1605, "ALL", BitOp::all}};
    int col = 1;
    for (const auto& o : ops) {
        auto* b = new QPushButton(o.text, calc);
        b->setObjectName(QString("ctl_%1").arg(o.id));
        const BitOp op = o.op;
        connect(b, &QPushButton::clicked, this, [this, op] { bit_operation(op); });
        cl->addWidget(b, 0, col++);
    }
    result_ = text_field(calc, "ctl_2522");
    result_->setText("0");
    cl->addWidget(result_, 1, 0);
    auto* count = text_field(calc, "ctl_2521");
    count->setText(QString::number(BITCALC_WORDS));
    cl->addWidget(count, 1, 1);
    words_ = text_field(calc, "ctl_2520");
    words_->setWordWrap(true);
    words_->setText(QString::fromStdString(bitcalc_words_text(calc_)));
    cl->addWidget(words_, 2, 0, 1, 7);
    layout->addWidget(calc, 1, 1);

    auto* centre = new QGroupBox(this);
    auto* rl = new QGridLayout(centre);
    const char* rot[] = {" RotCen 1 ", " RotCen 2 ", " RotCen 3 ", " wx ", " wy ", " wz "};
    for (int i = 0; i < 6; ++i) {
        rl->addWidget(new QLabel(rot[i], centre), i % 3, (i / 3) * 2);
        rl->addWidget(text_field(centre, QString("ctl_%1").arg(2530 + i).toLatin1().constData()),
                      i % 3, (i / 3) * 2 + 1);
    }
    layout->addWidget(centre, 2, 1);
    on_refresh();
}

void TestDialog::bit_operation(BitOp op) {
    // The field's text counts as it stands, even before it lost the focus.
    bool ok = false;
    const int typed = pos_->text().toInt(&ok);
    if (ok && typed >= BITCALC_MIN_POS && typed <= BITCALC_MAX_POS) g_bit_pos = typed;
    calc_.pos = static_cast<int>(g_bit_pos);
    const int result = bitcalc_apply(calc_, op);
    g_bit_pos = calc_.pos;
    tool_set_number(pos_, 1, "%.0lf", g_bit_pos);
    result_->setText(QString::number(result));
    words_->setText(QString::fromStdString(bitcalc_words_text(calc_)));
}

void TestDialog::on_refresh() {
    const std::string fe = host_get("file/fe").value_or("");
    const std::string dpfe = host_get("file/dpfe").value_or("");
    findChild<QLabel*>("ctl_2500")
        ->setText(QString::fromStdString(host_get("file/dp").value_or("")));
    findChild<QLabel*>("ctl_2501")->setText(QString::fromStdString(fe));
    findChild<QLabel*>("ctl_2502")
        ->setText(QString::number(dpfe.empty() ? 0.0 : model_file_version(dpfe.c_str()), 'f', 2));
    findChild<QLabel*>("ctl_2503")
        ->setText(QString::number(TEQEXT_CheckValue(-2, 0, nullptr), 'f', 0));
}

void TestDialog::show_rotation_centre(const double centre[3], const double window[3]) {
    for (int i = 0; i < 3; ++i) {
        findChild<QLabel*>(QString("ctl_%1").arg(2530 + i))
            ->setText(QString::fromStdString(format_c("%.3lf", centre[i])));
        findChild<QLabel*>(QString("ctl_%1").arg(2533 + i))
            ->setText(QString::fromStdString(format_c("%.3lf", window[i])));
    }
}

void test_dialog_open(QWidget* owner) {
    // Each pan of the view shows its rotation centre in the open panel.
    view_set_pan_observer([](const double centre[3], const double window[3]) {
        if (auto* d = qobject_cast<TestDialog*>(g_test_dlg.data()))
            d->show_rotation_centre(centre, window);
    });
    if (g_test_dlg) {
        g_test_dlg->show();
        g_test_dlg->raise();
        g_test_dlg->activateWindow();
        return;
    }
    open_dialog(g_test_dlg, new TestDialog(owner));
}

}  // namespace rumo
