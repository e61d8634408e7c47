/*
 * Checks that a Service<Launcher>::Override sends StartProgram to a dummy launcher while the
 * override lives, that overrides nest, and that destroying each one restores the launcher before
 * it, ending back at Launcher::system().
 */
#include "platform/Launcher.h"
#include "platform/dummy/DummyLauncher.h"

#include <QTest>

class TestService : public QObject {
    Q_OBJECT

private slots:
    void overrideIsUsedAndUndone() {
        Launcher* const platform = &Launcher::system();
        QCOMPARE(&Service<Launcher>::get(), platform);
        DummyLauncher outer, inner;
        // A false result here shows that StartProgram's return value comes from whichever launcher
        // is active.
        inner.result = false;
        {
            Service<Launcher>::Override useOuter(outer);
            QVERIFY(StartProgram("a"));
            {
                Service<Launcher>::Override useInner(inner);
                QVERIFY(!StartProgram("b", {"-x", "y z"}, "/srv"));
            }
            // useInner has been destroyed, so get() is back at outer rather than at the platform
            // launcher.
            QCOMPARE(&Service<Launcher>::get(), static_cast<Launcher*>(&outer));
            QVERIFY(StartProgram("c"));
        }
        QCOMPARE(&Service<Launcher>::get(), platform);

        // Each dummy saw only the calls made while it was the active launcher.
        QCOMPARE(outer.calls.size(), 2);
        QCOMPARE(outer.calls[0].program, QStringLiteral("a"));
        QCOMPARE(outer.calls[1].program, QStringLiteral("c"));
        QCOMPARE(inner.calls.size(), 1);
        QCOMPARE(inner.calls[0].program, QStringLiteral("b"));
        QCOMPARE(inner.calls[0].args, (QStringList{"-x", "y z"}));
        QCOMPARE(inner.calls[0].workingFolder, QStringLiteral("/srv"));
    }
};

QTEST_GUILESS_MAIN(TestService)
#include "tst_service.moc"
