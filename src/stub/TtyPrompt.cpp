#include "TtyPrompt.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <iterator>

#include <termios.h>
#include <unistd.h>

namespace locked {
namespace {

// The question being asked, for the signal handlers. One question at a time.
int ttyFd = -1;
int outFd = -1;
const char* question = nullptr;
std::size_t questionSize = 0;
termios savedTty{};
termios quietTty{};
volatile sig_atomic_t echoOff = 0;

constexpr int EndingSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};

void WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        data += n;
        size -= std::size_t(n);
    }
}

// Puts the terminal back and ends the program the way the signal would have.
void RestoreAndEnd(int signal) {
    if (echoOff) ::tcsetattr(ttyFd, TCSANOW, &savedTty);
    ::signal(signal, SIG_DFL);
    ::raise(signal);  // delivered when the handler returns
}

// Ctrl-Z: the terminal as it was while stopped; once continued, echo off and the question anew
// (whatever was typed before the stop is dropped with it).
void StopAndAskAgain(int signal) {
    const int savedErrno = errno;
    if (echoOff) ::tcsetattr(ttyFd, TCSANOW, &savedTty);
    struct sigaction stop {
    }, ours{};
    stop.sa_handler = SIG_DFL;
    ::sigemptyset(&stop.sa_mask);
    ::sigaction(signal, &stop, &ours);
    sigset_t only, before;
    ::sigemptyset(&only);
    ::sigaddset(&only, signal);
    ::sigprocmask(SIG_UNBLOCK, &only, &before);
    ::raise(signal);  // stops here until continued
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    ::sigaction(signal, &ours, nullptr);
    if (echoOff) {
        ::tcsetattr(ttyFd, TCSAFLUSH, &quietTty);
        WriteAll(outFd, question, questionSize);
    }
    errno = savedErrno;
}

}  // namespace

std::optional<std::string> ReadLine(int fd) {
    std::string line;
    bool any = false;
    char c = 0;
    for (;;) {
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        any = true;
        if (c == '\n') break;
        if (line.size() < MaxLine) line.push_back(c);
    }
    if (!any) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

std::optional<std::string> ReadSecretLine(int tty, int out, std::string_view text) {
    ttyFd = tty;
    outFd = out;
    question = text.data();
    questionSize = text.size();
    struct sigaction previous[std::size(EndingSignals) + 1] = {};
    bool handled = false;
    // Echo goes off (dropping whatever was typed ahead) before the question appears, so that
    // an answer typed as soon as it is seen is neither echoed nor thrown away.
    if (::tcgetattr(ttyFd, &savedTty) == 0) {
        struct sigaction action {};
        ::sigemptyset(&action.sa_mask);
        action.sa_handler = RestoreAndEnd;
        for (std::size_t i = 0; i < std::size(EndingSignals); ++i)
            ::sigaction(EndingSignals[i], &action, &previous[i]);
        action.sa_handler = StopAndAskAgain;
        ::sigaction(SIGTSTP, &action, &previous[std::size(EndingSignals)]);
        handled = true;
        quietTty = savedTty;
        quietTty.c_lflag &= tcflag_t(~(ECHO | ECHOE | ECHOK | ECHONL));
        quietTty.c_lflag |= ICANON;
        if (::tcsetattr(ttyFd, TCSAFLUSH, &quietTty) == 0) echoOff = 1;
    }
    WriteAll(outFd, question, questionSize);
    std::optional<std::string> line = ReadLine(ttyFd);
    if (echoOff) {
        // Whatever is typed after the password is the program's: keep it.
        ::tcsetattr(ttyFd, TCSANOW, &savedTty);
        echoOff = 0;
    }
    if (handled) {
        for (std::size_t i = 0; i < std::size(EndingSignals); ++i)
            ::sigaction(EndingSignals[i], &previous[i], nullptr);
        ::sigaction(SIGTSTP, &previous[std::size(EndingSignals)], nullptr);
    }
    WriteAll(outFd, "\n", 1);
    question = nullptr;
    questionSize = 0;
    return line;
}

void Wipe(std::string& secret) {
    std::fill(secret.begin(), secret.end(), '\0');
    secret.clear();
}

}  // namespace locked
