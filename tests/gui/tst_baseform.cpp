#include "gui/BaseFrm.h"
#include "gui/SingleWindow.h"
#include "gui/WindowRules.h"

#include <QDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A feature window as the program's windows are made: controls in a layout, no size of its own.
class TFeatureForm : public TBaseForm {
public:
    explicit TFeatureForm(QWidget* owner = nullptr) : TBaseForm(owner) {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(QStringLiteral("日志内容"), this));
        layout->addWidget(new QPushButton(QStringLiteral("关闭(&C)"), this));
    }
};

bool CentredOnItsScreen(const QWidget* w) {
    const QPoint delta = w->geometry().center() - w->screen()->availableGeometry().center();
    return delta.manhattanLength() <= 4;
}

}  // namespace

class TestBaseForm : public QObject {
    Q_OBJECT

private slots:
    void closingFreesTheWindow() {
        QPointer<TFeatureForm> form = new TFeatureForm;
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        form->close();
        QTRY_VERIFY(form.isNull());
    }

    // Choosing the menu item again raises the open window; once it is closed, even before its
    // deletion has run, a fresh one is made.
    void oneWindowPerSlot() {
        WindowSlots windows;
        int made = 0;
        const auto create = [&made] {
            ++made;
            return new TFeatureForm;
        };
        QPointer<QWidget> first = windows.show(QStringLiteral("N22"), create);
        QCOMPARE(windows.show(QStringLiteral("N22"), create), first.data());
        QCOMPARE(made, 1);
        first->close();
        QWidget* second = windows.show(QStringLiteral("N22"), create);
        QCOMPARE(made, 2);
        QVERIFY(second != first);
        QVERIFY(second->isVisible());
        QTRY_VERIFY(first.isNull());
        delete second;
    }

    void topLevelEvenWithAnOwner() {
        auto* owner = new QWidget;
        QPointer<TFeatureForm> form = new TFeatureForm(owner);
        QVERIFY(form->isWindow());
        QCOMPARE(form->parentWidget(), nullptr);  // a parent would cost the taskbar entry
        // The owner's end takes the window with it.
        delete owner;
        QTRY_VERIFY(form.isNull());
    }

    void fixedSizeAndCentred() {
        auto* form = new TFeatureForm;
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QCOMPARE(form->minimumSize(), form->maximumSize());
        QVERIFY(!form->size().isEmpty());
        QVERIFY(CentredOnItsScreen(form));
        form->close();

        auto* sized = new TFeatureForm;
        sized->setClientSize(420, 300);
        sized->show();
        QVERIFY(QTest::qWaitForWindowExposed(sized));
        QCOMPARE(sized->size(), QSize(420, 300));
        QCOMPARE(sized->maximumSize(), QSize(420, 300));
        QVERIFY(CentredOnItsScreen(sized));

        // Shown again after the user moved it: it stays where it was put.
        sized->hide();
        sized->move(10, 20);
        sized->show();
        QCOMPARE(sized->pos(), QPoint(10, 20));
        sized->close();
    }

    // A dialog owned by a window that is never shown (the tray program's main form) opens in
    // the middle of the screen; one placed by its own code stays where it was put.
    void dialogOfAHiddenOwnerIsCentred() {
        InstallWindowRules();
        QWidget owner;  // never shown
        QDialog dialog(&owner);
        dialog.setFixedSize(300, 200);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(CentredOnItsScreen(&dialog));
        dialog.hide();

        QDialog placed(&owner);
        placed.setFixedSize(300, 200);
        placed.move(10, 20);
        placed.show();
        QVERIFY(QTest::qWaitForWindowExposed(&placed));
        QCOMPARE(placed.pos(), QPoint(10, 20));
    }

    // Esc closes a feature window as its close box does.
    void escapeClosesTheWindow() {
        QPointer<TFeatureForm> form = new TFeatureForm;
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QTest::keyClick(form->focusWidget() ? form->focusWidget() : form.data(), Qt::Key_Escape);
        QTRY_VERIFY(form.isNull());
    }

    void programFontIsAnInstalledChineseFace() {
        const QFont font = ProgramFont();
        QCOMPARE(font.pixelSize(), 12);
        TFeatureForm form;
        form.setAttribute(Qt::WA_DeleteOnClose, false);
        QCOMPARE(form.font().pixelSize(), 12);
        QCOMPARE(form.font().families(), font.families());

        const QStringList chinese = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
        const auto installed = [&](const QFont& f) {
            for (const QString& family : f.families())
                if (chinese.contains(family)) return true;
            return false;
        };
        if (!installed(font) || !installed(HeiTiFont(20)))
            QSKIP("no Chinese font of the lists is installed");
        QVERIFY2(chinese.contains(QFontInfo(font).family()), qPrintable(QFontInfo(font).family()));
        const QFont hei = HeiTiFont(20);
        QCOMPARE(hei.pixelSize(), 20);
        QVERIFY2(chinese.contains(QFontInfo(hei).family()), qPrintable(QFontInfo(hei).family()));
    }
};

QTEST_MAIN(TestBaseForm)
#include "tst_baseform.moc"
