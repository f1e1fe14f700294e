// Dialog 177.
#include "generators/ui/yoke_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "engine/combinations.h"
#include "frame/toolbox/dialog_toolbox.h"
#include "generators/gen_texts.h"
#include "generators/ui/gen_number_field.h"
#include "generators/ui/live_gen_services.h"
#include "generators/yoke_build.h"
#include "generators/yoke_pictures.h"
#include "generators/yoke_report.h"
#include "platform/text/c_format.h"
#include "platform/text/cp1252.h"
#include "store/material_db.h"

namespace rumo {

namespace {

// Runs the yoke dialog from loading its values to generating the structure. The constructor reads
// the parameter file and the catalogue, builds the controls and fills them through
// read_catalogue() and show_loads(). Edits write into p_ or into double members that callbacks
// copy on; a changed type or rule goes through read_catalogue() to show_rule(), a list command
// through list_command() to show_loads(). These share the flag filling_, which keeps signal
// handlers quiet while code sets the controls. ok() checks the input, generates, writes the report
// and saves the parameters; the destructor stores p_ and list_ for the run.
QString tr_yoke(const char* german) {
    return QString::fromStdString(gen_translate(german));
}

QString from_bytes(const std::string& bytes) {
    return QString::fromStdString(cp1252_to_utf8(bytes));
}

// The inverse of from_bytes(), cut to max bytes. Windows-1252 uses one byte per character, so the
// cut cannot split one as it could in UTF-8.
std::string to_bytes(const QString& text, size_t max) {
    return utf8_to_cp1252(text.toStdString()).substr(0, max);
}

QPixmap picture(int id) {
    const YokePicture p = yoke_picture(id);
    // The line length is passed explicitly because QImage otherwise expects lines aligned to 32
    // bits, which would skew a picture whose width is not a multiple of 4.
    const QImage image(p.grey.data(), p.width, p.height, p.width, QImage::Format_Grayscale8);
    // image only borrows the bytes of p, which ends with this function, so the pixmap is made from
    // a deep copy.
    return QPixmap::fromImage(image.copy());
}

QLabel* named_label(QWidget* parent, int id, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString("ctl_%1").arg(id));
    return label;
}

// Button bitmaps 330..335: arrows up and down, insert, append, delete one and delete all.
QIcon list_icon(int id) {
    QPixmap pixmap(18, 18);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(30, 30, 30), 1.5));
    const auto lines = [&p](int n, int y0) {
        for (int i = 0; i < n; ++i) p.drawLine(3, y0 + 4 * i, 15, y0 + 4 * i);
    };
    switch (id) {
        case 330: {
            const QPointF up[] = {{9, 3}, {3, 11}, {15, 11}};
            p.setBrush(QColor(0, 90, 180));
            p.drawPolygon(up, 3);
            break;
        }
        case 331: {
            const QPointF down[] = {{9, 15}, {3, 7}, {15, 7}};
            p.setBrush(QColor(0, 90, 180));
            p.drawPolygon(down, 3);
            break;
        }
        case 334:  // insert: a line pushed in between
            lines(2, 4);
            p.setPen(QPen(QColor(0, 130, 0), 2));
            p.drawLine(3, 14, 15, 14);
            break;
        case 333:  // append: a line below the others
            lines(3, 3);
            p.setPen(QPen(QColor(0, 130, 0), 2));
            p.drawLine(9, 12, 9, 17);
            p.drawLine(6, 15, 12, 15);
            break;
        case 335:  // delete one
            lines(3, 4);
            p.setPen(QPen(QColor(200, 0, 0), 2));
            p.drawLine(4, 6, 14, 12);
            break;
        default:  // 332: delete all
            lines(3, 4);
            p.setPen(QPen(QColor(200, 0, 0), 2));
            p.drawLine(3, 3, 15, 15);
            p.drawLine(15, 3, 3, 15);
    }
    return QIcon(pixmap);
}

// Prefers the first value of the catalogue entry for the chosen type and length. If there is none,
// the first integer read from the length text counts, and 0 if that fails too. The check in
// loads_fit_the_yoke() and the filter in write_report() both use it, so they measure against the
// same length.
int length_mm(const YokeCatalogue& c, const YokeParams& p) {
    const YokeType* t = yoke_find_type(c, p.type_name);
    const YokeLength* l = t ? yoke_find_length(*t, p.length_text) : nullptr;
    if (l && !l->values.empty()) return l->values[0];
    int v = 0;
    return YokeScanner(p.length_text).next_int(v) ? v : 0;
}

}  // namespace

YokeParams& yoke_params() {
    static YokeParams p;
    return p;
}

YokeLoadList& yoke_loads() {
    static YokeLoadList l;
    return l;
}

int dlg_yoke(QWidget* owner) {
    YokeDialog dialog(owner);
    return dialog.exec();
}

// Creates an edit whose accepted input goes to value, which must therefore outlive it. The fields
// are not filled here: the constructor, show_rule() and show_loads() write the numbers.
QLineEdit* YokeDialog::number(int id, int decimals, double min, double max, double* value,
                              std::function<void()> changed) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QString("ctl_%1").arg(id));
    e->setAlignment(Qt::AlignRight);
    // Wide enough for the longest number, a negative one with five decimals and an exponent, as
    // the fields 2674 and 2675 show it.
    e->setFixedWidth(e->fontMetrics().horizontalAdvance("-1.00000e+15") + 16);
    std::function<void(QLineEdit*)> on_change;
    // Without a callback an empty function is passed on. Wrapping it in the lambda would hide that
    // it is empty, and calling it would throw.
    if (changed) on_change = [changed = std::move(changed)](QLineEdit*) { changed(); };
    gen_watch_number(e, decimals, value, min, max, std::move(on_change));
    return e;
}

