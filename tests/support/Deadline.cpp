/*
 * Runs a job in a forked child and returns its text through a pipe. The parent drains the pipe and
 * polls every 5 ms for the child's end. When the deadline passes, it kills and reaps the child. It
 * accepts the text only when the child exits with status 0.
 */
#include "Deadline.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

std::optional<QString> RunWithDeadline(const std::function<QString()>& job, int milliseconds) {
    int channel[2];
    if (::pipe(channel) != 0) return std::nullopt;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(channel[0]);
        ::close(channel[1]);
        return std::nullopt;
    }
    // A single write may take only part of the text, so the child loops. A failing write exits
    // with status 2, which the parent turns into nullopt.
    if (child == 0) {
        ::close(channel[0]);
        const QByteArray answer = job().toUtf8();
        qsizetype written = 0;
        while (written < answer.size()) {
            const ssize_t n =
                ::write(channel[1], answer.constData() + written, size_t(answer.size() - written));
            if (n <= 0) ::_exit(2);
            written += n;
        }
        // No destructors and no exit handlers of the parent's objects run in the child.
        ::_exit(0);
    }

    ::close(channel[1]);
    ::fcntl(channel[0], F_SETFL, ::fcntl(channel[0], F_GETFL) | O_NONBLOCK);
    QByteArray answer;
    QElapsedTimer clock;
    clock.start();
    int status = 0;
    bool ended = false;
    // The parent reads while it waits. Otherwise a child whose answer overflows the pipe buffer
    // blocks in write and looks like a timeout.
    while (!ended && clock.elapsed() < milliseconds) {
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(channel[0], buffer, sizeof buffer)) > 0) answer.append(buffer, n);
        ended = ::waitpid(child, &status, WNOHANG) == child;
        if (!ended) ::usleep(5000);
    }
    if (!ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        ::close(channel[0]);
        return std::nullopt;
    }
    // Bytes written just before the child ended may still sit in the pipe.
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(channel[0], buffer, sizeof buffer)) > 0) answer.append(buffer, n);
    ::close(channel[0]);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return QString::fromUtf8(answer);
}

bool MakeFifo(const QString& path) {
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}
