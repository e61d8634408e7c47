// The application object as the program makes it: the windows' titles are their own, with
// nothing appended, and password fields show "*" under each shipped skin as the skin menu
// loads it.

#include "app/AboutFrm.h"
#include "app/PxaApplication.h"
#include "core/DMUnit.h"
#include "core/DataFolder.h"
#include "core/Globals.h"
#include "core/MessageSink.h"
#include "gui/FileDialogs.h"
#include "gui/PassFrm.h"
#include "settings/SetFrm.h"
#include "support/ModalDriver.h"
#include "support/Skins.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QWindow>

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

    // Qt's own windows speak the program's language too: the file dialogs name a folder's type
    // and write dates in Chinese, whatever the system's language (C here).
    void fileDialogsSpeakChinese() {
        QCOMPARE(QLocale().name(), "zh_CN");
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("资料"));
        const QFileInfo folder(dir.filePath("资料"));
        QStringList row;
        OnModal<QFileDialog>([&row](QFileDialog* dialog) {
            auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
            const auto cells = [view] {
                QStringList found;
                QAbstractItemModel* m = view->model();
                for (int r = 0; r < m->rowCount(view->rootIndex()); ++r)
                    if (m->index(r, 0, view->rootIndex()).data().toString() == u"资料")
                        for (int c = 0; c < 4; ++c)
                            found << m->index(r, c, view->rootIndex()).data().toString();
                return found;
            };
            (void)QTest::qWaitFor([&] { return !cells().isEmpty(); }, 10000);  // checked below
            row = cells();
            dialog->reject();
        });
        ChooseOpenFile(nullptr, {"打开文件", "所有文件(*)", dir.path()});
        QCOMPARE(row.size(), 4);
        QCOMPARE(row[2], "文件夹");
        QCOMPARE(row[3], QLocale(QLocale::Chinese, QLocale::China)
                             .toString(folder.lastModified(), QLocale::ShortFormat));
        // And Qt's standard buttons.
        OnModal<QMessageBox>([&row](QMessageBox* box) {
            row = {box->button(QMessageBox::Yes)->text(), box->button(QMessageBox::No)->text()};
            box->reject();
        });
        AskYesNo("继续吗？");
        QVERIFY2(!row.join("").contains("Yes") && !row.join("").contains("No"),
                 qPrintable(row.join(",")));
    }

    // A dialog of the tray program's main form, which is never shown, opens centred on the
    // screen, not over the hidden form's corner.
    void dialogsOfTheHiddenMainFormAreCentred() {
        OpenDataModule data;
        QVERIFY(data.ok());
        SqlExec("Insert Into tblUser(FID, FName) Values(1, '张三')");
        SetCurUser(1);
        QWidget mainForm;  // as TMainForm: made, never shown
        QPoint offCentre(-1, -1);
        OnModal<QDialog>([&offCentre](QDialog* settings) {
            // Its size settles once its show is handled; then it is centred for that size.
            QCoreApplication::processEvents();
            offCentre =
                settings->geometry().center() - settings->screen()->availableGeometry().center();
            settings->reject();
        });
        ExecuteSettings(&mainForm);
        QVERIFY2(offCentre.manhattanLength() <= 4,
                 qPrintable(QString("%1,%2").arg(offCentre.x()).arg(offCentre.y())));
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
