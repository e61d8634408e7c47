#pragma once
// Address-book entries to and from vCard 3.0 files (RFC 2426), UTF-8, as phones and other
// address books exchange them.
//
// Each field has its property: FN and N the name, TEL;TYPE=HOME / CELL / WORK the three
// phones, X-QQ the QQ number, EMAIL, ORG the company (its units apart by ";"), ADR the address
// (street) with its postal code, NOTE the remarks; CATEGORIES names the entry's category on
// export. What has no field of its own (more numbers and addresses, BDAY, URL, TITLE, ROLE,
// NICKNAME, ANNIVERSARY) goes into the remarks, one labelled line each.
//
// Reading streams the file and never holds more than one property of bounded size: a
// property the address book has no place for (a photo of many megabytes) is passed over
// without being kept, but counted, so that the report can say what was left out; a line that
// is not a property is ignored, and a card without any name or number is skipped. Older vCard
// 2.1 files (quoted-printable, CHARSET=GB2312 that phones fill with GBK) and vCard 4.0 files
// (tel: URIs) are read too.

#include "addressbook/TxlRecords.h"

#include <QHash>
#include <QIODevice>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>

struct VCardRead {
    QList<Contact> contacts;  // the cards read, in file order (no ids, no owner)
    int skipped = 0;          // cards that could not be read (no name, cut off at the end)
    int cards = 0;            // every card begun, read or skipped: none in a file that is no vCard
    // What had no place in the address book, by what it was ("照片", "X-FOO"): how many.
    QMap<QString, int> dropped;
    bool cancelled = false;  // the caller stopped the reading; the rest is incomplete
};

// Told how many bytes have been read so far; answers false to stop reading.
using VCardProgress = std::function<bool(qint64 bytesRead)>;

// The cards of `device`, read from its current position to its end.
VCardRead ReadVCards(QIODevice& device, const VCardProgress& progress = {});

// One card for `c`; `category` the name of its category, empty for none.
QByteArray VCardOf(const Contact& c, const QString& category = {});

// Reads the vCard file `path`: only a regular file (no folder, device or pipe), and only one
// that holds cards (a file with content but without a single card is no vCard file). Safe to
// run on a thread of its own: it touches no database.
Result<VCardRead> ReadVCardFile(const QString& path, const VCardProgress& progress = {});

// Writes `contacts` to `path` as one vCard file, whole or not at all (an old file stays
// untouched when writing fails). `categories` gives the category names by id.
Status WriteVCardFile(const QString& path, const QList<Contact>& contacts,
                      const QHash<int, QString>& categories = {});

// An import: the cards of `path` appended for `userId` under category `type`, all in one
// transaction. Answers the entries added (with their ids), how many cards were skipped and
// what was left out of them.
struct VCardImport {
    QList<Contact> added;
    int skipped = 0;
    QMap<QString, int> dropped;
};
Result<VCardImport> ImportVCardFile(const QString& path, int userId, int type);
// The second half of an import, for cards read elsewhere (on another thread).
Result<VCardImport> StoreVCards(VCardRead read, int userId, int type);

// The report the user sees after an import.
QString ImportReportText(const VCardImport& import);
