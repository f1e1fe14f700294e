/*
 * Builds the two tabbed option dialogs from pages that each pair Qt controls with a page logic
 * object. FillControls shows what the logic's Fill returns, ReadControls hands the control
 * contents back to its Read, and OnOK passes the acceptance on. PropertySheet sets the order: a
 * page is initialised when its tab is first shown, read when the tab is left or the sheet is
 * accepted, and gets OnOK on acceptance if it was ever shown. A failed read keeps the user on that
 * page with a message. Control numbers double as object names, which is how an error finds its
 * field.
 */
#include "drawing/ui/option_sheets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <tuple>

#include "platform/qt/record_text.h"
#include "platform/text/cp1252.h"

namespace rumo {

namespace {

// Qt converts to and from std::string as UTF-8, so the texts exchanged with the page logic are
// UTF-8 in both directions.
QString qs(const std::string& text) {
    return QString::fromStdString(text);
}
std::string ss(const QString& text) {
    return text.toStdString();
}
// The decimal control number becomes the object name; ShowError turns an error's control number
// into the same text to find the widget.
QString ids(int id) {
    return QString::number(id);
}

QLineEdit* make_edit(int id, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(ids(id));
    // Measured in the edit's own font, so the room for a long number follows the font size.
    e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("0.000000000000")));
    return e;
}

// The items may be empty: pages whose names come from the CAD fill the list later, in
// OnInitDialog.
QComboBox* make_list(int id, const QStringList& items, QWidget* parent) {
    auto* c = new QComboBox(parent);
    c->setObjectName(ids(id));
    c->addItems(items);
    return c;
}

QCheckBox* make_check(int id, const QString& text, QWidget* parent) {
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(ids(id));
    return c;
}

// A label, an edit and optionally its spin arrows as one row of a grid.
QLineEdit* edit_row(QGridLayout* grid, int row, const QString& label, int id, QWidget* parent,
                    SpinArrows** spin = nullptr, int spinId = 0) {
    auto* l = new QLabel(label, parent);
    QLineEdit* e = make_edit(id, parent);
    l->setBuddy(e);
    grid->addWidget(l, row, 0);
    grid->addWidget(e, row, 1);
    // Without a spin pointer the row has two columns. Otherwise the caller gets the arrows back to
    // connect to their stepped signal. The edit must exist by now because the arrows install an
    // event filter on it.
    if (spin) {
        *spin = new SpinArrows(spinId, e, parent);
        grid->addWidget(*spin, row, 2);
    }
    return e;
}

QComboBox* list_row(QGridLayout* grid, int row, const QString& label, int id,
                    const QStringList& items, QWidget* parent) {
    auto* l = new QLabel(label, parent);
    QComboBox* c = make_list(id, items, parent);
    l->setBuddy(c);
    grid->addWidget(l, row, 0);
    grid->addWidget(c, row, 1);
    return c;
}

// The grid comes back through the pointer and is already the box's layout, so widgets added to it
// become children of the box even if they were created with the page as parent. ShowError still
// finds them because its search is recursive.
QGroupBox* group(const QString& title, QWidget* parent, QGridLayout** grid) {
    auto* g = new QGroupBox(title, parent);
    *grid = new QGridLayout(g);
    return g;
}

// The stretch takes the spare height, so the controls stay together at the top when another page
// makes the sheet taller. It has to come after the last control.
void finish(QVBoxLayout* layout) {
    layout->addStretch(1);
}

