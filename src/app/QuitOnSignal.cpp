#include "QuitOnSignal.h"

#include "core/Globals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int Signals[] = {SIGTERM, SIGINT, SIGHUP};
int wakeUp[2] = {-1, -1};  // [0] read by the event loop, [1] written by the handler

// Only what is safe in a signal handler: one write, errno kept.
void Handler(int signalNumber) {
    const int saved = errno;
    const char byte = char(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(wakeUp[1], &byte, 1);
    errno = saved;
}

}  // namespace

QuitOnSignal::QuitOnSignal(QObject* parent) : QObject(parent) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, wakeUp) != 0) return;
    notifier_ = new QSocketNotifier(wakeUp[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &QuitOnSignal::arrived);
    struct sigaction action {};
    action.sa_handler = Handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int s : Signals) ::sigaction(s, &action, nullptr);
}

QuitOnSignal::~QuitOnSignal() {
    for (int s : Signals) ::signal(s, SIG_DFL);
    delete notifier_;
    for (int& fd : wakeUp) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

void QuitOnSignal::arrived() {
    char bytes[16];
    while (::read(wakeUp[0], bytes, sizeof bytes) > 0) {
    }
    // Should the ending hang, the next signal ends the program the hard way.
    for (int s : Signals) ::signal(s, SIG_DFL);
    // The start-up checks this between its steps (a signal during the sign-in). exit() leaves
    // every event loop running now (a message box's too, where quit() would do nothing before
    // the main loop has started); posted again, it also ends the main loop when that starts
    // only afterwards.
    RequestTerminate();
    const auto leave = [] { QCoreApplication::exit(0); };
    leave();
    QMetaObject::invokeMethod(QCoreApplication::instance(), leave, Qt::QueuedConnection);
}
