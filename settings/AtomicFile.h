#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace orv {

// A file that is replaced whole or not at all. The data go to a temporary file in the
// target's folder, unbuffered, so that a write either lands or fails there and then (a
// buffered save file can lose a short write in its final flush and still replace the old
// file). commit() flushes the file to the disk and renames it over the target, which keeps
// an existing target's permissions; a symbolic link is followed to the file it names,
// unless another user made it in a shared, sticky folder (refused, as the kernel's
// protected_symlinks rule would). Only a regular file is replaced. A temporary file that
// is not committed is removed, and opening removes those that earlier saves of the target
// left when they were cut short.
class AtomicFile : public QIODevice {
public:
    // `newFileMode`: the permissions a target that does not exist yet gets, less the umask.
    explicit AtomicFile(const QString& path, int newFileMode = 0666);
    ~AtomicFile() override;

    // Makes the temporary file (write-only). False, with errorString(), when it cannot be
    // made or the existing target may not be written or is not a regular file.
    bool open(OpenMode mode) override;
    // False, with errorString(), when the data do not reach the disk or the target cannot
    // be replaced; renameFailed() tells the second case.
    bool commit();
    bool renameFailed() const { return m_renameFailed; }
    // Writes may go back over what was written (a video's header, finished last).
    bool isSequential() const override { return false; }
    bool seek(qint64 pos) override;

    // `data` as the whole new contents of `path`; false when the old file stays.
    static bool save(const QString& path, const QByteArray& data, int newFileMode = 0666);

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    void discard();
    bool fail();

    QByteArray m_target;
    QByteArray m_temporary;
    int m_newFileMode;
    int m_fd = -1;
    bool m_untrustedLink = false; // the path is a link not to be followed
    bool m_renameFailed = false;
};

} // namespace orv