// Page 1, "Planformat".
class Page1 : public SheetPage {
  public:
    Page1(CDrawing& drawing) : SheetPage(133), page_(drawing) {
        auto* layout = new QVBoxLayout(this);
        QStringList formats;
        // The position in this list is the format number that Controls and FillControls exchange
        // with the logic, so the order of the texts matters.
        for (const char* text : kSheetFormatTexts) formats << QString::fromUtf8(text);
        format_ = make_list(1150, formats, this);
        layout->addWidget(format_);
        landscape_ = new QRadioButton(QStringLiteral("Querformat"), this);
        landscape_->setObjectName("1350");
        portrait_ = new QRadioButton(QStringLiteral("Hochformat"), this);
        portrait_->setObjectName("1351");
        layout->addWidget(landscape_);
        layout->addWidget(portrait_);
        auto* grid = new QGridLayout;
        width_ = edit_row(grid, 0, QStringLiteral("Breite"), 1050, this);
        height_ = edit_row(grid, 1, QStringLiteral("Höhe"), 1051, this);
        layout->addLayout(grid);
        finish(layout);
        // Connected after the list is filled and the other controls exist: adding the first item
        // already changes the index, and the handler reads the radio buttons and edits. The refill
        // runs on failure too, and before ShowError, because setting a text would drop the
        // selection that ShowError makes.
        connect(format_, &QComboBox::currentIndexChanged, this, [this] {
            ExchangeError error;
            const bool ok = page_.OnFormatChanged(Controls(), error);
            FillControls();
            if (!ok) ShowError(error);
        });
        // Uses clicked, which setChecked does not emit, so FillControls can set the radio buttons
        // without coming back here.
        for (QRadioButton* r : {landscape_, portrait_})
            connect(r, &QRadioButton::clicked, this, [this] {
                ExchangeError error;
                const bool ok = page_.OnOrientationChanged(Controls(), error);
                FillControls();
                if (!ok) ShowError(error);
            });
    }
    void OnInitDialog() override {
        page_.OnInitDialog();
        FillControls();
    }
    bool ReadControls(ExchangeError& error) override { return page_.Read(Controls(), error); }
    void FillControls() override {
        const CDwoPp1::Controls c = page_.Fill();
        {
            // Setting the index would emit currentIndexChanged and start OnFormatChanged again
            // from inside the refill, while the other controls still show old values.
            QSignalBlocker block(format_);
            format_->setCurrentIndex(c.format);
        }
        landscape_->setChecked(c.orientation == 0);
        portrait_->setChecked(c.orientation == 1);
        width_->setText(qs(c.width));
        height_->setText(qs(c.height));
        // The logic decides what can be edited, so these states have to be renewed with each
        // refill and not just when the page opens.
        landscape_->setEnabled(c.radiosEnabled);
        portrait_->setEnabled(c.radiosEnabled);
        width_->setEnabled(c.sizeEnabled);
        height_->setEnabled(c.sizeEnabled);
    }
    void OnOK() override { page_.OnOK(); }

  private:
    CDwoPp1::Controls Controls() const {
        CDwoPp1::Controls c;
        c.format = format_->currentIndex();
        // Orientation is 0 for landscape and 1 for portrait; if neither button is checked, it
        // reads as 0.
        c.orientation = portrait_->isChecked() ? 1 : 0;
        c.width = ss(width_->text());
        c.height = ss(height_->text());
        return c;
    }

    CDwoPp1 page_;
    QComboBox* format_;
    QRadioButton* landscape_;
    QRadioButton* portrait_;
    QLineEdit* width_;
    QLineEdit* height_;
};

// Page 2, "Raster/Punktschnapp".
class Page2 : public SheetPage {
  public:
    Page2(CDrawing& drawing, std::function<void()> showSpacings)
        : SheetPage(134), page_(drawing), showSpacings_(std::move(showSpacings)) {
        auto* layout = new QVBoxLayout(this);
        const char* texts[4] = {"Raster", "Rasterschnapp", "Punktschnapp",
                                "Stabbeschriftung in Bildschirmzeichnung"};
        for (int i = 0; i < 4; ++i) {
            // The check boxes are numbered from 1100, the edits from 1050 and their arrows from
            // 1400. The third spacing, i = 2, thus has edit 1052 and arrows 1402.
            checks_[i] = make_check(1100 + i, QString::fromUtf8(texts[i]), this);
            layout->addWidget(checks_[i]);
        }
        auto* grid = new QGridLayout;
        const char* labels[3] = {"Rasterteilungsgröße", "Rasterschnappgröße", "Punktschnappradius"};
        for (int i = 0; i < 3; ++i) {
            SpinArrows* spin = nullptr;
            edits_[i] =
                edit_row(grid, i, QString::fromUtf8(labels[i]), 1050 + i, this, &spin, 1400 + i);
            // The index is captured by value because the loop variable is gone when the signal
            // arrives. The current texts go along with the step, so the logic sees what is typed
            // now and not just what was last read.
            connect(spin, &SpinArrows::stepped, this, [this, i](int d) {
                ExchangeError error;
                const bool ok = page_.OnSpin(i, d, Controls(), error);
                FillControls();
                if (!ok) ShowError(error);
            });
        }
        layout->addLayout(grid);
        finish(layout);
    }
    void OnInitDialog() override {
        page_.OnInitDialog();
        FillControls();
    }
    bool ReadControls(ExchangeError& error) override { return page_.Read(Controls(), error); }
    void FillControls() override {
        const CDwoPp2::Controls c = page_.Fill();
        for (int i = 0; i < 4; ++i) checks_[i]->setChecked(c.checks[i]);
        for (int i = 0; i < 3; ++i) edits_[i]->setText(qs(c.spacings[i]));
    }
    void OnOK() override {
        // The logic goes first, so the hook runs after this page's acceptance. The sheet calls the
        // pages in tab order, so in the options sheet the hook runs before OnOK of the later
        // pages. An empty hook is skipped, and so is the call when this page was not shown.
        page_.OnOK();
        if (showSpacings_) showSpacings_();
    }