// Works in a fixed order: the data are loaded, the controls are built from them, the values are
// set under filling_, and read_catalogue() and show_loads() fill the rest at the end.
YokeDialog::YokeDialog(QWidget* owner, GenServices* services)
    : QDialog(owner), services_(services), p_(yoke_params()) {
    if (!services_) {
        own_services_ = std::make_unique<LiveGenServices>(this);
        services_ = own_services_.get();
    }
    setObjectName("dlg_177");
    setWindowTitle(tr_yoke(" QBN Generierung: TA=Tragjoch alt, TN=Tragjoch neu,  AJ=Abfangjoch"));

    // The design code, limited to the codes there are.
    SystemRecord header = services_->header();
    // norm_value(-1) gives the upper bound: if it were 6, a stored 9 would become 5. The limited
    // number goes back into the header, so that write_report(), which reads it from there, uses
    // the same code as the texts of this dialog.
    code_ = std::clamp(header.superposition, 0, norm_value(-1) - 1);
    if (code_ != header.superposition) {
        header.superposition = code_;
        services_->set_header(header);
    }

    // The position's parameters; what the file held that the dialog cannot is said once.
    const YokeParamsRead read = yoke_params_load(yoke_params_path(), p_);
    // The loads come from the parameter file and not from yoke_loads(). cur is 0 even for an empty
    // list, so code that uses it as an index has to test for an empty list first.
    list_.loads = read.loads;
    list_.cur = 0;
    std::string error;
    // A catalogue that fails to load is reported and the dialog still opens. ok() refuses to
    // generate as long as there is no type.
    if (!yoke_catalogue_load(yoke_catalogue_path(), catalogue_, error)) services_->message(error);
    std::string notes;
    // Joins the notes with line breaks so that one message shows them all.
    for (const std::string& n : read.notes) notes += (notes.empty() ? "" : "\n") + n;
    if (!notes.empty()) services_->message(notes);
    // Has to come before the steel list is filled below; the destructor makes the matching call
    // with 0.
    matdb_open(1);

    QFont bold = font();
    bold.setBold(true);
    auto* layout = new QVBoxLayout(this);
    auto* notice = named_label(this, 2530,
                               tr_yoke("Der Generator darf nur für Aufträge der QBN verwendet "
                                       "werden!"));
    notice->setFont(bold);
    layout->addWidget(notice);

    // Type, length and steel.
    auto* choice = new QGridLayout;
    choice->addWidget(named_label(this, 2501, tr_yoke("Jochtyp ")), 0, 0);
    types_ = new QComboBox(this);
    types_->setObjectName("ctl_2301");
    choice->addWidget(types_, 0, 1);
    choice->addWidget(named_label(this, 2502, tr_yoke("Länge [mm] ")), 0, 2);
    lengths_ = new QComboBox(this);
    lengths_->setObjectName("ctl_2302");
    choice->addWidget(lengths_, 0, 3);
    // The material key is one above the header's norm, so norm 0 gives key 1. ok() computes it the
    // same way and must agree, or it would look up the steel under another key than the list
    // shows.
    const int steel_key = header.norm + 1;
    auto* steel_label = named_label(
        this, 2500,
        QString::fromStdString(format_c(" %s (%s)", gen_translate("Stahl").c_str(),
                                        cp1252_to_utf8(matkind_text(steel_key, 3)).c_str())));
    steel_label->setFont(bold);
    choice->addWidget(steel_label, 0, 4);
    steels_ = new QComboBox(this);
    steels_->setObjectName("ctl_2300");
    choice->addWidget(steels_, 0, 5);
    layout->addLayout(choice);

    std::vector<std::string> steel_names;
    matdb_fill_list(steel_key, steel_names);
    for (const std::string& n : steel_names) steels_->addItem(QString::fromStdString(n));
    MateRecord probe;
    // A stored steel for which matdb_get() returns 0 and which the list lacks is appended, so it
    // stays selected instead of giving way to the first entry. ok() takes only a return value of 1
    // as found.
    if (!p_.steel_name.empty() &&
        matdb_get(steel_key, p_.steel_name.c_str(), nullptr, probe) == 0 &&
        steels_->findText(from_bytes(p_.steel_name)) < 0)
        steels_->addItem(from_bytes(p_.steel_name));
    // An empty name (no parameter file yet) selects the list's first steel.
    steels_->setCurrentIndex(std::max(0, steels_->findText(from_bytes(p_.steel_name))));

    for (const YokeType& t : catalogue_.types) types_->addItem(from_bytes(t.name));
    int type_index = 0;
    // The first type with the stored name wins; without a match the first type stays selected. The
    // handler of types_ is connected only near the end, so selecting here starts nothing.
    for (int i = 0; i < static_cast<int>(catalogue_.types.size()); ++i)
        if (yoke_same_text(catalogue_.types[static_cast<size_t>(i)].name, p_.type_name)) {
            type_index = i;
            break;
        }
    types_->setCurrentIndex(type_index);

    // Pictures of the yoke kinds.
    auto* pictures = new QHBoxLayout;
    // All three pictures are created at once; read_catalogue() then shows the one that fits the
    // start of the type name.
    const std::pair<int, int> side[] = {
        {2363, YOKE_PICTURE_OLD}, {2366, YOKE_PICTURE_NEW}, {2364, YOKE_PICTURE_CATCHING}};
    for (const auto& [ctl, id] : side) {
        auto* l = named_label(this, ctl, QString());
        l->setPixmap(picture(id));
        pictures->addWidget(l);
    }
    layout->addLayout(pictures);

    // Bearings, factors, line loads.
    auto* middle = new QHBoxLayout;
    auto* bearings = new QGroupBox(tr_yoke(" Lager"), this);
    auto* b = new QGridLayout(bearings);
    // The fields need a double to write to, while the parameters take whole millimetres. The
    // callbacks convert with gen_whole_count() after each change.
    ex_left_ = p_.ex_left;
    ex_right_ = p_.ex_right;
    b->addWidget(new QLabel("exl [mm]", this), 0, 0);
    b->addWidget(
        number(2338, 0, 0, 40000, &ex_left_, [this] { p_.ex_left = gen_whole_count(ex_left_); }), 0,
        1);
    b->addWidget(new QLabel("exr [mm]", this), 1, 0);
    b->addWidget(
        number(2339, 0, 0, 40000, &ex_right_, [this] { p_.ex_right = gen_whole_count(ex_right_); }),
        1, 1);
    b->addWidget(new QLabel("Cxl [kN/m]", this), 2, 0);
    b->addWidget(number(2675, -5, -1, 1e15, &p_.c_left), 2, 1);
    b->addWidget(new QLabel("Cxr [kN/m]", this), 3, 0);
    b->addWidget(number(2674, -5, -1, 1e15, &p_.c_right), 3, 1);
    b->addWidget(named_label(this, 2503, tr_yoke(" S/R.pl falls S/R.el > ")), 4, 0);
    auto* plastic = number(2352, 1, 0.2, 10, &p_.plastic_limit);
    plastic->setToolTip(
        tr_yoke("Ausnutzung aus Sigma und/oder Tau,\nab der plastisch "
                "nachgewiesen wird"));
    // The label can be found by name already, because named_label() made it a child of the dialog.
    findChild<QLabel*>("ctl_2503")->setToolTip(plastic->toolTip());
    b->addWidget(plastic, 4, 1);
    middle->addWidget(bearings);

    auto* factors = new QGroupBox(tr_yoke(" Lastfaktoren"), this);
    auto* f = new QGridLayout(factors);
    const QString code_name = QString::fromStdString(norm_name(code_ + 100));
    // The index is the factor_mode itself. Modes 1 and 3 both name the design code, and mode 3
    // also forms actions.
    const QString mode_texts[4] = {
        tr_yoke("nach AB-EBV"), QString("%1 %2").arg(tr_yoke("nach"), code_name),
        tr_yoke("frei eingeben"),
        QString("%1 %2 (%3)").arg(tr_yoke("nach"), code_name, tr_yoke("Einwirkungen bilden"))};
    for (int i = 0; i < 4; ++i) {
        modes_[i] = new QRadioButton(mode_texts[i], this);
        modes_[i]->setObjectName(QString("ctl_%1").arg(2346 + i));
        f->addWidget(modes_[i], i, 0, 1, 2);
        // toggled also fires for the button that goes off, which is ignored. The chosen mode is
        // stored first, since read_catalogue(3) applies the rule from p_.
        connect(modes_[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (!on || filling_) return;
            p_.factor_mode = i;
            read_catalogue(3);
        });
    }
    extra_ = new QCheckBox(tr_yoke("Lastfälle (1) + (2) zusätzlich mit Faktor 1.0"), this);
    extra_->setObjectName("ctl_1200");
    f->addWidget(extra_, 4, 0, 1, 2);
    // Needs no filling_ test: show_rule() sets the box from the same value, so the handler only
    // writes back what is there.
    connect(extra_, &QCheckBox::toggled, this, [this](bool on) { p_.extra_unit_cases = on; });
    f->addWidget(named_label(this, 2510, tr_yoke("Höhe über NN")), 5, 0);
    auto* height = new QHBoxLayout;
    // The site height enters the rule, so a change recomputes factors and line loads.
    height->addWidget(number(1410, 0, 0, 5000, &p_.site_height, [this] { read_catalogue(3); }));
    height->addWidget(named_label(this, 2511, "m"));
    f->addLayout(height, 5, 1);
    const char* factor_labels[YOKE_FACTORS] = {
        "(1) Eigengewicht", "(2) ständige Last", "Schnee leitend",  "Wind leitend",
        "(8) Ausnahmelast", "Schnee begleitend", "Wind begleitend", "(9) Err.+Instandh."};
    // Factor i lives in field 1400 + i and in load_factors[i]; show_rule() relies on the same
    // numbering.
    for (int i = 0; i < YOKE_FACTORS; ++i) {
        f->addWidget(new QLabel(tr_yoke(factor_labels[i]), this), i, 2);
        f->addWidget(number(1400 + i, 2, 0, 10, &p_.load_factors[static_cast<size_t>(i)]), i, 3);
    }
    middle->addWidget(factors);

    auto* uniform = new QGroupBox(tr_yoke(" Gleichlasten [kN/m]"), this);
    auto* u = new QGridLayout(uniform);
    const char* snow_texts[2] = {"0.90 kN/m²", "1.25 kN/m²"};
    u->addWidget(new QLabel(tr_yoke("Schnee"), this), 0, 0);
    for (int i = 0; i < 2; ++i) {
        snow_[i] = new QRadioButton(snow_texts[i], this);
        snow_[i]->setObjectName(QString("ctl_%1").arg(1310 + i));
        u->addWidget(snow_[i], 0, 1 + i);
        connect(snow_[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (!on || filling_) return;
            p_.snow_choice = i;
            read_catalogue(3);
        });
    }
    const char* wind_texts[3] = {"0.90 kN/m²", "1.10 kN/m²", "1.30 kN/m²"};
    u->addWidget(new QLabel(tr_yoke("Wind"), this), 1, 0);
    for (int i = 0; i < 3; ++i) {
        wind_[i] = new QRadioButton(wind_texts[i], this);
        wind_[i]->setObjectName(QString("ctl_%1").arg(1320 + i));
        u->addWidget(wind_[i], 1, 1 + i);
        connect(wind_[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (!on || filling_) return;
            p_.wind_choice = i;
            read_catalogue(3);
        });
    }
    // Snow and wind buttons end up in the same box, where Qt would treat all five as one choice.
    // The two groups let one of each be checked.
    auto* snow_group = new QButtonGroup(this);
    for (QRadioButton* r : snow_) snow_group->addButton(r);
    auto* wind_group = new QButtonGroup(this);
    for (QRadioButton* r : wind_) wind_group->addButton(r);
    // Repeats the sum line of show_rule() for typed wind loads. The label 2354 is created further
    // down, which is fine because the lambda runs only after an edit.
    const auto show_sum = [this] {
        findChild<QLabel*>("ctl_2354")
            ->setText(QString::fromStdString(
                format_c("%.3lf ", p_.wind_line_load_1 + p_.wind_line_load_2)));
    };
    u->addWidget(new QLabel("s", this), 2, 0);
    u->addWidget(number(2351, 3, 0, 10, &p_.snow_line_load), 2, 1);
    u->addWidget(new QLabel(tr_yoke("w1 Ebene 1"), this), 3, 0);
    u->addWidget(number(2342, 3, 0, 10, &p_.wind_line_load_1, show_sum), 3, 1);
    u->addWidget(new QLabel(tr_yoke("w2 Ebene 2"), this), 4, 0);
    u->addWidget(number(2343, 3, 0, 10, &p_.wind_line_load_2, show_sum), 4, 1);
    u->addWidget(new QLabel("w1 + w2", this), 5, 0);
    u->addWidget(named_label(this, 2354, QString()), 5, 1);
    middle->addWidget(uniform);
    layout->addLayout(middle);

    // Single loads.
    auto* singles = new QGroupBox(tr_yoke(" Einzellasten"), this);
    auto* s = new QGridLayout(singles);
    auto* sort_case = new QPushButton(tr_yoke("Lastfall"), this);
    sort_case->setObjectName("ctl_1600");
    sort_case->setToolTip(tr_yoke("Sortiere nach\nLastfällen"));
    auto* sort_ex = new QPushButton(tr_yoke("ex [mm] "), this);
    sort_ex->setObjectName("ctl_1601");
    sort_ex->setToolTip(tr_yoke("Sortiere nach\nAbständen ex"));
    auto* heads = new QHBoxLayout;
    heads->addWidget(new QLabel(tr_yoke("Nr."), this));
    heads->addWidget(sort_case);
    heads->addWidget(sort_ex);
    s->addLayout(heads, 0, 0);
    list_box_ = new QListWidget(this);
    list_box_->setObjectName("ctl_2357");
    list_box_->setMinimumWidth(
        list_box_->fontMetrics().horizontalAdvance("1000  9 Err.+Instandhaltung   -40000") + 40);
    s->addWidget(list_box_, 1, 0, 6, 1);
    // op is the list operation behind the button. The button that deletes all loads has none here,
    // because it has to ask before it calls yoke_list_clear().
    struct ButtonDef {
        int id, icon;
        const char* tip;
        void (*op)(YokeLoadList&);
    };
    const ButtonDef defs[] = {{2593, 330, "Last in Liste nach\noben verschieben", yoke_list_up},
                              {2594, 331, "Last in Liste nach\nunten verschieben", yoke_list_down},
                              {2359, 334, "Last einfügen", yoke_list_insert},
                              {2592, 333, "Last anfügen", yoke_list_append},
                              {2360, 335, "Last löschen", yoke_list_remove},
                              {2367, 332, "Alle Lasten löschen", nullptr}};
    auto* buttons = new QVBoxLayout;
    for (const ButtonDef& d : defs) {
        auto* button = new QPushButton(list_icon(d.icon), QString(), this);
        button->setObjectName(QString("ctl_%1").arg(d.id));
        button->setToolTip(tr_yoke(d.tip));
        button->setAutoDefault(false);
        buttons->addWidget(button);
        if (d.op) {
            // Copies the function pointer into the lambda, as defs is a local array that ends with
            // the constructor.
            connect(button, &QPushButton::clicked, this, [this, op = d.op] { list_command(op); });
        } else {
            connect(button, &QPushButton::clicked, this, [this] {
                if (services_->ask(gen_translate("Wollen Sie wirklich alle Lasten löschen?")))
                    list_command(yoke_list_clear);
            });
        }
    }
    s->addLayout(buttons, 1, 1, 6, 1);
    connect(sort_case, &QPushButton::clicked, this,
            [this] { list_command(yoke_list_sort_by_case); });
    connect(sort_ex, &QPushButton::clicked, this, [this] { list_command(yoke_list_sort_by_ex); });
    // Ignores the changes made while show_loads() rebuilds the list, and row -1, which stands for
    // no selection. Mode 2 then updates the fields and leaves the list as it is.
    connect(list_box_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (filling_ || row < 0) return;
        list_.cur = row;
        show_loads(2);
    });

    s->addWidget(named_label(this, 2520, QString()), 0, 2);
    cases_ = new QComboBox(this);
    cases_->setObjectName("ctl_2296");
    for (const char* t : kYokeLoadCaseTexts) cases_->addItem(tr_yoke(t));
    s->addWidget(cases_, 0, 3, 1, 2);
    // The position in the box is the load_case number. Mode 3 rewrites only the line of the
    // current load.
    connect(cases_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (filling_ || list_.loads.empty() || i < 0) return;
        list_.loads[static_cast<size_t>(list_.cur)].load_case = i;
        show_loads(3);
    });
    auto* points = new QHBoxLayout;
    auto* point_group = new QButtonGroup(this);
    for (int i = 0; i < 4; ++i) {
        points_[i] = new QRadioButton(QString::number(i + 1), this);
        points_[i]->setObjectName(QString("ctl_%1").arg(1301 + i));
        point_group->addButton(points_[i]);
        points->addWidget(points_[i]);
        connect(points_[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on && !filling_ && !list_.loads.empty())
                list_.loads[static_cast<size_t>(list_.cur)].point = i;
        });
    }
    s->addLayout(points, 1, 2, 1, 3);
    auto* section_pictures = new QHBoxLayout;
    for (const auto& [ctl, id] :
         {std::pair{2362, YOKE_PICTURE_SECTION}, std::pair{2365, YOKE_PICTURE_CATCHING_SECTION}}) {
        auto* l = named_label(this, ctl, QString());
        l->setPixmap(picture(id));
        section_pictures->addWidget(l);
    }
    s->addLayout(section_pictures, 2, 2, 1, 3);
    // Builds a field of the current load. The edit writes into a double member, and store copies
    // it into the load at list_.cur, so one set of fields serves every load. Only a changed ex
    // redraws the list line; the other values leave it alone.
    const auto load_field = [this](int id, int decimals, double min, double max, double* value,
                                   auto store) {
        return number(id, decimals, min, max, value, [this, value, store] {
            if (list_.loads.empty()) return;
            store(list_.loads[static_cast<size_t>(list_.cur)], *value);
            if (value == &load_ex_) show_loads(3);
        });
    };
    s->addWidget(new QLabel(tr_yoke("Abstand ex [mm]"), this), 3, 2);
    s->addWidget(load_field(2368, 0, 0, 40000, &load_ex_,
                            [](YokeLoad& l, double v) { l.ex = gen_whole_count(v); }),
                 3, 3);
    s->addWidget(new QLabel("ez [mm]", this), 4, 2);
    s->addWidget(load_field(2372, 0, 0, 5000, &load_ez_,
                            [](YokeLoad& l, double v) { l.ez = gen_whole_count(v); }),
                 4, 3);
    auto* forces = new QHBoxLayout;
    forces->addWidget(new QLabel("Fx, Fy, Fz [kN]", this));
    QLineEdit* const force_fields[] = {
        load_field(2369, 3, -1000, 1000, &load_fx_, [](YokeLoad& l, double v) { l.fx = v; }),
        load_field(2370, 3, -1000, 1000, &load_fy_, [](YokeLoad& l, double v) { l.fy = v; }),
        load_field(2371, 3, -1000, 1000, &load_fz_, [](YokeLoad& l, double v) { l.fz = v; })};
    const char* const force_names[] = {"Fx [kN]", "Fy [kN]", "Fz [kN]"};
    // The three force fields share one label, so each gets a name of its own.
    for (int i = 0; i < 3; ++i) {
        forces->addWidget(force_fields[i]);
        gen_set_field_name(force_fields[i], force_names[i]);
    }
    s->addLayout(forces, 5, 2, 1, 3);
    layout->addWidget(singles);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    auto* ok_button = new QPushButton(tr_yoke("OK"), this);
    ok_button->setObjectName("ctl_1");
    ok_button->setAutoDefault(false);
    auto* report = new QPushButton(tr_yoke("Protokoll"), this);
    report->setObjectName("ctl_1011");
    report->setAutoDefault(false);
    bottom->addWidget(report);
    connect(report, &QPushButton::clicked, this, [this] { write_report(1); });
    auto* cancel = new QPushButton(tr_yoke("Abbrechen"), this);
    cancel->setObjectName("ctl_2");
    cancel->setAutoDefault(false);
    bottom->addWidget(ok_button);
    bottom->addWidget(cancel);
    layout->addLayout(bottom);
    connect(ok_button, &QPushButton::clicked, this, [this] { ok(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, [this] { tool_help(this, "/para_QBN.htm"); });

    // Without the flag, checking the mode's button would call read_catalogue(3) before the type
    // and its line loads are known.
    filling_ = true;
    modes_[std::clamp(p_.factor_mode, 0, 3)]->setChecked(true);
    // These six fields are filled by hand because show_rule() and show_loads() do not write them.
    tool_set_number(findChild<QLineEdit*>("ctl_1410"), 1, "%.0lf", p_.site_height);
    tool_set_number(findChild<QLineEdit*>("ctl_2338"), 1, "%.0lf", ex_left_);
    tool_set_number(findChild<QLineEdit*>("ctl_2339"), 1, "%.0lf", ex_right_);
    tool_set_number(findChild<QLineEdit*>("ctl_2675"), 1, "%.5e", p_.c_left);
    tool_set_number(findChild<QLineEdit*>("ctl_2674"), 1, "%.5e", p_.c_right);
    tool_set_number(findChild<QLineEdit*>("ctl_2352"), 1, "%.1lf", p_.plastic_limit);
    filling_ = false;
    connect(types_, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_) read_catalogue(1);
    });
    // Mode 1 reads the selected type, fills the lengths and applies the rule; mode 1 of
    // show_loads() then builds the list. Until these calls the length box, the factors and the
    // load fields are empty.
    read_catalogue(1);
    show_loads(1);
}

