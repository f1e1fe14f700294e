// The graphic output page.
#include "output/ui/graphic_page.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <utility>

#include "engine/calc_run.h"
#include "frame/group_tools.h"
#include "frame/position_start.h"
#include "frame/toolbox/button_pictures.h"
#include "frame/toolbox/dialog_toolbox.h"
#include "frame/toolbox/work_dialog.h"
#include "output/graphic_page_logic.h"
#include "output/output_codes.h"
#include "output/ui/calc_dialog.h"
#include "platform/text/c_format.h"
#include "platform/translate/translate.h"
#include "store/chapters.h"
#include "store/record_store.h"
#include "view/camera.h"
#include "view/picture_output.h"
#include "view/scene/colours.h"
#include "view/scene/list_layout.h"
#include "view/scene/pick.h"
#include "view/scene/result_lists.h"
#include "view/scene/scene_draw.h"
#include "view/scene/scene_settings.h"
#include "view/scene/symbols.h"
#include "view/view_output.h"
#include "view/view_window.h"

#include <GL/gl.h>

namespace rumo {

namespace {

// Lets the user choose a result set and one of its quantities, draws them in the 3D view and shows
// their extremes beside the trees. A choice in the set tree may rebuild the quantity tree, then
// runs through update_result, which calls gl_results and fills the text labels; sliders and
// switches that change just the picture go through the shorter results(). The choices live in the
// shared page state, the display switches in the scene settings and global flags, so they outlast
// the page. Opening builds the controls, fills the trees, sets the initial values and connects the
// handlers last. Closing runs once, from the close event or the destructor.
ReinforcementOpener g_reinforcement;
SectionPickForward g_section_pick_forward;

// Looks texts up under the fixed dialog context; the German source text serves as the key, so
// rewording a literal here also changes its lookup.
QString dlg_tr(const char* text) {
    return QString::fromStdString(LOC_Translate("Brix Eingabe", "rumo_i", "rumo_dlg_main", text));
}
// fromStdString reads the bytes as UTF-8, which the umlauts and the degree sign in the texts
// depend on.
QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// Label switches of the result picture (display switch 4).
constexpr int LABEL_VALUES = 1, LABEL_ALL = 2, LABEL_DETAIL = 4;
// Bits of g_result_display. The checkbox of the undeformed system switches the first one; the
// second is cleared when the page closes.
constexpr int RESULT_UNDEFORMED = 1, RESULT_DEFORMED_SHOWN = 2;
constexpr int FONT_RESULTS = SIZE_FONT0 + 3;

// Returns a reference into the scene settings, so an assignment to labels() changes the shared
// switches directly and needs no storing afterwards.
int& labels() {
    return scene_draw_settings()[4];
}

// Both a widget and a client of the view: Qt delivers the control events, while picks and
// refreshes arrive through the ViewClient overrides. Those overrides check ended_, since the
// object can still exist after its closing steps have run.
class GraphicPage final : public QWidget, public ViewClient {
  public:
    // build() has to come first because open() fills, measures and connects the controls it
    // creates.
    explicit GraphicPage(QWidget* parent) : QWidget(parent), s_(graphic_page_state()) {
        setObjectName("page_graf");
        build();
        open();
    }
    // After a close event this finds ended_ set and does nothing; a page deleted without one gets
    // its closing steps here.
    ~GraphicPage() override { end_page(); }

    // Dispatches on kind: 0 redraws, 3 passes a section on, and 6 concerns a member, where
    // modifier 1 turns the camera to it and other modifiers move the detail point onto it. Other
    // combinations are ignored.
    void on_pick(int number, int kind, int modifier) override {
        if (ended_) return;
        if (kind == 0) {
            // A refresh may name the quantity to show (the reinforcement dialog's 361 or 362);
            // the page's own choice stays.
            update_result(number != 0 ? number : s_.quantity);
        } else if (kind == 3 && modifier == 0) {
            // A section picked while the reinforcement dialog is open switches it over.
            if (g_section_pick_forward) g_section_pick_forward(number);
        } else if (kind == 6 && modifier == 1) {
            // Changes the camera alone; the member of the detail point stays as it was.
            member_view(number);
        } else if (kind == 6) {
            // The record is read before anything is stored, so a number without a member record
            // leaves the detail member and its length unchanged.
            StabRecord st{};
            if (dbm_get(CHAP_STAB, number, &st) <= 0) return;
            s_.detail_member = number;
            length_ = st.length;
            show_detail();
            draw_detail();
        }
    }
    void on_refresh() override {
        // Redraws the page's own quantity, which also replaces one that on_pick showed
        // temporarily.
        if (!ended_) update_result(s_.quantity);
    }

  protected:
    // The dialog closed while the reinforcement dialog's call waits: the page ends now.
    void closeEvent(QCloseEvent* event) override {
        // The closing steps run before the base class handles the event, while the controls still
        // exist and typed numbers can be read from them.
        end_page();
        QWidget::closeEvent(event);
    }