  private:
    CDwoPp2::Controls Controls() const {
        CDwoPp2::Controls c;
        for (int i = 0; i < 4; ++i) c.checks[i] = checks_[i]->isChecked();
        for (int i = 0; i < 3; ++i) c.spacings[i] = ss(edits_[i]->text());
        return c;
    }

    CDwoPp2 page_;
    std::function<void()> showSpacings_;
    std::array<QCheckBox*, 4> checks_{};
    std::array<QLineEdit*, 3> edits_{};
};

// Page 3, "Layer/Farben".
class Page3 : public SheetPage {
  public:
    Page3(CDrawSettings& settings) : SheetPage(136), page_(settings) {
        auto* layout = new QVBoxLayout(this);
        const char* labels[CDwoPp3::COUNT] = {"Profile",
                                              "Beschriftung",
                                              "Maßketten",
                                              "Profilkanten (Ansicht)",
                                              "Profilkanten (Schnitt)",
                                              "Profilachsen",
                                              "Profilbeschriftung",
                                              "Überschriften",
                                              "Maßkettentext",
                                              "Maßkettenlinie"};
        QGridLayout* layers = nullptr;
        QGridLayout* colours = nullptr;
        layout->addWidget(group(QStringLiteral("Layer"), this, &layers));
        layout->addWidget(group(QStringLiteral("Farben"), this, &colours));
        for (int i = 0; i < CDwoPp3::COUNT; ++i) {
            // One index runs over both groups while the row starts again at the colours: i = 3 is
            // row 0 of the colours with edit 1053, and i = 9 is row 6 with edit 1059.
            QGridLayout* grid = i < 3 ? layers : colours;
            const int row = i < 3 ? i : i - 3;
            SpinArrows* spin = nullptr;
            edits_[i] =
                edit_row(grid, row, QString::fromUtf8(labels[i]), 1050 + i, this, &spin, 1400 + i);
            // The handler needs just this one edit, so it captures the pointer and not the loop
            // index.
            QLineEdit* edit = edits_[i];
            // The spin shows the number in its edit, within 1 to 255.
            connect(spin, &SpinArrows::stepped, this, [edit](int d) {
                // Text that is no whole number is left as it stands. Otherwise the result is
                // clamped: 255 stays 255 on a step up, 0 becomes 1 on a step down, and 300 drops
                // to 255 with either arrow. This changes the edit alone; the logic gets the value
                // when the page is read.
                bool ok = false;
                const int v = edit->text().trimmed().toInt(&ok);
                if (ok) edit->setText(QString::number(std::clamp(v + d, 1, 255)));
            });
            // The layers are fixed: only the colours can be changed.
            if (i < 3) {
                edit->setEnabled(false);
                // Disabling the arrows also turns off their Up and Down key handling, which checks
                // whether they are enabled.
                spin->setEnabled(false);
            }
        }
        finish(layout);
    }
    void OnInitDialog() override { FillControls(); }
    bool ReadControls(ExchangeError& error) override {
        CDwoPp3::Controls c;
        // The disabled layer edits are read as well, so the record has a text for each of its
        // entries.
        for (int i = 0; i < CDwoPp3::COUNT; ++i) c[i] = ss(edits_[i]->text());
        return page_.Read(c, error);
    }
    void FillControls() override {
        const CDwoPp3::Controls c = page_.Fill();
        for (int i = 0; i < CDwoPp3::COUNT; ++i) edits_[i]->setText(qs(c[i]));
    }
    void OnOK() override { page_.OnOK(); }

