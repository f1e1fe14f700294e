// The section library's Qt dialogs driven through the section records' operations: picking a
// standard profile, editing a section's lines, the haunch parameters and their ranges, read-only
// dialogs while results exist, and the modeless editors reporting to their owner. Each dialog
// also leaves a picture in the build folder for a person to look at.
#include "platform/qt/section_dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <cstring>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/host.h"
#include "platform/qt/qt_sinks.h"
#include "platform/qt/section_outline.h"
#include "platform/sections_db/section_db.h"
#include "platform/sections_db/section_db_objects.h"
#include "platform/text/cp1252.h"
#include "store/chapters.h"
#include "store/messages.h"
#include "store/record_store.h"
#include "store/section_link.h"
#include "tests/platform/qt/qt_test_app.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/shot_folder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/typed_keys.h"

namespace rumo {
namespace {

template <class T>
T* control(QWidget* dialog, const char* name) {
    T* c = dialog->findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
}

void click(QWidget* dialog, const char* name) {
    if (auto* b = control<QAbstractButton>(dialog, name)) b->click();
}

double number(const QString& text) {
    bool ok = false;
    const double v = text.toDouble(&ok);
    EXPECT_TRUE(ok) << text.toStdString();
    return v;
}

void screenshot(QWidget* dialog, const char* file) {
    EXPECT_TRUE(dialog->grab().save(rumo::test::shot_path(file)));
}

// Answers the next modal dialog with `work`; a dialog that `work` left open is cancelled, so a
// failed expectation cannot leave the test waiting.
void answer_dialog(std::function<void(QDialog*)> work) {
    test::when_modal_opens([work = std::move(work)](QWidget* w) {
        auto* dialog = qobject_cast<QDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        work(dialog);
        if (dialog->isVisible()) dialog->reject();
    });
}

QuerRecord section_record(std::string_view name) {
    QuerRecord q;
    q.nr = 1;
    set_field_text(q.name, sizeof q.name, name);
    std::fill(std::begin(q.pro), std::end(q.pro), -1);
    for (int i = 0; i < 4; ++i) q.fv[i] = 1.0;
    for (int i = 4; i < 8; ++i) q.fv[i] = 0.2;
    q.npro = 1;  // keeps the haunch parameters through the refresh
    return q;
}

class SectionDialogsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        host_set_config_dir(dir.path());
        messages_reset();
        msg_out(MSGKIND_CAPTION, "KV-RUMO");
        model_init(3);
        section_db_connect();
        g_section_db.project = TEQ_DB_Open((dir / "pos.teq").string(), TEQ_DB_CREATE);
        g_section_db.global = TEQ_DB_Open(RUMO_PROFILE_DB, TEQ_DB_OPEN);
        ASSERT_GE(g_section_db.project, 0);
        ASSERT_GE(g_section_db.global, 0) << TEQ_DB_LastError();
    }
    void TearDown() override {
        section_objects_release();
        TEQ_DB_Close(g_section_db.project);
        TEQ_DB_Close(g_section_db.global);
        g_section_db = {};
        dbm_free_chapters();
    }

    // The record of `name` as the refresh of all sections leaves it (and its project entry).
    QuerRecord resolved(std::string_view name) {
        QuerRecord q = section_record(name);
        dbm_put(CHAP_QUER, 1, &q);
        sections_update();
        EXPECT_EQ(dbm_get(CHAP_QUER, 1, &q), 1);
        return q;
    }

    std::vector<std::byte> project_bytes(std::string_view name) {
        SectionEntry e;
        if (TEQ_DB_GetProject(g_section_db.project, "\\" + std::string(name), e) < 0) return {};
        return e.data;
    }

    test::TempDir dir;
    test::RecordingMessages boxes;
    QtSectionDialogsInstalled dialogs;
};

// Published values (Euronorm 19-57 / EN 10365): IPE 200 A 28.5 cm², Iy 1943 cm⁴; HEB 200 A 78.1
// cm², Iy 5696 cm⁴.
struct PickCase {
    const char* label;
    const char* folder;
    const char* name;
    double area, i1;
    bool cancel;
};

void PrintTo(const PickCase& row, std::ostream* os) {
    *os << row.label;
}

class ProfilePick : public SectionDialogsTest, public ::testing::WithParamInterface<PickCase> {};

