#include "desktop/SaveDialogs.h"

#include "desktop/DesktopShell.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <memory>

namespace orv {

namespace {

// Qt lists the patterns in the last parentheses and, with the details hidden, shows the
// text before them: the type's own name stays exactly as given.
QString nameFilter(const FileType& type) {
    return QStringLiteral("%1 (%2)").arg(type.name, type.patterns.join(u' '));
}

QStringList nameFilters(const QList<FileType>& types) {
    QStringList filters;
    for (const FileType& type : types)
        filters << nameFilter(type);
    return filters;
}

// A name typed without extension gets the selected type's.
void useTypeSuffix(QFileDialog& dialog, const FileType& type) {
    dialog.setDefaultSuffix(type.patterns.isEmpty() ? QString()
                                                    : QFileInfo(type.patterns.first()).suffix());
}

} // namespace

QFileDialog* createSaveDialog(QWidget* parent, const QList<FileType>& types, int filterIndex,
                              const QString& fileName, const QString& folder) {
    auto* dialog =
        new QFileDialog(parent, QCoreApplication::translate("orv::SaveDialogs", "Save As"));
    // Qt's own dialog: the same on every desktop, and it keeps the types' names as given.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setFilter(dialog->filter() & ~QDir::CaseSensitive);
    dialog->setNameFilters(nameFilters(types));
    const int index = qBound(1, filterIndex, int(types.size()));
    dialog->selectNameFilter(nameFilter(types.at(index - 1)));
    useTypeSuffix(*dialog, types.at(index - 1));
    // After the type: choosing a type rewrites the name's extension, and the kept name is
    // to come back as it was.
    if (!fileName.isEmpty())
        dialog->selectFile(fileName);
    else if (!folder.isEmpty())
        dialog->setDirectory(folder);
    QObject::connect(dialog, &QFileDialog::filterSelected, dialog, [dialog, types] {
        useTypeSuffix(*dialog, types.at(selectedType(*dialog, types) - 1));
    });
    return dialog;
}

int selectedType(const QFileDialog& dialog, const QList<FileType>& types) {
    // With the details hidden, Qt 6.4 names the selected filter by its shown text.
    const QString selected = dialog.selectedNameFilter();
    for (int i = 0; i < types.size(); ++i)
        if (selected == nameFilter(types[i]) || selected == types[i].name) return i + 1;
    return 1;
}

SaveDialogResult SaveDialogs::save(QWidget* parent, const QList<FileType>& types, int filterIndex,
                                   const QString& fileName, const QString& folder,
                                   const std::function<void()>& typeChanged) {
    std::unique_ptr<QFileDialog> dialog(
        createSaveDialog(parent, types, filterIndex, fileName, folder));
    QObject::connect(dialog.get(), &QFileDialog::filterSelected, dialog.get(),
                     [&typeChanged] { typeChanged(); });
    SaveDialogResult result;
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return result;
    result.accepted = true;
    result.fileName = dialog->selectedFiles().first();
    result.filterIndex = selectedType(*dialog, types);
    return result;
}

QString picturesFolder() {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return !pictures.isEmpty() && QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
}

bool SaveDialogs::confirm(QWidget* parent, const QString& question) {
    return runMessageBox(QMessageBox::Question, question, parent,
                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

} // namespace orv
