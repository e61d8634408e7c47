#include "core/DMUnit.h"
#include "core/Options.h"
#include "support/StoredOptions.h"
#include "support/TestSupport.h"

#include <QSet>
#include <QTest>

#include <climits>
#include <memory>
#include <utility>

namespace {

// Values of each type with the text they are stored as.
template <typename T>
QList<std::pair<T, QString>> Samples();
template <>
QList<std::pair<bool, QString>> Samples<bool>() {
    return {{true, "1"}, {false, "0"}};
}
template <>
QList<std::pair<int, QString>> Samples<int>() {
    return {{0, "0"}, {-7, "-7"}, {48764, "48764"}, {INT_MAX, "2147483647"}};
}
template <>
QList<std::pair<QString, QString>> Samples<QString>() {
    return {{"all", "all"}, {"工作日志·会议", "工作日志·会议"}, {"", ""}};
}

}  // namespace

class TestOptions : public QObject {
    Q_OBJECT

    std::unique_ptr<OpenDataModule> data;
    QSet<QString> names;

    // One key of the table: unset it reads its default, for this user and through the reading
    // that reports failures; each value of its type goes in, is stored as the text other
    // versions read, and comes back; another user's value is not this user's.
    template <typename T>
    void checkKey(const OptionKey<T>& key) {
        const QString name = QString::fromLatin1(key.name);
        QVERIFY2(!names.contains(name), key.name);
        names.insert(name);
        QCOMPARE(Option(key), key.defaultValue());
        QCOMPARE(ReadOption(1, key).value(), key.defaultValue());
        for (const auto& [value, stored] : Samples<T>()) {
            SetOption(key, value);
            QCOMPARE(OptionText(key), stored);
            QCOMPARE(Option(key), value);
            QVERIFY(StoreOptions(1, {{key, key.defaultValue()}}));
            QVERIFY(StoreOptions(1, {{key, value}}));
            QCOMPARE(ReadOption(1, key).value(), value);
        }
        QCOMPARE(SqlInt("Select Count(*) From tblOptions Where FOption=? and FUserID=1", {name}),
                 1);
        QCOMPARE(ReadOption(2, key).value(), key.defaultValue());
    }

private slots:
    void init() {
        data = std::make_unique<OpenDataModule>();
        QVERIFY(data->ok());
        SetCurUser(1);
    }
    void cleanup() {
        SetCurUser(-1);
        data.reset();
    }

    void everyKeyReadsItsDefaultAndRoundTrips() {
        names.clear();
        std::apply([this](const auto&... key) { (checkKey(key), ...); }, Opt::All);
        QCOMPARE(names.size(), int(std::tuple_size_v<decltype(Opt::All)>));
    }

    // What texts of other versions, or edited by hand, read as.
    void storedTextsRead() {
        const struct {
            const char* stored;
            bool hourWarn;     // a flag that is off by default
            bool dailyBackup;  // one that is on by default
            int timeOut;       // a number
        } rows[] = {
            {"1", true, true, 1},      {"0", false, false, 0},   {" 1 ", true, true, 1},
            {"01", false, true, 1},    {"yes", false, true, 6},  {"", false, true, 6},
            {" 12 ", false, true, 12}, {"十二", false, true, 6}, {"-3", false, true, -3},
        };
        for (const auto& row : rows) {
            const QString stored = QString::fromUtf8(row.stored);
            PutOptionText(Opt::HourWarn, stored);
            PutOptionText(Opt::DailyBackup, stored);
            PutOptionText(Opt::TimeOut, stored);
            PutOptionText(Opt::NetSendListen, stored);
            QCOMPARE(Option(Opt::HourWarn), row.hourWarn);
            QCOMPARE(Option(Opt::DailyBackup), row.dailyBackup);
            QCOMPARE(Option(Opt::TimeOut), row.timeOut);
            QCOMPARE(Option(Opt::NetSendListen), stored.trimmed());
        }
    }

    // Several values are stored together or not at all.
    void storedTogether() {
        SetOption(Opt::Skin, 3);
        SqlExec(
            "Create Trigger refuse Before Insert On tblOptions When New.FOption='HelpID' "
            "Begin Select Raise(Abort, 'refused'); End");
        const Status refused = StoreOptions(1, {{Opt::Skin, 4}, {Opt::HelpID, 9}});
        QVERIFY(!refused);
        QVERIFY(refused.message().startsWith("数据库操作失败："));
        QCOMPARE(Option(Opt::Skin), 3);
        QVERIFY(OptionText(Opt::HelpID).isNull());

        // The signed-in user's store says so in a message box and changes nothing either.
        MessageRecorder messages;
        SetOption(Opt::HelpID, 9);
        QCOMPARE(messages.texts(), QStringList{"保存设置失败！"});
        QVERIFY(OptionText(Opt::HelpID).isNull());
    }
};

QTEST_GUILESS_MAIN(TestOptions)
#include "tst_options.moc"
