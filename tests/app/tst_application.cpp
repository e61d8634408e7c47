// The application object as the program makes it: the windows' titles are their own, with
// nothing appended, and password fields show "*" under each shipped skin as the skin menu
// loads it.

#include "app/AboutFrm.h"
#include "app/PxaApplication.h"
#include "core/DMUnit.h"
#include "core/DataFolder.h"
#include "core/Globals.h"
#include "core/MessageSink.h"
#include "gui/PassFrm.h"
#include "support/ModalDriver.h"
#include "support/Skins.h"
#include "support/TestSupport.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QWindow>
#include <QtTest>

namespace {

// The title the window system shows for `w`. Qt appends " — <display name>" to every title
// when the application has set a display name; unset, the display name follows the
// application name, and nothing is appended. (The tests' offscreen platform has no title bar
// to read, so the rule is applied here.)
QString ShownTitle(const QWidget* w) {
    const QString saved = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("pxa-probe"));
    const QString display = QGuiApplication::applicationDisplayName();
    QCoreApplication::setApplicationName(saved);
    const QString title = w->windowHandle() ? w->windowHandle()->title() : w->windowTitle();
    return display == u"pxa-probe" ? title : title + QStringLiteral(" \u2014 ") + display;
}

}  // namespace

class TestApplication : public QObject {
    Q_OBJECT

private slots:
    void titlesAreTheWindowsOwn() {
        QPointer<TAboutForm> about = new TAboutForm;
        about->show();
        QVERIFY(QTest::qWaitForWindowExposed(about));
        QCOMPARE(ShownTitle(about), "关于...");
        about->close();

        // The program's message boxes, which a long suffix used to cut to "提示 ...eve".
        QStringList boxes;
        for (int i = 0; i < 2; ++i)
            OnModal<QMessageBox>([&boxes](QMessageBox* box) {
                boxes << ShownTitle(box);
                box->accept();
            });
        ShowInfo(QStringLiteral("提示的内容"));
        ShowError(QStringLiteral("错误的内容"));
        QCOMPARE(boxes, (QStringList{"提示", "错误"}));
    }

    void passwordsShowStarsUnderEverySkin_data() {
        QTest::addColumn<QString>("skin");
        for (const Skin& skin : ShippedSkins()) QTest::newRow(qPrintable(skin.name)) << skin.name;
    }
    void passwordsShowStarsUnderEverySkin() {
        QFETCH(QString, skin);
        OpenDataModule data;
        QVERIFY(data.ok());
        SharePath = QFileInfo(QStringLiteral(PXA_SKIN_DIR)).path() + QLatin1Char('/');
        QVERIFY(data.dm()->LoadSkin(skin));
        auto plain = qScopeGuard([] { qApp->setStyleSheet(QString()); });
        QVERIFY(!qApp->styleSheet().isEmpty());
        TPassForm prompt;
        prompt.show();
        QTest::keyClicks(prompt.Edit1, "abc 1");
        QCOMPARE(prompt.Edit1->displayText(), "*****");
    }
};

int main(int argc, char** argv) {
    PxaApplication app(argc, argv);
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
