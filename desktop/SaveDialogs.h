#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QFileDialog;
class QWidget;

namespace orv {

// One file type of a save dialog: the text the user sees and the patterns it lists
// (without regard to letter case); the first pattern gives the type's extension.
struct FileType {
    QString name;
    QStringList patterns;
};

struct SaveDialogResult {
    bool accepted = false;
    QString fileName; // full path
    int filterIndex = 1;
};

// The save dialog and the question that may follow it.
class SaveDialogs {
public:
    virtual ~SaveDialogs() = default;
    // A modal save dialog opening on type `filterIndex` (1-based) and `fileName`, or in
    // `folder` when the name is empty; it asks before it returns the name of an existing
    // file. `typeChanged` runs each time the user selects another type.
    virtual SaveDialogResult save(QWidget* parent, const QList<FileType>& types, int filterIndex,
                                  const QString& fileName, const QString& folder,
                                  const std::function<void()>& typeChanged);
    // A yes/no question; true when the user answers yes.
    virtual bool confirm(QWidget* parent, const QString& question);
};

// The dialog behind save, set up but not run.
QFileDialog* createSaveDialog(QWidget* parent, const QList<FileType>& types, int filterIndex,
                              const QString& fileName, const QString& folder = {});

// Where a first save starts: the user's pictures folder, or the home folder where that is
// missing.
QString picturesFolder();
// The 1-based index of the type whose filter `dialog` shows.
int selectedType(const QFileDialog& dialog, const QList<FileType>& types);

} // namespace orv
