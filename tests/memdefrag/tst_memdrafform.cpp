// The memory defragmenter's window against scripted memory: its figures, the modal run in menu
// and automatic mode, cancelling it, closing it while it runs, one window at a time, and the
// menu command.

#include "gui/FeatureRegistry.h"
#include "memdefrag/MaxMem.h"
#include "memdefrag/MemDrafFrm.h"
#include "platform/dummy/DummySystemMemory.h"
#include "support/ModalDriver.h"

#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <functional>
#include <optional>

void RegisterMemDefrag(FeatureRegistry& registry);

namespace {

constexpr quint64 MiB = SystemMemory::BlockSize;

SystemMemory::Status Figures() {
    SystemMemory::Status s;
    s.totalPhysical = 6144 * MiB;  // beyond 32 bits; the run takes 1024 blocks
    s.freePhysical = 5000 * MiB;
    s.totalPageFile = 2048 * MiB;
    s.freePageFile = 2047 * MiB;
    s.totalVirtual = quint64(1) << 47;
    s.freeVirtual = (quint64(1) << 47) - 300 * MiB;
    return s;
}

TMemDrafForm* OpenForm() {
    return qobject_cast<TMemDrafForm*>(QApplication::activeModalWidget());
}

// Closes a window that a failed check left open, so that the test fails instead of waiting.
class LeftOpenGuard {
public:
    explicit LeftOpenGuard(int ms = 20000) {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (TMemDrafForm* f = OpenForm()) {
                leftOpen = true;
                f->MaxMem1->stop();
                f->close();
            }
        });
        timer_.start(ms);
    }
    bool leftOpen = false;

private:
    QTimer timer_;
};

// Runs `check` on the window once it is up, then closes it if it is still open.
void WhenOpen(std::function<void(TMemDrafForm*)> check) {
    OnModal<TMemDrafForm>([check](TMemDrafForm* f) {
        check(f);
        if (f->isVisible()) f->btnClose->click();
    });
}

}  // namespace

class TestMemDrafForm : public QObject {
    Q_OBJECT

    DummySystemMemory memory;
    std::optional<Service<SystemMemory>::Override> use;

    void checkAllGivenBack() {
        QVERIFY(memory.held.isEmpty());
        QVERIFY(memory.strayReleases.isEmpty());
    }

private slots:
    void init() {
        memory = DummySystemMemory();
        memory.figures = Figures();
        use.emplace(memory);
    }
    void cleanup() {
        use.reset();
        QVERIFY(!QApplication::activeModalWidget());
    }

    void layoutAndFigures() {
        LeftOpenGuard guard;
        bool checked = false;
        WhenOpen([&](TMemDrafForm* f) {
            QCOMPARE(f->windowTitle(), QStringLiteral("内存整理"));
            QVERIFY(!f->parentWidget());  // a taskbar entry of its own
            QCOMPARE(f->windowModality(), Qt::ApplicationModal);
            QCOMPARE(f->size(), QSize(272, 248));
            QCOMPARE(f->GroupBox1->title(), QStringLiteral(" 内存状态 "));
            const QStringList captions{"物理内存总数：", "空闲物理内存：", "分页文件总数：",
                                       "分页文件空闲：", "虚拟内存总数：", "虚拟内存空闲："};
            for (int i = 0; i < captions.size(); ++i)
                QCOMPARE(f->findChild<QLabel*>(QString("Label%1").arg(i + 1))->text(), captions[i]);
            QCOMPARE(f->LTotalRAM->text(), QStringLiteral("6442450944 byte"));
            QCOMPARE(f->LFreeRAM->text(), QStringLiteral("5242880000 byte"));
            QCOMPARE(f->LTotalPage->text(), QStringLiteral("2147483648 byte"));
            QCOMPARE(f->LPageFree->text(), QStringLiteral("2146435072 byte"));
            QCOMPARE(f->LTotalVirtual->text(), QStringLiteral("140737488355328 byte"));
            QCOMPARE(f->LFreeVirtual->text(), QStringLiteral("140737173782528 byte"));
            QCOMPARE(f->btnDraf->text(), QStringLiteral("整理(&D)"));
            QCOMPARE(f->btnClose->text(), QStringLiteral("关闭(&Q)"));
            QVERIFY(f->PB->isHidden());
            QVERIFY(f->SB->currentMessage().isEmpty());
            QCOMPARE(f->Timer1->interval(), 1000);
            QVERIFY(f->Timer1->isActive());
            QCOMPARE(memory.requests, 0);  // nothing runs by itself from the menu

            // The timer reads the figures again.
            memory.figures.freePhysical = 4000 * MiB;
            QTRY_COMPARE_WITH_TIMEOUT(f->LFreeRAM->text(), QStringLiteral("4194304000 byte"), 3000);
            checked = true;
        });
        QVERIFY(ShowMemDefrag(false));
        QVERIFY(checked);
        QVERIFY(!guard.leftOpen);
    }

