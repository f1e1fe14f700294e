// The display-parameter dialog and its pages; see display_dialog.h.
#include "frame/ui/display_dialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>
#include <QTabBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>

#include "frame/app_settings.h"
#include "frame/toolbox/dialog_toolbox.h"
#include "frame/ui/frame_services.h"
#include "frame/ui/groups_tab.h"
#include "platform/host/host.h"
#include "platform/qt/record_text.h"
#include "platform/text/c_format.h"
#include "platform/translate/translate.h"
#include "store/chapters.h"
#include "store/record_store.h"
#include "store/records.h"
#include "view/camera.h"
#include "view/display_params.h"
#include "view/scene/colours.h"
#include "view/scene/group_marks.h"
#include "view/scene/model_lists.h"
#include "view/scene/scene_draw.h"
#include "view/scene/scene_settings.h"
#include "view/scene/symbols.h"
#include "view/view_input.h"
#include "view/view_window.h"

namespace rumo {
namespace {

int g_remembered_tab = 0;
int g_colour_row = -1;  // selected colour-table row, -1 none

struct TabInfo {
    const char* text;
    const char* help;
};
constexpr TabInfo kTabs[7] = {
    {"Ansicht", "/view_Ansicht.htm"},
    {"Details", "/view_Details.htm"},
    {"Schrift", "/view_Schrift.htm"},
    {"Gruppen", "/view_Gruppen.htm"},
    {"Einstellungen", "/view_Einstellungen.htm"},
    {"Farben", "/view_Farben.htm"},
    {"Ausgabe", "/view_Ausgabe.htm"},
};

QString tr_view(const char* text) {
    return QString::fromStdString(LOC_Translate("Brix Eingabe", "rumo_i", "rumo_dlg_view", text));
}

// "Draw" and "Sizes" values by their number counted from 1, as the settings list them.
int32_t& draw_value(int no) {
    return scene_draw_settings()[no - 1];
}
int32_t& size_value(int no) {
    return scene_size_settings()[no - 1];
}

void symbols(int level) {
    if (view_make_current()) gl_symbols(level);
}

template <class W>
W* make(QWidget* parent, int id, const QString& text = {}) {
    W* w = new W(parent);
    w->setObjectName(QString("ctl_%1").arg(id));
    if constexpr (std::is_base_of_v<QAbstractButton, W> || std::is_same_v<W, QLabel>)
        if (!text.isEmpty()) w->setText(text);
    return w;
}

// The value text of a slider: its own control when it has one, else "value_<slider id>".
QString value_name(int slider_id, int text_id) {
    return text_id > 0 ? QString("ctl_%1").arg(text_id) : QString("value_%1").arg(slider_id);
}

// A slider with its value text, set from `pos` (clamped to the range); `changed` runs with each
// new position after the text followed it.
QSlider* add_slider(QWidget* page, QGridLayout* grid, int row, QWidget* caption, int id,
                    int text_id, const SliderRange& range, int pos, int tip,
                    std::function<void(int)> changed) {
    auto* slider = make<QSlider>(page, id);
    slider->setOrientation(Qt::Horizontal);
    auto* text = new QLabel(page);
    text->setObjectName(value_name(id, text_id));
    text->setMinimumWidth(30);
    tool_trackbar_init(slider, range.min, range.max, range.page, range.tic);
    tool_trackbar_set_pos(slider, text, range.clamp(pos));
    if (tip) tool_tooltip(page, slider, tip);
    QObject::connect(slider, &QSlider::valueChanged, page, [slider, text, changed](int) {
        changed(tool_trackbar_get_pos(slider, text));
    });
    if (caption) grid->addWidget(caption, row, 0);
    grid->addWidget(slider, row, 1);
    grid->addWidget(text, row, 2);
    return slider;
}

// A check box over bit 0 of a "Draw" value: each click flips the bit, whatever the box showed,
// and the box follows the bit.
QCheckBox* bit_box(QWidget* page, int id, const char* text, int draw_no,
                   std::function<void()> also = {}) {
    auto* box = make<QCheckBox>(page, id, tr_view(text));
    box->setChecked(draw_value(draw_no) & 1);
    QObject::connect(box, &QCheckBox::clicked, page, [box, draw_no, also] {
        box->setChecked(toggle_bit0(draw_value(draw_no)));
        if (also) also();
        display_repaint();
    });
    return box;
}

// A check box whose state is the whole value.
QCheckBox* state_box(QWidget* page, int id, const char* text, int32_t& value,
                     std::function<void()> also = {}) {
    auto* box = make<QCheckBox>(page, id, tr_view(text));
    box->setChecked(value != 0);
    int32_t* v = &value;
    QObject::connect(box, &QCheckBox::clicked, page, [v, also](bool on) {
        *v = on ? 1 : 0;
        if (also) also();
        display_repaint();
    });
    return box;
}

// ---------------------------------------------------------------------------------------------
// 151 "Ansicht": directions, stored views, renaming and the view through three nodes.

class ViewsPage final : public QWidget, public ViewClient {
  public:
    explicit ViewsPage(QWidget* parent) : QWidget(parent) {
        SystemRecord* sys = scene_header();
        // Only the view comes from the store: the program's record may hold settings of an open
        // page that are not stored yet.
        SystemRecord stored;
        if (dbm_get(CHAP_RUMO, 1, &stored) > 0) sys->current_view = stored.current_view;
        remembered_ = std::max(sys->current_view, 1);

        auto* box = new QVBoxLayout(this);
        auto* dirs = new QHBoxLayout;
        struct Dir {
            int id;
            const char* text;
            int tip;
            double a, b, c;
        };
        const Dir kDirs[6] = {{2628, "-X", 40138, 90, -90, 0}, {2629, "+X", 40161, -90, 90, 180},
                              {2630, "-Y", 40162, 90, 0, 0},   {2631, "+Y", 40163, -90, 0, 180},
                              {2632, "-Z", 40199, 0, 0, 0},    {2633, "+Z", 40214, 180, 0, 0}};
        for (const Dir& d : kDirs) {
            auto* b = make<QPushButton>(this, d.id, QString::fromLatin1(d.text));
            tool_tooltip(this, b, d.tip);
            const double a = d.a, bb = d.b, c = d.c;
            connect(b, &QPushButton::clicked, this, [a, bb, c] {
                g_view_moving = 0;
                view_set_angles(a, bb, c);
                display_repaint();
            });
            dirs->addWidget(b);
        }
        box->addLayout(dirs);

        auto* row = new QHBoxLayout;
        combo_ = make<QComboBox>(this, 2762);
        combo_->addItem(tr_view("Vorschau einstellen"));
        for (const std::string& item : stored_view_items()) combo_->addItem(record_qstring(item));
        edit_ = make<QLineEdit>(this, 2480);
        edit_->setMaxLength(15);
        number_ = make<QLabel>(this, 2481);
        rename_ = make<QPushButton>(this, 2482);
        rename_->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
        rename_->setCheckable(true);
        tool_tooltip(this, rename_, 40287);
        store_ = make<QPushButton>(this, 1626);
        store_->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
        tool_tooltip(this, store_, 40079);
        row->addWidget(number_);
        row->addWidget(combo_, 1);
        row->addWidget(edit_, 1);
        row->addWidget(rename_);
        row->addWidget(store_);
        box->addLayout(row);

        three_ = make<QPushButton>(this, 2156, QString("3K"));
        three_->setCheckable(true);
        tool_tooltip(this, three_, 40288);
        auto* orbit = make<QCheckBox>(this, 1200, tr_view("Orbit permanent einblenden"));
        orbit->setChecked(draw_value(14) != 0);
        auto* bottom = new QHBoxLayout;
        bottom->addWidget(three_);
        bottom->addWidget(orbit, 1);
        box->addLayout(bottom);
        box->addStretch(1);

        combo_->setCurrentIndex(std::clamp(sys->current_view, 0, combo_->count() - 1));
        rename_->setEnabled(combo_->currentIndex() != 0);
        edit_->hide();
        number_->hide();

        connect(combo_, &QComboBox::currentIndexChanged, this, [this](int index) {
            if (index < 0) return;
            g_view_moving = 0;
            scene_header()->current_view = index;
            view_record(1, index);
            rename_->setEnabled(index != 0);
            if (index != 0) remembered_ = index;
            display_repaint();
        });
        connect(store_, &QPushButton::clicked, this, [] {
            g_view_moving = 0;
            view_record(2, scene_header()->current_view);
        });
        connect(rename_, &QPushButton::toggled, this, [this](bool on) {
            g_view_moving = 0;
            if (!on) {
                show_combo();
                display_repaint();
                return;
            }
            const int k = scene_header()->current_view;
            combo_->hide();
            edit_->setText(record_qstring(view_name(k)));
            number_->setText(QString::fromLatin1(format_c(" %.2i", k).c_str()));
            edit_->show();
            number_->show();
            edit_->selectAll();
            edit_->setFocus();
        });
        edit_->installEventFilter(this);
        connect(edit_, &QLineEdit::textEdited, this, [] { display_repaint(); });
        connect(three_, &QPushButton::toggled, this, [this](bool on) {
            g_view_moving = 0;
            three_->setText(on ? QString("1") : QString("3K"));
            if (on) {
                picked_ = 0;
                unmark();
            }
            display_repaint();
        });
        connect(orbit, &QCheckBox::clicked, this, [](bool on) {
            g_view_moving = 0;
            draw_value(14) = on ? 1 : 0;
            display_repaint();
        });
    }