TEST_P(ProfilePick, StoresTheProfileInTheProjectAndRebuildsTheRecord) {
    const PickCase& c = GetParam();
    QuerRecord q = section_record("");
    q.Ax = 5.0;
    const QuerRecord before = q;
    double shown_area = 0.0;
    int contours = 0;
    answer_dialog([&](QDialog* d) {
        auto* tree = control<QTreeWidget>(d, "profiles");
        ASSERT_NE(tree, nullptr);
        const auto folders = tree->findItems(c.folder, Qt::MatchExactly, 0);
        ASSERT_EQ(folders.size(), 1);
        folders[0]->setExpanded(true);  // fills the folder
        QTreeWidgetItem* entry = nullptr;
        for (int i = 0; i < folders[0]->childCount(); ++i)
            if (folders[0]->child(i)->text(0) == c.name) entry = folders[0]->child(i);
        ASSERT_NE(entry, nullptr);
        tree->setCurrentItem(entry);
        shown_area = number(entry->text(1));
        contours = control<SectionOutlineView>(d, "outline")->contour_count();
        if (std::string(c.label) == "IPE200") screenshot(d, "profile_picker.png");
        click(d, c.cancel ? "cancel" : "ok");
    });
    const int rebuilt = section_db_op(q, SECTION_OP_PICK_GLOBAL);
    EXPECT_NEAR(shown_area / c.area, 1.0, 0.02) << "the picker's value column";
    EXPECT_GT(contours, 0) << "the outline of the current entry is drawn";
    if (c.cancel) {
        EXPECT_EQ(rebuilt, 0);
        EXPECT_EQ(std::memcmp(&q, &before, sizeof q), 0);
        EXPECT_TRUE(project_bytes(c.name).empty());
        return;
    }
    EXPECT_EQ(rebuilt, 1);
    EXPECT_EQ(field_text(q.name, sizeof q.name), c.name);
    EXPECT_FALSE(project_bytes(c.name).empty()) << "stored as \\" << c.name;
    EXPECT_NEAR(q.Ax / c.area, 1.0, 0.02);
    EXPECT_NEAR(q.I1 / c.i1, 1.0, 0.02);
}

INSTANTIATE_TEST_SUITE_P(Global, ProfilePick,
                         ::testing::Values(PickCase{"IPE200", "IPE", "IPE 200", 28.5, 1943, false},
                                           PickCase{"HEB200", "HEB", "HEB 200", 78.1, 5696, false},
                                           PickCase{"Cancelled", "IPE", "IPE 200", 28.5, 1943,
                                                    true}),
                         [](const auto& p) { return std::string(p.param.label); });

// The rightmost dark pixel of `picture` in columns [x0, x1) and rows [y0, y1); -1 for none.
int rightmost_ink(const QImage& picture, int x0, int x1, int y0, int y1) {
    int right = -1;
    for (int y = std::max(y0, 0); y < std::min(y1, picture.height()); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, picture.width()); ++x)
            if (qGray(picture.pixel(x, y)) < 110) right = std::max(right, x);
    return right;
}

// The picker opens at the section the record has, and its value columns stand under their
// headings: the right edge of each heading's text and of the values below it agree, and no
// column is wider than its texts need.
TEST_F(SectionDialogsTest, PickerStartsAtTheCurrentProfileWithValuesUnderTheirHeadings) {
    QuerRecord q = resolved("HEB 200");
    QString current;
    bool visible = false;
    struct Column {
        int heading_right = -1, value_right = -1, width = 0, needed = 0;
    };
    std::vector<Column> columns;
    answer_dialog([&](QDialog* d) {
        auto* tree = control<QTreeWidget>(d, "profiles");
        ASSERT_NE(tree, nullptr);
        QTreeWidgetItem* item = tree->currentItem();
        ASSERT_NE(item, nullptr);
        current = item->text(0);
        visible = tree->viewport()->rect().intersects(tree->visualItemRect(item));
        // A row that is not highlighted, below the current one.
        QTreeWidgetItem* row =
            tree->itemBelow(item) ? tree->itemBelow(item) : tree->itemAbove(item);
        ASSERT_NE(row, nullptr);
        const QImage picture = tree->grab().toImage();
        const QHeaderView* header = tree->header();
        const int top = tree->viewport()->y();
        const QRect r = tree->visualItemRect(row).translated(tree->viewport()->pos());
        for (int c = 1; c < 5; ++c) {
            const int x0 = header->sectionViewportPosition(c) + tree->viewport()->x();
            const int x1 = x0 + header->sectionSize(c);
            Column col;
            col.heading_right = rightmost_ink(picture, x0, x1, header->y(), top);
            col.value_right = rightmost_ink(picture, x0, x1, r.top(), r.bottom() + 1);
            col.width = header->sectionSize(c);
            const QFontMetrics fm(tree->font());
            col.needed = std::max(fm.horizontalAdvance(tree->headerItem()->text(c)),
                                  fm.horizontalAdvance(row->text(c)));
            columns.push_back(col);
        }
        screenshot(d, "profile_picker_current.png");
        click(d, "cancel");
    });
    EXPECT_EQ(section_db_op(q, SECTION_OP_PICK_GLOBAL), 0);
    EXPECT_EQ(current, "HEB 200");
    EXPECT_TRUE(visible);
    ASSERT_EQ(columns.size(), 4u);
    for (size_t c = 0; c < columns.size(); ++c) {
        SCOPED_TRACE(c + 1);
        ASSERT_GE(columns[c].heading_right, 0);
        ASSERT_GE(columns[c].value_right, 0);
        EXPECT_NEAR(columns[c].heading_right, columns[c].value_right, 6);
        EXPECT_LE(columns[c].width, columns[c].needed + 40);
    }
}