// The length and steel boxes have no change handler, so take_choices() must fetch them before p_
// is stored. This happens after cancelling too, whereas the parameter file is written in ok().
YokeDialog::~YokeDialog() {
    take_choices();
    yoke_params() = p_;
    yoke_loads() = list_;
    matdb_open(0);
}

// The texts are cut to YOKE_TEXT_MAX bytes. ok() checks the uncut steel name separately, so that a
// shortened name does not pass for another steel.
void YokeDialog::take_choices() {
    p_.type_name = to_bytes(types_->currentText(), YOKE_TEXT_MAX);
    p_.length_text = to_bytes(lengths_->currentText(), YOKE_TEXT_MAX);
    p_.steel_name = to_bytes(steels_->currentText(), YOKE_TEXT_MAX);
}

// Mode 1 follows a change of type, mode 3 a change of the rule alone; other modes do nothing.
// filling_ is set to false at the end and not to its former value, so a caller that still needs
// the guard has to set it again.
void YokeDialog::read_catalogue(int mode) {
    if (mode != 1 && mode != 3) return;
    filling_ = true;
    if (mode == 1) {
        p_.type_name = to_bytes(types_->currentText(), YOKE_TEXT_MAX);
        lengths_->clear();
        const YokeType* t = yoke_find_type(catalogue_, p_.type_name);
        // Cleared first, so an unknown type does not keep the line loads of the one before. The
        // loop below stops at the shorter of the two arrays.
        line_loads_ = {};
        if (t) {
            for (size_t i = 0; i < line_loads_.p.size() && i < t->p.size(); ++i)
                line_loads_.p[i] = t->p[i];
            for (const std::string& l : yoke_length_texts(*t)) lengths_->addItem(from_bytes(l));
        }
        // The length last stored in p_ is selected again if the new type offers it, otherwise the
        // first one. p_ then takes what is really selected, which is an empty text when the type
        // has no lengths.
        int at = 0;
        for (int i = 0; i < lengths_->count(); ++i)
            if (yoke_same_text(to_bytes(lengths_->itemText(i), 255), p_.length_text)) {
                at = i;
                break;
            }
        lengths_->setCurrentIndex(at);
        p_.length_text = to_bytes(lengths_->currentText(), YOKE_TEXT_MAX);
        const std::string& n = p_.type_name;
        // rfind with position 0 tests only the start of the name. A name starting with "TN" shows
        // picture 2366 and, through "T", the section 2362; one starting with "AJ" shows 2364 and
        // 2365.
        const auto starts = [&n](const char* s) { return n.rfind(s, 0) == 0; };
        findChild<QWidget*>("ctl_2366")->setVisible(starts("TN"));
        findChild<QWidget*>("ctl_2363")->setVisible(starts("TA"));
        findChild<QWidget*>("ctl_2364")->setVisible(starts("AJ"));
        findChild<QWidget*>("ctl_2362")->setVisible(starts("T"));
        findChild<QWidget*>("ctl_2365")->setVisible(starts("A"));
        // For types starting with "T" the field for ez can be read but not typed into.
        findChild<QLineEdit*>("ctl_2372")->setReadOnly(starts("T"));
    }
    // Computes into p_ what the mode and the choices prescribe; show_rule() only displays p_, so
    // it has to come after.
    yoke_apply_rule(p_, line_loads_);
    show_rule();
    filling_ = false;
}