    ~ViewsPage() override {
        SystemRecord* sys = scene_header();
        if (sys->current_view == 0) {
            sys->current_view = remembered_;
            view_record(1, remembered_);
        }
        dbm_put(CHAP_RUMO, 1, sys);
        unmark();
        display_repaint();
    }

    void on_pick(int number, int kind, int /*modifier*/) override {
        if (!three_->isChecked() || kind != 4 || number <= 0) return;
        g_view_moving = 0;
        if (view_make_current()) gl_group_mark(BLOCK_NODE_STATES, number);
        nodes_[picked_++] = number;
        if (picked_ < 3) {
            three_->setText(QString::number(picked_ + 1));
            display_repaint();
            return;
        }
        three_->setChecked(false);
        double p[3][3] = {};
        for (int i = 0; i < 3; ++i) {
            KnotRecord k;
            if (dbm_get(CHAP_KNOT, nodes_[i], &k) > 0) {
                p[i][0] = k.x;
                p[i][1] = k.y;
                p[i][2] = k.z;
            }
        }
        if (!view_by_three_points(p[0], p[1], p[2]))
            RTFX_MessageBox(
                ("W " + tr_view("Die gewählten Knoten definieren keine Ebene").toStdString())
                    .c_str());
        picked_ = 0;
        unmark();
        display_repaint();
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == edit_ && event->type() == QEvent::FocusOut && edit_->isVisible()) {
            const int k = scene_header()->current_view;
            // A character the record cannot hold keeps the old name (the box names it).
            if (const std::optional<std::string> name =
                    typed_record_text(edit_->text(), sizeof(ViewRecord::name) - 1))
                view_rename(k, *name);
            else
                edit_->setText(record_qstring(view_name(k)));
            const QString item = record_qstring(view_item_text(k, view_name(k)));
            if (k > 0 && k < combo_->count()) {
                combo_->setItemText(k, item);
                const QSignalBlocker block(combo_);
                combo_->setCurrentIndex(k);
            }
            if (QApplication::focusWidget() != rename_) {
                const QSignalBlocker block(rename_);
                rename_->setChecked(false);
                show_combo();
            }
            display_repaint();
        }
        return QWidget::eventFilter(watched, event);
    }