  private:
    CDwoPp3 page_;
    std::array<QLineEdit*, CDwoPp3::COUNT> edits_{};
};

// Page 4, "Texte/Textstile".
class Page4 : public SheetPage {
  public:
    Page4(CDrawSettings& settings, CDrawing& drawing, std::vector<std::string> textStyles)
        : SheetPage(137), page_(settings, drawing), textStyles_(std::move(textStyles)) {
        auto* layout = new QVBoxLayout(this);
        QGridLayout* spacing = nullptr;
        QGridLayout* heights = nullptr;
        QGridLayout* styles = nullptr;
        layout->addWidget(group(QStringLiteral("Abstände"), this, &spacing));
        layout->addWidget(group(QStringLiteral("Texthöhen"), this, &heights));
        layout->addWidget(group(QStringLiteral("Textstile"), this, &styles));
        const char* labels[6] = {"Zwischenräume",      "Zeilenabstand", "Zeichenbreite",
                                 "Profilbeschriftung", "Überschriften", "Maßkettentext"};
        // The first three edits go to the spacings and the next three to the heights, with i % 3
        // as the row: i = 4 is row 1 of the heights with edit 1054.
        for (int i = 0; i < 6; ++i)
            edits_[i] = edit_row(i < 3 ? spacing : heights, i % 3, QString::fromUtf8(labels[i]),
                                 1050 + i, this);
        const char* styleLabels[2] = {"Profilbeschriftung", "Überschriften"};
        for (int i = 0; i < 2; ++i) {
            // The lists stay empty here; the names are added in OnInitDialog, when the logic has
            // built its style list.
            combos_[i] = list_row(styles, i, QString::fromUtf8(styleLabels[i]), 1150 + i, {}, this);
            combos_[i]->setEditable(true);
            // A typed name stays in the edit field and is not added to the list when Enter is
            // pressed.
            combos_[i]->setInsertPolicy(QComboBox::NoInsert);
            combos_[i]->lineEdit()->setMaxLength(static_cast<int>(CDwoPp4::STYLE_MAX));
        }
        finish(layout);
    }
    void OnInitDialog() override {
        page_.OnInitDialog(textStyles_);
        for (QComboBox* c : combos_) {
            // Clearing and refilling also changes the edit text, since the first item added
            // becomes the current one. FillControls therefore has to come afterwards to put the
            // stored style back.
            c->clear();
            for (const std::string& name : page_.styleList) c->addItem(qs(name));
        }
        FillControls();
    }
    bool ReadControls(ExchangeError& error) override {
        CDwoPp4::Controls c;
        for (int i = 0; i < 6; ++i) c.numbers[i] = ss(edits_[i]->text());
        for (int i = 0; i < 2; ++i) {
            // Takes the text and not the index, because a typed name need not be in the list.
            c.styles[i] = ss(combos_[i]->currentText());
            // The drawing keeps the name in Windows-1252: a character it lacks is named.
            const FieldText typed = utf8_to_field(c.styles[i], CDwoPp4::STYLE_MAX);
            if (!typed.refused.empty()) {
                // The error carries the number of the combo box, so ShowError puts the focus
                // there. Returning here means the logic's Read is not called, not even for the
                // numbers that were fine.
                error = {1150 + i, refused_character_message(typed.refused)};
                return false;
            }
        }
        return page_.Read(c, error);
    }
    void FillControls() override {
        const CDwoPp4::Controls c = page_.Fill();
        for (int i = 0; i < 6; ++i) edits_[i]->setText(qs(c.numbers[i]));
        // The stored style shows also when the CAD does not know it.
        for (int i = 0; i < 2; ++i) combos_[i]->setEditText(qs(c.styles[i]));
    }
    void OnOK() override { page_.OnOK(); }

  private:
    CDwoPp4 page_;
    std::vector<std::string> textStyles_;
    std::array<QLineEdit*, 6> edits_{};
    std::array<QComboBox*, 2> combos_{};
};

