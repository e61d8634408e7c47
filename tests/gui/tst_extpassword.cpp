// The additional-password prompt: only the user's additional password opens, a wrong one
// keeps the prompt for another try, cancel refuses, and a user who never set one passes with
// the field empty. What was typed is masked and never shown in a message.

#include "core/Credentials.h"
#include "core/DMUnit.h"
#include "core/Globals.h"
#include "gui/ExtPassWordFrm.h"
#include "support/ModalDriver.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

class TestExtPassword : public QObject {
    Q_OBJECT

    std::unique_ptr<OpenDataModule> data;
    std::unique_ptr<MessageRecorder> messages;

private slots:
    void initTestCase() { SetPasswordHashStrength(HashStrength::Minimum); }
    void init() {
        data = std::make_unique<OpenDataModule>();
        QVERIFY(data->ok());
        messages = std::make_unique<MessageRecorder>();
        QVERIFY(data->dm()->AddCredential(1, "login-1"));
        QVERIFY(data->dm()->AddCredential(2, "login-2"));
        SetCurUser(1);
        QVERIFY(data->dm()->SetExtPassword("附加 Pw"));
    }
    void cleanup() {
        messages.reset();
        data.reset();
    }

    void prompt_data() {
        QTest::addColumn<int>("user");
        QTest::addColumn<QStringList>("tries");  // typed one after the other; "" cancels at the end
        QTest::addColumn<bool>("passed");
        QTest::addColumn<int>("wrong");
        QTest::newRow("right at once") << 1 << QStringList({"附加 Pw"}) << true << 0;
        QTest::newRow("wrong, then right")
            << 1 << QStringList({"附加 pw", "login-1", "附加 Pw"}) << true << 2;
        QTest::newRow("empty is not it") << 1 << QStringList({"", "cancel"}) << false << 1;
        QTest::newRow("cancel") << 1 << QStringList({"cancel"}) << false << 0;
        QTest::newRow("other user's") << 2 << QStringList({"附加 Pw", "cancel"}) << false << 1;
        QTest::newRow("never set: empty passes") << 2 << QStringList({""}) << true << 0;
    }
    void prompt() {
        QFETCH(int, user);
        QFETCH(QStringList, tries);
        QFETCH(bool, passed);
        QFETCH(int, wrong);
        SetCurUser(user);
        OnModal<TExtPassWordForm>([tries](TExtPassWordForm* p) {
            // A failed check must not leave the prompt waiting for ever.
            auto closeOnFailure = qScopeGuard([p] {
                if (p->isVisible()) p->done(QDialog::Rejected + 2);
            });
            QCOMPARE(p->windowTitle(), QStringLiteral("附加密码"));
            QCOMPARE(p->Label1->text(),
                     QStringLiteral("请输入附加密码，这个密码不同于您登陆软件时的密码，设置此密码是"
                                    "为了保护您的关键信息的安全。"));
            QVERIFY(p->Label1->wordWrap());
            QCOMPARE(p->Edit1->echoMode(), QLineEdit::Password);
            QTRY_COMPARE(QApplication::focusWidget(), p->Edit1);
            QCOMPARE(p->Button1->text(), QStringLiteral("确定(&O)"));
            QCOMPARE(p->Button2->text(), QStringLiteral("取消(&C)"));
            for (const QString& t : tries) {
                if (t == u"cancel") {
                    closeOnFailure.dismiss();
                    p->Button2->click();
                    return;
                }
                p->Edit1->setText(t);
                QTest::keyClick(p->Edit1, Qt::Key_Return);  // the default button
            }
            if (!p->isVisible()) closeOnFailure.dismiss();
        });
        QCOMPARE(ExecuteExtPassword(), passed);
        QCOMPARE(messages->texts(), QStringList(wrong, QStringLiteral("附加密码不正确！")));
    }
};

QTEST_MAIN(TestExtPassword)
#include "tst_extpassword.moc"
