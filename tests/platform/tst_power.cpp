#include "platform/PowerControl.h"

#include <QtTest>

namespace {

// Never lets a test reach the real power service.
struct FakePower final : PowerControl {
    QList<Action> requests;
    bool accept = true;
    bool request(Action a) override {
        requests << a;
        return accept;
    }
};

}  // namespace

class TestPower : public QObject {
    Q_OBJECT

private slots:
    void flagsChooseTheAction() {
        FakePower fake;
        SetPowerControlForTests(&fake);
        QVERIFY(ExitWindowsWithPrivilege(EWX_POWEROFF | EWX_FORCE));
        QVERIFY(ExitWindowsWithPrivilege(EWX_SHUTDOWN));
        QVERIFY(ExitWindowsWithPrivilege(EWX_REBOOT | EWX_FORCE));
        QVERIFY(ExitWindowsWithPrivilege(EWX_LOGOFF | EWX_FORCE));
        fake.accept = false;
        QVERIFY(!ExitWindowsWithPrivilege(EWX_REBOOT));
        using A = PowerControl::Action;
        QCOMPARE(fake.requests, (QList<A>{A::PowerOff, A::PowerOff, A::Reboot, A::EndSession, A::Reboot}));
        SetPowerControlForTests(nullptr);
    }
};

QTEST_GUILESS_MAIN(TestPower)
#include "tst_power.moc"