// Page 5, "Allgemein".
class Page5 : public SheetPage {
  public:
    Page5(CDrawSettings& settings, CadStyleLists lists)
        : SheetPage(139), page_(settings), lists_(std::move(lists)) {
        auto* layout = new QVBoxLayout(this);
        auto* grid = new QGridLayout;
        dim_ = list_row(grid, 0, QStringLiteral("Bemaßungstyp"), 1150, {}, this);
        linetype_ = list_row(grid, 1, QStringLiteral("Linientyp Profilachsen"), 1151, {}, this);
        layout->addLayout(grid);
        finish(layout);
    }
    void OnInitDialog() override {
        // The lists are copied into the page at construction because this call comes later, when
        // the tab is first shown.
        page_.OnInitDialog(lists_);
        dim_->clear();
        // Items are added in the order of the logic's list, so a combo index is also an index into
        // that list. FillControls and ReadControls depend on this.
        for (const std::string& name : page_.dimStyleList) dim_->addItem(qs(name));
        linetype_->clear();
        for (const std::string& name : page_.linetypeList) linetype_->addItem(qs(name));
        FillControls();
    }
    bool ReadControls(ExchangeError&) override {
        // Passes the two selected indices, which are -1 when nothing is selected. This read cannot
        // fail, so leaving the page is never refused.
        page_.Read({dim_->currentIndex(), linetype_->currentIndex()});
        return true;
    }
    void FillControls() override {
        dim_->setCurrentIndex(page_.dimStyle);
        linetype_->setCurrentIndex(page_.linetype);
    }
    void OnOK() override { page_.OnOK(); }

  private:
    CDwoPp5 page_;
    CadStyleLists lists_;
    QComboBox* dim_;
    QComboBox* linetype_;
};

// The index of an entry is the value exchanged with the logic: 0, 1 or 2 from left to right.
// Reordering the texts would change the meaning of values.
const QStringList kAlignThree = {QStringLiteral("links"), QStringLiteral("mitte"),
                                 QStringLiteral("rechts")};

// Pages 6 and 7: check boxes, lists and number edits that go to their page logic and back as one
// record, and "Werte voreinstellen" (1000), which presets the values through the logic.
template <class Logic>
class PresetPage : public SheetPage {
  public:
    void OnInitDialog() override {
        page_.OnInitDialog();
        FillControls();
    }
    bool ReadControls(ExchangeError& error) override { return page_.Read(Controls(), error); }
    void FillControls() override {
        const Values c = page_.Fill();
        // These loops use each slot without a null check, so the derived page's constructor has to
        // fill all three arrays before the page is initialised or read.
        for (size_t i = 0; i < checks_.size(); ++i) checks_[i]->setChecked(c.checks[i]);
        for (size_t i = 0; i < lists_.size(); ++i) lists_[i]->setCurrentIndex(c.lists[i]);
        for (size_t i = 0; i < numbers_.size(); ++i) numbers_[i]->setText(qs(c.numbers[i]));
    }
    void OnOK() override { page_.OnOK(); }

  protected:
    using Values = typename Logic::Controls;

    PresetPage(int id, CDrawing& dialogDrawing, CDrawSettings& settings)
        : SheetPage(id), page_(dialogDrawing, settings) {}

    // The preset button below the page's controls; the page is then finished.
    void add_preset(QVBoxLayout* layout) {
        auto* preset = new QPushButton(QStringLiteral("Werte voreinstellen"), this);
        preset->setObjectName("1000");
        // Keeps Enter for the sheet's OK button.
        preset->setAutoDefault(false);
        layout->addWidget(preset, 0, Qt::AlignLeft);
        finish(layout);
        // Hands over what the controls show at the moment, read or not. The controls are not
        // refilled afterwards; just a failure is reported, at the field concerned.
        connect(preset, &QPushButton::clicked, this, [this] {
            ExchangeError error;
            if (!page_.OnPreset(Controls(), error)) ShowError(error);
        });
    }

