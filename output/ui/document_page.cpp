/*
 * Builds the page on which the user ticks chapters and single results, sets output options, and
 * creates, shows or deletes the documents of the current position. The constructor copies the
 * system and list records into members, the controls edit these copies, and store_settings()
 * writes them back when the page is hidden, deleted or about to create a document. Two OutputTree
 * models hold the ticks; the tree views only display them. create() stores first, then gives
 * document_create callbacks that ask the user and run the job. During the job state_ is 2, the
 * controls are locked and storing is skipped.
 */
#include "output/ui/document_page.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>

#include "engine/calc_run.h"
#include "frame/toolbox/button_pictures.h"
#include "frame/toolbox/screen_rules.h"
#include "output/document_page_logic.h"
#include "output/output_selection.h"
#include "platform/host/host.h"
#include "platform/qt/record_text.h"
#include "platform/rtf/rtf_document.h"
#include "platform/text/c_format.h"
#include "platform/text/cp1252.h"
#include "platform/translate/translate.h"
#include "store/chapters.h"
#include "store/messages.h"
#include "store/record_store.h"
#include "store/records.h"
#include "view/scene/pick.h"

namespace rumo {
namespace {

// Runs the document jobs when set; while it is empty, create() falls back to calc_run.
DocumentRunner g_runner;
// Not owned. Pages read it when they are made and write doc_sort to it whenever they store, their
// destructor included, so it must stay valid until the last page is gone or be set to null before.
SystemRecord* g_bound_header = nullptr;
// Kept across openings of the page: the trees' selections.
int g_chapter_selected = 0;
int g_case_selected = 0;

QString tr_dlg(const char* text) {
    return QString::fromStdString(LOC_Translate("Brix Eingabe", "rumo_i", "rumo_dlg_main", text));
}

// The array size is deduced, so this works for real array members only; name_field, which has just
// a pointer, passes the size itself. One byte is kept for the terminator: a field of 8 bytes takes
// at most 7 bytes of text.
template <size_t N>
void set_field(char (&field)[N], std::string_view text) {
    set_field_text(field, N, text.substr(0, N - 1));
}
// The title and the document names as shown and as part of a file name. The last build stored
// them as typed (UTF-8); they are read that way where they hold UTF-8, and are stored in the
// record's own encoding.
std::string field_utf8(const char* field, size_t size) {
    return cp1252_or_utf8_to_utf8(field_text(field, size));
}
QString shown_text(const char* field, size_t size) {
    return QString::fromStdString(field_utf8(field, size));
}

// Under this role each tree line stores the address of its model item as a number. The items must
// therefore stay where they are while a view shows them.
constexpr int kItemRole = Qt::UserRole + 1;

// header_ and rec_ are working copies that most handlers change at once, while fields still being
// typed into are collected by take_fields(). chapters_ and cases_ hold the items whose addresses
// the tree lines carry.
class DocumentPage final : public QWidget, public ViewClient {
  public:
    explicit DocumentPage(QWidget* parent);
    ~DocumentPage() override;

    // A refresh (a picture went into a document from the menu) lists the documents again.
    void on_pick(int number, int kind, int /*modifier*/) override {
        // Number 0 with kind 0 is taken as the refresh; every other pick leaves the list alone.
        if (number == 0 && kind == 0) fill_list();
    }
    void on_refresh() override { fill_list(); }

  protected:
    void showEvent(QShowEvent* event) override;
    // Hidden for a save that leaves the dialog open ("Sp"): the settings go into the model first.
    void hideEvent(QHideEvent* event) override;

  private:
    // The object name is more than a label: set_running() finds the quantity boxes again by the
    // names c1220 to c1231.
    template <class W>
    W* control(W* w, int id) {
        w->setObjectName(QString("c%1").arg(id));
        return w;
    }
    QTreeWidget* make_tree(int id, const char* heading);
    void fill_tree(QTreeWidget* view, OutputTree& model, int selected);
    void show_checks(QTreeWidget* view);
    void tree_clicked(QTreeWidget* view, OutputTree& model, QTreeWidgetItem* item);
    QLineEdit* number(int id, double* value, int decimals, double min, double max);
    void name_field(QLineEdit* edit, char* field, size_t size);
    void fill_list();
    void list_selection_changed();
    void take_fields();
    void store_settings();
    void create();
    void set_running(bool running);
    void update_divisions();
    void update_transfer();