  private:
    void show_combo() {
        edit_->hide();
        number_->hide();
        combo_->show();
    }
    static void unmark() {
        if (view_make_current()) gl_group_unmark(BLOCK_NODE_STATES);
    }

    QComboBox* combo_ = nullptr;
    QLineEdit* edit_ = nullptr;
    QLabel* number_ = nullptr;
    QPushButton* rename_ = nullptr;
    QPushButton* store_ = nullptr;
    QPushButton* three_ = nullptr;
    int remembered_ = 1;
    int nodes_[3] = {};
    int picked_ = 0;
};

// ---------------------------------------------------------------------------------------------
// 152 "Einstellungen": snap, speed, view angle and switches.

class OptionsPage final : public QWidget, public ViewClient {
  public:
    explicit OptionsPage(QWidget* parent) : QWidget(parent) {
        auto* grid = new QGridLayout(this);
        add_slider(this, grid, 0, new QLabel(tr_view(" Schnappradius"), this), 1020, 1023,
                   RANGE_SNAP, size_value(4), 0, [](int pos) {
                       size_value(4) = pos;
                       display_repaint();
                   });
        add_slider(this, grid, 1, new QLabel(tr_view(" Geschwindigkeit"), this), 1021, 1022,
                   RANGE_SPEED, step_slider(g_camera.step), 40115, [](int pos) {
                       g_camera.step = step_from_slider(pos);
                       display_repaint();
                   });
        angle_ = add_slider(this, grid, 2, new QLabel(tr_view(" Blickwinkel"), this), 1019, 1018,
                            RANGE_VIEW_ANGLE, view_angle_slider(g_camera.view_angle), 40114,
                            [](int pos) {
                                g_camera.view_angle = view_angle_from_slider(pos);
                                display_repaint();
                            });
        auto* hide = state_box(this, 1140, "Details beim Bewegen ausblenden", draw_value(15));
        tool_tooltip(this, hide, 40165);
        auto* vector = state_box(this, 2162, "Momente / Drehungen vektoriell darstellen",
                                 draw_value(16), [] { symbols(SYM_MOMENT); });
        tool_tooltip(this, vector, 40248);
        auto* wheel = state_box(this, 2164, "Zoomrichtung des Mausrads umkehren", draw_value(17));
        auto* preview =
            state_box(this, 2685, "Vorschaubitmap erzeugen", g_print_settings[PRINT_PREVIEW]);
        int row = 3;
        for (QWidget* w : {static_cast<QWidget*>(hide), static_cast<QWidget*>(vector),
                           static_cast<QWidget*>(wheel), static_cast<QWidget*>(preview)})
            grid->addWidget(w, row++, 0, 1, 3);
        grid->setRowStretch(row, 1);
    }