// Relies on the caller having set filling_. Checking a snow or wind button would otherwise run its
// handler, which calls read_catalogue() again.
void YokeDialog::show_rule() {
    const YokeView v = yoke_view(p_.factor_mode);
    extra_->setChecked(p_.extra_unit_cases != 0);
    extra_->setVisible(v.extra_box_visible);
    snow_[std::clamp(p_.snow_choice, 0, 1)]->setChecked(true);
    wind_[std::clamp(p_.wind_choice, 0, 2)]->setChecked(true);
    for (QRadioButton* r : snow_) r->setVisible(v.rule_radios_visible);
    for (QRadioButton* r : wind_) r->setVisible(v.rule_radios_visible);
    for (int i = 0; i < YOKE_FACTORS; ++i) {
        auto* e = findChild<QLineEdit*>(QString("ctl_%1").arg(1400 + i));
        tool_set_number(e, v.factors_shown ? 1 : 0, "%.2lf",
                        p_.load_factors[static_cast<size_t>(i)]);
        // Factor 4, the exceptional load, can be typed in whatever the mode; the others only when
        // the view allows it.
        e->setReadOnly(!(v.factors_editable || i == 4));
    }
    const std::pair<int, double> loads[] = {
        {2351, p_.snow_line_load}, {2342, p_.wind_line_load_1}, {2343, p_.wind_line_load_2}};
    for (const auto& [id, value] : loads) {
        auto* e = findChild<QLineEdit*>(QString("ctl_%1").arg(id));
        tool_set_number(e, 1, "%.3lf", value);
        e->setReadOnly(!v.loads_editable);
    }
    findChild<QLabel*>("ctl_2354")
        ->setText(
            QString::fromStdString(format_c("%.3lf ", p_.wind_line_load_1 + p_.wind_line_load_2)));
    // Label, field and unit of the height form one group and are shown or hidden together.
    for (int id : {2510, 1410, 2511})
        findChild<QWidget*>(QString("ctl_%1").arg(id))->setVisible(v.height_visible);
}

