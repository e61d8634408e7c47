// Contacts: a user's address book to and from a vCard file, for moving it to a phone or
// another address book and back.

#include "CliCommand.h"
#include "addressbook/VCard.h"
#include "core/Categories.h"
#include "core/DMUnit.h"
#include "core/DataFolder.h"
#include "core/Globals.h"
#include "users/UserAccounts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

QString Tr(const char* text) {
    return QCoreApplication::translate("ContactsCommands", text);
}

// The first argument picks export or import. Options may follow in any order, with at most one
// positional FILE.
int Contacts(const QStringList& args) {
    if (args.isEmpty()) return CliUsage();
    const QString action = args.first();
    if (action != u"export" && action != u"import") return CliUsage();
    QString dir, user, group, file;
    bool hasGroup = false;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        // A value flag takes the next argument with it. A value flag given last has nothing after
        // it, starts with "--" and so ends in the usage text.
        if ((a == u"--data" || a == u"--user" || a == u"--group") && i + 1 < args.size()) {
            const QString& value = args[++i];
            if (a == u"--data")
                dir = value;
            else if (a == u"--user")
                user = value;
            else {
                group = value;
                hasGroup = true;
            }
        } else if (file.isEmpty() && !a.startsWith(u"--")) {
            file = a;
        } else {
            return CliUsage();
        }
    }
    if (dir.isEmpty() || user.isEmpty() || file.isEmpty()) return CliUsage();
    // --group only has a meaning for import; export refuses it with the usage text.
    if (hasGroup && action == u"export") return CliUsage();
    if (!QFileInfo(dir).isDir()) return CliFail(Tr("数据文件夹不存在：%1").arg(dir));

    DataPath = WithTrailingSlash(QDir(dir).absolutePath());
    TDM dm;
    if (!dm.ok()) return 1;  // the data module has said why
    DM = &dm;
    // Unlike BackupCommands, this also resets the current user to -1 on every return, as well as
    // clearing DM.
    const struct Forget {
        ~Forget() {
            DM = nullptr;
            SetCurUser(-1);
        }
    } forget;
    const auto id = FindUserId(user);
    if (!id) return CliFail(Tr("没有这个用户：%1").arg(user));
    // The categories offered are those of this user.
    SetCurUser(*id);
    // Loaded for both actions: export turns category ids into names, and import looks --group up
    // by name.
    const auto categories = LoadCategories(AddressBookCategory);
    if (!categories) return CliFail(categories.message());

    if (action == u"export") {
        const auto contacts = LoadContacts(*id);
        if (!contacts) return CliFail(contacts.message());
        QHash<int, QString> names;
        // Maps each category's id, converted to int, to its name for WriteVCardFile.
        for (const Category& c : *categories) names.insert(c.id.toInt(), c.name);
        if (const Status written = WriteVCardFile(file, *contacts, names); !written)
            return CliFail(written.message());
        CliOut() << Tr("已导出 %1 个联系人。").arg(contacts->size()) << '\n';
        return 0;
    }

    // Stays -1 when no --group is given. That value goes to ImportVCardFile unchanged.
    int type = -1;
    if (hasGroup) {
        // Takes the first category whose name matches the text exactly, case included.
        const auto found = std::find_if(categories->begin(), categories->end(),
                                        [&group](const Category& c) { return c.name == group; });
        if (found == categories->end()) return CliFail(Tr("没有这个通讯录类别：%1").arg(group));
        type = found->id.toInt();
    }
    const auto imported = ImportVCardFile(file, *id, type);
    if (!imported) return CliFail(imported.message());
    CliOut() << ImportReportText(*imported) << '\n';
    return 0;
}

const CliCommand contacts(
    "contacts",
    "  contacts export --data DIR --user NAME FILE.vcf\n"
    "                       NAME's address book as a vCard 3.0 file\n"
    "  contacts import --data DIR --user NAME [--group CATEGORY] FILE.vcf\n"
    "                       appends the cards of FILE.vcf to NAME's address book\n"
    "                       (under CATEGORY, one of the address-book categories)\n",
    Contacts);

}  // namespace
