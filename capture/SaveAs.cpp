#include "capture/SaveAs.h"

#include "capture/CaptureMath.h"
#include "capture/ImageFiles.h"
#include "desktop/SaveDialogs.h"
#include "widgets/ScopedHide.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QWidget>

namespace orv {

namespace {
// Made at each save, in the language of the moment.
QList<FileType> saveTypes() {
    return {
        {QCoreApplication::translate("orv::SaveAs", "Bitmap files (*.bmp)"),
         {QStringLiteral("*.bmp")}},
        {QCoreApplication::translate("orv::SaveAs", "JPEG files (*.jpg)"),
         {QStringLiteral("*.jpg"), QStringLiteral("*.jpeg")}},
        {QCoreApplication::translate("orv::SaveAs", "PNG files (*.png)"),
         {QStringLiteral("*.png")}},
    };
}

struct SaveFormat {
    ImageFormat format;
    QString extension;
};

// The type chosen in the dialog: 1 BMP, 3 PNG, any other JPEG.
SaveFormat formatOfType(int filterIndex) {
    switch (filterIndex) {
    case 1:
        return {ImageFormat::Bmp, QStringLiteral(".bmp")};
    case 3:
        return {ImageFormat::Png, QStringLiteral(".png")};
    default:
        return {ImageFormat::Jpeg, QStringLiteral(".jpg")};
    }
}
} // namespace

SaveAs::SaveAs(SaveDialogs& dialogs, QWidget& owner, QWidget& frame)
    : m_dialogs(dialogs), m_owner(owner), m_frame(frame) {}

void SaveAs::run(const QImage& capture) {
    const QImage picture = capture; // shares the pixels; the writers convert their own copy
    const auto repaint = qScopeGuard([this] { m_owner.update(); });
    const ScopedHide hidden(m_frame);

    // Until a save is accepted, looked up at each opening: the folder may come meanwhile.
    const QString folder = m_dialogState.folder.isEmpty() ? picturesFolder() : m_dialogState.folder;
    const SaveDialogResult chosen =
        m_dialogs.save(&m_owner, saveTypes(), m_dialogState.filterIndex, m_dialogState.fileName,
                       folder, [this] { typeChanged(); });
    if (!chosen.accepted) return;
    m_dialogState.filterIndex = chosen.filterIndex;
    m_dialogState.fileName = chosen.fileName;
    m_dialogState.folder = QFileInfo(chosen.fileName).absolutePath();

    const SaveFormat format = formatOfType(chosen.filterIndex);
    const QString path = changeFileExt(chosen.fileName, format.extension);
    // The dialog asked about the name it returned, not about this one.
    if (path != chosen.fileName && QFileInfo::exists(path) &&
        !m_dialogs.confirm(
            &m_owner, QCoreApplication::translate("orv::SaveAs",
                                                  "%1 already exists.\nDo you want to replace it?")
                          .arg(QDir::toNativeSeparators(path))))
        return;
    saveImageFile(picture, path, format.format);
}

void SaveAs::typeChanged() {
    m_dialogState.fileName.clear();
}

} // namespace orv