// MSHr 200x100x8 with its walls made 10 mm thick: mid-lines (+-4.6, +-9.6) cm, so the body is
// the 10.2 x 20.2 outline less the 8.2 x 18.2 inside, A = 2 t (b + h) = 56.8 cm², less the
// rounded corners, (4 - pi)(1.6² - 0.8²) for the outer and inner radii of 1.6 and 0.8 cm. The
// library follows the arcs with short chords: 0.1 % is allowed for that.
TEST_F(SectionDialogsTest, EditedThicknessChangesTheRecordAndStaysInTheEntry) {
    const double t = 1.0, b = 9.2, h = 19.2;
    const double area = 2 * t * (b + h) - (4 - std::numbers::pi) * (1.6 * 1.6 - 0.8 * 0.8);
    QuerRecord q = resolved("MSHr 200x100x8");
    ASSERT_EQ(q.IQT, IQT_THIN_WALLED);
    double live_area = 0.0;
    answer_dialog([&](QDialog* d) {
        auto* lines = control<QTableWidget>(d, "lines");
        ASSERT_NE(lines, nullptr);
        ASSERT_EQ(lines->rowCount(), 4);
        for (int r = 0; r < 4; ++r) {
            lines->item(r, 5)->setText("10");  // t1, mm
            lines->item(r, 6)->setText("10");  // t2
        }
        live_area = number(control<QLabel>(d, "value_A")->text());
        screenshot(d, "section_editor.png");
        click(d, "ok");
    });
    EXPECT_EQ(section_db_op(q, SECTION_OP_EDIT), 1);
    EXPECT_NEAR(live_area, area, 1e-3 * area) << "the value shown while editing";
    EXPECT_NEAR(q.Ax, area, 1e-3 * area);
    EXPECT_EQ(field_text(q.name, sizeof q.name), "MSHr 200x100x8");

    std::vector<QString> thicknesses;
    answer_dialog([&](QDialog* d) {
        auto* lines = control<QTableWidget>(d, "lines");
        ASSERT_NE(lines, nullptr);
        for (int r = 0; r < lines->rowCount(); ++r)
            for (int c : {5, 6}) thicknesses.push_back(lines->item(r, c)->text());
        click(d, "cancel");
    });
    EXPECT_EQ(section_db_op(q, SECTION_OP_EDIT), 0);
    EXPECT_EQ(thicknesses, std::vector<QString>(8, "10.00"));
}

// The haunch parameters are held to their ranges: stretch factors 0.1..10, and the two parts of
// an axis together at most 1.
TEST_F(SectionDialogsTest, HaunchValuesAreTakenWithinTheirRanges) {
    QuerRecord q = resolved("IPE 200");
    answer_dialog([&](QDialog* d) {
        control<QDoubleSpinBox>(d, "factor_3")->setValue(1.5);
        screenshot(d, "haunch_editor.png");
        control<QDoubleSpinBox>(d, "factor_1")->setValue(20.0);
        control<QDoubleSpinBox>(d, "factor_4")->setValue(0.7);
        control<QDoubleSpinBox>(d, "factor_5")->setValue(0.6);
        click(d, "ok");
    });
    EXPECT_EQ(section_db_op(q, SECTION_OP_EDIT_VALUES), 1);
    const double expected[8] = {1.0, 10.0, 1.0, 1.5, 0.7, 0.3, 0.2, 0.2};
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(q.fv[i], expected[i], 1e-9) << "fv[" << i << "]";
    EXPECT_EQ(q.npro, SECTION_POSITIONS) << "the stretch makes a haunch";

    answer_dialog([&](QDialog* d) {
        control<QDoubleSpinBox>(d, "factor_0")->setValue(3.0);
        click(d, "cancel");
    });
    EXPECT_EQ(section_db_op(q, SECTION_OP_EDIT_VALUES), 0);
    EXPECT_EQ(q.fv[0], 1.0);
}

