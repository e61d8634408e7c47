#include "gui/PassFrm.h"
#include "support/ModalDriver.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

class TestPassForm : public QObject {
    Q_OBJECT

private slots:
    void passwordPrompts() {
        OnModal<TPassForm>([](TPassForm* f) {
            QCOMPARE(f->Label1->text(), QStringLiteral("请输入密码："));
            QCOMPARE(f->Edit1->echoMode(), QLineEdit::Password);
            f->Edit1->setText("typed");
            f->btnCancel->click();
        });
        QVERIFY(!InputPassword());

        OnModal<TPassForm>([](TPassForm* f) {
            QCOMPARE(f->Label1->text(), QStringLiteral("备份密码："));
            f->Edit1->setText("秘密 1");
            f->btnOk->click();
        });
        QCOMPARE(InputPassword("备份密码："), std::optional<QString>("秘密 1"));

        OnModal<TCheckPasswordForm>([](TCheckPasswordForm* f) {
            QCOMPARE(QApplication::focusWidget(), f->edtPass);
            f->edtPass->setText("a");
            QTest::keyClick(f->edtPass, Qt::Key_Return);  // moves on, does not close
            QCOMPARE(QApplication::focusWidget(), f->edtExtPass);
            QVERIFY(f->isVisible());
            f->edtExtPass->setText("b");
            f->btnOk->click();
        });
        const auto typed = ExecuteCheckPassword();
        QVERIFY(typed);
        QCOMPARE(typed->password, QStringLiteral("a"));
        QCOMPARE(typed->extPassword, QStringLiteral("b"));
    }
};

QTEST_MAIN(TestPassForm)
#include "tst_passform.moc"
