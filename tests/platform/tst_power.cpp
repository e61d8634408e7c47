/*
 * Checks that ExitWindowsWithPrivilege maps each EWX flag combination onto one PowerControl
 * action, passes it to a DummyPowerControl installed with Service<PowerControl>::Override, and
 * returns whether that service accepted it.
 */
#include "platform/PowerControl.h"
#include "platform/dummy/DummyPowerControl.h"

#include <QTest>

class TestPower : public QObject {
    Q_OBJECT

private slots:
    void flagsChooseTheAction() {
        DummyPowerControl fake;  // never lets a test reach the real power service
        Service<PowerControl>::Override use(fake);
        QVERIFY(ExitWindowsWithPrivilege(EWX_POWEROFF | EWX_FORCE));
        QVERIFY(ExitWindowsWithPrivilege(EWX_SHUTDOWN));
        QVERIFY(ExitWindowsWithPrivilege(EWX_REBOOT | EWX_FORCE));
        QVERIFY(ExitWindowsWithPrivilege(EWX_LOGOFF | EWX_FORCE));
        // When the request is refused, the call returns false, yet the Reboot request is still
        // recorded as the fifth entry.
        fake.accept = false;
        QVERIFY(!ExitWindowsWithPrivilege(EWX_REBOOT));
        using A = PowerControl::Action;
        QCOMPARE(fake.requests,
                 (QList<A>{A::PowerOff, A::PowerOff, A::Reboot, A::EndSession, A::Reboot}));
    }
};

QTEST_GUILESS_MAIN(TestPower)
#include "tst_power.moc"
