/*
 * Carries a signal into the event loop through a pipe: the handler only writes a byte, and a
 * socket notifier reads it and runs the callback as ordinary code.
 */
#include "core/Signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <unistd.h>

namespace orv {

namespace {
int pipeFds[2] = {-1, -1};

void onSignal(int) {
    const char byte = 1;
    [[maybe_unused]] ssize_t n = write(pipeFds[1], &byte, 1);
}
} // namespace

void installTerminationHandler(QObject* context, std::function<void()> onTerminate) {
    if (pipeFds[0] < 0 && pipe(pipeFds) != 0) return;
    auto* notifier = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, context,
                     [onTerminate = std::move(onTerminate)] {
                         char byte;
                         // Takes one byte per activation; a byte left by a second signal activates
                         // the notifier again.
                         [[maybe_unused]] ssize_t n = read(pipeFds[0], &byte, 1);
                         onTerminate();
                     });
    // Handlers go in last, once the pipe exists.
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        sigaction(sig, &action, nullptr);
}

} // namespace orv