    // Of this copy only doc_sort is written back.
    SystemRecord header_{};
    ListRecord rec_{};
    // The parts of rec_.section_view; the controls change them one by one and store_settings()
    // merges them again.
    SectionDigits digits_;
    OutputTree chapters_, cases_;
    QTreeWidget* chapter_view_ = nullptr;
    QTreeWidget* case_view_ = nullptr;
    QListWidget* docs_ = nullptr;
    QPushButton* create_ = nullptr;
    // In the order show, delete, use for graphics, use for numerics; list_selection_changed() and
    // the connections rely on these indices.
    QPushButton* list_buttons_[4] = {};
    QComboBox* transfer_ = nullptr;
    QRadioButton* local_ = nullptr;
    QRadioButton* spacing_mode_ = nullptr;
    QLineEdit* spacing_ = nullptr;
    QLineEdit* parts_ = nullptr;
    QLineEdit* numeric_name_ = nullptr;
    QLineEdit* graphic_name_ = nullptr;
    QLineEdit* title_ = nullptr;
    // The number fields with what each edits, its decimals and its range.
    struct NumberField {
        QLineEdit* edit;
        double* value;
        int decimals;
        double min, max;
    };
    // Lets take_fields() read every number field whose typing was not finished, under the same
    // rules as its own handler.
    std::vector<NumberField> numbers_;
    QLabel* template_ = nullptr;
    // Doubles because number() edits doubles, while the record holds whole numbers. parts_value_
    // is the size of rec_.divisions without its sign.
    double first_page_ = 0, parts_value_ = 4;
    // True while show_checks() sets the boxes, so that the itemChanged signals this causes are not
    // taken for clicks.
    bool syncing_ = false;
    int state_ = 0;  // 0 idle, 2 writing
    // The position whose documents the page lists and writes: the current one, taken anew at
    // each listing, so that after "Speichern unter" the page works on the copy.
    std::filesystem::path position_;
    QLabel* stems_[2] = {};
    // Becomes null by itself when the container is destroyed before the page, and the destructor
    // then has nothing to resize.
    QPointer<QWidget> enlarged_;
    bool container_fixed_ = false;
    QSize former_size_;
};

QTreeWidget* DocumentPage::make_tree(int id, const char* heading) {
    auto* tree = control(new QTreeWidget(this), id);
    tree->setHeaderLabel(tr_dlg(heading));
    tree->setMinimumSize(260, 200);
    return tree;
}

// Rebuilds the view from the model, each parent before its children because a child line is
// created inside its parent's line.
void DocumentPage::fill_tree(QTreeWidget* view, OutputTree& model, int selected) {
    view->clear();
    QTreeWidgetItem* chosen = nullptr;
    // A std::function, because the lambda has to call itself by name for the children.
    std::function<void(QTreeWidgetItem*, const OutputTree::Item&)> add =
        [&](QTreeWidgetItem* parent, const OutputTree::Item& item) {
            auto* w = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(view);
            w->setText(0, QString::fromStdString(item.text));
            // No automatic tristate is requested: Qt must not pass ticks between parents and
            // children, since the model decides that.
            w->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            w->setData(0, kItemRole, QVariant::fromValue(reinterpret_cast<quintptr>(&item)));
            // If several items carry the same data, the first one in tree order is chosen.
            if (item.data == selected && !chosen) chosen = w;
            for (const auto& c : item.children) add(w, *c);
        };
    // Roots in order: walk the depth-first sequence and take the items without a parent.
    for (const OutputTree::Item* i = model.first(); i; i = model.next(i))
        if (!i->parent) add(nullptr, *i);
    show_checks(view);
    // Without a match the first root becomes the current line; in an empty tree that is null,
    // which leaves no current line.
    view->setCurrentItem(chosen ? chosen : view->topLevelItem(0));
}

// Copies the state of every model item to its line. The whole tree is walked because one click may
// change parents and children of the clicked item too.
void DocumentPage::show_checks(QTreeWidget* view) {
    syncing_ = true;
    for (QTreeWidgetItemIterator it(view); *it; ++it) {
        const auto* item =
            reinterpret_cast<const OutputTree::Item*>((*it)->data(0, kItemRole).value<quintptr>());
        (*it)->setCheckState(0, item->check == CHECK_ON     ? Qt::Checked
                                : item->check == CHECK_PART ? Qt::PartiallyChecked
                                                            : Qt::Unchecked);
    }
    syncing_ = false;
}

// Runs for each itemChanged signal, including those that show_checks() causes itself; these end at
// the first line.
void DocumentPage::tree_clicked(QTreeWidget* view, OutputTree& model, QTreeWidgetItem* w) {
    if (syncing_) return;
    // Qt has already toggled the box; our rule decides from the model's state instead.
    auto* item = reinterpret_cast<OutputTree::Item*>(w->data(0, kItemRole).value<quintptr>());
    // The model changes first; showing it afterwards overwrites the tick that Qt had set on its
    // own.
    document_tree_click(model, item);
    show_checks(view);
}

// Makes a field that edits *value within min..max. The handler keeps the pointer, so the value has
// to live as long as the field; the callers pass members of the page.
QLineEdit* DocumentPage::number(int id, double* value, int decimals, double min, double max) {
    auto* edit = control(new QLineEdit(this), id);
    edit->setMaximumWidth(70);
    edit->setText(QString::fromStdString(format_c("%.*f", decimals, *value)));
    numbers_.push_back({edit, value, decimals, min, max});
    // The value changes only when the text is a number within the range. An accepted text is
    // written again in the field's format, so 1.5 with two decimals becomes 1.50.
    connect(edit, &QLineEdit::editingFinished, this, [edit, value, decimals, min, max] {
        const std::optional<double> v =
            document_number_value(edit->text().toStdString(), decimals, min, max);
        if (!v) {
            // The last valid value returns before the box opens: the box takes the focus, which
            // can make the field report the end of editing again, and by then its text is
            // acceptable.
            edit->setText(QString::fromStdString(format_c("%.*f", decimals, *value)));
            RTFX_MessageBox(format_c("w Unzulässiger Wert. Erlaubt sind Werte von %.*f bis %.*f.",
                                     decimals, min, decimals, max)
                                .c_str());
            return;
        }
        *value = *v;
        // setText also clears the field's modified mark, so take_fields() skips the field
        // afterwards.
        edit->setText(QString::fromStdString(format_c("%.*f", decimals, *v)));
    });
    return edit;
}

// Binds an input to a name in the record. maxLength counts characters while the record counts
// bytes, so typed_record_text gets the byte limit as well.
void DocumentPage::name_field(QLineEdit* edit, char* field, size_t size) {
    edit->setMaxLength(static_cast<int>(size - 1));
    edit->setText(shown_text(field, size));
    connect(edit, &QLineEdit::editingFinished, this, [edit, field, size] {
        // The check for a valid name comes before the conversion to the record's encoding. If
        // either refuses the text, the input shows the stored name again and the record stays
        // unchanged.
        if (!document_name_valid(edit->text().toStdString())) {
            edit->setText(shown_text(field, size));
            RTFX_MessageBox(
                "w Der Dokumentname darf keine Pfadangaben oder Sonderzeichen enthalten.");
            return;
        }
        const std::optional<std::string> typed = typed_record_text(edit->text(), size - 1);
        if (!typed) {
            edit->setText(shown_text(field, size));
            return;
        }
        set_field_text(field, size, *typed);
    });
}

// Loads the records, builds the models and then the controls. Most values are set before the
// signals are connected, so that filling the page does not run its own handlers.
DocumentPage::DocumentPage(QWidget* parent) : QWidget(parent) {
    setObjectName("c209");
    // Closing the page only hides it; the object lives until it is deleted, by its parent at the
    // latest.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // A bound header takes precedence over the stored record.
    if (g_bound_header)
        header_ = *g_bound_header;
    else
        dbm_get(CHAP_RUMO, 1, &header_);
    if (dbm_get(CHAP_LIST, 1, &rec_) <= 0) {
        // Without a stored record the page starts from zeros, and the lines below set the values
        // that must differ from zero.
        rec_ = ListRecord{};
        rec_.section_view = 1;
        rec_.at_discontinuities = 1;
        // The sign gives the mode and the size gives the number of parts: -4 selects the spacing
        // "in e <" and keeps 4 ready for "in L/".
        rec_.divisions = -4;
        rec_.spacing = 1.0;
        rec_.stress_step_member = 0.2;
        rec_.stress_step_section = 8.0;
        set_field(rec_.doc_graphic, "grafik");
        // All bits are set, so all twelve governing quantities start ticked.
        rec_.leading_mask = -1;
    }
    digits_ = section_digits_split(rec_.section_view);
    first_page_ = rec_.first_page;
    // A stored 0 becomes 1, the lower limit of the field; -4 and 4 both give 4.
    parts_value_ = std::max(1, std::abs(rec_.divisions));

    const DocumentModel model = document_model_read(false);
    transfer_ = control(new QComboBox(this), 2300);
    // The entry without a transfer carries data 0 and comes first, before those the model adds.
    transfer_->addItem(tr_dlg("keine Lastweiterleitung"), 0);
    // One call does two things: it fills chapters_ and returns the entries for the load transfer.
    for (const TransferEntry& e : document_chapter_tree(chapters_, model))
        transfer_->addItem(QString::fromStdString(e.text), e.data);
    document_case_tree(cases_, model);

    // Trees.
    chapter_view_ = make_tree(2601, " Druckauswahl");
    case_view_ = make_tree(2600, " *) Auswahl für Einzelausgabe");
    // Filled before the signals are connected. Otherwise a remembered selection that no longer
    // exists would be replaced by the first line, which becomes current instead.
    fill_tree(chapter_view_, chapters_, g_chapter_selected);
    fill_tree(case_view_, cases_, g_case_selected);
    // Both trees get the same handlers. The lambdas copy the bound names by init captures, since
    // structured bindings cannot be captured directly in C++17.
    for (auto [view, model_tree, selected] :
         {std::tuple{chapter_view_, &chapters_, &g_chapter_selected},
          std::tuple{case_view_, &cases_, &g_case_selected}}) {
        connect(view, &QTreeWidget::itemChanged, this,
                [this, view = view, model_tree = model_tree](QTreeWidgetItem* item, int) {
                    tree_clicked(view, *model_tree, item);
                });
        connect(view, &QTreeWidget::currentItemChanged, this,
                [selected = selected](QTreeWidgetItem* item, QTreeWidgetItem*) {
                    // There is no current line when the tree has been emptied; the remembered
                    // selection is then kept.
                    if (!item) return;
                    *selected = reinterpret_cast<const OutputTree::Item*>(
                                    item->data(0, kItemRole).value<quintptr>())
                                    ->data;
                });
    }
    auto* expand_chapters = control(new QCheckBox(tr_dlg("alle"), this), 1200);
    auto* expand_cases = control(new QCheckBox(tr_dlg("alle"), this), 1201);
    tool_set_picture(expand_chapters, PICTURE_EXPAND_ALL);
    tool_set_picture(expand_cases, PICTURE_EXPAND_ALL);
    connect(expand_chapters, &QCheckBox::toggled, chapter_view_,
            [this](bool on) { on ? chapter_view_->expandAll() : chapter_view_->collapseAll(); });
    connect(expand_cases, &QCheckBox::toggled, case_view_,
            [this](bool on) { on ? case_view_->expandAll() : case_view_->collapseAll(); });

    // Document contents.
    auto* contents = new QGroupBox(this);
    auto* cl = new QGridLayout(contents);
    const char* parts_texts[] = {"Inhaltsverzeichnis", "Vortext", "Endtext"};
    for (int i = 0; i < 3; ++i) {
        auto* box = control(new QCheckBox(tr_dlg(parts_texts[i]), contents), 1210 + i);
        // Bit i of doc_flags belongs to box i: a value of 5 (1 + 4) ticks "Inhaltsverzeichnis" and
        // "Endtext".
        box->setChecked(rec_.doc_flags & (1 << i));
        connect(box, &QCheckBox::toggled, this, [this, i](bool on) {
            rec_.doc_flags = on ? (rec_.doc_flags | (1 << i)) : (rec_.doc_flags & ~(1 << i));
        });
        cl->addWidget(box, 0, i);
    }
    cl->addWidget(new QLabel(tr_dlg(" Titel"), contents), 1, 0);
    auto* title = control(new QLineEdit(shown_text(rec_.title, sizeof rec_.title), contents), 1410);
    title_ = title;
    title->setMaxLength(sizeof rec_.title - 1);
    // A title that cannot be stored in the record's encoding is replaced by the stored one, so the
    // field shows what will be printed.
    connect(title, &QLineEdit::editingFinished, this, [this, title] {
        if (const std::optional<std::string> typed =
                typed_record_text(title->text(), sizeof rec_.title - 1))
            set_field(rec_.title, *typed);
        else
            title->setText(shown_text(rec_.title, sizeof rec_.title));
    });
    cl->addWidget(title, 1, 1, 1, 2);
    cl->addWidget(new QLabel(tr_dlg(" 1.Seite "), contents), 2, 0);
    cl->addWidget(number(1411, &first_page_, 0, 0, 99999), 2, 1);

    // Cross-section output.
    auto* sections = new QGroupBox(contents);
    auto* sl = new QHBoxLayout(sections);
    auto* projection = new QButtonGroup(this);
    const char* projections[] = {"dimetrisch", "isometrisch", "Kabinett"};
    for (int i = 0; i < 3; ++i) {
        auto* r = control(new QRadioButton(tr_dlg(projections[i]), sections), 1310 + i);
        // The index of the button is the stored value; a value outside 0..2 leaves all three
        // unchecked.
        r->setChecked(digits_.projection == i);
        projection->addButton(r, i);
        sl->addWidget(r);
    }
    // idClicked reports only clicks on a button, not the setChecked calls above.
    connect(projection, &QButtonGroup::idClicked, this, [this](int i) { digits_.projection = i; });
    auto* large = control(new QCheckBox(tr_dlg("große Grafik"), sections), 1213);
    large->setChecked(digits_.large);
    connect(large, &QCheckBox::toggled, this, [this](bool on) { digits_.large = on; });
    auto* plates = control(new QCheckBox(tr_dlg("mit Blechliste"), sections), 1214);
    plates->setChecked(digits_.plates);
    connect(plates, &QCheckBox::toggled, this, [this](bool on) { digits_.plates = on; });
    sl->addWidget(large);
    sl->addWidget(plates);
    cl->addWidget(sections, 3, 0, 1, 3);

    // Member order and result points.
    auto* members = new QGroupBox(this);
    auto* ml = new QGridLayout(members);
    auto* order = new QButtonGroup(this);
    const char* orders[] = {"Nummerierung", "Bezeichnung", "Anfangsknoten", "Endknoten"};
    for (int i = 0; i < 4; ++i) {
        auto* r = control(new QRadioButton(tr_dlg(orders[i]), members), 1320 + i);
        r->setChecked(header_.doc_sort == i);
        order->addButton(r, i);
        ml->addWidget(r, 0, i);
    }
    connect(order, &QButtonGroup::idClicked, this, [this](int i) { header_.doc_sort = i; });
    auto* disc = control(new QCheckBox(tr_dlg("an allen Unstetigkeitsstellen"), members), 1215);
    // Any value above 0 counts as on; a change stores exactly 1 or 0.
    disc->setChecked(rec_.at_discontinuities > 0);
    connect(disc, &QCheckBox::toggled, this,
            [this](bool on) { rec_.at_discontinuities = on ? 1 : 0; });
    ml->addWidget(disc, 1, 0, 1, 4);
    // This button and the one for parts exclude each other because they share a parent. The four
    // order buttons in the same box belong to a button group and do not take part.
    spacing_mode_ = control(new QRadioButton(tr_dlg("in e <"), members), 1324);
    auto* parts_mode = control(new QRadioButton(tr_dlg(" in L/"), members), 1325);
    // The sign decides the mode. With divisions at 0 neither button is checked, and
    // update_divisions() disables both fields.
    spacing_mode_->setChecked(rec_.divisions < 0);
    parts_mode->setChecked(rec_.divisions > 0);
    spacing_ = number(1424, &rec_.spacing, 2, 0.1, 999.99);
    parts_ = number(1425, &parts_value_, 0, 1, 20);
    // Connected after the handler that number() installed and therefore run after it, when
    // parts_value_ already holds the checked value. The sign, and with it the mode, is kept: -4
    // with 6 typed gives -6, and 4 gives 6.
    connect(parts_, &QLineEdit::editingFinished, this, [this] {
        rec_.divisions = rec_.divisions < 0 ? -static_cast<int32_t>(parts_value_)
                                            : static_cast<int32_t>(parts_value_);
    });
    // One connection covers both buttons, because choosing the other one switches this one off and
    // reports that with on as false.
    connect(spacing_mode_, &QRadioButton::toggled, this, [this](bool on) {
        rec_.divisions = divisions_toggle(rec_.divisions, on);
        update_divisions();
    });
    ml->addWidget(spacing_mode_, 2, 0);
    ml->addWidget(spacing_, 2, 1);
    ml->addWidget(new QLabel("[m]", members), 2, 2);
    ml->addWidget(parts_mode, 3, 0);
    ml->addWidget(parts_, 3, 1);
    ml->addWidget(new QLabel(tr_dlg(" am Stab <"), members), 4, 0);
    ml->addWidget(number(1434, &rec_.stress_step_member, 2, 0.01, 999.99), 4, 1);
    ml->addWidget(new QLabel("[m]", members), 4, 2);
    ml->addWidget(new QLabel(tr_dlg(" am QS. <"), members), 5, 0);
    ml->addWidget(number(1435, &rec_.stress_step_section, 2, 0.1, 999.99), 5, 1);
    ml->addWidget(new QLabel("[cm]", members), 5, 2);
    // Needed once by hand, since the buttons were checked before their handler was connected.
    update_divisions();

    // Load transfer and governing quantities.
    auto* transfer = new QGroupBox(tr_dlg(" Lastweiterleitung für"), this);
    auto* tl = new QGridLayout(transfer);
    std::vector<int> entries;
    // The stored value is looked up among the data of the entries, because an entry's place
    // depends on what the model offers.
    for (int i = 0; i < transfer_->count(); ++i) entries.push_back(transfer_->itemData(i).toInt());
    // Must stay before the connections below: update_transfer() reads local_, which is created
    // only on the next line.
    transfer_->setCurrentIndex(load_transfer_index(entries, rec_.result_sel));
    local_ = control(new QRadioButton(tr_dlg("lokale"), transfer), 1300);
    // Chosen unless the last three digits of result_sel are 120: 5120 % 1000 is 120 and checks the
    // local button, 5130 % 1000 is 130 and checks this one.
    auto* global = control(new QRadioButton(tr_dlg("globale"), transfer), 1301);
    (rec_.result_sel % 1000 == 120 ? local_ : global)->setChecked(true);
    connect(transfer_, &QComboBox::currentIndexChanged, this, [this] { update_transfer(); });
    connect(local_, &QRadioButton::toggled, this, [this] { update_transfer(); });
    tl->addWidget(transfer_, 0, 0, 1, 6);
    tl->addWidget(local_, 1, 0, 1, 3);
    tl->addWidget(global, 1, 3, 1, 3);
    const char* quantities[] = {"wx", "wy", "wz", "Øx", "Øy", "Øz",
                                "Nx", "Vy", "Vz", "Mx", "My", "Mz"};
    for (int i = 0; i < 12; ++i) {
        auto* box = control(new QCheckBox(QString::fromUtf8(quantities[i]), transfer), 1220 + i);
        // Quantity i has bit i of the mask, so Vy with index 7 stands for 128. Disabling a box
        // leaves its bit as it is.
        box->setChecked(rec_.leading_mask & (1 << i));
        box->setEnabled(leading_quantity_enabled(i, header_.dof_active));
        connect(box, &QCheckBox::toggled, this, [this, i](bool on) {
            rec_.leading_mask =
                on ? (rec_.leading_mask | (1 << i)) : (rec_.leading_mask & ~(1 << i));
        });
        // Six boxes to a row below the two rows of the transfer: index 7 goes to row 2 + 1 = 3,
        // column 1.
        tl->addWidget(box, 2 + i / 6, i % 6);
    }

    // Names, list and actions.
    auto* names = new QGroupBox(this);
    auto* nl = new QGridLayout(names);
    numeric_name_ = control(new QLineEdit(names), 1400);
    graphic_name_ = control(new QLineEdit(names), 1401);
    name_field(numeric_name_, rec_.doc_numeric, sizeof rec_.doc_numeric);
    name_field(graphic_name_, rec_.doc_graphic, sizeof rec_.doc_graphic);
    stems_[0] = control(new QLabel(names), 2500);
    stems_[1] = control(new QLabel(names), 2501);
    nl->addWidget(stems_[0], 0, 0);
    nl->addWidget(numeric_name_, 0, 1);
    nl->addWidget(new QLabel(tr_dlg("für Numerik"), names), 0, 2);
    nl->addWidget(stems_[1], 1, 0);
    nl->addWidget(graphic_name_, 1, 1);
    nl->addWidget(new QLabel(tr_dlg("für Grafik"), names), 1, 2);
    docs_ = control(new QListWidget(this), 1620);
    // Showing and deleting work on several documents, while taking over a name needs exactly one.
    docs_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    docs_->setMinimumHeight(90);
    QFont mono = docs_->font();
    mono.setFamily("Monospace");
    mono.setStyleHint(QFont::TypeWriter);
    docs_->setFont(mono);
    connect(docs_, &QListWidget::itemSelectionChanged, this, [this] { list_selection_changed(); });
    // A list line is turned back into its file name, which is looked for in the folder of the
    // position.
    connect(docs_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        const std::filesystem::path p =
            position_.parent_path() / document_list_file(item->text().toStdString());
        RTFX_ShowDoc(p.string().c_str(), -1);
    });

