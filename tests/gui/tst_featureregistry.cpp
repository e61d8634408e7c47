/*
 * Tests FeatureRegistry. Commands are kept by id, each with a caption and a function taking an int
 * mode. Follow-ups added for a command run after it, in registration order, but only once
 * runStartSteps has been handed a tray host. Start steps run grouped by phase in the order
 * HotKeys, Greeting, Services, Notices, keeping registration order within a phase. Command ids
 * must have unique lower-case ASCII names that find matches exactly. NoHost supplies an inert
 * TrayHost for the calls that need one.
 */
#include "gui/FeatureRegistry.h"

#include <QSet>
#include <QTest>

namespace {

// Every member returns null or -1, or does nothing. That is enough for the registry to record a
// host and call the steps with it.
struct NoHost final : TrayHost {
    QWidget* mainForm() override { return nullptr; }
    TkmwTrayIconOk* trayIcon() override { return nullptr; }
    TkmwThreadTimer* timer(const QString&) override { return nullptr; }
    void SetMenuShortCut(const QString&, quint16) override {}
    int lastChimeHour() const override { return -1; }
    void setLastChimeHour(int) override {}
};

}  // namespace

class TestFeatureRegistry : public QObject {
    Q_OBJECT

private slots:
    // run returns false, and a caption comes back empty, for an id that was never registered.
    // Before any host is set, running Settings calls only the command: both follow-ups are
    // registered but skipped.
    void commandsById() {
        FeatureRegistry registry;
        QStringList ran;
        registry.addFollowUp(Commands::Settings, [&ran](TrayHost&) { ran << "chime"; });
        registry.addCommand(Commands::Settings, "设置",
                            [&ran](int mode) { ran << QString("settings/%1").arg(mode); });
        registry.addFollowUp(Commands::Settings, [&ran](TrayHost&) { ran << "keys"; });
        QVERIFY(registry.hasCommand(Commands::Settings));
        QCOMPARE(registry.caption(Commands::Settings), QStringLiteral("设置"));
        QVERIFY(!registry.hasCommand(Commands::WorkLog));
        QVERIFY(registry.caption(Commands::WorkLog).isEmpty());
        QVERIFY(!registry.run(Commands::WorkLog));

        // Without the tray program there is nothing to follow up on.
        QVERIFY(registry.run(Commands::Settings, 2));
        QCOMPARE(ran, QStringList{"settings/2"});

        // With it, the follow-ups run after the command, in registration order, and stay when
        // the command is registered anew.
        NoHost host;
        registry.runStartSteps(host);
        registry.addCommand(Commands::Settings, "设置", [&ran](int) { ran << "settings again"; });
        ran.clear();
        QVERIFY(registry.run(Commands::Settings));
        QCOMPARE(ran, (QStringList{"settings again", "chime", "keys"}));
        // Another command's follow-ups are not its own.
        registry.addCommand(Commands::WorkLog, "工作日志", [&ran](int) { ran << "worklog"; });
        ran.clear();
        QVERIFY(registry.run(Commands::WorkLog));
        QCOMPARE(ran, QStringList{"worklog"});
    }

    void idsByName() {
        // find matches only the exact lower-case name. The caption "工作日志" and the mixed-case
        // "WorkLog" find nothing.
        QVERIFY(Commands::find("worklog") == Commands::WorkLog);
        QVERIFY(!Commands::find("工作日志"));
        QVERIFY(!Commands::find("WorkLog"));
        // Every id is short lower-case ASCII and used once.
        QSet<QString> names;
        // Each name must be new to the set, from 1 to 16 characters long, and made only of the
        // letters a to z.
        for (const CommandId id : Commands::All) {
            const QString name = id.toString();
            QVERIFY2(!names.contains(name), qPrintable(name));
            names << name;
            QVERIFY2(!name.isEmpty() && name.size() <= 16, qPrintable(name));
            for (const QChar c : name) QVERIFY2(c >= u'a' && c <= u'z', qPrintable(name));
        }
    }

    // Registered deliberately out of phase order. The result shows HotKeys, Greeting, Services and
    // Notices running in that order, whatever order the steps were added in, with steps of the
    // same phase keeping their order. runStartSteps also remembers the host it was given.
    void startStepsRunInPhaseOrder() {
        FeatureRegistry registry;
        QStringList ran;
        const auto step = [&ran](const char* name) {
            return [&ran, name](TrayHost&) { ran << name; };
        };
        registry.addStartStep(StartPhase::Notices, step("keys refused"));
        registry.addStartStep(StartPhase::Services, step("reminders"));
        registry.addStartStep(StartPhase::HotKeys, step("keys"));
        registry.addStartStep(StartPhase::Greeting, step("welcome"));
        registry.addStartStep(StartPhase::Services, step("messenger"));
        registry.addStartStep(StartPhase::Notices, step("later notice"));
        NoHost host;
        registry.runStartSteps(host);
        QCOMPARE(ran, (QStringList{"keys", "welcome", "reminders", "messenger", "keys refused",
                                   "later notice"}));
        QCOMPARE(registry.trayHost(), &host);
    }
};

// No widgets are created here, so a core application is enough.
QTEST_GUILESS_MAIN(TestFeatureRegistry)
#include "tst_featureregistry.moc"
