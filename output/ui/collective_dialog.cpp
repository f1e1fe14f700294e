// The collective generation dialog.
#include "output/ui/collective_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "frame/app_settings.h"
#include "frame/position_start.h"
#include "output/linear_page.h"
#include "output/nonlinear_page.h"
#include "output/ui/calc_dialog.h"
#include "platform/host/host.h"

namespace rumo {

namespace {

// A bit mask for g_app.test_flags, so it is tested with &: flags of 0x41 count as set, flags of
// 0x3F do not.
constexpr int32_t TEST_ALL_VERIFICATIONS = 0x40;

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// Gives back the same pointer in its own type, so a widget can be made, named and assigned to a
// typed member in one expression.
template <class W>
W* named(W* widget, const char* name) {
    widget->setObjectName(name);
    return widget;
}

// The controls hold the choices until generate() copies them into the options of
// nb_generate_options(); cancelling therefore leaves those options as they were. The member
// pointers refer to children of the dialog, which Qt deletes with it.
class CollectiveDialog final : public QDialog {
  public:
    explicit CollectiveDialog(QWidget* parent) : QDialog(parent) {
        setObjectName("dlg_collectives");
        setWindowTitle(calc_text(" Lastkollektive bilden"));
        const NbGenerateOptions& options = nb_generate_options();
        // A superposition outside 0..3 is brought to the nearest end, so 7 becomes 3 and -1
        // becomes 0. The code serves the caption and the list of verifications; generate() passes
        // g_header itself.
        const int code = std::clamp(g_header.superposition, 0, 3);

        auto* caption = named(new QLabel(qs(calc_nb_generate_caption(code)), this), "c2500");
        verification_ = named(new QComboBox(this), "c2300");
        // The order of the entries matters, because generate() passes on the index of the chosen
        // entry and not its text.
        for (const std::string& text :
             calc_nb_verifications(code, (g_app.test_flags & TEST_ALL_VERIFICATIONS) != 0))
            verification_->addItem(qs(text));
        verification_->setCurrentIndex(0);
        letter_ = named(new QComboBox(this), "c2302");
        // The index of an entry is the letter's distance from A (0 is A, 25 is Z), and this index
        // is what options.letter receives.
        for (int c = 0; c < 26; ++c) letter_->addItem(QString(QChar('A' + c)));
        // Each opening starts with this letter; the letter in the options is written by generate()
        // but not read here.
        letter_->setCurrentIndex(STNB_LETTER_T);

        auto* existing = new QGroupBox(calc_text("vorhandene Kollektive"), this);
        auto* existing_layout = new QVBoxLayout(existing);
        const char* replace_texts[3] = {"erhalten", "löschen",
                                        "derselben Überlagerungsgruppe löschen"};
        const char* replace_names[3] = {"c1300", "c1301", "c1302"};
        // The three buttons share one parent, so Qt keeps exactly one of them checked without a
        // button group.
        for (int i = 0; i < 3; ++i) {
            replace_[i] =
                named(new QRadioButton(calc_text(replace_texts[i]), existing), replace_names[i]);
            existing_layout->addWidget(replace_[i]);
        }
        // The stored value is clamped because it serves as an array index. It also makes sure that
        // one button is checked from the start.
        replace_[std::clamp(options.replace, 0, 2)]->setChecked(true);

        plus_ = named(new QCheckBox(calc_text("positivem"), this), "c1200");
        minus_ = named(new QCheckBox(calc_text("negativem"), this), "c1201");
        protocol_ = named(new QCheckBox(calc_text("Protokoll erstellen (position~LK.rtf) "), this),
                          "c1202");
        plus_->setChecked(options.plus != 0);
        minus_->setChecked(options.minus != 0);
        protocol_->setChecked(options.protocol != 0);

        cancel_ = named(new QPushButton(calc_text("Abbrechen"), this), "c2");
        ok_ = named(new QPushButton(calc_text("OK"), this), "c1");
        cancel_->setDefault(true);

        auto* note = new QLabel(
            calc_text("Die Bildung der Kollektive erfolgt in Abhängigkeit von der unter "
                      "\"Lineare Berechnung\" gewählten Überlagerungsvorschrift und der dort "
                      "vorgenommenen Zuordnung der Lastfälle."),
            this);
        note->setWordWrap(true);

        auto* layout = new QVBoxLayout(this);
        layout->addWidget(note);
        layout->addWidget(caption);
        layout->addWidget(verification_);
        layout->addWidget(
            new QLabel(calc_text("zu bildende Kollektive zuordnen zur Überlagerungsgruppe"), this));
        layout->addWidget(letter_);
        layout->addWidget(existing);
        auto* signs = new QHBoxLayout;
        signs->addWidget(new QLabel(calc_text("Vorverformungen mit"), this));
        signs->addWidget(plus_);
        signs->addWidget(minus_);
        signs->addWidget(new QLabel(calc_text("Vorzeichen berücksichtigen"), this));
        signs->addStretch();
        layout->addLayout(signs);
        layout->addWidget(protocol_);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(ok_);
        buttons->addWidget(cancel_);
        layout->addLayout(buttons);

        // activated comes only from a choice by the user, not from setCurrentIndex. Each such
        // choice replaces the letter, even one picked by hand before.
        connect(verification_, &QComboBox::activated, this,
                [this](int v) { letter_->setCurrentIndex(calc_nb_letter_proposal(v)); });
        connect(ok_, &QPushButton::clicked, this, [this] { generate(); });
        // The dialog's own focus, which holds also while its window is not the active one.
        connect(cancel_, &QPushButton::clicked, this, [this] {
            // A click signal that arrives while another control has the focus is ignored. 0 is the
            // result for "nothing made".
            if (focusWidget() == cancel_) done(0);
        });
        // The focus starts away from "Abbrechen", so the first Return moves on instead of closing
        // the dialog.
        verification_->setFocus();
    }