    // The tool bar changed the view angle: the slider follows, without a repaint.
    void on_pick(int number, int kind, int /*modifier*/) override {
        if (number == 0 && kind == 0) on_refresh();
    }
    void on_refresh() override {
        const QSignalBlocker block(angle_);
        tool_trackbar_set_pos(angle_, findChild<QLabel*>("ctl_1018"),
                              view_angle_slider(g_camera.view_angle));
    }

  private:
    QSlider* angle_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// 153 "Schrift": labels, their fonts and the decimals of the view's values.

double g_decimals = 2;

void store_decimals(QLineEdit*) {
    ListRecord list;
    dbm_get(CHAP_LIST, 1, &list);
    list.label_decimals = static_cast<int32_t>(g_decimals);
    dbm_put(CHAP_LIST, 1, &list);
    display_repaint();
}

class LabelsPage final : public QWidget {
  public:
    explicit LabelsPage(QWidget* parent) : QWidget(parent) {
        auto* box = new QVBoxLayout(this);
        auto* grid = new QGridLayout;
        box->addLayout(grid);
        add_slider(this, grid, 0, bit_box(this, 2166, "Koordinatensysteme", 1), 2165, 2167,
                   RANGE_FONT, size_value(5), 40140, [](int pos) {
                       size_value(5) = pos;
                       symbols(SYM_FONT0);
                       display_repaint();
                   });
        add_slider(this, grid, 1, bit_box(this, 1060, "Knoten", 2), 1072, 1004, RANGE_FONT,
                   size_value(6), 40140, [](int pos) {
                       size_value(6) = pos;
                       symbols(SYM_FONT0 + 1);
                       display_repaint();
                   });
        add_slider(this, grid, 2, bit_box(this, 1059, "Stäbe", 3), 1071, 1003, RANGE_FONT,
                   size_value(7), 40140, [](int pos) {
                       size_value(7) = pos;
                       symbols(SYM_FONT0 + 2);
                       display_repaint();
                   });
        grid->addWidget(bit_box(this, 1066, "Kopplungen", 4), 3, 0);

        // Members: numbers, names or both; sections the same. Each button's bit is id − 1299.
        auto* groups = new QHBoxLayout;
        const struct {
            const char* title;
            int ids[3];
        } kBoxes[2] = {{" Stäbe und Kopplungen", {1300, 1301, 1304}},
                       {" Querschnitte", {1303, 1302, 1305}}};
        const char* kTexts[3] = {"Nummern", "Bezeichnungen", "beides"};
        for (const auto& b : kBoxes) {
            auto* group = new QGroupBox(tr_view(b.title), this);
            auto* col = new QVBoxLayout(group);
            for (int i = 0; i < 3; ++i) {
                auto* radio = make<QRadioButton>(group, b.ids[i], tr_view(kTexts[i]));
                radio->setAutoExclusive(true);
                radio->setChecked(draw_value(3) & (1 << (b.ids[i] - 1299)));
                member_[b.ids[i] - 1300] = radio;
                connect(radio, &QRadioButton::clicked, this, [this] { member_clicked(); });
                col->addWidget(radio);
            }
            groups->addWidget(group);
        }
        auto* couplings = new QGroupBox(tr_view("Kopplungen"), this);
        auto* ccol = new QVBoxLayout(couplings);
        for (int i = 0; i < 2; ++i) {
            auto* radio = make<QRadioButton>(couplings, 1310 + i, tr_view(kTexts[i]));
            radio->setChecked(draw_value(4) & (1 << (i + 1)));
            coupling_[i] = radio;
            connect(radio, &QRadioButton::clicked, this, [this] { coupling_clicked(); });
            ccol->addWidget(radio);
        }
        groups->addWidget(couplings);
        box->addLayout(groups);

        auto* row = new QHBoxLayout;
        auto* decimals = make<QLineEdit>(this, 1400);
        ListRecord list;
        dbm_get(CHAP_LIST, 1, &list);
        g_decimals = RANGE_DECIMALS.clamp(list.label_decimals);
        tool_set_number(decimals, 1, "%.0f", g_decimals);
        tool_watch_number(this, decimals, 0, &g_decimals, RANGE_DECIMALS.min, RANGE_DECIMALS.max,
                          store_decimals);
        row->addWidget(decimals);
        row->addWidget(new QLabel(tr_view(" Nachkommastellen"), this), 1);
        box->addLayout(row);
        box->addStretch(1);
    }