    // Closing an idle window: 关闭 and Escape close with OK, the title bar with Cancel.
    void closeWhileIdle_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("ok");
        QTest::newRow("关闭") << "button" << true;
        QTest::newRow("Escape") << "escape" << true;
        QTest::newRow("Alt+Q") << "mnemonic" << true;
        QTest::newRow("title bar") << "titlebar" << false;
    }
    void closeWhileIdle() {
        QFETCH(QString, how);
        LeftOpenGuard guard;
        OnModal<TMemDrafForm>([how](TMemDrafForm* f) {
            if (how == "button") {
                f->btnClose->click();
            } else if (how == "escape") {
                QTest::keyClick(f, Qt::Key_Escape);
            } else if (how == "mnemonic") {
                QVERIFY(QTest::qWaitForWindowActive(f));
                QTest::keyClick(f, Qt::Key_Q, Qt::AltModifier);
            } else {
                f->close();
            }
        });
        QTEST(ShowMemDefrag(false), "ok");
        QVERIFY(!guard.leftOpen);
    }

    // A run in either mode, and what the user does in the middle of it: 取消, or closing the
    // window, after the n-th step; the run ends after the next one. 1024 blocks: steps 1 to
    // 1024 take, 1025 to 2048 give back.
    void run_data() {
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("atStep");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("openAfterRun");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("requests");

        const QString done = "内存整理完成！";
        const QString cancelled = "用户取消内存整理！";
        QTest::newRow("menu, to the end") << false << "" << 0 << true << true << done << 1024;
        QTest::newRow("menu, 取消 while taking")
            << false << "cancel" << 100 << true << true << cancelled << 101;
        QTest::newRow("menu, 取消 while giving back")
            << false << "cancel" << 1500 << true << true << cancelled << 1024;
        QTest::newRow("menu, 关闭 while running")
            << false << "close" << 100 << false << false << "" << 101;
        QTest::newRow("menu, Escape while running")
            << false << "escape" << 1500 << false << false << "" << 1024;
        QTest::newRow("menu, title bar while running")
            << false << "titlebar" << 100 << false << false << "" << 101;
        QTest::newRow("automatic, to the end") << true << "" << 0 << true << false << "" << 1024;
        QTest::newRow("automatic, 取消") << true << "cancel" << 100 << true << false << "" << 101;
        QTest::newRow("automatic, 关闭 while running")
            << true << "close" << 100 << false << false << "" << 101;
    }
    void run() {
        QFETCH(bool, automatic);
        QFETCH(QString, action);
        QFETCH(int, atStep);
        QFETCH(bool, openAfterRun);
        QFETCH(QString, status);

        LeftOpenGuard guard;
        bool looksRunning = false;
        QList<int> progress;
        // The first block asked for: the run has started; watch its steps from here.
        memory.onTake = [&](int request) {
            TMemDrafForm* f = OpenForm();
            if (request != 1 || !f) return;
            looksRunning = f->btnDraf->text() == "取消(&C)" && f->PB->isVisible() &&
                           !f->Timer1->isActive() && f->SB->currentMessage().isEmpty();
            connect(f->MaxMem1, &TMaxMem::OnProgress, f, [&, f](int p) {
                progress << p;
                if (progress.size() != atStep) return;
                // The user's input comes as an event: the window lets it in while the run
                // goes on, at the next step.
                QTimer::singleShot(0, f, [&, f] {
                    if (action == "cancel") {
                        f->btnDraf->click();
                        QCOMPARE(f->SB->currentMessage(), QStringLiteral("用户取消内存整理！"));
                        QVERIFY(f->PB->isHidden());
                    } else if (action == "close") {
                        f->btnClose->click();
                    } else if (action == "escape") {
                        QTest::keyClick(f, Qt::Key_Escape);
                    } else if (action == "titlebar") {
                        f->close();
                    }
                });
            });
        };
        bool wasOpen = false;
        QString shown;
        bool idleAgain = false;
        if (!automatic) {
            OnModal<TMemDrafForm>([&](TMemDrafForm* f) {
                f->btnDraf->click();  // the whole run happens in here
                wasOpen = f->isVisible();
                shown = f->SB->currentMessage();
                idleAgain =
                    f->btnDraf->text() == "整理(&D)" && f->PB->isHidden() && f->Timer1->isActive();
                if (wasOpen) f->btnClose->click();
            });
        }
        QTEST(ShowMemDefrag(automatic), "ok");
        QVERIFY(!guard.leftOpen);
        QVERIFY(looksRunning);
        QTEST(memory.requests, "requests");
        checkAllGivenBack();
        const int steps = action.isEmpty() ? 2048 : atStep + 1;
        QCOMPARE(progress.size(), steps);
        QCOMPARE(progress.last(), TMaxMem::percent(steps, 2048));
        if (!automatic) {
            QCOMPARE(wasOpen, openAfterRun);
            QCOMPARE(shown, status);
            if (wasOpen) QVERIFY(idleAgain);
        }
    }

    // The menu, a hotkey or a reminder while the window is open: that window comes to the
    // front, no second one opens and nothing starts.
    void oneWindowAtATime() {
        LeftOpenGuard guard;
        bool checked = false;
        WhenOpen([&](TMemDrafForm* f) {
            QVERIFY(!ShowMemDefrag(true));
            QCOMPARE(OpenForm(), f);
            QVERIFY(f->isVisible());
            QCOMPARE(memory.requests, 0);
            checked = true;
        });
        QVERIFY(ShowMemDefrag(false));
        QVERIFY(checked);
        // Closed, it opens anew.
        QVERIFY(ShowMemDefrag(true));
        QCOMPARE(memory.requests, 1024);
        QVERIFY(!guard.leftOpen);
    }

    // Mode 0 from the menu and the hotkey, mode 1 from a reminder: the automatic run.
    void menuCommand() {
        Features().clear();
        RegisterMemDefrag(Features());
        LeftOpenGuard guard;

        bool menuMode = false;
        WhenOpen([&](TMemDrafForm* f) { menuMode = !f->automatic(); });
        QVERIFY(Features().run(Commands::MemDefrag));
        QVERIFY(menuMode);
        QCOMPARE(memory.requests, 0);

        QVERIFY(Features().run(Commands::MemDefrag, 1));
        QCOMPARE(memory.requests, 1024);
        checkAllGivenBack();
        QVERIFY(!guard.leftOpen);
        Features().clear();
    }
};

QTEST_MAIN(TestMemDrafForm)
#include "tst_memdrafform.moc"
