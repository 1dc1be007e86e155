#pragma once

#include <QImage>
#include <QString>

class QWidget;

namespace orv {

class SaveDialogs;

// Kept between openings of the save dialog for the whole run.
struct SaveDialogState {
    int filterIndex = 1;
    QString fileName;
    QString folder; // of the last name accepted: where a dialog without a name opens
};

// Save as: the save dialog, then the capture written as BMP, JPEG or PNG under the chosen name
// with the chosen type's extension. The frame is hidden while the dialog is open.
class SaveAs {
public:
    // `owner` is the remote control: the dialog's parent, repainted when it ends.
    SaveAs(SaveDialogs& dialogs, QWidget& owner, QWidget& frame);

    // Asks for a file and saves the capture in it. Throws when the file cannot be written;
    // the dialog's answer is kept all the same.
    void run(const QImage& capture);
    // The dialog changed its type: choosing another type forgets the name.
    void typeChanged();

    const SaveDialogState& dialogState() const { return m_dialogState; }

private:
    SaveDialogs& m_dialogs;
    QWidget& m_owner;
    QWidget& m_frame;
    SaveDialogState m_dialogState;
};

} // namespace orv