  private:
    // Creates a child control at template coordinates, with its id as object name. The page owns
    // it as its Qt parent, so nothing here is deleted by hand.
    template <class W>
    W* make(const char* id, int x, int y, int w, int h, const QString& text = {}) {
        auto* widget = new W(this);
        widget->setObjectName(id);
        widget->setGeometry(x, y, w, h);
        // Decided at compile time because trees and sliders have no setText(QString) and would not
        // compile with it. For a line edit the text argument is ignored.
        if constexpr (std::is_same_v<W, QLabel> || std::is_same_v<W, QCheckBox> ||
                      std::is_same_v<W, QPushButton>)
            widget->setText(text);
        return widget;
    }
    // The range and position are not set here; open() does that before the handlers are connected.
    QSlider* slider(const char* id, int x, int y, int w, const char* tip) {
        auto* s = make<QSlider>(id, x, y, w, 22);
        s->setOrientation(Qt::Horizontal);
        s->setToolTip(dlg_tr(tip));
        return s;
    }

    // Places the controls at the pixel positions of the template. These are starting values:
    // arrange() later widens and shifts them to suit the translated texts and the font.
    void build() {
        sets_ = make<QTreeWidget>("c2601", 0, 0, 230, 178);
        sets_->setHeaderLabel(dlg_tr(" Ursache"));
        quantities_ = make<QTreeWidget>("c2600", 234, 0, 170, 178);
        quantities_->setHeaderLabel(dlg_tr(" Ergebnis"));
        expand_sets_ = make<QCheckBox>("c1200", 0, 180, 20, 18);
        expand_quantities_ = make<QCheckBox>("c1201", 234, 180, 20, 18);
        // The set's and the quantity's texts begin right of the expand boxes with their picture.
        int expand_width = 20;
        // The size hint is read after the picture is set, so the wider of the two boxes, and at
        // least 20 pixels, gives the common width.
        for (QCheckBox* box : {expand_sets_, expand_quantities_}) {
            box->setToolTip(dlg_tr("alle aufklappen"));
            tool_set_picture(box, PICTURE_EXPAND_ALL);
            expand_width = std::max(expand_width, box->sizeHint().width());
        }
        // Needs a loop of its own, as the common width is known after both boxes have been
        // measured.
        for (QCheckBox* box : {expand_sets_, expand_quantities_})
            box->resize(expand_width, std::max(18, box->sizeHint().height()));

        // Labels 0 and 1 stand under the two trees beside the expand boxes; the other eight fill
        // four columns of two rows below them. update_result writes the texts by the same index.
        for (int i = 0; i < 10; ++i) {
            static const char* const ids[10] = {"c2510", "c2511", "c2512", "c2513", "c2514",
                                                "c2515", "c2516", "c2517", "c2518", "c2519"};
            int x, y, w;
            if (i < 2) {
                const int left = i == 0 ? 0 : 234, width = i == 0 ? 230 : 170;
                // Ends flush with the tree above: with an expand width of 20 the first label
                // starts at 24 and is 206 wide, so it ends at 230.
                x = left + expand_width + 4, y = 180, w = width - expand_width - 4;
            } else {
                // Even indices go in the upper row, odd ones in the lower. Index 7 gives column (7
                // - 2) / 2 = 2 and row 1, so x is 160, y is 222 and the width 130.
                const int col = (i - 2) / 2, row = i % 2;
                static const int xs[4] = {0, 40, 160, 290}, ws[4] = {40, 120, 130, 114};
                x = xs[col], y = 202 + 20 * row, w = ws[col];
            }
            texts_[i] = make<QLabel>(ids[i], x, y, w, 18, " ");
        }

        // Left edge of the control column, 8 pixels right of the quantity tree, which ends at 234
        // + 170 = 404.
        const int X = 412;
        to_doc_ = make<QPushButton>("c2475", X, 0, 56, 24, dlg_tr("Dok."));
        to_doc_->setToolTip(dlg_tr("aktuelle Grafik in Ergebnisdokument einbinden"));
        to_doc_turned_ = make<QPushButton>("c2478", X + 60, 0, 56, 24, dlg_tr("Dok. 90°"));
        to_doc_turned_->setToolTip(
            dlg_tr("aktuelle Grafik um 90° gedreht in Ergebnisdokument einbinden"));
        auto* division_text = make<QLabel>("text_teilung", X + 122, 2, 50, 20, dlg_tr("Teilung"));
        division_ = make<QLineEdit>("c1400", X + 172, 0, 60, 22);
        auto* division_lt = make<QLabel>("text_teilung_lt", X + 234, 2, 10, 20, "<");
        reinforcement_ = make<QPushButton>("c2645", X + 250, 0, 80, 24, dlg_tr("Bewehrung"));
        reinforcement_->setToolTip(dlg_tr("Angaben zur Bewehrung"));
        // The order within a row matters: arrange() goes through it from left to right and passes
        // the gained width on to what follows. A control left out of rows_ would stay put while
        // its neighbours move.
        rows_.push_back(
            {to_doc_, to_doc_turned_, division_text, division_, division_lt, reinforcement_});

        detail_ = make<QCheckBox>("c2164", X, 30, 166, 20, dlg_tr("Detailpunkt einblenden"));
        auto* member_text = make<QLabel>("c2502", X + 168, 30, 30, 20, dlg_tr("Stab "));
        member_text->setToolTip(dlg_tr("Stab auswählen"));
        member_ = make<QLineEdit>("c1402", X + 198, 28, 44, 22);
        position_ = make<QLineEdit>("c1401", X + 246, 28, 66, 22);
        auto* metres = make<QLabel>("text_m", X + 312, 30, 16, 20, "m");
        rows_.push_back({detail_, member_text, member_, position_, metres});
        position_bar_ = slider("c1940", X, 54, 330, "Stabstelle auswählen");
        rows_.push_back({position_bar_});

        scale_bar_ = slider("c1947", X, 82, 180, "Größe einstellen");
        scale_text_ = make<QLabel>("c1948", X + 184, 82, 30, 20);
        scale_reset_ = make<QPushButton>("c2168", X + 214, 80, 36, 24, "100");
        equal_ = make<QCheckBox>("c2163", X + 254, 82, 36, 20, "=");
        equal_->setToolTip(dlg_tr("Reaktionen in gleicher Größe darstellen"));
        keep_scale_ = make<QCheckBox>("c1992", X + 292, 82, 40, 20, dlg_tr("fix"));
        keep_scale_->setToolTip(dlg_tr("aktuelle Skalierung festhalten"));
        rows_.push_back({scale_bar_, scale_text_, scale_reset_, equal_, keep_scale_});

        undeformed_ = make<QCheckBox>("c1210", X, 110, 110, 20, dlg_tr("unverf. System"));
        animation_ = make<QCheckBox>("c1211", X + 112, 110, 90, 20, dlg_tr("Animation"));
        speed_bar_ = slider("c1949", X + 204, 110, 100, "Geschwindigkeit einstellen");
        speed_text_ = make<QLabel>("c2729", X + 306, 110, 24, 20);
        rows_.push_back({undeformed_, animation_, speed_bar_, speed_text_});

        values_ = make<QCheckBox>("c2738", X, 138, 120, 20, dlg_tr("Werte anzeigen"));
        all_values_ = make<QCheckBox>("c2162", X + 122, 138, 80, 20, dlg_tr("alle Werte"));
        font_bar_ = slider("c2736", X + 204, 138, 100, "Schriftgröße einstellen");
        font_text_ = make<QLabel>("c2737", X + 306, 138, 24, 20);
        rows_.push_back({values_, all_values_, font_bar_, font_text_});

        areas_ = make<QCheckBox>("c2734", X, 166, 60, 20, "FL");
        areas_->setToolTip(dlg_tr("Zustandslinien als Flächen"));
        transparency_bar_ = slider("c1939", X + 204, 166, 100, "Transparenz einstellen");
        transparency_text_ = make<QLabel>("c1946", X + 306, 166, 24, 20);
        rows_.push_back({areas_, transparency_bar_, transparency_text_});

        timer_ = new QTimer(this);
        // A tick every 20 ms; while the animation box is off, animate() returns at once.
        timer_->setInterval(20);
        connect(timer_, &QTimer::timeout, this, [this] { animate(); });
    }