    create_ = control(new QPushButton(tr_dlg("Erstellen"), this), 1600);
    create_->setToolTip(tr_dlg("Neues Dokument erstellen oder\nvorhandenes Dokument fortsetzen"));
    // The one button both starts and cancels. It can be pressed during a job because set_running()
    // leaves it enabled.
    connect(create_, &QPushButton::clicked, this, [this] {
        if (state_ == 2)
            status_out(STATUS_CANCEL);
        else
            create();
    });
    const char* list_texts[][2] = {
        {"Anzeigen", "Ausgewählte Dokumente anzeigen"},
        {"Löschen", "Ausgewählte Dokumente löschen"},
        {"für Grafik", "Ausgewähltes Dokument\nfür weitere grafische\nAusgaben verwenden"},
        {"für Numerik", "Ausgewähltes Dokument\nfür weitere numerische\nAusgaben verwenden"}};
    for (int i = 0; i < 4; ++i) {
        list_buttons_[i] = control(new QPushButton(tr_dlg(list_texts[i][0]), this), 1601 + i);
        list_buttons_[i]->setToolTip(tr_dlg(list_texts[i][1]));
    }
    // Reads the selection at the time of the call, so the buttons work on what is marked when they
    // are clicked.
    auto selected_files = [this] {
        std::vector<std::filesystem::path> files;
        for (QListWidgetItem* item : docs_->selectedItems())
            files.push_back(position_.parent_path() /
                            document_list_file(item->text().toStdString()));
        return files;
    };
    connect(list_buttons_[0], &QPushButton::clicked, this, [selected_files] {
        for (const auto& p : selected_files()) RTFX_ShowDoc(p.string().c_str(), -1);
    });
    connect(list_buttons_[1], &QPushButton::clicked, this, [this, selected_files] {
        // Only the answer 1 goes on; any other deletes nothing.
        if (RTFX_MessageBox("a Wollen Sie wirklich alle markierten Dokumente löschen?") != 1)
            return;
        for (const auto& p : selected_files()) {
            // With an error code remove does not throw, so one document that cannot be deleted
            // does not stop the others; it appears again in the new list.
            std::error_code ec;
            std::filesystem::remove(p, ec);
        }
        fill_list();
    });
    // Index 2 sets the graphics name and index 3 the numerics name from the marked document.
    for (int i : {2, 3}) {
        connect(list_buttons_[i], &QPushButton::clicked, this, [this, i] {
            const QList<QListWidgetItem*> items = docs_->selectedItems();
            if (items.size() != 1) return;
            const std::string name = document_selected_name(
                position_.stem().string(), document_list_file(items.front()->text().toStdString()));
            QLineEdit* edit = i == 2 ? graphic_name_ : numeric_name_;
            edit->setText(QString::fromStdString(name));
            // setText does not report the end of editing. It is emitted by hand so that the
            // handler from name_field() checks the name and puts it into the record.
            Q_EMIT edit->editingFinished();
        });
    }

