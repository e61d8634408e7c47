#pragma once
// The commands of the tray menu by their stable ids. A command is known by its id everywhere a
// program part runs or looks one up (the feature registry, hotkeys, reminder actions); its
// caption is data the subsystem registers with it and the menu shows translated. Only this
// header makes ids, so a misspelt one does not compile.

#include <QString>

#include <optional>
#include <string_view>

class CommandId {
public:
    // Short, lower-case ASCII: "worklog", "calendar".
    constexpr std::string_view name() const { return name_; }
    QString toString() const { return QString::fromLatin1(name_.data(), qsizetype(name_.size())); }
    constexpr bool operator==(const CommandId&) const = default;

private:
    friend struct Commands;
    constexpr explicit CommandId(std::string_view name) : name_(name) {}
    std::string_view name_;
};

struct Commands {
    static constexpr CommandId Reminders{"reminders"};            // 定时提醒
    static constexpr CommandId WorkLog{"worklog"};                // 工作日志
    static constexpr CommandId PasswordSafe{"pwsafe"};            // 密码保管箱
    static constexpr CommandId AddressBook{"addressbook"};        // 通讯录
    static constexpr CommandId Calendar{"calendar"};              // 万年历
    static constexpr CommandId IdCard{"idcard"};                  // 身份证
    static constexpr CommandId PostCode{"postcode"};              // 邮政编码
    static constexpr CommandId AreaCode{"areacode"};              // 长途区号
    static constexpr CommandId Mobile{"mobile"};                  // 手机号码归属地
    static constexpr CommandId FileLock{"filelock"};              // 文件加密助手
    static constexpr CommandId FileSplit{"filesplit"};            // 文件分割助手
    static constexpr CommandId FileShred{"fileshred"};            // 文件彻底删除助手
    static constexpr CommandId Urls{"urls"};                      // 常用网址管理
    static constexpr CommandId BrowserRestore{"browserrestore"};  // IE恢复助手
    static constexpr CommandId Messenger{"messenger"};            // 网络信使
    static constexpr CommandId SysInfo{"sysinfo"};                // 系统信息
    static constexpr CommandId MemDefrag{"memdefrag"};            // 内存整理
    static constexpr CommandId HotKeys{"hotkeys"};                // 热键管理
    static constexpr CommandId Backup{"backup"};                  // 数据备份与恢复
    static constexpr CommandId Settings{"settings"};              // 设置
    static constexpr CommandId About{"about"};                    // 关于...
    static constexpr CommandId Help{"help"};                      // 帮助
    static constexpr CommandId DailyTip{"dailytip"};              // 每日一贴
    static constexpr CommandId Quit{"quit"};                      // 退出

    // Every id above, in menu order.
    static constexpr CommandId All[] = {
        Reminders, WorkLog,        PasswordSafe, AddressBook, Calendar,  IdCard,
        PostCode,  AreaCode,       Mobile,       FileLock,    FileSplit, FileShred,
        Urls,      BrowserRestore, Messenger,    SysInfo,     MemDefrag, HotKeys,
        Backup,    Settings,       About,        Help,        DailyTip,  Quit};

    // The id of that name; nothing for any other text.
    static constexpr std::optional<CommandId> find(std::string_view name) {
        for (const CommandId id : All)
            if (id.name() == name) return id;
        return std::nullopt;
    }
};