    // The opening order of the page.
    void open() {
        // The remembered member may no longer exist. Then the one dbm_sget delivers for 1 takes
        // its place under its own number; with no member at all, number and length both become 0,
        // which keeps draw_detail from drawing.
        StabRecord st{};
        if (dbm_get(CHAP_STAB, s_.detail_member, &st) <= 0) {
            s_.detail_member = dbm_sget(CHAP_STAB, 1, &st) > 0 ? st.nr : 0;
            if (s_.detail_member == 0) st.length = 0;
        }
        length_ = st.length;

        model_ = graphic_model_read(false);
        // The reinforcement button needs bit 8 of the model's materials.
        reinforcement_->setEnabled(model_.materials & 8);
        dbm_get(CHAP_LIST, 1, &list_);

        const GraphicSetTree tree = graphic_set_tree(model_);
        titles_ = tree.titles;
        // The signals are blocked during fill(), so choosing the item does not reach choose_set;
        // the set is therefore read back from the tree on the next line.
        fill(sets_, tree.roots, s_.set);
        s_.set = tool_tree_get_data(sets_, nullptr);
        // Runs after the set is settled, because the offered quantities depend on it. The returned
        // quantity may differ from the remembered one.
        s_.quantity =
            graphic_quantity_tree(quantity_items_, s_.signature, model_, -1, s_.set, s_.quantity);
        fill(quantities_, quantity_items_, s_.quantity);
        // Measures the texts of the trees, so both have to be filled by now.
        arrange();

        // From here to connect_controls() the controls take over the stored state. No handler is
        // connected yet, so setting a position or a check mark neither redraws nor writes back.
        tool_trackbar_init(position_bar_, 0, 1000, 10, 100);
        tool_trackbar_set_pos(position_bar_, nullptr, s_.detail_permille);
        tool_trackbar_init(scale_bar_, 0, 500, 25, 25);
        tool_trackbar_set_pos(scale_bar_, scale_text_, s_.scale);
        tool_trackbar_init(speed_bar_, 1, 15, 1, 1);
        tool_trackbar_set_pos(speed_bar_, speed_text_, s_.speed);
        tool_trackbar_init(font_bar_, 1, 50, 5, 5);
        tool_trackbar_set_pos(font_bar_, font_text_, scene_size_settings()[FONT_RESULTS]);
        tool_trackbar_init(transparency_bar_, 10, 100, 10, 10);
        tool_trackbar_set_pos(transparency_bar_, transparency_text_,
                              std::clamp(scene_draw_settings()[DRAW_TRANSPARENCY], 10, 100));
        // The sign of the scale carries the "fix" switch: a scale of 150 goes to gl_results as
        // -150 while the box is checked.
        keep_scale_->setChecked(s_.scale_sign < 0);
        equal_->setChecked(scene_draw_settings()[DRAW_EQUAL_RESULTS] != 0);
        undeformed_->setChecked(g_result_display & RESULT_UNDEFORMED);
        areas_->setChecked(scene_draw_settings()[DRAW_FILLED_AREAS] != 0);
        values_->setChecked(labels() & LABEL_VALUES);
        all_values_->setChecked(labels() & LABEL_ALL);
        detail_->setChecked(labels() & LABEL_DETAIL);
        animation_->setChecked(false);
        division_->setText(qs(format_c("%.2f", list_.stress_step_member)));

        connect_controls();
        timer_->start();

        show();
        update_result(s_.quantity);
        show_detail();
        enable_detail();
        draw_detail();
    }