    // Template and cover page.
    auto* choose = control(new QPushButton(tr_dlg("Vorlage"), this), 1610);
    choose->setToolTip(tr_dlg("Vorlagedatei wählen"));
    auto* open_template = control(new QPushButton(tr_dlg("Öffnen"), this), 1611);
    open_template->setToolTip(tr_dlg("Vorlagedatei öffnen"));
    auto* cover = control(new QPushButton(tr_dlg("Deckblatt"), this), 1612);
    cover->setToolTip(tr_dlg("Projektdaten für Deckblatt eingeben"));
    template_ = control(new QLabel(this), 2510);
    // Reads the template's name from the host each time, and shows none when the host has no
    // value.
    auto show_template = [this] {
        template_->setText(tr_dlg("Formatvorlage ") +
                           QString::fromStdString(host_get("gets/Vorlage").value_or("")));
    };
    show_template();
    connect(choose, &QPushButton::clicked, this, [this, show_template] {
        RTFX_ChooseTemplate(this);
        show_template();
    });
    connect(open_template, &QPushButton::clicked, this, [] { RTFX_OpenTemplate(); });
    connect(cover, &QPushButton::clicked, this, [this, show_template] {
        // The page has two base classes, and the cover-page callback casts its window pointer back
        // to QWidget, so exactly that part of the object is passed.
        RTFX_CoverPageDialog(static_cast<QWidget*>(this), 1, 0);
        show_template();
    });

