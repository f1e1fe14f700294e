// The page base of the table input on real widgets (offscreen platform): the keyboard rules of
// the pages (keypad decimal key, Enter as Tab but never on the grid), the shared bold font, the
// number field check, numbers shown in fields, and the cell editor opened in a grid cell of the
// table input's grid window.
#include "tables/ui/tabs_page.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <string>

#include "tables/cell_text.h"
#include "tables/grid_model.h"
#include "tables/ui/grid_widget.h"
#include "tables/ui/page_helpers.h"
#include "tests/support/recording_sinks.h"

namespace rumo::tables {
namespace {

// A page with one control of each class the rules name, and a grid.
class KeyPage final : public TabsPage {
  public:
    // Qt's tab order follows the order in which child widgets are created, so the sequence of
    // these calls is what the Enter test walks through. A control inserted or moved here has to
    // move in that test's chain too.
    KeyPage() {
        auto* layout = new QVBoxLayout(this);
        first = add<QLineEdit>(layout);
        second = add<QLineEdit>(layout);
        button = add<QPushButton>(layout);
        check = add<QCheckBox>(layout);
        combo = add<QComboBox>(layout);
        combo->addItems({"a", "b"});
        list = add<QListWidget>(layout);
        list->addItems({"x", "y"});
        last = add<QLineEdit>(layout);
        // Columns: 1 and 2 numeric, 3 text; values 10 * row + column.
        cells.set_col_count(3);
        CellStyle number;
        number.control = IDS_CTRL_BRIX_EDIT;
        number.set_attribute(IDS_UA_FORMAT, "%d");
        cells.set_col_style(1, 2, number);
        CellStyle text;
        text.control = IDS_CTRL_BRIX_TEXTEDIT;
        cells.set_col_style(3, 3, text);
        // The rows must exist before the loop below fills them. With 10 * row + column, row 2,
        // column 2 holds "22", so a value read back tells which cell it came from.
        cells.set_data_row_count(3);
        for (int r = 1; r <= 3; ++r)
            for (int c = 1; c <= 3; ++c) cells.set_value(r, c, std::to_string(10 * r + c));
        // The model is passed in filled and styled; the grid works on this same object, so tests
        // drive it through `cells` and see its moves and edits there.
        grid = new GridWidget(cells, 1036, this);
        layout->addWidget(grid);
        label = add<QLabel>(layout);
        label->setText("Knoten");
    }
    // The grid shows `cells`, which go before QWidget's destructor would delete the grid.
    ~KeyPage() override { delete grid; }
    // Makes a control as a child of the page, which owns and deletes it; the pointers kept in the
    // fields below are plain references to such children.
    template <class W>
    W* add(QVBoxLayout* layout) {
        auto* w = new W(this);
        layout->addWidget(w);
        return w;
    }
    QLineEdit* first;
    QLineEdit* second;
    QPushButton* button;
    QCheckBox* check;
    QComboBox* combo;
    QListWidget* list;
    QLineEdit* last;
    GridModel cells;
    GridWidget* grid;
    QLabel* label;
};

class PageBase : public ::testing::Test {
  protected:
    // Builds a visible dialog around one page before each test. The page is initialised before the
    // dialog is shown, and the window is activated before focus is set, because Qt gives a widget
    // keyboard focus at once only in the active window.
    void SetUp() override {
        install_dialog_key_rules();
        dialog.setLayout(new QVBoxLayout);
        // The layout is already installed on the dialog, so adding the page makes the dialog its
        // parent and owner.
        dialog.layout()->addWidget(page = new KeyPage);
        ok = new QPushButton("OK", &dialog);
        // In a plain QDialog, Enter presses the default button. Connected to accept(), a press
        // would hide the dialog and set its result to 1, which is how the key tests notice an
        // Enter that got through.
        ok->setDefault(true);
        dialog.layout()->addWidget(ok);
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        page->init_page();
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        page->first->setFocus();
    }
    QDialog dialog;
    KeyPage* page = nullptr;
    QPushButton* ok = nullptr;
    // Collects the message boxes raised during a test, so that the range check can be examined
    // without a user closing a box.
    test::RecordingMessages boxes;
};

TEST_F(PageBase, EnterMovesLikeTabAndShiftEnterBackInEveryControlClassOfThePage) {
    // Must list the controls in tab order. The seven entries give six steps; the last control is
    // where the final step arrives and is left with Shift+Enter.
    QWidget* chain[] = {page->first, page->second, page->button, page->check,
                        page->combo, page->list,   page->last};
    for (size_t i = 0; i + 1 < std::size(chain); ++i) {
        chain[i]->setFocus();
        // Alternates the two Enter keys: even positions get the main key, odd ones the keypad key
        // with its modifier, as a real keypad sends it.
        const Qt::Key key = i % 2 ? Qt::Key_Enter : Qt::Key_Return;
        QTest::keyClick(chain[i], key, i % 2 ? Qt::KeypadModifier : Qt::NoModifier);
        EXPECT_TRUE(chain[i + 1]->hasFocus()) << "Enter from control " << i;
        // Stepping back leaves the focus on control i, hence the explicit setFocus at the start of
        // the next round.
        QTest::keyClick(chain[i + 1], Qt::Key_Return, Qt::ShiftModifier);
        EXPECT_TRUE(chain[i]->hasFocus()) << "Shift+Enter from control " << i + 1;
    }
    EXPECT_FALSE(page->check->isChecked()) << "Enter on a check box does not toggle it";
    EXPECT_TRUE(dialog.isVisible()) << "the default button never fired";
    EXPECT_EQ(dialog.result(), 0);
}

// The grid takes Enter itself: it moves to the next cell there, the focus stays in the grid and
// the dialog's default button never fires.
TEST_F(PageBase, EnterOnTheGridItselfIsLeftToTheGrid) {
    page->grid->setFocus();
    page->cells.set_current_cell(2, 1);
    QTest::keyClick(page->grid, Qt::Key_Return);
    EXPECT_TRUE(page->grid->hasFocus()) << "the focus did not move on";
    // The current cell may be absent, so this stops the test before the dereferences below. From
    // (2, 1) the first Enter leads to (2, 2), the keypad Enter to (2, 3).
    ASSERT_TRUE(page->cells.current());
    EXPECT_EQ(page->cells.current()->row, 2);
    EXPECT_EQ(page->cells.current()->col, 2) << "the grid's own step to the next cell";
    QTest::keyClick(page->grid, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(page->grid->hasFocus());
    EXPECT_EQ(page->cells.current()->col, 3);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 0);
}

// The grid's cell editor is an edit field like any other: Enter acts as Tab there, which commits
// the text and moves on to the next cell.
TEST_F(PageBase, EnterInTheGridsCellEditorCommitsAndMovesToTheNextCell) {
    page->grid->setFocus();
    page->cells.set_current_cell(1, 1);
    page->grid->edit(page->grid->currentIndex());
    // The open editor is found as the widget holding the focus. The cast yields null if that is no
    // line edit, and the assertion then ends the test.
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    // With the old "11" selected, typing replaces it; otherwise the digits would be inserted into
    // it.
    editor->selectAll();
    QTest::keyClicks(editor, "77");
    QTest::keyClick(editor, Qt::Key_Return);
    // Read from the model, not from the editor, since Enter ends the edit and the editor pointer
    // should not be used after that.
    EXPECT_EQ(page->cells.value(1, 1), "77");
    ASSERT_TRUE(page->cells.current());
    EXPECT_EQ(page->cells.current()->col, 2);
    EXPECT_TRUE(page->grid->hasFocus());
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(PageBase, KeypadDecimalKeyTypesAPointWhateverTheLayoutGives) {
    const struct {
        const char* name;
        Qt::Key key;
        char text;
    } rows[] = {{"German layout: comma", Qt::Key_Comma, ','},
                {"English layout: point", Qt::Key_Period, '.'}};
    for (const auto& r : rows) {
        page->first->setText("1");
        page->first->setFocus();
        // Puts the caret behind the "1" without selecting it, so the keys append: "1", then the
        // point, then "5" give "1.5".
        page->first->end(false);
        QTest::keyClick(page->first, r.key, Qt::KeypadModifier);
        QTest::keyClicks(page->first, "5");
        EXPECT_EQ(page->first->text(), "1.5") << r.name;
    }
    // The comma key of the main keyboard still types a comma.
    page->first->setText("1");
    page->first->end(false);
    QTest::keyClick(page->first, Qt::Key_Comma);
    EXPECT_EQ(page->first->text(), "1,");
}

TEST_F(PageBase, ControlsOutsideAPageKeepTheirKeys) {
    QDialog plain;
    auto* layout = new QVBoxLayout(&plain);
    auto* a = new QLineEdit(&plain);
    auto* b = new QLineEdit(&plain);
    layout->addWidget(a);
    layout->addWidget(b);
    plain.show();
    // The fixture's dialog is still the active window, so this one has to take over before its
    // fields can get the focus.
    QApplication::setActiveWindow(&plain);
    a->setFocus();
    QTest::keyClick(a, Qt::Key_Comma, Qt::KeypadModifier);
    EXPECT_EQ(a->text(), ",");
    QTest::keyClick(a, Qt::Key_Return);
    // The second field is there as a place for the focus to go; staying on the first shows that
    // Enter was not turned into Tab.
    EXPECT_TRUE(a->hasFocus());

    // A modal dialog of the table input has the page's rules.
    PopupDialog popup;
    auto* p_layout = new QVBoxLayout(&popup);
    auto* c = new QLineEdit(&popup);
    auto* d = new QLineEdit(&popup);
    p_layout->addWidget(c);
    p_layout->addWidget(d);
    popup.show();
    QApplication::setActiveWindow(&popup);
    c->setFocus();
    QTest::keyClick(c, Qt::Key_Comma, Qt::KeypadModifier);
    EXPECT_EQ(c->text(), ".");
    QTest::keyClick(c, Qt::Key_Return);
    EXPECT_TRUE(d->hasFocus());
}

TEST_F(PageBase, TheBoldFontIsSharedAndWidensTheLabel) {
    ASSERT_NE(bold_font(), nullptr);
    EXPECT_EQ(bold_font()->weight(), QFont::ExtraBold);
    // Measured before the font changes, as the comparison below needs the width in the normal
    // weight.
    const int plain_width = page->label->fontMetrics().horizontalAdvance(page->label->text());
    EXPECT_TRUE(page->SetBoldFont(page->label));
    EXPECT_EQ(page->label->font().weight(), QFont::ExtraBold);
    EXPECT_GT(page->label->fontMetrics().horizontalAdvance(page->label->text()), plain_width);

    // A second page uses the same font, made by the first.
    const QFont* shared = bold_font();
    KeyPage other;
    // Set before init_page, so a font derived from this page would show up as 20 points and as a
    // different pointer.
    other.setFont(QFont("Monospace", 20));
    other.init_page();
    EXPECT_EQ(bold_font(), shared);
    other.SetBoldFont(other.label);
    EXPECT_EQ(other.label->font().family(), shared->family());
    EXPECT_EQ(other.label->font().pointSize(), shared->pointSize());
    EXPECT_NE(other.label->font().pointSize(), 20) << "not the second page's own font";
    EXPECT_EQ(other.label->font().weight(), QFont::ExtraBold);
}

TEST_F(PageBase, CheckEditRangeAcceptsRefusesAndPutsTheUserBack) {
    QLineEdit* field = page->first;
    // Each row is one focus loss. The result is 1 when a new value was stored and 0 both for an
    // unchanged value and for a refusal, so the message tells those two apart. "1,5" over 0.0
    // gives 1 and over 1.5 gives 0, yet both times the field is rewritten as "1.50".
    const struct {
        const char* name;
        const char* typed;
        // Sets the digits in the field and in the refusal text: 2 gives "3.00 < 5.00 !", 0 gives
        // "12000 > 9999 !". A negative count selects exponent form, so -2 shows 12000 as
        // "1.20e+04".
        int decimals;
        // A max below min switches the upper bound off: with min 5 and max 1, 3 is refused but 5
        // is accepted.
        double old_value, min, max;
        int result;
        double value;
        const char* shown;    // the field's text afterwards
        const char* message;  // the refusal, empty when accepted
    } rows[] = {
        {"decimal comma", "1,5", 2, 0.0, 0, 10, 1, 1.5, "1.50", ""},
        {"same text as before", "1,5", 2, 1.5, 0, 10, 0, 1.5, "1.50", ""},
        {"empty is 0", "", 2, 3.0, 0, 10, 1, 0.0, "0.00", ""},
        {"above the range", "12000", 0, 7.0, 0, 9999, 0, 7.0, "12000", "12000 > 9999 !"},
        {"max below min: min only", "3", 2, 5.0, 5, 1, 0, 5.0, "3", "3.00 < 5.00 !"},
        {"max below min: min accepted", "5", 2, 4.0, 5, 1, 1, 5.0, "5.00", ""},
        {"not a number", "1,5x", 2, 2.0, 0, 10, 0, 2.0, "1,5x", "1,5x !"},
        {"exponent form", "12000", -2, 0.0, 0, 1e6, 1, 12000.0, "1.20e+04", ""},
    };
    for (const auto& r : rows) {
        boxes.boxes.clear();
        // The focus starts elsewhere, so finding it in the field after a refusal proves that the
        // check brought it back.
        page->second->setFocus();
        field->setText(QString::fromUtf8(r.typed));
        double value = r.old_value;
        EXPECT_EQ(
            CheckEditRange(&dialog, field, FieldEvent::focus_out, r.decimals, &value, r.min, r.max),
            r.result)
            << r.name;
        // A refusal leaves the stored value alone: after typing 12000 against a limit of 9999 it
        // is still 7.0, while the field keeps the typed text.
        EXPECT_DOUBLE_EQ(value, r.value) << r.name;
        EXPECT_EQ(field->text().toStdString(), r.shown) << r.name;
        if (*r.message) {
            ASSERT_EQ(boxes.boxes.size(), 1u) << r.name;
            EXPECT_EQ(boxes.boxes[0].kind, BoxKind::warning) << r.name;
            EXPECT_EQ(boxes.boxes[0].caption, "Unzulässiger Wert") << r.name;
            EXPECT_EQ(boxes.boxes[0].text, r.message) << r.name;
            EXPECT_TRUE(field->hasFocus()) << r.name;
            // The refused text is fully selected, so the next key typed replaces it.
            EXPECT_EQ(field->selectedText(), field->text()) << r.name;
        } else {
            EXPECT_TRUE(boxes.boxes.empty()) << r.name;
        }
    }
    // Focus gain selects the text; a disabled field is left alone.
    field->setText("4.25");
    double value = 4.25;
    EXPECT_EQ(CheckEditRange(&dialog, field, FieldEvent::focus_in, 2, &value, 0, 10), 0);
    EXPECT_EQ(field->selectedText(), "4.25");
    field->setEnabled(false);
    field->setText("99");
    // 99 lies above the limit of 10 and would be refused in an enabled field; here there is no box
    // and no reformatting.
    EXPECT_EQ(CheckEditRange(&dialog, field, FieldEvent::focus_out, 2, &value, 0, 10), 0);
    EXPECT_EQ(field->text(), "99");
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(PageBase, SetDlgItemFormatShowsBoundedNumbersOrBlanksAndDisables) {
    QLineEdit* field = page->first;
    // 1.25 is exact in binary and halfway between two results, so it rounds to the even digit,
    // "1.2", and the format's trailing space stays. 1e300 in "%.1lf" would take over 300
    // characters, so a short form appears instead. A rejected format blanks the text but still
    // enables the field.
    const struct {
        const char* name;
        bool enable;
        const char* format;
        double value;
        const char* shown;
    } rows[] = {
        {"generator format", true, "%.1lf ", 1.25, "1.2 "},
        {"disabled", false, "%.1lf ", 1.25, ""},
        {"huge value stays within 63 characters", true, "%.1lf", 1e300, "1e+300"},
        {"format of another type shows nothing", true, "%s", 1.0, ""},
        {"two conversions show nothing", true, "%f %f", 1.0, ""},
        {"percent sign kept", true, "%.0f %%", 50.0, "50 %"},
    };
    for (const auto& r : rows) {
        // Starts from the opposite state, so the call itself has to switch the field on or off.
        field->setEnabled(!r.enable);
        // The return value repeats the enable flag; it does not say whether a number was shown, as
        // the rows with a rejected format return true.
        EXPECT_EQ(SetDlgItemFormat(field, r.enable, r.format, r.value), r.enable) << r.name;
        EXPECT_EQ(field->text().toStdString(), r.shown) << r.name;
        EXPECT_EQ(field->isEnabled(), r.enable) << r.name;
    }
}

TEST_F(PageBase, ActivateCellEditorLeavesTheCaretAfterTheFirstCharacter) {
    ActivateCellEditor(page->grid, 2, 2);
    ASSERT_TRUE(page->cells.current());
    EXPECT_EQ(page->cells.current()->row, 2);
    EXPECT_EQ(page->cells.current()->col, 2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "22");
    QTest::keyClicks(editor, "5");
    // The caret stood between the two digits of "22". At the end the result would be "225", at the
    // start "522", and with the text selected just "5".
    EXPECT_EQ(editor->text(), "252");
    // Escape closes the editor without committing, so the check at the end that no editor is open
    // concerns the calls below.
    QTest::keyClick(editor, Qt::Key_Escape);

    // A text cell and cells outside the grid are left alone.
    page->cells.set_current_cell(1, 1);
    // Column 3 has the text style, so this cell exists but gets no editor. The next two calls use
    // indexes 0 and 9, outside a grid counted from 1 to 3, and the last passes no grid.
    ActivateCellEditor(page->grid, 3, 3);
    ActivateCellEditor(page->grid, 0, 1);
    ActivateCellEditor(page->grid, 9, 1);
    ActivateCellEditor(nullptr, 1, 1);
    // Still the cell set just before these calls, so a declined request does not move the current
    // cell either.
    EXPECT_EQ(page->cells.current()->row, 1);
    EXPECT_EQ(page->cells.current()->col, 1);
    EXPECT_FALSE(page->grid->editor_open());
}

}  // namespace
}  // namespace rumo::tables