    // The widest first-level text of a tree with its margins, indentation and frame.
    static int tree_needs(const QTreeWidget* tree) {
        // Qt's item delegates leave the focus frame margin plus one pixel on both sides of a text;
        // with a style margin of 2 this gives 2 * (2 + 1) = 6.
        const int margin =
            2 * (tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1);
        // Starting from the header text keeps the heading readable even when the tree is empty.
        int widest = tree->header()->fontMetrics().horizontalAdvance(tree->headerItem()->text(0));
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            widest = std::max(
                widest, tree->fontMetrics().horizontalAdvance(tree->topLevelItem(i)->text(0)));
        // First-level items are indented just when the root shows its expand signs.
        const int indent = tree->rootIsDecorated() ? tree->indentation() : 0;
        // The view lays its texts out with fractional advances and elides on the last pixel.
        const int slack = 4;
        return widest + margin + indent + slack + 2 * tree->frameWidth();
    }

    // The widest text that label `text` may show under `tree`, measured from the tree's left
    // edge.
    static int text_needs(const QTreeWidget* tree, const QLabel* text, const QStringList& shown) {
        // An empty list gives a width of 0, so the result is then just the label's offset and
        // margins.
        int widest = 0;
        for (const QString& s : shown)
            widest = std::max(widest, text->fontMetrics().horizontalAdvance(s));
        const int margin = 2 * text->margin() + 2 * text->frameWidth() + 2;
        // The label starts right of the expand box, so its offset from the tree counts too. An
        // offset of 24, a text of 220 and a margin of 2 need 246, which is 16 more than a tree of
        // 230.
        return text->x() - tree->x() + widest + margin;
    }
    // Every quantity text (title and unit) that a result set of this model may show.
    QStringList quantity_texts() const {
        QStringList shown;
        // A std::function rather than a plain lambda, because the walk has to call itself for the
        // children.
        std::function<void(const std::vector<GraphicItem>&)> walk =
            [&](const std::vector<GraphicItem>& items) {
                for (const GraphicItem& item : items) {
                    // Titles longer than 32 characters are cut before measuring, which limits how
                    // far one long title can widen the page.
                    const QString title = qs(output_chapter_title(item.code)).left(32);
                    // Both values go into one arg() call, which replaces them in a single pass; a
                    // percent sign followed by a digit inside a title is then not taken for a
                    // place marker.
                    shown << QString(" %1 %2").arg(title, qs(graphic_unit(item.code)));
                    walk(item.children);
                }
            };
        walk(graphic_quantity_items(7, model_));
        return shown;
    }
    // Every set text of the result-set tree as the page shows it: the source and the set's
    // short name.
    QStringList set_texts() const {
        QStringList shown;
        for (QTreeWidgetItemIterator it(sets_); *it; ++it) {
            const int set = tool_tree_get_data(sets_, *it);
            const QString text = tool_tree_get_text(sets_, *it);
            // Keeps just the leading part of the item text that graphic_set_length reports for
            // this set, so that the rest does not count towards the width.
            const int length = graphic_set_length(set, text.toStdString());
            shown << QString(" %1: %2").arg(dlg_tr(graphic_source_name(set)), text.left(length));
        }
        return shown;
    }

