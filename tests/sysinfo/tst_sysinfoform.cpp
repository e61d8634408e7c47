// The system-information window on known facts: title, the tree fully expanded with its first
// node selected, its pictures, one window at a time through the menu command, closing.

#include "gui/FeatureRegistry.h"
#include "gui/SingleWindow.h"
#include "platform/dummy/DummySystemFacts.h"
#include "platform/dummy/DummySystemMemory.h"
#include "sysinfo/SysInfoFrm.h"

#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

// Declared here so the test can fill a cleared registry with just this feature.
void RegisterSysInfo(FeatureRegistry& registry);

class TestSysInfoForm : public QObject {
    Q_OBJECT

    DummySystemFacts facts;
    DummySystemMemory memory;
    // Held in optionals so the overrides can be made in initTestCase, after the dummies are
    // filled, and then last as members for every test function.
    std::optional<Service<SystemFacts>::Override> useFacts;
    std::optional<Service<SystemMemory>::Override> useMemory;

private slots:
    void initTestCase() {
        facts.facts.hostName = QStringLiteral("rechner");
        facts.mhz = 2000;
        memory.figures.totalPhysical = quint64(8) << 30;
        useFacts.emplace(facts);
        useMemory.emplace(memory);
        // The registry is emptied first, so the system-information command is the only one known.
        Features().clear();
        RegisterSysInfo(Features());
    }

    void window() {
        // run answers whether the command was carried out; the window is then looked up by its
        // class name.
        QVERIFY(Features().run(Commands::SysInfo));
        auto* form =
            qobject_cast<TSysInfoForm*>(FeatureWindows().find(QStringLiteral("TSysInfoForm")));
        QVERIFY(form);
        QVERIFY(form->isVisible());
        QCOMPARE(form->windowTitle(), QStringLiteral("系统信息"));
        QCOMPARE(form->btnClose->text(), QStringLiteral("关闭(&C)"));
        QTreeWidget* tree = form->tvSysInfo;
        QCOMPARE(tree->indentation(), 19);
        QCOMPARE(tree->topLevelItemCount(), 1);
        QTreeWidgetItem* root = tree->topLevelItem(0);
        QCOMPARE(root->text(0), QStringLiteral("我的电脑"));
        QCOMPARE(tree->currentItem(), root);
        QStringList groups;
        for (int i = 0; i < root->childCount(); ++i) groups << root->child(i)->text(0);
        QCOMPARE(groups, (QStringList{"系统信息", "内存", "驱动器", "网络", "其它"}));
        QCOMPARE(root->child(0)->child(0)->text(0), QStringLiteral("主机名称：rechner"));
        QCOMPARE(root->child(1)->child(0)->text(0),
                 QStringLiteral("物理内存总计：8589934592Bytes"));
        // Every node open and with a picture; the groups each with their own.
        QList<qint64> keys;
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            // A node with children must be expanded; leaves have nothing to expand.
            QVERIFY((*it)->childCount() == 0 || (*it)->isExpanded());
            QVERIFY(!(*it)->icon(0).isNull());
        }
        for (QTreeWidgetItem* item : {root, root->child(0), root->child(1), root->child(2),
                                      root->child(3), root->child(4), root->child(0)->child(0)})
            keys << item->icon(0).cacheKey();
        // Root, five groups and one leaf make seven icons, and seven distinct cache keys mean no
        // two of them share a picture.
        QCOMPARE(QSet<qint64>(keys.begin(), keys.end()).size(), 7);

        // Chosen again: the same window, nothing gathered anew.
        const int measured = facts.speedMeasurements;
        QVERIFY(Features().run(Commands::SysInfo));
        QCOMPARE(FeatureWindows().find(QStringLiteral("TSysInfoForm")), form);
        QCOMPARE(facts.speedMeasurements, measured);

        // The guard turns null once the form is deleted; QTRY_VERIFY waits for that, since the
        // deletion can happen later in the event loop.
        QPointer<TSysInfoForm> guard(form);
        form->btnClose->click();
        QTRY_VERIFY(guard.isNull());
        // After closing, the window list no longer knows the form, so the next run would open a
        // new one.
        QVERIFY(!FeatureWindows().find(QStringLiteral("TSysInfoForm")));
    }
};

QTEST_MAIN(TestSysInfoForm)
#include "tst_sysinfoform.moc"
