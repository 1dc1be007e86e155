#pragma once

#include <QImage>
#include <QString>

class QWidget;

namespace platform {
class SaveDialogs;
}

// Kept between openings of the save dialog for the whole run.
struct TSaveDialog {
    int FilterIndex = 1;
    QString FileName;
};

// Save as: the save dialog, then the capture written as BMP or JPEG under the chosen name
// with the chosen type's extension. The frame is hidden while the dialog is open.
class SaveAs {
public:
    // `owner` is the remote control: the dialog's parent, repainted when it ends.
    SaveAs(platform::SaveDialogs& dialogs, QWidget& owner, QWidget& frame);

    // sbSaveClick's work. Throws when the file cannot be written; the dialog's answer is
    // kept all the same.
    void run(const QImage& capture);
    // The dialog's OnTypeChange: choosing another type forgets the name.
    void SaveDialog1TypeChange();

    const TSaveDialog& SaveDialog1() const { return Dialog; }

private:
    platform::SaveDialogs& Dialogs;
    QWidget& Owner;
    QWidget& Frame;
    TSaveDialog Dialog;
};