    // Layout: trees left, settings right, documents below.
    auto* trees = new QVBoxLayout;
    auto* tree_row = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(expand_chapters);
    left->addWidget(chapter_view_, 1);
    auto* right_tree = new QVBoxLayout;
    right_tree->addWidget(expand_cases);
    right_tree->addWidget(case_view_, 1);
    tree_row->addLayout(left, 3);
    tree_row->addLayout(right_tree, 2);
    trees->addLayout(tree_row, 1);
    auto* settings = new QVBoxLayout;
    settings->addWidget(contents);
    settings->addWidget(members);
    settings->addWidget(transfer);
    settings->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addLayout(trees, 3);
    top->addLayout(settings, 2);
    auto* bottom = new QGridLayout;
    bottom->addWidget(names, 0, 0, 2, 1);
    bottom->addWidget(docs_, 0, 1, 2, 1);
    auto* buttons = new QGridLayout;
    buttons->addWidget(create_, 0, 0, 1, 2);
    for (int i = 0; i < 4; ++i) buttons->addWidget(list_buttons_[i], 1 + i / 2, i % 2);
    auto* template_row = new QHBoxLayout;
    template_row->addWidget(choose);
    template_row->addWidget(open_template);
    template_row->addWidget(cover);
    buttons->addLayout(template_row, 3, 0, 1, 2);
    bottom->addLayout(buttons, 0, 2, 2, 1);
    bottom->setColumnStretch(1, 1);
    auto* page = new QVBoxLayout(this);
    page->addLayout(top, 1);
    page->addLayout(bottom);
    page->addWidget(template_);