  private:
    void member_clicked() {
        bool on[6];
        for (int i = 0; i < 6; ++i) on[i] = member_[i]->isChecked();
        draw_value(3) = member_label_bits(draw_value(3), on);
        if (view_make_current()) gl_build_members(0);
        display_repaint();
    }
    void coupling_clicked() {
        const bool on[2] = {coupling_[0]->isChecked(), coupling_[1]->isChecked()};
        draw_value(4) = coupling_label_bits(draw_value(4), on);
        if (view_make_current()) gl_build_couplings(0);
        display_repaint();
    }

    QRadioButton* member_[6] = {};
    QRadioButton* coupling_[2] = {};
};

// ---------------------------------------------------------------------------------------------
// 154 "Details": symbols shown and their sizes.

class DetailsPage final : public QWidget {
  public:
    explicit DetailsPage(QWidget* parent) : QWidget(parent) {
        auto* box = new QVBoxLayout(this);
        const struct {
            int id;
            const char* text;
            int draw_no;
        } kBoxes[8] = {{1065, "Querschnitte", 13},
                       {1067, "Auflager", 10},
                       {1069, "Stabendgelenke", 11},
                       {1070, "Koppelgelenke", 12},
                       {1153, "globales Koordinatensystem  ", 6},
                       {1154, "lokale Koordinatensysteme der  Knoten", 7},
                       {1155, "lokale Koordinatensysteme der Kopplungen", 8},
                       {1148, "lokale Koordinatensysteme der Stäbe", 9}};
        for (const auto& b : kBoxes) box->addWidget(bit_box(this, b.id, b.text, b.draw_no));
        auto* grid = new QGridLayout;
        box->addLayout(grid);
        add_slider(this, grid, 0, new QLabel(tr_view(" Symbolgröße"), this), 1068, 1001,
                   RANGE_SYMBOL, size_value(3), 40139, [](int pos) {
                       size_value(3) = pos;
                       display_repaint();
                   });
        add_slider(this, grid, 1, new QLabel(tr_view(" Liniendicke (Stäbe)"), this), 2572, 2570,
                   RANGE_THICKNESS, size_value(1), 40141, [](int pos) {
                       size_value(1) = pos;
                       symbols(SYM_LINES);
                       display_repaint();
                   });
        add_slider(this, grid, 2, new QLabel(tr_view(" Punktdicke (Knoten)"), this), 2573, 2571,
                   RANGE_THICKNESS, size_value(2), 40139, [](int pos) {
                       size_value(2) = pos;
                       symbols(SYM_POINTS);
                       display_repaint();
                   });
        box->addStretch(1);
    }
};

// ---------------------------------------------------------------------------------------------
// 155 "Farben": the colour table by groups, its sliders and swatch, background picture.

// The swatch: a solid rectangle from (0, 0) to (width − 2, height − 2) in the entry's colour.
class Swatch final : public QWidget {
  public:
    using QWidget::QWidget;
    void set_values(const int v[4]) {
        rgb_ = QColor(v[0] * 255 / 100, v[1] * 255 / 100, v[2] * 255 / 100);
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(QRect(0, 0, width() - 2, height() - 2), rgb_);
    }

