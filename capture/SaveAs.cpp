#include "capture/SaveAs.h"

#include "capture/CaptureMath.h"
#include "capture/ImageFiles.h"
#include "desktop/SaveDialogs.h"
#include "widgets/ScopedHide.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QWidget>

namespace {
const QList<platform::FileType> SaveTypes = {
    {QStringLiteral("Bitmap files (*.bmp)"), {QStringLiteral("*.bmp")}},
    {QStringLiteral("JPEG files (*.jpg)"), {QStringLiteral("*.jpg"), QStringLiteral("*.jpeg")}},
    {QStringLiteral("PNG files (*.png)"), {QStringLiteral("*.png")}},
};

struct SaveFormat {
    ImageFormat Format;
    QString Extension;
};

// The type chosen in the dialog: 1 BMP, 3 PNG, any other JPEG.
SaveFormat FormatOfType(int filterIndex) {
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

SaveAs::SaveAs(platform::SaveDialogs& dialogs, QWidget& owner, QWidget& frame)
    : Dialogs(dialogs), Owner(owner), Frame(frame) {}

void SaveAs::run(const QImage& capture) {
    const QImage picture = capture; // shares the pixels; the writers convert their own copy
    const auto repaint = qScopeGuard([this] { Owner.update(); });
    const platform::ScopedHide hidden(Frame);

    const platform::SaveDialogResult chosen =
        Dialogs.save(&Owner, SaveTypes, Dialog.FilterIndex, Dialog.FileName,
                     [this] { SaveDialog1TypeChange(); });
    if (!chosen.Accepted) return;
    Dialog.FilterIndex = chosen.FilterIndex;
    Dialog.FileName = chosen.FileName;

    const SaveFormat format = FormatOfType(chosen.FilterIndex);
    const QString path = ChangeFileExt(chosen.FileName, format.Extension);
    // The dialog asked about the name it returned, not about this one.
    if (path != chosen.FileName && QFileInfo::exists(path) &&
        !Dialogs.confirm(&Owner, QStringLiteral("%1 already exists.\nDo you want to replace it?")
                                     .arg(QDir::toNativeSeparators(path))))
        return;
    SaveImageFile(picture, path, format.Format);
}

void SaveAs::SaveDialog1TypeChange() {
    Dialog.FileName.clear();
}