    // Widens the trees to their texts and every control to its text, in the template's
    // arrangement: what stands right of a widened control moves along with it.
    void arrange() {
        // The larger need of tree and label decides, and the result is not negative, so a tree
        // never shrinks below its template width. A need of 260 against 230 gives a growth of 30.
        const int grow_sets =
            std::max(0, std::max(tree_needs(sets_), text_needs(sets_, texts_[0], set_texts())) -
                            sets_->width());
        const int grow_quantities =
            std::max(0, std::max(tree_needs(quantities_),
                                 text_needs(quantities_, texts_[1], quantity_texts())) -
                            quantities_->width());
        sets_->resize(sets_->width() + grow_sets, sets_->height());
        texts_[0]->resize(texts_[0]->width() + grow_sets, texts_[0]->height());
        // What belongs to the quantity tree moves right by the growth of the set tree; its own
        // growth is added to the widths afterwards.
        for (QWidget* w :
             {static_cast<QWidget*>(quantities_), static_cast<QWidget*>(expand_quantities_),
              static_cast<QWidget*>(texts_[1])})
            w->move(w->x() + grow_sets, w->y());
        quantities_->resize(quantities_->width() + grow_quantities, quantities_->height());
        texts_[1]->resize(texts_[1]->width() + grow_quantities, texts_[1]->height());
        // The last column of extremes reaches to the quantity tree's right edge.
        for (int i : {8, 9})
            texts_[i]->resize(texts_[i]->width() + grow_sets + grow_quantities,
                              texts_[i]->height());

        // The control column lies right of both trees and moves by the sum of their growths.
        const int shift = grow_sets + grow_quantities;
        for (const std::vector<QWidget*>& row : rows_) {
            // Each control keeps the template's gap to the one before it.
            int moved = shift;
            // With a shift of 30, a button growing from 56 to 70 moves by 30 and the next control
            // in its row by 44. The sum starts anew for the next row.
            for (QWidget* w : row) {
                const int before = w->width();
                int width = before;
                // Labels, push buttons and checkboxes may grow to their size hint; line edits and
                // sliders keep their template width and just move.
                if (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w))
                    width = std::max(width, w->sizeHint().width());
                w->setGeometry(w->x() + moved, w->y(), width, w->height());
                moved += width - before;
            }
        }
        const QRect used = childrenRect();
        setMinimumSize(used.right() + 1, used.bottom() + 1);
    }

    // Refills a tree; the branches the user had opened stay open where they are offered again.
    void fill(QTreeWidget* tree, const std::vector<GraphicItem>& items, int preselect) {
        // Without the block, resetting the tree and setting its current item would run the
        // selection handlers in the middle of the refill. Callers therefore store the selection
        // and redraw themselves.
        QSignalBlocker block(tree);
        // Branches are remembered by their code, since the reset removes the items themselves.
        std::set<int> opened;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->isExpanded()) opened.insert(tool_tree_get_data(tree, *it));
        // Hands over the wanted code before the items are inserted; tool_tree_get_preselect()
        // below returns the matching item, or null if the code is not offered.
        tool_tree_reset(tree, preselect, false, false);
        std::function<void(QTreeWidgetItem*, const std::vector<GraphicItem>&)> add =
            [&](QTreeWidgetItem* parent, const std::vector<GraphicItem>& list) {
                for (const GraphicItem& item : list) {
                    QTreeWidgetItem* node =
                        tool_tree_insert_item(tree, parent, -1, -1, item.code, qs(item.text));
                    add(node, item.children);
                }
            };
        add(nullptr, items);
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if (opened.count(tool_tree_get_data(tree, *it))) (*it)->setExpanded(true);
        if (QTreeWidgetItem* pre = tool_tree_get_preselect()) {
            // Opens the branches above the chosen item so that it is visible even if the user had
            // closed them.
            for (QTreeWidgetItem* p = pre->parent(); p; p = p->parent()) p->setExpanded(true);
            tree->setCurrentItem(pre);
        }
    }