    Logic page_;
    // The sizes come from the arrays in the logic's Controls record, so the widgets match the
    // record entry for entry. A new entry there gives a slot here that the page must fill.
    std::array<QCheckBox*, std::tuple_size_v<decltype(Values::checks)>> checks_{};
    std::array<QComboBox*, std::tuple_size_v<decltype(Values::lists)>> lists_{};
    std::array<QLineEdit*, std::tuple_size_v<decltype(Values::numbers)>> numbers_{};

  private:
    Values Controls() const {
        Values c;
        for (size_t i = 0; i < checks_.size(); ++i) c.checks[i] = checks_[i]->isChecked();
        for (size_t i = 0; i < lists_.size(); ++i) c.lists[i] = lists_[i]->currentIndex();
        for (size_t i = 0; i < numbers_.size(); ++i) c.numbers[i] = ss(numbers_[i]->text());
        return c;
    }
};

// Page 6, "Ausgabe/Überschrift/Beschriftung".
class Page6 : public PresetPage<CDwoPp6> {
  public:
    Page6(CDrawing& dialogDrawing, CDrawSettings& settings)
        : PresetPage(141, dialogDrawing, settings) {
        auto* layout = new QVBoxLayout(this);
        auto* top = new QGridLayout;
        // A slot's index follows the control number and not the place on the page: edits count
        // from 1050, check boxes from 1100 and lists from 1150. This edit, 1052, is therefore
        // entry 2 although it stands at the top.
        numbers_[2] = edit_row(top, 0, QStringLiteral("Textfaktor"), 1052, this);
        layout->addLayout(top);
        QGridLayout* output = nullptr;
        layout->addWidget(group(QString::fromUtf8("Ausgabe Übersichtszeichnung"), this, &output));
        checks_[2] = make_check(1102, QStringLiteral("Ansicht darstellen"), this);
        checks_[3] = make_check(1103, QStringLiteral("Stabachsen darstellen"), this);
        output->addWidget(checks_[2], 0, 0);
        output->addWidget(checks_[3], 1, 0);
        auto* heading = new QGridLayout;
        checks_[0] = make_check(1100, QString::fromUtf8("Überschrift"), this);
        // The check box spans both the label and the field column, so its long text does not widen
        // the label column.
        heading->addWidget(checks_[0], 0, 0, 1, 2);
        lists_[0] = list_row(heading, 1, QStringLiteral("Ausrichtung"), 1150, kAlignThree, this);
        lists_[1] = list_row(
            heading, 2, QStringLiteral("Unterstrich"), 1151,
            {QStringLiteral("kein"), QStringLiteral("einfach"), QStringLiteral("doppelt")}, this);
        numbers_[0] = edit_row(heading, 3, QStringLiteral("Abstand zur Ansicht"), 1050, this);
        layout->addLayout(heading);
        auto* labels = new QGridLayout;
        checks_[1] = make_check(1101, QStringLiteral("Stabbeschriftung"), this);
        labels->addWidget(checks_[1], 0, 0, 1, 2);
        // Here 0 means left and 1 means right; the list has no middle entry, so the shared
        // three-part alignment list cannot be used.
        lists_[2] = list_row(labels, 1, QStringLiteral("Lage zum Stab"), 1152,
                             {QStringLiteral("links"), QStringLiteral("rechts")}, this);
        lists_[3] = list_row(
            labels, 2, QStringLiteral("Ausrichtung"), 1153,
            {QStringLiteral("vorne"), QStringLiteral("mittig"), QStringLiteral("hinten")}, this);
        numbers_[1] = edit_row(labels, 3, QStringLiteral("Abstand zum Stab"), 1051, this);
        layout->addLayout(labels);
        add_preset(layout);
    }
};

