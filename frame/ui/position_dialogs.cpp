// The open and save-as dialogs of positions.
#include "frame/ui/position_dialogs.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "frame/position_start.h"
#include "platform/host/plain_file.h"
#include "platform/text/c_format.h"
#include "platform/translate/translate.h"
#include "store/model_load.h"
#include "view/picture_output.h"

namespace rumo {
namespace {

QString file_text(const char* text) {
    return QString::fromStdString(LOC_Translate("Brix Eingabe", "rumo_i", "rumo_file", text));
}

QPointer<QWidget> g_parent;

bool open_position(const std::string& title, const std::string& folder, std::string& path) {
    PositionOpenDialog dialog(g_parent, QString::fromStdString(title),
                              QString::fromStdString(folder));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    path = dialog.selectedFiles().first().toStdString();
    return true;
}

bool save_position_as(const std::string& title, const std::string& folder, std::string& path) {
    QFileDialog dialog(g_parent, QString::fromStdString(title), QString::fromStdString(folder),
                       "KV-RUMO (*.rmo)");
    dialog.setObjectName("dlg_position_save_as");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The save asks itself, naming every file of the new name it would replace, not only the
    // model file chosen here.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix("rmo");
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    path = dialog.selectedFiles().first().toStdString();
    return true;
}

}  // namespace

PositionOpenDialog::PositionOpenDialog(QWidget* parent, const QString& title, const QString& folder)
    : QFileDialog(parent, title, folder) {
    setObjectName("dlg_position_open");
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptOpen);
    // A name that does not exist yet makes a new position.
    setFileMode(QFileDialog::AnyFile);
    setNameFilters({"KV-RUMO (*.rmo)", "KV-RUMO-Classic (*.rdb)"});
    setDefaultSuffix("rmo");

    auto* panel = new QWidget(this);
    auto* column = new QVBoxLayout(panel);
    picture_ = new QLabel(panel);
    picture_->setObjectName("ctl_2149");
    picture_->setFixedSize(400, 244);
    picture_->setAlignment(Qt::AlignCenter);
    no_picture_ = new QLabel(file_text("Keine Vorschau verfügbar"), panel);
    no_picture_->setObjectName("ctl_2595");
    auto* version_row = new QHBoxLayout;
    version_row->addWidget(new QLabel(file_text("Dateiversion:"), panel));
    version_ = new QLabel(panel);
    version_->setObjectName("ctl_2500");
    version_row->addWidget(version_, 1);
    auto* erase = new QPushButton(file_text("Löschen"), panel);
    erase->setObjectName("ctl_2155");
    column->addWidget(picture_);
    column->addWidget(no_picture_);
    column->addLayout(version_row);
    column->addWidget(erase);
    column->addStretch(1);
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(panel, 0, grid->columnCount(), grid->rowCount(), 1);

    connect(this, &QFileDialog::currentChanged, this, &PositionOpenDialog::show_preview);
    connect(erase, &QPushButton::clicked, this, &PositionOpenDialog::delete_typed);
    show_preview({});
}

void PositionOpenDialog::show_preview(const QString& path) {
    const QFileInfo info(path);
    // The preview beside the position: a pipe or device of that name must not stall the dialog.
    QPixmap picture;
    std::string bytes, why;
    const QString preview = info.path() + "/" + info.completeBaseName() + ".bmp";
    if (!path.isEmpty() && read_plain_file(preview.toLocal8Bit().constData(), kMaxBmpFileBytes,
                                           bytes, why) == PlainRead::ok)
        picture.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                             static_cast<uint>(bytes.size()), "BMP");
    const bool shown = !path.isEmpty() && !picture.isNull();
    if (shown)
        picture_->setPixmap(
            picture.scaled(picture_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        picture_->clear();
    no_picture_->setVisible(!shown);
    const double version =
        info.isFile() ? model_file_version(info.absoluteFilePath().toLocal8Bit().constData()) : 0;
    version_->setText(version > 0 ? QString::fromStdString(format_c(" %.2f", version)) : QString());
}

void PositionOpenDialog::delete_typed() {
    const auto* edit = findChild<QLineEdit*>("fileNameEdit");
    const QString typed = edit ? edit->text() : QString();
    if (file_delete_position(directory().absolutePath().toStdString(), typed.toStdString()) < 0)
        return;
    // The listing shows the folder without the deleted files.
    setDirectory(directory());
    show_preview({});
}

void install_position_dialogs(QWidget* parent) {
    g_parent = parent;
    if (parent)
        set_position_dialogs(open_position, save_position_as);
    else
        set_position_dialogs(nullptr, nullptr);
}

}  // namespace rumo