  private:
    QColor rgb_;
};

class ColoursPage final : public QWidget {
  public:
    explicit ColoursPage(QWidget* parent) : QWidget(parent) {
        auto* box = new QHBoxLayout(this);
        tree_ = make<QTreeWidget>(this, 2662);
        tree_->setHeaderHidden(true);
        box->addWidget(tree_, 1);
        auto* right = new QVBoxLayout;
        box->addLayout(right, 1);
        swatch_ = make<Swatch>(this, 2196);
        swatch_->setMinimumHeight(24);
        right->addWidget(swatch_);
        auto* grid = new QGridLayout;
        right->addLayout(grid);
        const struct {
            int id;
            const char* caption;
            int tip;
            bool light;
        } kSliders[7] = {{1936, "R", 40119, false},
                         {1937, "G", 40120, false},
                         {1938, "B", 40121, false},
                         {1939, "A", 40144, false},
                         {1940, "links - rechts", 40123, true},
                         {1941, "oben - unten", 40124, true},
                         {1942, "hinten - vorne", 40125, true}};
        for (int i = 0; i < 7; ++i) {
            const auto& s = kSliders[i];
            caption_[i] = new QLabel(s.light ? tr_view(s.caption) : QString(s.caption), this);
            slider_[i] = add_slider(this, grid, i, caption_[i], s.id, i == 3 ? 1946 : 0,
                                    s.light ? RANGE_LIGHT : RANGE_PERCENT, 0, s.tip,
                                    [this, i](int pos) { slider_moved(i, pos); });
        }
        auto* reset = make<QPushButton>(this, 1015, tr_view("Einstellungen zurücksetzen"));
        auto* reload = make<QPushButton>(this, 1052, tr_view("Einstellungen wiederherstellen"));
        auto* save = make<QPushButton>(this, 1053, tr_view("Einstellungen sichern"));
        auto* load_bg = make<QPushButton>(this, 1016, tr_view("Hintergrundbitmap laden"));
        background_ = make<QCheckBox>(this, 2595, tr_view("Hintergrundbitmap anzeigen"));
        tool_tooltip(this, reset, 40118);
        tool_tooltip(this, reload, 40116);
        tool_tooltip(this, save, 40117);
        for (QWidget* w : {static_cast<QWidget*>(reset), static_cast<QWidget*>(reload),
                           static_cast<QWidget*>(save), static_cast<QWidget*>(load_bg),
                           static_cast<QWidget*>(background_)})
            right->addWidget(w);
        right->addStretch(1);

        connect(reset, &QPushButton::clicked, this, [this] { run(COL_DEFAULTS); });
        connect(reload, &QPushButton::clicked, this, [this] { run(COL_LOAD); });
        // Storing changes nothing on screen, so nothing is repainted.
        connect(save, &QPushButton::clicked, this, [] { gl_colours(COL_SAVE); });
        connect(load_bg, &QPushButton::clicked, this, [this] {
            frame_command(40105);
            sync();
        });
        connect(background_, &QCheckBox::clicked, this, [this] {
            frame_command(40106);
            sync();
        });

        fill_tree();
        connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
            if (!item) return;
            g_colour_row = item->data(0, Qt::UserRole).toInt();
            sync();
        });
        sync();
    }

  private:
    void fill_tree() {
        const QSignalBlocker block(tree_);
        QTreeWidgetItem* chosen = nullptr;
        for (int j = 0; j < 8; ++j) {
            std::string name;
            if (!gl_colours(COL_GROUP_NAME, j, nullptr, &name) || name.empty()) continue;
            auto* top = new QTreeWidgetItem(tree_, {tr_view(name.c_str())});
            top->setData(0, Qt::UserRole, -1 - j);
            if (!chosen && g_colour_row < 0) chosen = top;
            for (int i = 0; i < COLOUR_COUNT; ++i) {
                int values[4] = {};
                std::string row;
                if (gl_colours(COL_ROW_NAME, i, values, &row) < 0 || values[0] != j) continue;
                auto* item = new QTreeWidgetItem(top, {tr_view(row.c_str())});
                item->setData(0, Qt::UserRole, i);
                if (i == g_colour_row) chosen = item;
            }
        }
        if (!chosen) return;
        if (chosen->parent()) chosen->parent()->setExpanded(true);
        chosen->setExpanded(true);
        tree_->setCurrentItem(chosen);
    }

    void run(int op) {
        view_make_current();
        gl_colours(op);
        sync();
    }

    void slider_moved(int i, int pos) {
        if (syncing_ || g_colour_row < 0) return;
        int v[4] = {};
        gl_colours(COL_ROW_VALUES, g_colour_row, v);
        if (i < 4)
            v[i] = pos;
        else
            v[i - 4] = i == 5 ? -pos : pos;
        view_make_current();
        gl_colours(COL_SET_ROW, g_colour_row, v);
        swatch_->set_values(v);
        display_repaint();
    }

    static constexpr int kIds[7] = {1936, 1937, 1938, 1939, 1940, 1941, 1942};

    // Sliders, swatch and texts in line with the selected entry; then a repaint.
    void sync() {
        syncing_ = true;
        int v[4] = {};
        const int flags = g_colour_row >= 0 ? gl_colours(COL_ROW_VALUES, g_colour_row, v) : -1;
        const bool colour = flags > 0;
        const bool light = flags == 0;
        for (int i = 0; i < 7; ++i) {
            const bool shown = i < 3    ? colour
                               : i == 3 ? colour && (flags & COLOUR_OWN_ALPHA) != 0
                                        : light;
            slider_[i]->setVisible(shown);
            caption_[i]->setVisible(shown);
            QLabel* text = findChild<QLabel*>(value_name(kIds[i], i == 3 ? 1946 : 0));
            if (text) text->setVisible(shown);
            const int value = i < 4 ? v[i] : i == 5 ? -v[1] : v[i - 4];
            tool_trackbar_set_pos(slider_[i], text, value);
        }
        swatch_->setVisible(colour);
        swatch_->set_values(v);
        background_->setChecked(g_background_width > 0);
        background_->setEnabled(std::abs(g_background_width) >= 2);
        syncing_ = false;
        display_repaint();
    }