// Page 7, "Maßketten".
class Page7 : public PresetPage<CDwoPp7> {
  public:
    Page7(CDrawing& dialogDrawing, CDrawSettings& settings)
        : PresetPage(142, dialogDrawing, settings) {
        auto* layout = new QVBoxLayout(this);
        QGridLayout* hor = nullptr;
        QGridLayout* ver = nullptr;
        layout->addWidget(group(QString::fromUtf8("Horizontale Maßketten"), this, &hor));
        layout->addWidget(group(QString::fromUtf8("Vertikale Maßketten"), this, &ver));
        for (int k = 0; k < 2; ++k) {
            QGridLayout* grid = k == 0 ? hor : ver;
            // Each direction takes two check boxes in a row: k = 0 uses entries 0 and 1 with
            // numbers 1100 and 1101, k = 1 uses entries 2 and 3 with numbers 1102 and 1103.
            checks_[2 * k] = make_check(1100 + 2 * k, QString::fromUtf8("Einzelmaßkette"), this);
            checks_[2 * k + 1] =
                make_check(1101 + 2 * k, QString::fromUtf8("Gesamtmaßkette"), this);
            grid->addWidget(checks_[2 * k], 0, 0, 1, 2);
            grid->addWidget(checks_[2 * k + 1], 1, 0, 1, 2);
            // The same index has a different meaning by direction: 0 is below for the horizontal
            // chains and left for the vertical ones.
            const QStringList sides =
                k == 0 ? QStringList{QStringLiteral("unten"), QStringLiteral("oben")}
                       : QStringList{QStringLiteral("links"), QStringLiteral("rechts")};
            lists_[k] = list_row(grid, 2, QStringLiteral("Lage"), 1150 + k, sides, this);
            numbers_[k] = edit_row(grid, 3, QStringLiteral("Abstand zur Ansicht"), 1050 + k, this);
        }
        auto* gap = new QGridLayout;
        // One distance serves both directions, so it stands outside the two groups and takes the
        // number after theirs.
        numbers_[2] = edit_row(gap, 0, QStringLiteral("Abstand untereinander"), 1052, this);
        layout->addLayout(gap);
        add_preset(layout);
    }
};

}  // namespace

SpinArrows::SpinArrows(int id, QLineEdit* buddy, QWidget* parent) : QWidget(parent) {
    setObjectName(ids(id));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    up_ = new QToolButton(this);
    up_->setArrowType(Qt::UpArrow);
    up_->setObjectName("up");
    down_ = new QToolButton(this);
    down_->setArrowType(Qt::DownArrow);
    down_->setObjectName("down");
    for (QToolButton* b : {up_, down_}) {
        // Holding an arrow down repeats clicked, and with it the step. Without a focus policy the
        // cursor stays in the edit while the arrows are used.
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedSize(18, 11);
        layout->addWidget(b);
    }
    connect(up_, &QToolButton::clicked, this, [this] { step(+1); });
    connect(down_, &QToolButton::clicked, this, [this] { step(-1); });
    // Lets the Up and Down keys in the edit work like the arrows; see eventFilter.
    buddy->installEventFilter(this);
}