    // Comes last, because it needs the labels, the list and the four list buttons.
    fill_list();
}

// Gives the container its former size and then stores the settings. The controls can still be read
// here, as Qt deletes the children only in the base class destructor.
DocumentPage::~DocumentPage() {
    if (enlarged_ && container_fixed_)
        enlarged_->setFixedSize(former_size_);
    else if (enlarged_)
        enlarged_->resize(former_size_);
    store_settings();
}

// The container grows once in the life of the page, at its first showing inside a window. Later
// showings only check whether the position has changed.
void DocumentPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Shown again after a save that named another position ("Speichern unter").
    if (host_current_position() != position_) fill_list();
    // The container grows to hold the page while it is shown.
    QWidget* container = window();
    // A page that is a window itself has no container to enlarge.
    if (container != this && !enlarged_) {
        enlarged_ = container;
        former_size_ = container->size();
        // The container places its pages by hand, so it grows by what the page lacks.
        const QSize want = size().expandedTo(sizeHint());
        // What the page lacks in each direction: at 800 x 600 with a hint of 1000 x 550 it wants
        // 1000 x 600, so the container grows by 200 x 0.
        const QSize grow(want.width() - width(), want.height() - height());
        QSize target = container->size() + grow.expandedTo(QSize(0, 0));
        // Never beyond the screen: the page keeps what is left of its wish.
        if (const QSize room = screen_room(container); !room.isEmpty()) {
            // The limit is at least the container's present size, so a container already larger
            // than the room is not made smaller.
            const QSize capped = target.boundedTo(room.expandedTo(container->size()));
            // The page gives up what the container could not get: if the target width is 1200 and
            // the limit 1100, a wish of 1000 becomes 900.
            resize(want - (target - capped));
            target = capped;
        } else {
            resize(want);
        }
        // Equal limits mean a fixed size, which resize() could not change. This must be read
        // before setFixedSize makes the limits equal, and the destructor uses the same answer.
        container_fixed_ = container->minimumSize() == container->maximumSize();
        if (container_fixed_)
            container->setFixedSize(target);
        else
            container->resize(target);
    }
}