// A German user types a decimal comma into a haunch parameter: it is the decimal point, so
// "1,5" is 1.5 (not 1.000), and "0.25" keeps its point under any desktop locale.
TEST_F(SectionDialogsTest, HaunchValuesTakeATypedDecimalComma) {
    QuerRecord q = resolved("IPE 200");
    std::vector<QString> shown;
    answer_dialog([&](QDialog* d) {
        const auto type = [&](const char* name, const char* text) {
            auto* spin = control<QDoubleSpinBox>(d, name);
            spin->setFocus();
            QApplication::processEvents();
            QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(spin, text);
            QTest::keyClick(spin, Qt::Key_Tab);
            QApplication::processEvents();
            shown.push_back(spin->text());
        };
        type("factor_0", "1,5");
        type("factor_4", "0,25");
        type("factor_1", "2.5");
        click(d, "ok");
    });
    EXPECT_EQ(section_db_op(q, SECTION_OP_EDIT_VALUES), 1);
    EXPECT_EQ(shown, (std::vector<QString>{"1.500", "0.250", "2.500"}));
    EXPECT_DOUBLE_EQ(q.fv[0], 1.5);
    EXPECT_DOUBLE_EQ(q.fv[4], 0.25);
    EXPECT_DOUBLE_EQ(q.fv[1], 2.5);
}

// Choosing the global database goes through the Qt file dialog and is remembered for the next
// start.
TEST_F(SectionDialogsTest, GlobalDatabaseIsChosenWithTheFileDialog) {
    QtFileDialogSink files;
    set_file_dialog_sink(&files);
    const std::filesystem::path own = dir / "eigene.teq";
    std::filesystem::copy_file(RUMO_PROFILE_DB, own);
    const int old = g_section_db.global;
    QString title, filter;
    answer_dialog([&](QDialog* d) {
        auto* dialog = qobject_cast<QFileDialog*>(d);
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        filter = dialog->nameFilters().join(";;");
        dialog->selectFile(QString::fromStdString(own.string()));
        d->accept();
    });
    QuerRecord q = section_record("");
    EXPECT_EQ(section_db_op(q, SECTION_OP_CHOOSE_GLOBAL), 0);
    set_file_dialog_sink(nullptr);
    EXPECT_EQ(title, QString::fromUtf8("Globale Querschnittsdatenbank"));
    EXPECT_EQ(filter, QString::fromUtf8("Querschnittsdatenbank (*.teq)"));
    EXPECT_NE(g_section_db.global, old);
    EXPECT_EQ(host_get("getp/Profil2").value_or(""), own.string());
    std::string path;
    EXPECT_EQ(TEQ_DB_FindFirstMember(g_section_db.global, "IPE 200", path), 0);
}

// While results exist both editors show the section but take nothing.
struct ReadOnlyCase {
    const char* label;
    int code;
};

void PrintTo(const ReadOnlyCase& row, std::ostream* os) {
    *os << row.label;
}

class ReadOnlyDialog : public SectionDialogsTest,
                       public ::testing::WithParamInterface<ReadOnlyCase> {};

