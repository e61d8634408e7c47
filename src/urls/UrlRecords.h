#pragma once
// The favourite web addresses: classes (tblUrlClass) and their addresses (tblUrl). A row with
// FUserID 0 ships with the program and belongs to every user: it is listed for everyone and
// can be used, but never changed or deleted. Every other row belongs to one user, who alone
// sees and changes it. Every routine takes the user it acts for, and refuses rows that user
// may not touch, whatever the window in front of it allows.

#include "core/Result.h"

#include <QList>
#include <QString>

struct UrlClass {
    int id = -1;
    QString name;
    int userId = 0;

    bool isSystem() const { return userId == 0; }
};

struct UrlEntry {
    int id = -1;
    int classId = -1;
    QString url;
    QString text;  // the description
    int userId = 0;

    bool isSystem() const { return userId == 0; }
};

// Longest class name the dialog takes.
inline constexpr int UrlClassNameLength = 50;

// The shared classes and the user's own, in the order they were made.
Result<QList<UrlClass>> LoadUrlClasses(int userId);
// The addresses of one class that the user sees (the shared ones and the user's own), in the
// order they were added.
Result<QList<UrlEntry>> LoadUrls(int classId, int userId);

// A new class of the user's; answers its id. The name is trimmed; an empty one is refused.
// Names are not checked for duplicates: two classes may share a name.
Result<int> AddUrlClass(const QString& name, int userId);
// Deletes one of the user's classes together with every address filed under it, all or
// nothing. A shared class is refused ("不能删除系统自带分类！"), and so is a class the user
// does not see.
Status DeleteUrlClass(int classId, int userId);

// A new address of the user's in a class the user sees; answers its id. Address and
// description are trimmed; an address that StorableAddress refuses is refused with its message.
Result<int> AddUrl(int classId, const QString& url, const QString& text, int userId);
// Changes address and description of one of the user's addresses; a shared one is refused
// ("不能修改系统自带网址！"), and so is an address that StorableAddress refuses.
Status ChangeUrl(int urlId, const QString& url, const QString& text, int userId);
// Deletes one of the user's addresses; a shared one is refused ("不能删除系统自带网址！").
Status DeleteUrl(int urlId, int userId);