void DocumentPage::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    store_settings();
}

// Only the field of the chosen mode can be edited.
void DocumentPage::update_divisions() {
    spacing_->setEnabled(rec_.divisions < 0);
    parts_->setEnabled(rec_.divisions > 0);
}

// The stored value combines the data of the chosen entry with the choice of local or global, so a
// change of either computes it anew.
void DocumentPage::update_transfer() {
    rec_.result_sel = load_transfer_value(transfer_->currentData().toInt(), local_->isChecked());
}

void DocumentPage::fill_list() {
    position_ = host_current_position();
    // The start that the names of the documents share: a position file halle.dat gives "halle~".
    const QString stem = QString::fromStdString(position_.stem().string()) + QStringLiteral("~");
    for (QLabel* label : stems_) label->setText(stem);
    docs_->clear();
    for (const std::string& line : document_list_lines(document_files(position_)))
        docs_->addItem(QString::fromStdString(line));
    // Clearing the list removes the selection, so the buttons are brought into line here without
    // relying on a signal.
    list_selection_changed();
}

// While a job runs the count is passed as 0, whatever is marked, so the buttons get the same state
// as with no selection.
void DocumentPage::list_selection_changed() {
    const DocumentListButtons b =
        document_list_buttons(state_ == 0 ? static_cast<int>(docs_->selectedItems().size()) : 0);
    list_buttons_[0]->setEnabled(b.show);
    list_buttons_[1]->setEnabled(b.remove);
    list_buttons_[2]->setEnabled(b.graphic);
    list_buttons_[3]->setEnabled(b.numeric);
}

// A field that is stored while its typing is not finished (the dialog closes, another tab is
// chosen) counts as it stands; a text its edit would refuse leaves the last value, without a box.
// Fields the user has not typed into since they were set are left alone.
void DocumentPage::take_fields() {
    // Without the modified mark the text is what the page itself set, and converting it again
    // could change the bytes of an older record.
    if (title_->isModified())
        if (const FieldText t = utf8_to_field(title_->text().toStdString(), sizeof rec_.title - 1);
            t.refused.empty())
            set_field(rec_.title, t.bytes);
    for (auto [edit, field, size] :
         {std::tuple{numeric_name_, rec_.doc_numeric, sizeof rec_.doc_numeric},
          std::tuple{graphic_name_, rec_.doc_graphic, sizeof rec_.doc_graphic}}) {
        if (!edit->isModified()) continue;
        const std::string typed = edit->text().toStdString();
        const FieldText bytes = utf8_to_field(typed, size - 1);
        if (bytes.refused.empty() && document_name_valid(typed))
            set_field_text(field, size, bytes.bytes);
    }
    // Remembered because the loop may change parts_value_ without the field's own handler running,
    // and that handler is what normally carries the number into rec_.divisions.
    const double parts = parts_value_;
    for (const NumberField& f : numbers_)
        if (f.edit->isModified())
            if (const std::optional<double> v =
                    document_number_value(f.edit->text().toStdString(), f.decimals, f.min, f.max))
                *f.value = *v;
    // Carries the new number over and passes the present mode along, judged by the sign before the
    // change.
    if (parts_value_ != parts)
        rec_.divisions = divisions_toggle(static_cast<int32_t>(parts_value_), rec_.divisions < 0);
}