  protected:
    // Receives the keys that the focused control did not use itself.
    void keyPressEvent(QKeyEvent* event) override {
        switch (event->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                // "Abbrechen" is the default: Return on any other control moves on instead.
                if (auto* b = qobject_cast<QPushButton*>(focusWidget()))
                    b->click();
                else
                    focusNextChild();
                return;
            // QDialog would close on Escape; returning without calling it keeps the dialog open.
            case Qt::Key_Escape:
                if (auto* edit = qobject_cast<QLineEdit*>(focusWidget())) edit->undo();
                return;
            default:
                QDialog::keyPressEvent(event);
        }
    }

  private:
    // Fills the shared options before calc_nb_generate reads them. They keep these values
    // afterwards, also when nothing was made, and the next opening shows the signs, the protocol
    // and the replace choice again.
    void generate() {
        NbGenerateOptions& options = nb_generate_options();
        options.plus = plus_->isChecked() ? 1 : 0;
        options.minus = minus_->isChecked() ? 1 : 0;
        options.protocol = protocol_->isChecked() ? 1 : 0;
        for (int i = 0; i < 3; ++i)
            if (replace_[i]->isChecked()) {
                options.replace = i;
                break;
            }
        options.letter = letter_->currentIndex();
        const NbGenerateOutcome out =
            calc_nb_generate(g_header, verification_->currentIndex(), options);
        // The message is independent of the outcome: it can accompany collectives that were made
        // as well as a refusal, and it is shown before the dialog closes.
        if (!out.message.empty()) RTFX_MessageBox(out.message.c_str());
        // Closes in both cases; after a refusal the user has to open the dialog again.
        done(out.accepted ? 1 : 0);
    }

    QComboBox* verification_ = nullptr;
    QComboBox* letter_ = nullptr;
    QRadioButton* replace_[3] = {};
    QCheckBox* plus_ = nullptr;
    QCheckBox* minus_ = nullptr;
    QCheckBox* protocol_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* ok_ = nullptr;
};

}  // namespace

// Blocks until done() is called and returns its argument. Closing the window by its frame rejects
// the dialog and gives 0 as well.
int calc_nb_generate_dialog(QWidget* parent) {
    CollectiveDialog dialog(parent);
    return dialog.exec();
}

}  // namespace rumo