    void connect_controls() {
        // The item is null when the tree loses its current item; the old choice then stays.
        connect(sets_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
            if (item) choose_set(tool_tree_get_data(sets_, item));
        });
        connect(quantities_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
            if (!item) return;
            s_.quantity = tool_tree_get_data(quantities_, item);
            update_result(s_.quantity);
        });
        connect(expand_sets_, &QCheckBox::clicked, this,
                [this](bool on) { tool_tree_expand_all(sets_, on); });
        connect(expand_quantities_, &QCheckBox::clicked, this,
                [this](bool on) { tool_tree_expand_all(quantities_, on); });
        connect(undeformed_, &QCheckBox::clicked, this, [](bool on) {
            g_result_display =
                on ? g_result_display | RESULT_UNDEFORMED : g_result_display & ~RESULT_UNDEFORMED;
            calc_repaint_view();
        });
        // Redraws with the set scale in both directions, so switching the animation off brings the
        // picture back from its last phase.
        connect(animation_, &QCheckBox::clicked, this, [this] { results(RES_RESCALE); });
        connect(keep_scale_, &QCheckBox::clicked, this, [this] {
            // Flips the sign rather than setting it from the box. This agrees with the box because
            // open() checked it from the same sign.
            s_.scale_sign = -s_.scale_sign;
            results(RES_RESCALE);
        });
        connect(all_values_, &QCheckBox::clicked, this, [this](bool on) {
            // Changing which values are labelled requires new result lists, so they are
            // invalidated and rebuilt; the switch for showing values needs just a repaint.
            labels() = on ? labels() | LABEL_ALL : labels() & ~LABEL_ALL;
            gl_results_invalidate();
            results(RES_REBUILD);
        });
        connect(equal_, &QCheckBox::clicked, this, [this](bool on) {
            scene_draw_settings()[DRAW_EQUAL_RESULTS] = on ? 1 : 0;
            // The integer division picks the codes 100 to 299. For other quantities the setting is
            // stored without a redraw.
            if (s_.quantity / 100 == 1 || s_.quantity / 100 == 2) update_result(s_.quantity);
        });
        connect(detail_, &QCheckBox::clicked, this, [this](bool on) {
            labels() = on ? labels() | LABEL_DETAIL : labels() & ~LABEL_DETAIL;
            enable_detail();
            calc_repaint_view();
        });
        connect(scale_reset_, &QPushButton::clicked, this, [this] {
            s_.scale = 100;
            tool_trackbar_set_pos(scale_bar_, scale_text_, 100);
            results(RES_RESCALE);
        });
        connect(to_doc_, &QPushButton::clicked, this, [this] { to_document(0); });
        connect(to_doc_turned_, &QPushButton::clicked, this, [this] { to_document(1); });
        connect(reinforcement_, &QPushButton::clicked, this, [this] { open_reinforcement(); });
        connect(areas_, &QCheckBox::clicked, this, [](bool on) {
            scene_draw_settings()[DRAW_FILLED_AREAS] = on ? 1 : 0;
            calc_repaint_view();
        });
        connect(values_, &QCheckBox::clicked, this, [this](bool on) {
            labels() = on ? labels() | LABEL_VALUES : labels() & ~LABEL_VALUES;
            // Showing all values has a meaning just while values are shown; update_result applies
            // the same rule.
            all_values_->setEnabled(on);
            calc_repaint_view();
        });

        connect(speed_bar_, &QSlider::valueChanged, this,
                [this] { s_.speed = tool_trackbar_get_pos(speed_bar_, speed_text_); });
        connect(font_bar_, &QSlider::valueChanged, this, [this] {
            scene_size_settings()[FONT_RESULTS] = tool_trackbar_get_pos(font_bar_, font_text_);
            // The symbol lists can be rebuilt just with the view's context current. The setting
            // itself is stored either way.
            if (view_make_current()) gl_symbols(SYM_FONT3);
            calc_repaint_view();
        });
        connect(transparency_bar_, &QSlider::valueChanged, this, [this] {
            const int t = tool_trackbar_get_pos(transparency_bar_, transparency_text_);
            scene_draw_settings()[DRAW_TRANSPARENCY] = t;
            if (view_make_current()) gl_colours(COL_TRANSPARENCY, t);
            calc_repaint_view();
        });
        connect(scale_bar_, &QSlider::valueChanged, this, [this] {
            s_.scale = tool_trackbar_get_pos(scale_bar_, scale_text_);
            results(RES_RESCALE);
        });
        connect(position_bar_, &QSlider::valueChanged, this, [this] {
            s_.detail_permille = tool_trackbar_get_pos(position_bar_, nullptr);
            // A member number of 0 means there is none to show; the slider position is still
            // remembered.
            if (s_.detail_member > 0) {
                show_detail();
                draw_detail();
            }
        });

        // Binds the field to division_value_ by address, with two decimals and a range of 0.05 to
        // 999.99; the editingFinished handler then works with that variable instead of the text.
        tool_watch_number(this, division_, 2, &division_value_, 0.05, 999.99, nullptr);
        // Starts the watched variable at the stored division, which close_page() relies on when it
        // compares the value before and after taking typed numbers.
        division_value_ = list_.stress_step_member;
        connect(division_, &QLineEdit::editingFinished, this, [this] {
            // Cuts to two decimals instead of rounding: 12.349 becomes 12.34.
            const double v = std::trunc(division_value_ * 100) / 100;
            if (v == list_.stress_step_member) return;
            list_.stress_step_member = v;
            graphic_store_division(v);
            // The quantities with codes 100 to 199 keep their picture; for others the lists are
            // invalidated first so that update_result draws with the new division.
            if (s_.quantity / 100 != 1) {
                gl_results_invalidate();
                update_result(s_.quantity);
            }
        });
        tool_watch_number(this, position_, 3, &position_value_, 0, 999999, nullptr);
        connect(position_, &QLineEdit::editingFinished, this, [this] {
            // Converts the typed position into the stored share of the member length; a negative
            // result means it cannot be used, and the point stays where it is.
            const int permille = graphic_detail_permille(position_value_, length_);
            if (permille < 0) return;
            s_.detail_permille = permille;
            {
                // Without the block the slider's own handler would run too and draw the detail
                // point a second time.
                QSignalBlocker block(position_bar_);
                tool_trackbar_set_pos(position_bar_, nullptr, permille);
            }
            show_detail();
            draw_detail();
        });
        tool_watch_number(this, member_, 0, &member_value_, 0, 999999, nullptr);
        connect(member_, &QLineEdit::editingFinished, this, [this] {
            const int nr = static_cast<int>(member_value_);
            StabRecord st{};
            if (nr == s_.detail_member) return;
            if (nr <= 0 || dbm_get(CHAP_STAB, nr, &st) <= 0) {
                // For an unknown number or 0, the field is set back to the member still in use.
                show_detail();
                return;
            }
            s_.detail_member = nr;
            // The length has to change together with the member, as the position is converted with
            // it. The permille value stays, so the point keeps its relative place on the new
            // member.
            length_ = st.length;
            show_detail();
            draw_detail();
        });
    }

    void choose_set(int set) {
        if (set == s_.set) return;
        s_.set = set;
        // Remembered because graphic_quantity_tree updates the signature; comparing the two shows
        // whether the new set offers a different list. An unchanged list is not refilled, which
        // leaves the tree as the user sees it.
        const int signature = s_.signature;
        const int q =
            graphic_quantity_tree(quantity_items_, s_.signature, model_, 0, s_.set, s_.quantity);
        if (s_.signature != signature) fill(quantities_, quantity_items_, q);
        s_.quantity = q;
        update_result(s_.quantity);
    }

    // Shows quantity q of the current set in the view and its extremes on the page.
    void update_result(int q) {
        const GraphicEnables en = graphic_enables(q);
        for (QWidget* w : {static_cast<QWidget*>(undeformed_), static_cast<QWidget*>(animation_),
                           static_cast<QWidget*>(speed_text_), static_cast<QWidget*>(speed_bar_)})
            w->setEnabled(en.deformed);
        for (QWidget* w : {static_cast<QWidget*>(areas_), static_cast<QWidget*>(transparency_text_),
                           static_cast<QWidget*>(transparency_bar_)})
            w->setEnabled(en.areas);
        all_values_->setEnabled(labels() & LABEL_VALUES);

        GraphicExtremes e;
        // If the set has no such quantity, the view content is switched off and e keeps its
        // initial state, from which graphic_texts still forms the labels.
        if (graphic_shows(s_.set, q)) {
            g_view_content = 2;
            dbm_put(CHAP_RUMO, 1, &g_header);
            graphic_reset_check();
            if (view_make_current())
                gl_results(RES_SELECT, s_.set, q, s_.scale * s_.scale_sign, 0, 0, e.value, e.object,
                           e.case_nr, e.x);
        } else {
            g_view_content = 0;
        }
        QString set_text = tool_tree_get_text(sets_, nullptr);
        const GraphicTexts t = graphic_texts(s_.set, set_text.toStdString(), q, e,
                                             list_.label_decimals, titles_, graphic_store_lookup());
        // The order of t.text is the order of the labels created in build().
        for (int i = 0; i < 10; ++i) texts_[i]->setText(qs(t.text[i]));
        texts_[6]->setToolTip(qs(t.tip[0]));
        texts_[7]->setToolTip(qs(t.tip[1]));
        // The view's caption is replaced just when the texts report something shown; otherwise the
        // earlier one stays.
        if (t.shown) g_view_caption = t.caption;
        // The test-settings dialog shows the check value of the new display.
        if (g_test_dlg) g_test_dlg->on_pick(0, 0, 0);
        calc_repaint_view();
    }

    // The short way for changes that leave the extremes as they are: the output pointers are null
    // and the labels are not touched.
    void results(int op) {
        if (view_make_current())
            gl_results(op, s_.set, s_.quantity, s_.scale * s_.scale_sign, 0, 0, nullptr, nullptr,
                       nullptr, nullptr);
        calc_repaint_view();
    }

    void animate() {
        // The timer runs for as long as the page is open, so this test decides whether a tick does
        // anything; only the deformed shape is animated.
        if (!animation_->isChecked() || s_.quantity != RESULT_DEFORMED) return;
        if (view_make_current())
            gl_results(RES_ANIMATE, s_.set, s_.quantity, s_.phase, 0, 0, nullptr, nullptr, nullptr,
                       nullptr);
        calc_repaint_view();
        // Advanced after drawing, so the stored phase is the one for the next tick. It lives in
        // the page state and continues there when the animation is switched on again.
        s_.phase = graphic_phase_next(s_.phase, s_.speed, s_.set);
    }

    // Writes member and position back from the state into the fields. The metres are derived from
    // the permille value and length_, so both have to be current before the call.
    void show_detail() {
        const int state = calc_results_exist() ? 1 : 0;
        member_value_ = s_.detail_member;
        position_value_ = graphic_detail_metres(s_.detail_permille, length_);
        tool_set_number(member_, state, "%.0f", member_value_);
        tool_set_number(position_, state, "%.3f", position_value_);
        enable_detail();
    }
    // The two number fields need the checkbox and existing results; the slider depends on the
    // checkbox alone.
    void enable_detail() {
        const bool on = detail_->isChecked() && calc_results_exist();
        member_->setEnabled(on);
        position_->setEnabled(on);
        position_bar_->setEnabled(detail_->isChecked());
    }
    // The detail point, only on a member that has a length.
    void draw_detail() {
        if (s_.detail_member > 0 && length_ > 0 && view_make_current())
            gl_results(RES_DETAIL, s_.set, s_.quantity, s_.scale * s_.scale_sign, s_.detail_member,
                       graphic_detail_metres(s_.detail_permille, length_), nullptr, nullptr,
                       nullptr, nullptr);
        calc_repaint_view();
    }

    // Needs the member and both of its end nodes; if one of the records cannot be read, the camera
    // keeps its position.
    void member_view(int nr) {
        StabRecord st{};
        KnotRecord a{}, b{};
        if (dbm_get(CHAP_STAB, nr, &st) <= 0 || dbm_get(CHAP_KNOT, st.node_a, &a) <= 0 ||
            dbm_get(CHAP_KNOT, st.node_b, &b) <= 0)
            return;
        const double pa[3] = {a.x, a.y, a.z}, pb[3] = {b.x, b.y, b.z};
        // Writes the new centre and rotation straight into the global camera, which the repaint
        // then uses.
        graphic_member_view(pa, pb, st.phi_z, st.phi_x, g_camera.view_centre, g_camera.rotation);
        calc_repaint_view();
    }

    void to_document(int turned) {
        // A local object whose effect lasts to the end of the function, so it covers the call that
        // makes the picture.
        HiddenPopups hidden(window()->parentWidget());
        // The caption names the current group, as the menu's picture does.
        g_group_caption = grp_caption();
        gl_to_document(turned);
    }

    // Does nothing until an opener has been set through graphic_page_set_reinforcement_opener.
    void open_reinforcement() {
        if (!g_reinforcement) return;
        QWidget* work = window();
        // The main window stays usable meanwhile: a command there that closes the dialog ends
        // the reinforcement dialog (a child of the page) with it.
        const WaitingCall call(this, [this] {
            for (QDialog* d : findChildren<QDialog*>(Qt::FindDirectChildrenOnly)) d->reject();
        });
        work->hide();
        g_reinforcement(this, model_.first_concrete_section);
        // The page was closed during the call and its closing steps have run; going on would bring
        // the closed dialog back and draw results again.
        if (call.closed()) return;
        work->showNormal();
        // The reinforcement dialog may have had another quantity shown through on_pick; this
        // returns to the page's own.
        update_result(s_.quantity);
    }

    // Once, at the dialog's closing or at the deletion.
    void end_page() {
        // The flag is set before the closing steps start, so a pick or refresh they cause, or a
        // second call, already finds the page ended.
        if (std::exchange(ended_, true)) return;
        close_page();
    }

    // The closing order of the page.
    void close_page() {
        // Stopped first, so that no animation tick draws results after the view has been cleared.
        timer_->stop();
        // A division typed and not left counts as it stands.
        const double division = division_value_;
        // Reads the fields into their watched variables, which is why the old division is kept
        // beforehand; the store is written just if the value differs.
        tool_take_numbers(this);
        if (division_value_ != division)
            graphic_store_division(std::trunc(division_value_ * 100) / 100);
        g_view_content = 0;
        g_result_display &= ~RESULT_DEFORMED_SHOWN;
        calc_repaint_view();
        dbm_put(CHAP_RUMO, 1, &g_header);
        // Deleting a display list acts on the current OpenGL context, so it is skipped when the
        // view's context cannot be made current.
        if (view_make_current()) glDeleteLists(LIST_MEMBER_DETAIL, 1);
    }

    // A reference to the state shared between openings; a new page starts from the set, quantity,
    // scale and detail point the last one left.
    GraphicPageState& s_;
    GraphicModel model_;
    std::vector<GraphicTitle> titles_;
    // Filled by graphic_quantity_tree and then handed to fill(); it holds the quantities offered
    // for the current set.
    std::vector<GraphicItem> quantity_items_;
    ListRecord list_{};
    // Length of the member in s_.detail_member. Whoever changes that number has to update this
    // too, or positions are converted with the wrong length.
    double length_ = 0;
    // Targets of the number watchers, which hold their addresses, so they have to be members and
    // not locals.
    double division_value_ = 0, position_value_ = 0, member_value_ = 0;
    bool ended_ = false;

    QTreeWidget *sets_ = nullptr, *quantities_ = nullptr;
    QCheckBox *expand_sets_ = nullptr, *expand_quantities_ = nullptr;
    QLabel* texts_[10] = {};
    QPushButton *to_doc_ = nullptr, *to_doc_turned_ = nullptr, *reinforcement_ = nullptr,
                *scale_reset_ = nullptr;
    QLineEdit *division_ = nullptr, *member_ = nullptr, *position_ = nullptr;
    QCheckBox *detail_ = nullptr, *equal_ = nullptr, *keep_scale_ = nullptr, *undeformed_ = nullptr,
              *animation_ = nullptr, *values_ = nullptr, *all_values_ = nullptr, *areas_ = nullptr;
    QSlider *position_bar_ = nullptr, *scale_bar_ = nullptr, *speed_bar_ = nullptr,
            *font_bar_ = nullptr, *transparency_bar_ = nullptr;
    QLabel *scale_text_ = nullptr, *speed_text_ = nullptr, *font_text_ = nullptr,
           *transparency_text_ = nullptr;
    QTimer* timer_ = nullptr;
    // The controls right of the trees, row by row from left to right.
    std::vector<std::vector<QWidget*>> rows_;
};

}  // namespace

// Replaces the earlier receiver; an empty one switches the forwarding off, since on_pick tests it
// before calling.
void graphic_page_set_section_pick_forward(SectionPickForward forward) {
    g_section_pick_forward = std::move(forward);
}

void graphic_page_set_reinforcement_opener(ReinforcementOpener opener) {
    g_reinforcement = std::move(opener);
}

}  // namespace rumo

// Stands outside the namespace, unlike the two setters. The parent given here owns the page and
// deletes it.
QWidget* graphic_page_create(QWidget* parent) {
    return new rumo::GraphicPage(parent);
}