TEST_P(ReadOnlyDialog, EveryInputIsDisabledAndOkOnlyCloses) {
    QuerRecord q = resolved("MSHr 200x100x8");
    const QuerRecord before = q;
    const auto entry = project_bytes("MSHr 200x100x8");
    ResultRecord result{};
    ASSERT_GT(dbm_put(CHAP_EVLB, 1, &result), 0);
    std::vector<std::string> enabled;
    int inputs = 0;
    answer_dialog([&](QDialog* d) {
        for (QWidget* w : d->findChildren<QWidget*>()) {
            const bool input = qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                               qobject_cast<QAbstractSpinBox*>(w) ||
                               qobject_cast<QTableWidget*>(w) || qobject_cast<QAbstractButton*>(w);
            if (!input || w->objectName() == "ok" || w->objectName() == "cancel") continue;
            ++inputs;
            if (w->isEnabled()) enabled.push_back(w->objectName().toStdString());
        }
        click(d, "ok");
    });
    EXPECT_EQ(section_db_op(q, GetParam().code), 0);
    EXPECT_GT(inputs, 0);
    EXPECT_TRUE(enabled.empty()) << "enabled: " << enabled.front();
    EXPECT_EQ(std::memcmp(&q, &before, sizeof q), 0);
    EXPECT_EQ(project_bytes("MSHr 200x100x8"), entry);
}

INSTANTIATE_TEST_SUITE_P(WithResults, ReadOnlyDialog,
                         ::testing::Values(ReadOnlyCase{"SectionEditor", SECTION_OP_EDIT},
                                           ReadOnlyCase{"HaunchEditor", SECTION_OP_EDIT_VALUES}),
                         [](const auto& p) { return std::string(p.param.label); });

// A page that owns modeless section dialogs and records what they report.
class FakePage : public QWidget, public SectionDialogOwner {
  public:
    void section_edited(int what, const SectionDialogBlock& block) override {
        reports.push_back({what, block});
    }
    struct Report {
        int what;
        SectionDialogBlock block;
    };
    std::vector<Report> reports;
};

struct ModelessCase {
    const char* label;
    int what;
};

void PrintTo(const ModelessCase& row, std::ostream* os) {
    *os << row.label;
}

class ModelessDialog : public SectionDialogsTest,
                       public ::testing::WithParamInterface<ModelessCase> {};

TEST_P(ModelessDialog, ReportsToItsOwnerWhenConfirmed) {
    const std::string name = "MSHr 200x100x8";
    resolved(name);
    FakePage page;
    QPointer<QWidget> slot;
    double fv[8] = {1, 1, 1, 1, 0.2, 0.2, 0.2, 0.2};
    SectionDialogOwner* owner = &page;
    const bool editor = GetParam().what == SECTION_EDITED_NAME;
    const int returned =
        editor ? TEQEXT_EditDialog(g_section_db.project, name, 0, 0, &slot, owner)
               : TEQEXT_EditValuesDialog(g_section_db.project, name, 0, fv, &slot, owner);
    EXPECT_EQ(returned, 0) << "nothing is edited yet";
    ASSERT_TRUE(slot);
    EXPECT_TRUE(slot->isVisible());
    EXPECT_EQ(slot->parentWidget(), &page);
    EXPECT_TRUE(page.reports.empty());

    // A 40-byte name is cut to the 31 bytes a record holds.
    const std::string long_name = "Kastenträger-aus-Blech-40-Bytes-Name-ABC";
    ASSERT_EQ(utf8_to_cp1252(long_name).size(), 40u);
    if (editor)
        control<QLineEdit>(slot, "name")->setText(QString::fromStdString(long_name));
    else
        control<QDoubleSpinBox>(slot, "factor_1")->setValue(1.5);
    click(slot, "ok");

    ASSERT_EQ(page.reports.size(), 1u);
    const FakePage::Report& r = page.reports.front();
    EXPECT_EQ(r.what, GetParam().what);
    EXPECT_EQ(r.block.name[kSectionNameBytes], '\0');
    if (editor) {
        const std::string cut = utf8_to_cp1252(long_name).substr(0, kSectionNameBytes);
        EXPECT_EQ(std::string(r.block.name), cut);
        EXPECT_FALSE(project_bytes(cut).empty()) << "stored under the name reported";
    } else {
        EXPECT_EQ(std::string(r.block.name), name);
        EXPECT_EQ(r.block.values[1], 1.5);
        EXPECT_EQ(r.block.values[4], 0.2);
        EXPECT_EQ(fv[1], 1.0) << "the caller's values wait for the report";
    }
}

INSTANTIATE_TEST_SUITE_P(Owner, ModelessDialog,
                         ::testing::Values(ModelessCase{"SectionEditor", SECTION_EDITED_NAME},
                                           ModelessCase{"HaunchEditor", SECTION_EDITED_VALUES}),
                         [](const auto& p) { return std::string(p.param.label); });

