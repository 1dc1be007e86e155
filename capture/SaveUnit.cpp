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
const QList<platform::FileType> SaveTypes = {
    {QStringLiteral("Bitmap files (*.bmp)"), {QStringLiteral("*.bmp")}},
    {QStringLiteral("JPEG files (*.jpg)"), {QStringLiteral("*.jpg"), QStringLiteral("*.jpeg")}},
};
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

    const bool jpeg = chosen.FilterIndex != 1;
    const QString path = ChangeFileExt(chosen.FileName, jpeg ? ".jpg" : ".bmp");
    // The dialog asked about the name it returned, not about this one.
    if (path != chosen.FileName && QFileInfo::exists(path) &&
        !platform::saveDialogs().Confirm(
            this, QStringLiteral("%1 already exists.\nDo you want to replace it?")
                      .arg(QDir::toNativeSeparators(path))))
        return;
    SaveImageFile(picture, path, jpeg);
}

void TControlForm::SaveDialog1TypeChange() {
    SaveDialog1.FileName.clear();
}
