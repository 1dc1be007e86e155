#include "desktop/FileDialogs.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QVBoxLayout>
#include <memory>

namespace platform {

namespace {

// Beside the list: the selected picture, shrunk to fit where it is larger, and its size.
class PicturePreview : public QWidget {
public:
    explicit PicturePreview(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("preview"));
        Picture = new QLabel(this);
        Picture->setObjectName(QStringLiteral("previewPicture"));
        Picture->setFixedSize(Box + 4, Box + 4);
        Picture->setAlignment(Qt::AlignCenter);
        Picture->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        Caption = new QLabel(this);
        Caption->setObjectName(QStringLiteral("previewCaption"));
        Caption->setAlignment(Qt::AlignCenter);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(Picture);
        column->addWidget(Caption);
        column->addStretch();
        showFile(QString());
    }

    void showFile(const QString& path) {
        QImage picture;
        if (!path.isEmpty()) picture = QImageReader(path).read();
        if (picture.isNull()) {
            Picture->clear();
            Caption->setText(QStringLiteral("(None)"));
            return;
        }
        Caption->setText(QStringLiteral("%1 x %2").arg(picture.width()).arg(picture.height()));
        if (picture.width() > Box || picture.height() > Box)
            picture = picture.scaled(Box, Box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        Picture->setPixmap(QPixmap::fromImage(picture));
    }

private:
    static constexpr int Box = 160;
    QLabel* Picture;
    QLabel* Caption;
};

} // namespace

QFileDialog* CreatePictureDialog(QWidget* parent, const QString& folder, const QString& filter) {
    auto* dialog = new QFileDialog(parent, QStringLiteral("Open"), folder, filter);
    // Qt's own dialog: the same on every desktop, and it can carry the preview.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    auto* preview = new PicturePreview(dialog);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout()))
        grid->addWidget(preview, 1, grid->columnCount(), Qt::AlignTop);
    QObject::connect(dialog, &QFileDialog::currentChanged, preview,
                     [preview](const QString& path) { preview->showFile(path); });
    return dialog;
}

QString FileDialogs::openPicture(QWidget* parent, const QString& folder, const QString& filter) {
    std::unique_ptr<QFileDialog> dialog(CreatePictureDialog(parent, folder, filter));
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return {};
    return dialog->selectedFiles().first();
}

} // namespace platform
