#pragma once
// The options of each user, kept as text in tblOptions (FUserID, FOption, FValue). `Opt` is the
// one table of them: every key with the name it is stored under, its type and its default.
// Code names a key of that table, so a misspelt key does not compile and a key reads with the
// same type and default wherever it is read.
//
// Stored forms, which data folders and backups of every version hold:
//   flag    "1" on, "0" off; anything else reads as the default
//   number  decimal; what is no number reads as the default
//   text    as written
// A missing row reads as the default; values are read without surrounding blanks.

#include "Result.h"

#include <QList>
#include <QString>

#include <tuple>
#include <type_traits>

template <typename T>
struct OptionKey {
    static_assert(std::is_same_v<T, bool> || std::is_same_v<T, int> || std::is_same_v<T, QString>,
                  "an option is a flag, a number or a text");
    const char* name;                                                         // FOption
    std::conditional_t<std::is_same_v<T, QString>, const char*, T> fallback;  // what unset reads

    T defaultValue() const {
        if constexpr (std::is_same_v<T, QString>)
            return QString::fromUtf8(fallback);
        else
            return fallback;
    }
};

namespace Opt {

// The tray.
inline constexpr OptionKey<int> Skin{"Skin", 1};  // the skin's place among the sorted skin files
inline constexpr OptionKey<bool> HourWarn{"HourWarn", false};  // the hourly chime
inline constexpr OptionKey<bool> AutoHelp{"AutoHelp", false};  // a tip of the day at start
inline constexpr OptionKey<int> HelpID{"HelpID", 1};           // the next tip of the day, 1..13

// Reminders.
inline constexpr OptionKey<bool> AutoDel{"AutoDel", false};      // expired reminders are deleted
inline constexpr OptionKey<bool> AutoClose{"AutoClose", false};  // the alert window closes itself
inline constexpr OptionKey<int> TimeOut{"TimeOut", 6};           // … after so many seconds
inline constexpr OptionKey<bool> Balloon{"Balloon", false};      // alerts only as a tray balloon
// When the scheduler last looked at the reminders ("yyyy-MM-ddTHH:mm:ss"), and the alerts
// put off with "稍后提醒" (a small JSON list): what it keeps across a restart.
inline constexpr OptionKey<QString> WarnLastCheck{"WarnLastCheck", ""};
inline constexpr OptionKey<QString> WarnLater{"WarnLater", ""};

// Work log and password safe.
// The work log asks for the additional password.
inline constexpr OptionKey<bool> WorkLogPass{"wlnp", false};
// Minutes without use after which the password safe locks.
inline constexpr OptionKey<int> SafeLockMinutes{"SafeLockMinutes", 5};

// The messenger's listener: "0" off; "all" on every interface; anything else on the addresses
// only the local network reaches.
inline constexpr OptionKey<QString> NetSendListen{"NetSendListen", "1"};
inline constexpr OptionKey<int> NetSendPort{"NetSendPort", 48764};  // 1..65535
// The user has been told where the messenger listens.
inline constexpr OptionKey<bool> NetSendNotice{"NetSendNotice", false};

// The daily copy of the data folder.
inline constexpr OptionKey<bool> DailyBackup{"DailyBackup", true};

// Every key above, for what goes through all of them.
inline constexpr std::tuple All{Skin,          HourWarn,    AutoHelp,      HelpID,
                                AutoDel,       AutoClose,   TimeOut,       Balloon,
                                WarnLastCheck, WarnLater,   WorkLogPass,   SafeLockMinutes,
                                NetSendListen, NetSendPort, NetSendNotice, DailyBackup};

}  // namespace Opt

// ---- the signed-in user (CurUserID) ------------------------------------------------------------

// The value; the default when unset or unreadable.
template <typename T>
T Option(const OptionKey<T>& key);

// Stores the value; a failure is shown as "保存设置失败！".
void SetOption(const OptionKey<bool>& key, bool value);
void SetOption(const OptionKey<int>& key, int value);
void SetOption(const OptionKey<QString>& key, const QString& value);
// A value of another type (a text or number for a flag, a text for a number) is a mistake.
template <typename T, typename V>
void SetOption(const OptionKey<T>& key, const V& value) = delete;

// Fills the cached options of core/Globals.h: Balloon, AutoClose, AutoHelp, AutoDel, HelpID,
// and TimeOut while AutoClose is on.
void LoadOptions();

// ---- any user, with failures as values -----------------------------------------------------

// The value; the default when unset.
template <typename T>
Result<T> ReadOption(int userId, const OptionKey<T>& key);

// A key with a value in its stored form, for storing several together.
class OptionValue {
public:
    OptionValue(const OptionKey<bool>& key, bool value);
    OptionValue(const OptionKey<int>& key, int value);
    OptionValue(const OptionKey<QString>& key, QString value);
    template <typename T, typename V>
    OptionValue(const OptionKey<T>& key, const V& value) = delete;

    const char* name() const { return name_; }
    const QString& text() const { return text_; }

private:
    const char* name_;
    QString text_;
};

// Stores the values all together or not at all.
Status StoreOptions(int userId, const QList<OptionValue>& values);
