/*
 * Builds an open dialog with a picture preview and runs it modally. Each change of the current
 * entry sends its path to the preview, which decodes the file and shows it with its size. The
 * choice is read from the dialog before it is destroyed.
 */
#include "desktop/FileDialogs.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QVBoxLayout>
#include <memory>

namespace orv {

namespace {

// Beside the list: the selected picture, shrunk to fit where it is larger, and its size.
class PicturePreview : public QWidget {
public:
    explicit PicturePreview(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("preview"));
        m_picture = new QLabel(this);
        m_picture->setObjectName(QStringLiteral("previewPicture"));
        m_picture->setFixedSize(m_box + 4, m_box + 4);
        m_picture->setAlignment(Qt::AlignCenter);
        m_picture->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        m_caption = new QLabel(this);
        m_caption->setObjectName(QStringLiteral("previewCaption"));
        m_caption->setAlignment(Qt::AlignCenter);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(m_picture);
        column->addWidget(m_caption);
        column->addStretch();
        // Starts with the "(None)" caption, as nothing is selected yet.
        showFile(QString());
    }

    void showFile(const QString& path) {
        QImage picture;
        if (!path.isEmpty()) picture = QImageReader(path).read();
        // An empty path and a file that cannot be decoded both end here, so no earlier picture
        // stays on show.
        if (picture.isNull()) {
            m_picture->clear();
            m_caption->setText(QCoreApplication::translate("orv::FileDialogs", "(None)"));
            return;
        }
        // Set before the scaling, so the caption gives the file's own size.
        m_caption->setText(QStringLiteral("%1 x %2").arg(picture.width()).arg(picture.height()));
        // Only shrinks: 400 x 200 becomes 160 x 80, while 100 x 50 stays as it is.
        if (picture.width() > m_box || picture.height() > m_box)
            picture = picture.scaled(m_box, m_box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        m_picture->setPixmap(QPixmap::fromImage(picture));
    }

private:
    static constexpr int m_box = 160;
    QLabel* m_picture;
    QLabel* m_caption;
};

} // namespace

QFileDialog* createPictureDialog(QWidget* parent, const QString& folder, const QString& filter) {
    auto* dialog = new QFileDialog(parent, QCoreApplication::translate("orv::FileDialogs", "Open"),
                                   folder, filter);
    // Qt's own dialog: the same on every desktop, and it can carry the preview.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    auto* preview = new PicturePreview(dialog);
    // The column count is one past the last column index, so the preview gets a new column at the
    // right, in row 1.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout()))
        grid->addWidget(preview, 1, grid->columnCount(), Qt::AlignTop);
    QObject::connect(dialog, &QFileDialog::currentChanged, preview,
                     [preview](const QString& path) { preview->showFile(path); });
    return dialog;
}

QString FileDialogs::openPicture(QWidget* parent, const QString& folder, const QString& filter) {
    // Deleted on return even though it has a parent, so dialogs do not pile up under a long-lived
    // window.
    std::unique_ptr<QFileDialog> dialog(createPictureDialog(parent, folder, filter));
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return {};
    return dialog->selectedFiles().first();
}

} // namespace orv