// A section's name is stored in Windows-1252: one typed with a character it lacks is named in a
// box, and nothing is stored or reported until the name can be held; "Träger €" then is.
TEST_F(SectionDialogsTest, ANameWithACharacterWindows1252LacksIsRefusedByName) {
    const std::string name = "MSHr 200x100x8";
    resolved(name);
    FakePage page;
    QPointer<QWidget> slot;
    TEQEXT_EditDialog(g_section_db.project, name, 0, 0, &slot,
                      static_cast<SectionDialogOwner*>(&page));
    ASSERT_TRUE(slot);
    auto* field = control<QLineEdit>(slot, "name");
    field->setFocus();
    field->selectAll();
    test::type_text(field, QString::fromUtf8("Träger ∅ 10"));
    const std::size_t before = boxes.boxes.size();
    click(slot, "ok");
    ASSERT_EQ(boxes.boxes.size(), before + 1);
    EXPECT_NE(boxes.boxes.back().text.find("\"∅\""), std::string::npos) << boxes.boxes.back().text;
    EXPECT_TRUE(page.reports.empty());
    EXPECT_TRUE(slot->isVisible());
    EXPECT_TRUE(project_bytes("Tr\xE4ger ? 10").empty());

    field->selectAll();
    test::type_text(field, QString::fromUtf8("Träger € 10"));
    click(slot, "ok");
    ASSERT_EQ(page.reports.size(), 1u);
    EXPECT_STREQ(page.reports.front().block.name, "Tr\xE4ger \x80 10");
    EXPECT_FALSE(project_bytes("Tr\xE4ger \x80 10").empty());
}

// A new section from a parametric form, in the editor the page keeps open: the form names it,
// the lines give its values. Welded I 200x10 / 150x12, h 400, web 8: A = 20 + 18 + 0.8 (40 - 1 -
// 1.2) cm², Iy = 17956.14 cm⁴ (the three plates with their shifts to the centroid, 19.358 cm
// above the bottom); solid rectangle 300 x 500: A = 1500 cm², Iy = 30 50³ / 12 cm⁴.
struct FormCase {
    const char* label;
    const char* prefix;
    std::vector<QString> numbers;
    const char* name;
    double area, iy;
};

void PrintTo(const FormCase& row, std::ostream* os) {
    *os << row.label;
}

class ParametricEditor : public SectionDialogsTest,
                         public ::testing::WithParamInterface<FormCase> {};

TEST_P(ParametricEditor, BuildsNamesAndStoresTheSection) {
    const FormCase& c = GetParam();
    FakePage page;
    QPointer<QWidget> slot;
    TEQEXT_EditDialog(g_section_db.project, "", 0, 0, &slot,
                      static_cast<SectionDialogOwner*>(&page));
    ASSERT_TRUE(slot);
    auto* form = control<QComboBox>(slot, "form");
    form->setCurrentIndex(form->findText(QString("(%1)").arg(c.prefix), Qt::MatchEndsWith));
    ASSERT_GE(form->currentIndex(), 0);
    for (std::size_t i = 0; i < c.numbers.size(); ++i)
        control<QLineEdit>(slot, QString("number_%1").arg(i).toUtf8().constData())
            ->setText(c.numbers[i]);
    click(slot, "generate");
    EXPECT_EQ(control<QLineEdit>(slot, "name")->text(), c.name);
    EXPECT_NEAR(number(control<QLabel>(slot, "value_A")->text()), c.area, 0.01);
    EXPECT_NEAR(number(control<QLabel>(slot, "value_Iy")->text()) / c.iy, 1.0, 1e-4);
    click(slot, "ok");
    ASSERT_EQ(page.reports.size(), 1u);
    EXPECT_STREQ(page.reports.front().block.name, c.name);
    EXPECT_FALSE(project_bytes(c.name).empty());
}

INSTANTIATE_TEST_SUITE_P(Forms, ParametricEditor,
                         ::testing::Values(FormCase{"WeldedI",
                                                    "BT",
                                                    {"200", "10", "150", "12", "400", "8"},
                                                    "BT 200x10x150x12x400x8",
                                                    20 + 18 + 0.8 * 37.8,
                                                    17956.14},
                                           FormCase{"Rectangle",
                                                    "B1/B2=",
                                                    {"300", "500"},
                                                    "B1/B2= 300x500",
                                                    1500,
                                                    30.0 * 50 * 50 * 50 / 12}),
                         [](const auto& p) { return std::string(p.param.label); });

}  // namespace
}  // namespace rumo
