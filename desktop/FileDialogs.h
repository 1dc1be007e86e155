#pragma once

#include <QString>

class QFileDialog;
class QWidget;

namespace orv {

// The file dialogs the program runs modally.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // An open dialog for one existing picture, listing what `filter` admits (without
    // regard to letter case) and previewing the selected picture, starting in `folder`.
    // Returns the chosen file's full path, or "" when the user cancels.
    virtual QString openPicture(QWidget* parent, const QString& folder, const QString& filter);
};

// The dialog behind openPicture, set up but not run.
QFileDialog* createPictureDialog(QWidget* parent, const QString& folder, const QString& filter);

} // namespace orv
