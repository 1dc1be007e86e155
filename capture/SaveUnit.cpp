#include "app/Application.h"
#include "capture/CaptureMath.h"
#include "capture/ImageFiles.h"
#include "frame/MainUnit.h"
#include "platform/SaveDialog.h"
#include "remote/ControlUnit.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

namespace {
// The order is tied to FormatOfType, which reads the dialog's index as a 1-based position in this
// list.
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

void TControlForm::sbSaveClick() {
    const QImage picture = Image1; // shares the pixels; the writers convert their own copy
    const bool frameWasVisible = MainForm->isVisible();
    MainForm->hide();
    const auto restore = qScopeGuard([&] {
        MainForm->setVisible(frameWasVisible);
        update();
    });

    const platform::SaveDialogResult chosen =
        platform::saveDialogs().Save(this, SaveTypes, SaveDialog1.FilterIndex, SaveDialog1.FileName,
                                     [this] { SaveDialog1TypeChange(); });
    if (!chosen.Accepted) return;
    SaveDialog1.FilterIndex = chosen.FilterIndex;
    SaveDialog1.FileName = chosen.FileName;

    const SaveFormat format = FormatOfType(chosen.FilterIndex);
    const QString path = ChangeFileExt(chosen.FileName, format.Extension);
    // The dialog asked about the name it returned, not about this one.
    if (path != chosen.FileName && QFileInfo::exists(path) &&
        !platform::saveDialogs().Confirm(
            this, QStringLiteral("%1 already exists.\nDo you want to replace it?")
                      .arg(QDir::toNativeSeparators(path))))
        return;
    SaveImageFile(picture, path, format.Format);
}

void TControlForm::SaveDialog1TypeChange() {
    SaveDialog1.FileName.clear();
}
