/*
 * Qt Test cases for the two password prompts: TPassForm reads one password and TCheckPasswordForm
 * reads a password plus an extra one. Each OnModal callback is set up before the call that opens
 * that dialog type, and it fills in and closes the dialog itself. The std::optional returned by
 * InputPassword or ExecuteCheckPassword then shows what the caller gets.
 */
#include "gui/PassFrm.h"
#include "gui/ProgramStyle.h"
#include "support/ModalDriver.h"
#include "support/Skins.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class TestPassForm : public QObject {
    Q_OBJECT

private slots:
    // The program's own style is installed once for all cases, so the masking checked below is the
    // one users see.
    void initTestCase() { QApplication::setStyle(new ProgramStyle); }  // as the program does

    // Both prompts mask every password field with "*", under every skin.
    void passwordsShowStars_data() { AddSkinRows(); }
    // text() keeps the space and the digit as typed, while displayText() shows one star per
    // character: four characters give "****".
    void passwordsShowStars() {
        QFETCH(QString, styleSheet);
        AppliedSkin skin(styleSheet);
        TPassForm pass;
        TCheckPasswordForm check;
        pass.show();
        check.show();
        for (QLineEdit* e : {pass.Edit1, check.edtPass, check.edtExtPass}) {
            QTest::keyClicks(e, "ab 9");
            QCOMPARE(e->text(), "ab 9");
            QCOMPARE(e->displayText(), "****");
        }
    }

    void passwordPrompts() {
        OnModal<TPassForm>([](TPassForm* f) {
            QCOMPARE(f->Label1->text(), QStringLiteral("请输入密码："));
            QCOMPARE(f->Edit1->echoMode(), QLineEdit::Password);
            f->Edit1->setText("typed");
            f->btnCancel->click();
        });
        // Cancel gives an empty optional even though text was typed, so a cancelled prompt hands
        // back nothing.
        QVERIFY(!InputPassword());

        OnModal<TPassForm>([](TPassForm* f) {
            QCOMPARE(f->Label1->text(), QStringLiteral("备份密码："));
            f->Edit1->setText("秘密 1");
            f->btnOk->click();
        });
        // The label passed to InputPassword replaces the default prompt, and OK returns the text
        // exactly as typed, non-ASCII letters and space included.
        QCOMPARE(InputPassword("备份密码："), std::optional<QString>("秘密 1"));

        OnModal<TCheckPasswordForm>([](TCheckPasswordForm* f) {
            QCOMPARE(QApplication::focusWidget(), f->edtPass);
            f->edtPass->setText("a");
            // Return in the first field only moves the focus to the second field; the dialog stays
            // open until OK.
            QTest::keyClick(f->edtPass, Qt::Key_Return);  // moves on, does not close
            QCOMPARE(QApplication::focusWidget(), f->edtExtPass);
            QVERIFY(f->isVisible());
            f->edtExtPass->setText("b");
            f->btnOk->click();
        });
        // OK returns both fields, each under its own member.
        const auto typed = ExecuteCheckPassword();
        QVERIFY(typed);
        QCOMPARE(typed->password, QStringLiteral("a"));
        QCOMPARE(typed->extPassword, QStringLiteral("b"));
    }
};

QTEST_MAIN(TestPassForm)
#include "tst_passform.moc"