// Modes 0 and 1 rebuild the list and fill the fields, mode 2 fills only the fields, and mode 3
// rewrites only the current line. Like read_catalogue() it leaves filling_ false.
void YokeDialog::show_loads(int mode) {
    const bool any = !list_.loads.empty();
    // A list command may have shortened the list: with cur at 2 and two loads left, cur becomes 1.
    if (any) list_.cur = std::clamp(list_.cur, 0, static_cast<int>(list_.loads.size()) - 1);
    filling_ = true;
    const auto line = [this](int i) {
        const YokeLoad& l = list_.loads[static_cast<size_t>(i)];
        const int lc = std::clamp(l.load_case, 0, 7);
        return QString::fromStdString(yoke_list_line(i, l, gen_translate(kYokeLoadCaseTexts[lc])));
    };
    if (mode == 0 || mode == 1) {
        // Notes the top visible row before the list is emptied, so that the view does not jump
        // back to the start; it is -1 when the list shows nothing.
        const int first = list_box_->indexAt(QPoint(2, 2)).row();
        list_box_->clear();
        for (int i = 0; i < static_cast<int>(list_.loads.size()); ++i) list_box_->addItem(line(i));
        if (any) {
            list_box_->setCurrentRow(list_.cur);
            // Keeps the old top row but leaves at most ten lines above the current one: with the
            // top at 0 and cur at 15, row 5 comes to the top. The last scroll brings the current
            // line into view if it lies above the old top.
            const int top = std::max(first, list_.cur - 10);
            if (top >= 0 && top < list_box_->count())
                list_box_->scrollToItem(list_box_->item(top), QAbstractItemView::PositionAtTop);
            list_box_->scrollToItem(list_box_->item(list_.cur));
        }
    } else if (mode == 3 && any) {
        // Returns before the fields are written, so the edit that caused the change is left alone.
        // The flag has to be cleared here as well, or every handler would stay silent. With an
        // empty list mode 3 goes on to the fields below.
        list_box_->item(list_.cur)->setText(line(list_.cur));
        list_box_->setCurrentRow(list_.cur);
        filling_ = false;
        return;
    }
    // An empty list shows the values of a default load, and the state 0 and the disabled controls
    // below go with it.
    const YokeLoad shown = any ? list_.loads[static_cast<size_t>(list_.cur)] : YokeLoad{};
    cases_->setCurrentIndex(std::clamp(shown.load_case, 0, 7));
    points_[std::clamp(shown.point, 0, 3)]->setChecked(true);
    findChild<QLabel*>("ctl_2520")
        ->setText(QString::fromStdString(format_c(
            gen_translate_format("Last %.0lf, Lastfall:").c_str(), double(list_.cur + 1))));
    // These members must follow the selection, since the fields write into them and the callbacks
    // copy them into the current load.
    load_ex_ = shown.ex;
    load_ez_ = shown.ez;
    load_fx_ = shown.fx;
    load_fy_ = shown.fy;
    load_fz_ = shown.fz;
    const int state = any ? 1 : 0;
    tool_set_number(findChild<QLineEdit*>("ctl_2368"), state, "%.0lf", load_ex_);
    tool_set_number(findChild<QLineEdit*>("ctl_2372"), state, "%.0lf", load_ez_);
    tool_set_number(findChild<QLineEdit*>("ctl_2369"), state, "%.3lf", load_fx_);
    tool_set_number(findChild<QLineEdit*>("ctl_2370"), state, "%.3lf", load_fy_);
    tool_set_number(findChild<QLineEdit*>("ctl_2371"), state, "%.3lf", load_fz_);
    cases_->setEnabled(any);
    for (QRadioButton* r : points_) r->setEnabled(any);
    findChild<QWidget*>("ctl_2360")->setEnabled(any);
    findChild<QWidget*>("ctl_2367")->setEnabled(any);
    // Appending and inserting stop at YOKE_MAX_LOADS. Moving up needs a load before the current
    // one, moving down a load after it.
    const bool room = static_cast<int>(list_.loads.size()) < YOKE_MAX_LOADS;
    findChild<QWidget*>("ctl_2592")->setEnabled(room);
    findChild<QWidget*>("ctl_2359")->setEnabled(room);
    findChild<QWidget*>("ctl_2593")->setEnabled(any && list_.cur > 0);
    findChild<QWidget*>("ctl_2594")
        ->setEnabled(any && list_.cur + 1 < static_cast<int>(list_.loads.size()));
    filling_ = false;
}

