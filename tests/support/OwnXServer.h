#pragma once
// An X server of the test's own (Xvfb), for tests that need what only a real X server does
// (selections, key grabs), and the main() that runs such a test on it, or offscreen where
// Xvfb is missing (the test then skips what needs X).

#include <QApplication>
#include <QByteArray>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <memory>

class OwnXServer {
public:
    // Starts Xvfb on the first free display from `firstDisplay` (tests that run side by side
    // start from different ones) and points DISPLAY at it; false when there is none.
    bool start(int firstDisplay) {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (program.isEmpty()) return false;
        for (int display = firstDisplay; display < firstDisplay + 30; ++display) {
            const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(display);
            if (QFileInfo::exists(socket) ||
                QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(display)))
                continue;
            server_ = std::make_unique<QProcess>();
            server_->start(program, {QStringLiteral(":%1").arg(display), "-screen", "0",
                                     "640x480x24", "-nolisten", "tcp"});
            if (!server_->waitForStarted()) break;
            // Ready once its socket is there; it ends at once when the display was taken
            // after all.
            for (int i = 0; i < 200 && !QFileInfo::exists(socket); ++i)
                if (server_->waitForFinished(50)) break;
            if (QFileInfo::exists(socket) && server_->state() == QProcess::Running) {
                qputenv("DISPLAY", ":" + QByteArray::number(display));
                return true;
            }
            stop();
        }
        server_.reset();
        return false;
    }
    ~OwnXServer() { stop(); }

private:
    void stop() {
        if (!server_) return;
        server_->terminate();
        if (!server_->waitForFinished()) server_->kill();
        server_.reset();
    }

    std::unique_ptr<QProcess> server_;
};

// Runs the test class on the X server when `haveX`, offscreen otherwise.
template <class Test>
int ExecOnOwnX(bool haveX, int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", haveX ? "xcb" : "offscreen");
    QApplication app(argc, argv);
    Test test;
    return QTest::qExec(&test, argc, argv);
}
