#include <QtTest>
class TestPlaceholder : public QObject {
    Q_OBJECT
};
QTEST_MAIN(TestPlaceholder)
#include "tst_dateform.moc"