// The pending edit is stored before op runs, because op may move cur or remove the load, and the
// typed value would then go to another one. The list is rebuilt afterwards, as any line may have
// changed.
void YokeDialog::list_command(void (*op)(YokeLoadList&)) {
    store_current();
    op(list_);
    show_loads(1);
}

// An edit still holding the focus is taken before the list or the generation acts.
void YokeDialog::store_current() {
    // The cast gives null when a button, a box or nothing has the focus, and then there is nothing
    // to store.
    if (auto* edit = qobject_cast<QLineEdit*>(focusWidget())) gen_field_leave(edit);
}

// Returns false after naming the loads that lie off the yoke and selecting the first of them. The
// indices count from 0 and the message from 1, so 0 and 4 are told as "1, 5". After twenty numbers
// the text ends with dots.
bool YokeDialog::loads_fit_the_yoke() {
    const int length = length_mm(catalogue_, p_);
    const std::vector<int> outside = yoke_loads_outside(list_.loads, length);
    if (outside.empty()) return true;
    std::string numbers;
    for (size_t i = 0; i < outside.size() && i < 20; ++i)
        numbers += (i ? ", " : "") + std::to_string(outside[i] + 1);
    if (outside.size() > 20) numbers += ", ...";
    services_->message(
        format_c(gen_translate_format("Einzellasten außerhalb des Jochs (0 bis %i mm): %s").c_str(),
                 length, numbers.c_str()));
    list_.cur = outside[0];
    show_loads(1);
    return false;
}