bool SpinArrows::eventFilter(QObject* watched, QEvent* event) {
    // While the arrows are disabled, the keys pass through to the edit unchanged.
    if (event->type() == QEvent::KeyPress && isEnabled()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            step(key == Qt::Key_Up ? +1 : -1);
            // The key is used up here, so the edit does not handle it as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

SheetPage::SheetPage(int templateId, QWidget* parent) : QWidget(parent) {
    setObjectName(ids(templateId));
}

void SheetPage::ShowError(const ExchangeError& error) {
    // Searches inside this page, because control numbers repeat between pages; 1050, for example,
    // is on several of them. If no control matches, the message is still shown. A combo box gets
    // the focus, while a plain edit also has its text selected for overtyping. This happens before
    // the modal box, so the user is back at the field when it closes.
    if (QWidget* control = findChild<QWidget*>(ids(error.control))) {
        control->setFocus();
        if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->selectAll();
    }
    QMessageBox::warning(this, QStringLiteral("KV-RUMO/ZE"), qs(error.message));
}

PropertySheet::PropertySheet(const QString& caption, QWidget* parent) : QDialog(parent) {
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName("tabs");
    // Every page's tab stays in sight: the sheet is as wide as its tabs.
    tabs_->setUsesScrollButtons(false);
    tabs_->setElideMode(Qt::ElideNone);
    layout->addWidget(tabs_);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName("1");
    ok->setDefault(true);
    QPushButton* cancel =
        buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    cancel->setObjectName("2");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    connect(tabs_, &QTabWidget::currentChanged, this, &PropertySheet::OnTabChanged);
}

void PropertySheet::AddPage(SheetPage* page, const QString& title) {
    // The two vectors and the tabs share one index, so pages may only be appended.
    pages_.push_back(page);
    shown_.push_back(false);
    // The first tab added becomes current and would emit currentChanged, which would initialise
    // the page while the sheet is still being built.
    QSignalBlocker block(tabs_);
    tabs_->addTab(page, title);
}

void PropertySheet::Show(int index) {
    // Also catches -1, the index of a tab widget without tabs.
    if (index < 0 || index >= PageCount()) return;
    current_ = index;
    // A page is initialised once. Coming back to it leaves its controls as they were, so earlier
    // input is kept.
    if (!shown_[index]) {
        shown_[index] = true;
        pages_[index]->OnInitDialog();
    }
}

void PropertySheet::showEvent(QShowEvent* event) {
    // The first page is initialised here, as no tab change was reported for it. Later show events
    // find a current page and leave it alone.
    if (current_ < 0) Show(tabs_->currentIndex());
    QDialog::showEvent(event);
}

void PropertySheet::OnTabChanged(int index) {
    // The tab widget has already switched when this runs, so current_ still names the page being
    // left. Going from tab 0 to tab 2 with a bad width gives index 2 and current_ 0; the read
    // fails and tab 0 comes back.
    if (current_ >= 0 && current_ != index) {
        ExchangeError error;
        if (!pages_[current_]->ReadControls(error)) {
            {
                // Blocked so that going back does not call this handler again. The tab is restored
                // before ShowError because the faulty field has to be visible to take the focus.
                QSignalBlocker block(tabs_);
                tabs_->setCurrentIndex(current_);
            }
            pages_[current_]->ShowError(error);
            return;
        }
    }
    Show(index);
}

void PropertySheet::accept() {
    // Covers a sheet that is accepted without having been shown. At least one page must have been
    // added, because the current page is used right below.
    if (current_ < 0) Show(tabs_->currentIndex());
    ExchangeError error;
    // Reading the current page is enough, since the other visited pages were read when their tabs
    // were left. On failure the sheet stays open and no page gets OnOK.
    if (!pages_[current_]->ReadControls(error)) {
        pages_[current_]->ShowError(error);
        return;
    }
    for (int i = 0; i < PageCount(); ++i)
        if (shown_[i]) pages_[i]->OnOK();
    QDialog::accept();
}

CDwoPs0::CDwoPs0(QWidget* parent, CDrawing& drawing, CDrawSettings& settings,
                 const CadStyleLists& lists, OptionSheetHooks hooks)
    : PropertySheet(QStringLiteral("Optionen"), parent) {
    setObjectName("CDwoPs0");
    AddPage(new Page1(drawing), QStringLiteral("Planformat"));
    AddPage(new Page2(drawing, hooks.showSpacings), QStringLiteral("Raster/Punktschnapp"));
    AddPage(new Page3(settings), QStringLiteral("Layer/Farben"));
    AddPage(new Page4(settings, drawing, lists.textStyles), QStringLiteral("Texte/Textstile"));
    AddPage(new Page5(settings, lists), QStringLiteral("Allgemein"));
    // Tab 0 is already current, so this reports no change and the page waits for the first show
    // event.
    Tabs()->setCurrentIndex(0);
}

CDwoPs1::CDwoPs1(QWidget* parent, CDrawing& dialogDrawing, CDrawSettings& settings)
    : PropertySheet(QStringLiteral("Layout"), parent) {
    setObjectName("CDwoPs1");
    // Both layout pages work on the same drawing and settings, which are passed by reference and
    // must outlive the sheet.
    AddPage(new Page6(dialogDrawing, settings),
            QString::fromUtf8("Ausgabe/Überschrift/Beschriftung"));
    AddPage(new Page7(dialogDrawing, settings), QString::fromUtf8("Maßketten"));
    Tabs()->setCurrentIndex(0);
}

int RunOptionsSheet(QWidget* parent, CDrawing& drawing, CDrawSettings& settings,
                    const CadStyleLists& lists, const OptionSheetHooks& hooks) {
    CDwoPs0 sheet(parent, drawing, settings, lists, hooks);
    const int result = sheet.exec();
    // Runs after the sheet has closed, when each page that was shown has had its OnOK. It is
    // skipped on cancel and when no hook is set.
    if (result == QDialog::Accepted && hooks.fitAndRedraw) hooks.fitAndRedraw();
    return result;
}

}  // namespace rumo
