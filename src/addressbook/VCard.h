#pragma once
// Address-book entries to and from vCard 3.0 files (RFC 2426), UTF-8, as phones and other
// address books exchange them.
//
// Each field has its property: FN and N the name, TEL;TYPE=HOME / CELL / WORK the three
// phones, X-QQ the QQ number, EMAIL, ORG the company, ADR the address (street) with its postal
// code, NOTE the remarks; CATEGORIES names the entry's category on export.
//
// Reading streams the file and never holds more than one property of bounded size: a
// property the address book has no field for (a photo of many megabytes) is passed over
// without being kept, a line that is not a property is ignored, and a card without any name
// or number is skipped. Older vCard 2.1 files (quoted-printable, CHARSET=GB2312) are read too.

#include "addressbook/TxlRecords.h"

#include <QHash>
#include <QIODevice>
#include <QList>
#include <QString>

struct VCardRead {
    QList<Contact> contacts;  // the cards read, in file order (no ids, no owner)
    int skipped = 0;          // cards that could not be read (no name, cut off at the end)
};

// The cards of `device`, read from its current position to its end.
VCardRead ReadVCards(QIODevice& device);

// One card for `c`; `category` the name of its category, empty for none.
QByteArray VCardOf(const Contact& c, const QString& category = {});

// Reads the vCard file `path`: only a regular file (no folder, device or pipe).
Result<VCardRead> ReadVCardFile(const QString& path);

// Writes `contacts` to `path` as one vCard file, whole or not at all (an old file stays
// untouched when writing fails). `categories` gives the category names by id.
Status WriteVCardFile(const QString& path, const QList<Contact>& contacts,
                      const QHash<int, QString>& categories = {});

// An import: the cards of `path` appended for `userId` under category `type`, all in one
// transaction. Answers the entries added (with their ids) and how many cards were skipped.
struct VCardImport {
    QList<Contact> added;
    int skipped = 0;
};
Result<VCardImport> ImportVCardFile(const QString& path, int userId, int type);

// The report the user sees after an import.
QString ImportReportText(const VCardImport& import);