    QTreeWidget* tree_ = nullptr;
    Swatch* swatch_ = nullptr;
    QSlider* slider_[7] = {};
    QLabel* caption_[7] = {};
    QCheckBox* background_ = nullptr;
    bool syncing_ = false;
};

// ---------------------------------------------------------------------------------------------
// 162 "Ausgabe": resolutions, printer quality and margins, and the output commands.

double g_doc_width = 1024, g_bmp_width = 1024;
double g_margin[4] = {2, 2, 2, 2};

void store_output(QLineEdit* field) {
    const QString name = field->objectName();
    if (name == "ctl_1400") g_print_settings[PRINT_DOC_WIDTH] = static_cast<int32_t>(g_doc_width);
    if (name == "ctl_1401") g_print_settings[PRINT_BMP_WIDTH] = static_cast<int32_t>(g_bmp_width);
    for (int i = 0; i < 4; ++i)
        if (name == QString("ctl_%1").arg(2471 + i))
            g_print_settings[PRINT_MARGIN_L + i] = margin_mm_from_cm(g_margin[i]);
}

class OutputPage final : public QWidget {
  public:
    explicit OutputPage(QWidget* parent) : QWidget(parent) {
        QFont bold("MS Sans Serif");
        bold.setStyleHint(QFont::SansSerif);
        bold.setPixelSize(15);
        bold.setBold(true);
        auto* box = new QVBoxLayout(this);

        auto* printer = make<QGroupBox>(this, 2500);
        printer->setTitle(tr_view("Drucker"));
        auto* pgrid = new QGridLayout(printer);
        auto* quality = make<QComboBox>(printer, 2467);
        for (const char* q : {"sehr fein", "fein", "mittel", "grob"}) quality->addItem(tr_view(q));
        quality->setCurrentIndex(print_quality_index(g_print_settings[PRINT_DIVISOR]));
        connect(quality, &QComboBox::currentIndexChanged, this, [](int index) {
            if (index >= 0) g_print_settings[PRINT_DIVISOR] = quality_divisor(index);
        });
        pgrid->addWidget(quality, 0, 0, 1, 3);
        // The margins around a picture of the page.
        auto* sheet = new QFrame(printer);
        sheet->setFrameShape(QFrame::Box);
        sheet->setMinimumSize(60, 70);
        const int cells[4][2] = {{2, 0}, {2, 2}, {1, 1}, {3, 1}};
        for (int i = 0; i < 4; ++i) {
            auto* edit = make<QLineEdit>(printer, 2471 + i);
            edit->setMaximumWidth(50);
            g_margin[i] = margin_cm(g_print_settings[PRINT_MARGIN_L + i]);
            tool_set_number(edit, 1, "%.1f", g_margin[i]);
            tool_watch_number(this, edit, 1, &g_margin[i], 0, 5, store_output);
            pgrid->addWidget(edit, cells[i][0], cells[i][1], Qt::AlignCenter);
        }
        pgrid->addWidget(sheet, 2, 1);
        auto* buttons = new QHBoxLayout;
        add_command(printer, buttons, 2470, "▯", 40277, 40063);
        add_command(printer, buttons, 2477, "▭", 40278, 40064);
        pgrid->addLayout(buttons, 4, 0, 1, 3);
        box->addWidget(printer);

        auto* doc = make<QGroupBox>(this, 2501);
        doc->setTitle(tr_view("Ergebnisdokument"));
        auto* drow = new QHBoxLayout(doc);
        add_width(doc, drow, 1400, &g_doc_width, PRINT_DOC_WIDTH);
        add_command(doc, drow, 2478, "↻", 40280, 40065);
        add_command(doc, drow, 2475, "▤", 40279, 40066);
        box->addWidget(doc);

        auto* bmp = make<QGroupBox>(this, 2502);
        bmp->setTitle(tr_view("Bitmapdatei"));
        auto* brow = new QHBoxLayout(bmp);
        add_width(bmp, brow, 1401, &g_bmp_width, PRINT_BMP_WIDTH);
        add_command(bmp, brow, 2476, "▦", 40281, 40062);
        box->addWidget(bmp);
        box->addStretch(1);
        // Only the titles are bold: the controls inside get the plain font back explicitly.
        QFont plain = QApplication::font();
        plain.setBold(false);
        plain.setPointSizeF(plain.pointSizeF());
        for (QGroupBox* g : {printer, doc, bmp}) {
            g->setFont(bold);
            for (QWidget* child : g->findChildren<QWidget*>()) child->setFont(plain);
        }
    }

