#include "clipboard/ClipboardKeeper.h"

#include "clipboard/ClipboardPicture.h"
#include "core/Descriptor.h"
#include "x11/Xcb.h"

#include <QAbstractNativeEventFilter>
#include <QClipboard>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QTimer>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <unistd.h>
#include <xcb/xcb.h>

extern char** environ;

namespace orv {

namespace {

// The picture travels as a small header and the rows of 32-bit pixels.
struct PictureHeader {
    char magic[4] = {'O', 'R', 'V', 'K'};
    quint32 width = 0;
    quint32 height = 0;
};
constexpr quint32 maxSide = 32767; // the X protocol's limit for a screen

// A manager that takes the picture asks for its targets at once; one that has not asked by
// then will not (xfce4-clipman never answers for a picture), and the keeper takes it. Once
// it asks, the transfer may take this long.
constexpr int managerFirstRequestMs = 250;
constexpr int managerTimeoutMs = 5000;
constexpr int keeperStartTimeoutMs = 5000;

QImage readPicture(int fd) {
    PictureHeader header;
    const PictureHeader expected;
    if (!readAll(fd, &header, sizeof header) ||
        std::memcmp(header.magic, expected.magic, sizeof header.magic) != 0 || header.width < 1 ||
        header.height < 1 || header.width > maxSide || header.height > maxSide)
        return {};
    QImage picture(int(header.width), int(header.height), QImage::Format_RGB32);
    if (picture.isNull()) return {};
    for (int y = 0; y < picture.height(); ++y)
        if (!readAll(fd, picture.scanLine(y), size_t(picture.width()) * 4)) return {};
    return picture;
}

bool writePicture(int fd, const QImage& image) {
    const QImage picture = image.convertToFormat(QImage::Format_RGB32);
    PictureHeader header;
    header.width = quint32(picture.width());
    header.height = quint32(picture.height());
    if (!writeAll(fd, &header, sizeof header)) return false;
    for (int y = 0; y < picture.height(); ++y)
        if (!writeAll(fd, picture.constScanLine(y), size_t(picture.width()) * 4)) return false;
    return true;
}

// Sees the manager's answer to the hand-over among the events Qt reads, and its requests
// for the data, which Qt serves.
class SelectionNotifyFilter : public QAbstractNativeEventFilter {
public:
    SelectionNotifyFilter(xcb_window_t requestor, QEventLoop& loop, QTimer& deadline)
        : m_requestor(requestor), m_loop(loop), m_deadline(deadline) {}
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST && !m_requested) {
            m_requested = true;
            m_deadline.start(managerTimeoutMs);
        }
        if ((event->response_type & 0x7f) != XCB_SELECTION_NOTIFY) return false;
        const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event);
        if (notify->requestor != m_requestor) return false;
        saved = notify->property != XCB_ATOM_NONE;
        m_loop.quit();
        return true;
    }
    bool saved = false;

private:
    xcb_window_t m_requestor;
    QEventLoop& m_loop;
    QTimer& m_deadline;
    bool m_requested = false;
};

// The freedesktop clipboard manager hand-over: SAVE_TARGETS asked of CLIPBOARD_MANAGER,
// while this program's event loop serves the manager's requests for the data.
bool handOverToManager(xcb_connection_t* c) {
    const xcb_atom_t manager = internAtom(c, "CLIPBOARD_MANAGER");
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, manager), nullptr);
    const bool hasManager = owner && owner->owner != XCB_NONE;
    free(owner);
    if (!hasManager) return false;

    const xcb_window_t requestor = xcb_generate_id(c);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, requestor, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_convert_selection(c, requestor, manager, internAtom(c, "SAVE_TARGETS"),
                          internAtom(c, "ORV_SAVE_TARGETS"), XCB_CURRENT_TIME);
    xcb_flush(c);

    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    SelectionNotifyFilter filter(requestor, loop, deadline);
    qApp->installNativeEventFilter(&filter);
    deadline.start(managerFirstRequestMs);
    loop.exec();
    qApp->removeNativeEventFilter(&filter);
    xcb_destroy_window(c, requestor);
    xcb_flush(c);
    return filter.saved;
}

// Starts the keeper in a session of its own, so that the end of this program, its
// terminal or its process group leaves it running, and hands it the picture.
void startKeeper(const QImage& picture) {
    int toKeeper[2], fromKeeper[2];
    if (pipe2(toKeeper, O_CLOEXEC) != 0) return;
    if (pipe2(fromKeeper, O_CLOEXEC) != 0) {
        ::close(toKeeper[0]);
        ::close(toKeeper[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toKeeper[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromKeeper[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    const QByteArray program = QCoreApplication::applicationFilePath().toLocal8Bit();
    char* const argv[] = {const_cast<char*>(program.constData()),
                          const_cast<char*>(keepClipboardArgument), nullptr};
    pid_t pid = 0;
    const bool started =
        posix_spawn(&pid, program.constData(), &actions, &attributes, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(toKeeper[0]);
    ::close(fromKeeper[1]);

    if (started) {
        // A keeper that dies early must not take this program with it.
        std::signal(SIGPIPE, SIG_IGN);
        const bool sent = writePicture(toKeeper[1], picture);
        ::close(toKeeper[1]);
        toKeeper[1] = -1;
        // It answers once it owns the clipboard.
        pollfd ready = {fromKeeper[0], POLLIN, 0};
        char byte = 0;
        if (sent && poll(&ready, 1, keeperStartTimeoutMs) == 1) {
            [[maybe_unused]] const ssize_t n = ::read(fromKeeper[0], &byte, 1);
        }
    }
    if (toKeeper[1] >= 0) ::close(toKeeper[1]);
    ::close(fromKeeper[0]);
}

} // namespace

void keepClipboardAfterExit(bool askManager) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->ownsClipboard()) return;
    const QMimeData* data = clipboard->mimeData();
    if (!data || !data->hasImage()) return;
    const QImage picture = qvariant_cast<QImage>(data->imageData());
    if (picture.isNull()) return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || (askManager && handOverToManager(x11->connection()))) return;
    startKeeper(picture);
    // Qt makes a hand-over of its own as it ends, and waits seconds for a manager that
    // refused this one, unless it has seen the keeper take the clipboard.
    QDeadlineTimer taken(keeperStartTimeoutMs);
    while (clipboard->ownsClipboard() && !taken.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
}

int runClipboardKeeper(int& argc, char** argv, ImageWriter png) {
    const QImage picture = readPicture(STDIN_FILENO);
    ::close(STDIN_FILENO);
    if (picture.isNull()) return 1;
    QGuiApplication app(argc, argv);
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setMimeData(new ClipboardPicture(picture, png));
    if (!clipboard->ownsClipboard()) return 1;
    writeAll(STDOUT_FILENO, "k", 1);
    ::close(STDOUT_FILENO);
    QObject::connect(clipboard, &QClipboard::changed, &app, [clipboard](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard && !clipboard->ownsClipboard()) qApp->quit();
    });
    return app.exec();
}

} // namespace orv
