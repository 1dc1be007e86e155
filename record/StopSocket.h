#pragma once

#include "core/Descriptor.h"
#include "core/Exception.h"

#include <QByteArray>
#include <QString>

namespace orv {

// Another recording listens already.
class AnotherRecording : public Exception {
public:
    using Exception::Exception;
};

// The socket through which `orv record --stop` reaches the user's running recording:
// orv-record.socket in $XDG_RUNTIME_DIR, which must be the user's own folder that no one
// else may enter. The socket is the user's, mode 0600, and each side makes sure that the
// other runs as the same user.
class StopSocket {
public:
    // Listens. Throws Exception when the runtime folder is missing or not private, and
    // AnotherRecording when another recording already listens; a socket that a dead
    // recording left is replaced.
    StopSocket();
    ~StopSocket(); // removes the socket
    StopSocket(const StopSocket&) = delete;
    StopSocket& operator=(const StopSocket&) = delete;

    // Readable when a client has connected.
    int descriptor() const { return m_listening.get(); }
    // The client that connected, if it runs as this user and asks to stop; -1 otherwise.
    FileDescriptor acceptStop();

private:
    FileDescriptor m_listening;
    QByteArray m_path;
};

// Tells the running recording to stop and waits until it has ended its file. Returns
// what the recording answers: "" when its file is complete, else its error. Throws
// Exception when no recording runs or the socket cannot be trusted.
QString stopRunningRecording();

// The answer a recording gives the client that stopped it, once it has ended.
void answerStop(const FileDescriptor& client, const QString& error);

} // namespace orv