void DocumentPage::store_settings() {
    // The document job's worker owns the store while it runs; the page's controls are locked
    // meanwhile, so nothing waits to be stored (create stored it before the job).
    if (state_ == 2) return;
    // Comes before the rest, which reads the values that it may still change.
    take_fields();
    output_selection_store(chapters_, cases_);
    rec_.first_page = static_cast<int32_t>(first_page_);
    rec_.section_view = section_digits_merge(digits_);
    // Typed names were checked already, but one that came with the stored record may not pass; it
    // is then stored as empty.
    if (!document_name_valid(field_utf8(rec_.doc_numeric, sizeof rec_.doc_numeric)))
        set_field(rec_.doc_numeric, "");
    // Only the fields the page edits go back, into the records as they stand now, so that a
    // setting changed elsewhere meanwhile survives.
    SystemRecord stored{};
    // If the system record cannot be read, none is written, so no record of zeros with just a sort
    // order comes about.
    if (dbm_get(CHAP_RUMO, 1, &stored) > 0) {
        stored.doc_sort = header_.doc_sort;
        dbm_put(CHAP_RUMO, 1, &stored);
    }
    // Keeps the bound header in step with the stored record, and the next page takes its sort
    // order from there.
    if (g_bound_header) g_bound_header->doc_sort = header_.doc_sort;
    document_settings_store(rec_);
}

// Locks the page for a job and frees it afterwards.
void DocumentPage::set_running(bool running) {
    // Set before anything else, because list_selection_changed() and the start button decide by
    // it.
    state_ = running ? 2 : 0;
    create_->setText(tr_dlg(running ? "Abbrechen" : "Erstellen"));
    // The start button stays usable as the cancel button. Its ancestors are left out too, since
    // disabling one of them would disable the button with it.
    for (QWidget* w : findChildren<QWidget*>())
        if (w != create_ && !w->isAncestorOf(create_)) w->setEnabled(!running);
    // The loop above enabled everything, so the controls that depend on the mode, the degrees of
    // freedom or the selection are set again. The new list also shows what the job wrote.
    if (!running) {
        update_divisions();
        for (int i = 0; i < 12; ++i)
            findChild<QCheckBox*>(QString("c%1").arg(1220 + i))
                ->setEnabled(leading_quantity_enabled(i, header_.dof_active));
        fill_list();
    } else {
        list_selection_changed();
    }
}

// Stores first, because the request is built from the record and nothing is stored while the job
// runs.
void DocumentPage::create() {
    store_settings();
    // After a save under another name the document has to belong to the position that is now
    // current.
    if (host_current_position() != position_) fill_list();
    DocumentCreate request;
    request.position = position_;
    request.name = field_utf8(rec_.doc_numeric, sizeof rec_.doc_numeric);
    request.first_page = rec_.first_page;
    // The title goes in with the bytes of the record, unlike the name above, which is converted to
    // UTF-8 for the file name.
    request.options =
        document_option_block(document_product_title(header_.sys_type),
                              field_text(rec_.title, sizeof rec_.title), rec_.doc_flags);
    // Cancel is the default button, so a hasty Return neither continues nor replaces a document.
    // Closing the box with Escape counts as Cancel as well.
    request.ask = [this] {
        QMessageBox box(QMessageBox::Question, "KV-RUMO",
                        tr_dlg("Vorhandenes Dokument fortsetzen?"),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
        box.setDefaultButton(QMessageBox::Cancel);
        const int answer = box.exec();
        return answer == QMessageBox::Yes  ? DocumentAnswer::yes
               : answer == QMessageBox::No ? DocumentAnswer::no
                                           : DocumentAnswer::cancel;
    };
    // Encloses the job between locking and freeing the page and hands its return code on
    // unchanged.
    request.run = [this](int job) {
        set_running(true);
        const int rc = g_runner ? g_runner(job) : calc_run(job);
        set_running(false);
        return rc;
    };
    document_create(request);
    // Lists again in every case, also when no job was run.
    fill_list();
}

}  // namespace

// Takes effect at the next job, since the runner is looked up for each one; an empty runner brings
// calc_run back.
void document_page_set_runner(DocumentRunner runner) {
    g_runner = std::move(runner);
}

// A page that is already open keeps the values it copied, but writes its sort order to the header
// bound at the time it stores. Null ends the binding.
void document_page_bind_header(SystemRecord* header) {
    g_bound_header = header;
}

}  // namespace rumo

// Stands outside the namespace and returns a plain QWidget, so callers need not know the class.
// The page belongs to its parent.
QWidget* document_page_create(QWidget* parent) {
    return new rumo::DocumentPage(parent);
}
