#include "core/ShortCut.h"
#include "hotkeys/HotKeyTable.h"
#include "support/TestSupport.h"

#include <QtTest>

class TestHotKeyTable : public QObject {
    Q_OBJECT

private slots:
    void builtInKeys() {
        OpenDataModule data;
        QVERIFY(data.ok());
        // A user's own row never counts as a built-in function.
        SqlExec(
            "Insert Into tblHotKey(FName, FKeyValue, FFileName, FType, FUserID) "
            "Values('mine', ?, '万年历', 0, 1)",
            {int(scCtrl | 'M')});
        SqlExec("Update tblHotKey Set FKeyValue=? Where FFileName='设置' And FUserID=0",
                {int(scAlt | 0x70)});
        const auto keys = BuiltInHotKeys();
        QVERIFY(keys);
        QStringList seen;
        for (const BuiltInHotKey& k : *keys)
            seen << k.functionName + "=" + ShortCutToText(k.keyValue);
        QCOMPARE(seen,
                 (QStringList{"万年历=", "工作日志=", "密码保管箱=", "通讯录=", "常用网址管理=",
                              "网络信使=", "内存整理=", "设置=Alt+F1", "退出="}));
    }
};

QTEST_GUILESS_MAIN(TestHotKeyTable)
#include "tst_hotkeytable.moc"