// The report of the current values; loads the yoke cannot carry were refused before and are
// left out.
void YokeDialog::write_report(int close_flag) {
    // Only the report button, which passes 1, needs this check; ok() has made it before it calls
    // with 0.
    if (close_flag == 1 && !gen_fields_accept(this)) return;
    store_current();
    take_choices();
    std::vector<YokeLoad> on_yoke;
    const int length = length_mm(catalogue_, p_);
    // Both ends count as on the yoke: with a length of 12000, ex 0 and ex 12000 are kept and 12001
    // is dropped. The report button makes no check before, so here such loads drop out without a
    // message.
    for (const YokeLoad& l : list_.loads)
        if (l.ex >= 0 && l.ex <= length) on_yoke.push_back(l);
    // A report that cannot be written is said also when it is written on the way out (OK).
    std::string why;
    // With close_flag 1 a failure is told in any case. With 0 it is told only when a reason came
    // back.
    if (!gen_yoke_report(yoke_report_path(), p_, on_yoke, services_->header().superposition,
                         close_flag, &why) &&
        (close_flag == 1 || !why.empty()))
        services_->message(gen_translate("Das Protokoll konnte nicht geschrieben werden.") +
                           (why.empty() ? "" : "\n" + why));
}

// Each check that fails returns with the dialog open and nothing generated. The pending edit and
// the boxes are taken over first, so that the checks and the generator see what the controls show.
void YokeDialog::ok() {
    if (!gen_fields_accept(this)) return;
    store_current();
    take_choices();
    // Also covers a catalogue that failed to load, which the constructor only reported.
    if (catalogue_.types.empty() || !yoke_find_type(catalogue_, p_.type_name)) {
        services_->message(gen_translate("Der Jochkatalog enthält keinen Jochtyp."));
        return;
    }
    if (!loads_fit_the_yoke()) return;
    const int key = services_->header().norm + 1;
    // A steel whose name the parameters cannot hold is never generated under another name with
    // the last steel's values.
    if (std::string why;
        !matdb_record_name(key, steels_->currentText().toStdString(), &why, YOKE_TEXT_MAX)) {
        services_->message(why + " " + gen_translate("Es wurde nichts erzeugt."));
        return;
    }
    MateRecord known;
    // If the name is unknown, the record is reset and filled by a call without a name. found goes
    // along to yoke_material(), so it can tell such values from those of the named steel.
    const bool found =
        !p_.steel_name.empty() && matdb_get(key, p_.steel_name.c_str(), nullptr, known) == 1;
    if (!found) {
        known = MateRecord{};
        matdb_get(key, nullptr, nullptr, known);
    }
    const MateRecord material = yoke_material(p_, known, found);
    yoke_params() = p_;
    yoke_loads() = list_;
    const int result = yoke_generate(*services_, {p_, list_.loads, catalogue_, material});
    // 0 means nothing was generated. The dialog stays open, and neither the report nor the
    // parameter file is written.
    if (result == 0) return;
    write_report(0);
    // The structure exists by now, so a failed save is only reported, and the dialog still closes
    // with the result.
    const std::string error = yoke_params_save(yoke_params_path(), p_, list_.loads);
    if (!error.empty()) services_->message(error);
    done(result);
}

}  // namespace rumo
