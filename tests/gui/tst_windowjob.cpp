// A window's side of its jobs: the controls that started a job disabled and the bar shown while
// it runs, the bar following its progress and the status line its texts, what the work returned
// handed over at its end; closing or freeing the window lets the job go on without it, asked to
// stop where the window says so.

#include "gui/Controls.h"
#include "gui/WindowJob.h"

#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QStatusBar>
#include <QTest>

#include <atomic>
#include <memory>
#include <optional>

Q_DECLARE_METATYPE(WindowJob::OnClose)

namespace {

// A window with what a tool window gives its jobs.
struct ToolWindow {
    QPointer<QWidget> window = new QWidget;
    QStatusBar* statusLine = NewStatusBar(window);
    QProgressBar* bar = NewJobProgressBar(statusLine);
    QPushButton* start = new QPushButton(window);
    QPushButton* off = new QPushButton(window);  // disabled before the job already
    WindowJob* jobs;

    explicit ToolWindow(WindowJob::OnClose onClose) {
        off->setEnabled(false);
        jobs = new WindowJob(window, onClose, statusLine, bar, {start, off});
    }
    ~ToolWindow() { delete window; }
};

}  // namespace

class TestWindowJob : public QObject {
    Q_OBJECT

private slots:
    void jobThroughTheWindow() {
        ToolWindow tool(WindowJob::OnClose::Finish);
        tool.statusLine->showMessage(QStringLiteral("上次的结果"));
        QSemaphore gate;
        std::optional<int> outcome;
        tool.jobs->start(
            [&](DetachableJob& self) {
                emit self.progress(1, 4);
                emit self.status(QStringLiteral("正在工作"));
                gate.acquire();
                return 42;
            },
            [&](int result) { outcome = result; });
        QVERIFY(tool.jobs->busy());
        QVERIFY(!tool.start->isEnabled() && !tool.off->isEnabled());
        QVERIFY(!tool.bar->isHidden());
        QTRY_COMPARE(tool.bar->value(), 250);
        QTRY_COMPARE(tool.statusLine->currentMessage(), QStringLiteral("正在工作"));

        gate.release();
        QTRY_VERIFY(outcome.has_value());
        QCOMPARE(*outcome, 42);
        QVERIFY(!tool.jobs->busy());
        QVERIFY(tool.start->isEnabled());
        QVERIFY(!tool.off->isEnabled());
        QVERIFY(tool.bar->isHidden());
    }

    void windowGoesDuringAJob_data() {
        QTest::addColumn<WindowJob::OnClose>("onClose");
        QTest::addColumn<bool>("close");  // else the window is freed without a close
        QTest::newRow("closed, job finishes") << WindowJob::OnClose::Finish << true;
        QTest::newRow("closed, job stops") << WindowJob::OnClose::Stop << true;
        QTest::newRow("freed, job finishes") << WindowJob::OnClose::Finish << false;
        QTest::newRow("freed, job stops") << WindowJob::OnClose::Stop << false;
    }
    void windowGoesDuringAJob() {
        QFETCH(WindowJob::OnClose, onClose);
        QFETCH(bool, close);
        auto tool = std::make_unique<ToolWindow>(onClose);
        QSemaphore gate;
        std::atomic_bool ended{false};
        std::atomic_bool stopSeen{false};
        bool handedOver = false;
        tool->jobs->start(
            [&](DetachableJob& self) {
                gate.acquire();
                stopSeen = self.stopRequested().load();
                ended = true;
                return 0;
            },
            [&](int) { handedOver = true; });
        if (close) {
            tool->window->close();
            QVERIFY(!tool->jobs->busy());
        }
        tool.reset();

        gate.release();
        WaitForDetachedJobs();
        QVERIFY(ended);
        QCOMPARE(stopSeen.load(), onClose == WindowJob::OnClose::Stop);
        QCoreApplication::sendPostedEvents();
        QVERIFY(!handedOver);
    }
};

QTEST_MAIN(TestWindowJob)
#include "tst_windowjob.moc"