  private:
    void add_width(QWidget* group, QHBoxLayout* row, int id, double* value, int index) {
        auto* edit = make<QLineEdit>(group, id);
        *value = RANGE_PRINT_WIDTH.clamp(g_print_settings[index]);
        tool_set_number(edit, 1, "%.0f", *value);
        tool_watch_number(this, edit, 0, value, RANGE_PRINT_WIDTH.min, RANGE_PRINT_WIDTH.max,
                          store_output);
        row->addWidget(edit);
        row->addWidget(new QLabel(tr_view(" Pixel"), group));
    }
    void add_command(QWidget* group, QHBoxLayout* row, int id, const char* symbol, int tip,
                     int command) {
        auto* b = make<QPushButton>(group, id, QString::fromUtf8(symbol));
        tool_tooltip(this, b, tip);
        connect(b, &QPushButton::clicked, this, [command] { frame_command(command); });
        row->addWidget(b);
    }
};

QWidget* create_page(int tab, QWidget* parent) {
    switch (tab) {
        case 0:
            return new ViewsPage(parent);
        case 1:
            return new DetailsPage(parent);
        case 2:
            return new LabelsPage(parent);
        case 3:
            return new GroupsTab(parent);
        case 4:
            return new OptionsPage(parent);
        case 5:
            return new ColoursPage(parent);
        default:
            return new OutputPage(parent);
    }
}

}  // namespace

DisplayDialog::DisplayDialog(QWidget* parent, int param) : ModelessDialog(parent, WP_AUX_X) {
    setObjectName("dlg_view_params");
    setWindowTitle(tr_view(" Anzeigeparameter"));
    display_clamp_settings(g_print_settings.data(), scene_size_settings());
    if (param > 0 && param <= 7) g_remembered_tab = param - 1;
    auto* box = new QVBoxLayout(this);
    tabs_ = new QTabBar(this);
    tabs_->setObjectName("ctl_1073");
    for (const TabInfo& t : kTabs) tabs_->addTab(tr_view(t.text));
    tabs_->setUsesScrollButtons(false);  // all seven tabs always in sight
    tabs_->setCurrentIndex(g_remembered_tab);
    box->addWidget(tabs_);
    host_ = new QVBoxLayout;
    box->addLayout(host_, 1);
    show_selected_tab();
    connect(tabs_, &QTabBar::currentChanged, this, [this] { show_selected_tab(); });
    resize(430, 420);
}

DisplayDialog::~DisplayDialog() {
    tool_take_numbers(page_);
    delete page_;
}

void DisplayDialog::choose_tab(int index) {
    tabs_->setCurrentIndex(index);
}

void DisplayDialog::show_selected_tab() {
    g_remembered_tab = std::clamp(tabs_->currentIndex(), 0, 6);
    if (g_remembered_tab == shown_ && page_) return;
    // A number typed on the page and not left counts as it stands.
    tool_take_numbers(page_);
    delete page_;
    shown_ = g_remembered_tab;
    page_ = create_page(shown_, this);
    host_->addWidget(page_);
    page_->show();
}

void DisplayDialog::reject() {
    tool_take_numbers(page_);
    delete page_;
    shown_ = -1;
    ModelessDialog::reject();
}

void DisplayDialog::on_pick(int number, int kind, int modifier) {
    if (auto* c = dynamic_cast<ViewClient*>(page_.data())) c->on_pick(number, kind, modifier);
}
void DisplayDialog::on_refresh() {
    if (auto* c = dynamic_cast<ViewClient*>(page_.data())) c->on_refresh();
}
void DisplayDialog::on_group_changed(int code) {
    if (auto* c = dynamic_cast<ViewClient*>(page_.data())) c->on_group_changed(code);
}
void DisplayDialog::on_reread() {
    if (auto* c = dynamic_cast<ViewClient*>(page_.data())) c->on_reread();
}

void DisplayDialog::moveEvent(QMoveEvent* event) {
    ModelessDialog::moveEvent(event);
    if (isVisible()) display_repaint();
}

bool DisplayDialog::event(QEvent* event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
        tool_help(this, display_help_topic(shown_));
        return true;
    }
    return ModelessDialog::event(event);
}

int display_remembered_tab() {
    return g_remembered_tab;
}

void display_open(int param) {
    close_display();
    open_dialog(g_view_dlg, new DisplayDialog(frame_main_window(), param));
}

const char* display_help_topic(int index) {
    return index >= 0 && index < 7 ? kTabs[index].help : nullptr;
}

}  // namespace rumo
