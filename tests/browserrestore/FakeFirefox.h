/*
 * Builds a throwaway browser profile tree in a temporary folder in its constructor, so each
 * instance starts from the same files and database, and all of it is removed on destruction. Every
 * path derives from folder_, and write and read take paths relative to it. connect and close must
 * be paired by name; count does both around its one query, so the test keeps a connection open
 * only when it calls connect itself. lockLink and holdParentLock add the two signs of a running
 * browser when a test asks for them.
 */
#pragma once
// A fake home's Firefox folder (the classic ~/.mozilla/firefox, or the XDG configuration
// folder's mozilla/firefox): profiles.ini with two profiles (the installation's default is the
// second), its prefs.js and a user.js that forces a start page among other lines, and a
// places.sqlite made with the browser's table and column names: typed and untyped addresses,
// visits, input history, origins and a bookmarked typed address.

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QVariant>

#include <memory>

#include <fcntl.h>

class FakeFirefox {
public:
    // Classic puts the tree under .mozilla in the home, Xdg under .config/mozilla.
    enum class Home { Classic, Xdg };

    explicit FakeFirefox(Home home = Home::Classic)
        : folder_(dir_.path() + (home == Home::Classic
                                     ? QStringLiteral("/.mozilla/firefox")
                                     : QStringLiteral("/.config/mozilla/firefox"))) {
        // Both profile folders must exist first, because write opens its file without making
        // folders.
        QDir().mkpath(folder() + QStringLiteral("/Profiles/abc.old"));
        QDir().mkpath(folder() + QStringLiteral("/Profiles/xyz.main"));
        // Profile1 carries Default=1 for the old profile while the install section names the main
        // one, so a reader must prefer the install section.
        write(QStringLiteral("profiles.ini"),
              "[Profile1]\nName=old\nIsRelative=1\nPath=Profiles/abc.old\nDefault=1\n\n"
              "[Profile0]\nName=main\nIsRelative=1\nPath=Profiles/xyz.main\n\n"
              "[General]\nStartWithLastProfile=1\nVersion=2\n\n"
              "[Install4F96D1932A9F858E]\nDefault=Profiles/xyz.main\nLocked=1\n");
        // user.js sets the start page beside an unrelated line, so removing one line must keep the
        // other.
        write(QStringLiteral("Profiles/xyz.main/user.js"),
              "// mine\nuser_pref(\"browser.startup.homepage\", \"http://hijack.example/\");\n"
              "user_pref(\"general.smoothScroll\", false);\n");
        write(QStringLiteral("Profiles/xyz.main/prefs.js"),
              "// Mozilla User Preferences\n\n"
              "user_pref(\"browser.startup.homepage\", \"http://hijack.example/\");\n"
              "user_pref(\"intl.locale.requested\", \"zh-CN\");\n");
        makePlaces();
    }

    QString home() const { return dir_.path(); }
    QString folder() const { return folder_; }
    QString mainProfile() const { return folder() + QStringLiteral("/Profiles/xyz.main"); }
    QString oldProfile() const { return folder() + QStringLiteral("/Profiles/abc.old"); }
    QString places() const { return mainProfile() + QStringLiteral("/places.sqlite"); }

    // A failed open fails the current test; QVERIFY then returns from this function only.
    void write(const QString& path, const QByteArray& bytes) {
        QFile f(folder() + u'/' + path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray read(const QString& path) const {
        QFile f(folder() + u'/' + path);
        // A missing or unreadable file reads as the marker <missing>, not as empty, so an absent
        // file differs from an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    // A connection of the test's own to places.sqlite (closed with close()).
    QSqlDatabase connect(const QString& name) const {
        // Each name may be open only once; close it before connecting under that name again.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(places());
        // A zero busy timeout makes this connection fail at once on a locked database instead of
        // waiting.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        // qFatal ends the whole run, not just the current test.
        if (!db.open()) qFatal("cannot open places: %s", qPrintable(db.lastError().text()));
        return db;
    }
    static void close(const QString& name) {
        { QSqlDatabase::database(name, false).close(); }
        QSqlDatabase::removeDatabase(name);
    }

    // One number from places.sqlite, read on a connection of the test's own.
    int count(const QString& sql) const {
        // Stays -1 when the query fails or gives no row, after a warning with the SQL and its
        // error.
        int n = -1;
        {
            // Scoped so that db and q are destroyed before close removes the connection.
            QSqlDatabase db = connect(QStringLiteral("check"));
            QSqlQuery q(db);
            if (q.exec(sql) && q.next())
                n = q.value(0).toInt();
            else
                qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        }
        close(QStringLiteral("check"));
        return n;
    }

    // The link "lock" a running browser leaves in its profile, naming process `pid`.
    void lockLink(const QString& profile, qint64 pid) {
        QVERIFY(QFile::link(QStringLiteral("127.0.1.1:+%1").arg(pid),
                            profile + QStringLiteral("/lock")));
    }

    // The lock a running browser holds on .parentlock, taken on an open file description of its
    // own, so that this process sees it as another's; released when the returned file closes.
    static std::unique_ptr<QFile> holdParentLock(const QString& profile) {
        auto file = std::make_unique<QFile>(profile + QStringLiteral("/.parentlock"));
        if (!file->open(QIODevice::ReadWrite)) return nullptr;
        // Zeroed, so l_start and l_len are 0, which locks the whole file from its start, and l_pid
        // is 0, as open file description locks require.
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        // F_OFD_SETLK fails at once if the lock is taken; the lock belongs to this open file
        // description, so it lasts while the returned QFile keeps its handle open.
        if (::fcntl(file->handle(), F_OFD_SETLK, &lock) != 0) return nullptr;
        return file;
    }

private:
    void makePlaces() {
        {
            QSqlDatabase db = connect(QStringLiteral("make"));
            QSqlQuery q(db);
            // Six tables with the browser's own table and column names, then rows in which places
            // 1 and 4 share origin 1, place 5 has no visit date, and visits, input history and
            // annotations sit on several places, so a test can check each table after a deletion.
            const char* statements[] = {
                "CREATE TABLE moz_origins (id INTEGER PRIMARY KEY, prefix TEXT NOT NULL, host TEXT "
                "NOT NULL, frecency INTEGER NOT NULL, UNIQUE (prefix, host))",
                "CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url LONGVARCHAR, title "
                "LONGVARCHAR, rev_host LONGVARCHAR, visit_count INTEGER DEFAULT 0, hidden INTEGER "
                "DEFAULT 0 NOT NULL, typed INTEGER DEFAULT 0 NOT NULL, frecency INTEGER DEFAULT -1 "
                "NOT NULL, last_visit_date INTEGER, guid TEXT, foreign_count INTEGER DEFAULT 0 NOT "
                "NULL, url_hash INTEGER DEFAULT 0 NOT NULL, description TEXT, preview_image_url "
                "TEXT, origin_id INTEGER REFERENCES moz_origins(id))",
                "CREATE TABLE moz_historyvisits (id INTEGER PRIMARY KEY, from_visit INTEGER, "
                "place_id INTEGER, visit_date INTEGER, visit_type INTEGER, session INTEGER)",
                "CREATE TABLE moz_inputhistory (place_id INTEGER NOT NULL, input LONGVARCHAR NOT "
                "NULL, use_count INTEGER, PRIMARY KEY (place_id, input))",
                "CREATE TABLE moz_bookmarks (id INTEGER PRIMARY KEY, type INTEGER, fk INTEGER "
                "DEFAULT NULL, parent INTEGER, position INTEGER, title LONGVARCHAR, keyword_id "
                "INTEGER, folder_type TEXT, dateAdded INTEGER, lastModified INTEGER, guid TEXT)",
                "CREATE TABLE moz_annos (id INTEGER PRIMARY KEY, place_id INTEGER NOT NULL, "
                "anno_attribute_id INTEGER, content LONGVARCHAR, flags INTEGER DEFAULT 0, "
                "expiration INTEGER DEFAULT 0, type INTEGER DEFAULT 0, dateAdded INTEGER DEFAULT "
                "0, lastModified INTEGER DEFAULT 0)",
                "INSERT INTO moz_origins VALUES (1, 'https://', 'news.example', 100), (2, "
                "'https://', 'mail.example', 100), (3, 'https://', 'bank.example', 100)",
                // 1 and 4 share their origin; 2 is bookmarked; 3 was never typed.
                "INSERT INTO moz_places (id, url, visit_count, typed, last_visit_date, origin_id) "
                "VALUES "
                "(1, 'https://news.example/', 3, 1, 1700000000000000, 1),"
                "(2, 'https://mail.example/', 2, 1, 1700000300000000, 2),"
                "(3, 'https://bank.example/', 1, 0, 1700000400000000, 3),"
                "(4, 'https://news.example/sport', 1, 1, 1700000100000000, 1),"
                "(5, 'https://bank.example/login', 1, 1, NULL, 3)",
                "INSERT INTO moz_historyvisits (place_id, visit_date, visit_type) VALUES "
                "(1, 1, 2), (1, 2, 2), (1, 3, 1), (2, 4, 2), (2, 5, 1), (3, 6, 1), (4, 7, 2), (5, "
                "8, 2)",
                "INSERT INTO moz_inputhistory VALUES (1, 'new', 2), (2, 'ma', 1), (4, 'news', 1)",
                "INSERT INTO moz_bookmarks (id, type, fk, parent, title) VALUES (10, 1, 2, 3, "
                "'Mail')",
                "INSERT INTO moz_annos (place_id, content) VALUES (1, 'x'), (3, 'y')",
            };
            // Any failing statement ends the run with its text and the SQLite error.
            for (const char* s : statements)
                if (!q.exec(QString::fromUtf8(s)))
                    qFatal("%s: %s", s, qPrintable(q.lastError().text()));
        }
        // Closed after the block, so no connection to places.sqlite is left when the constructor
        // returns.
        close(QStringLiteral("make"));
    }

    // Declared before folder_ so it is built first: folder_'s initializer reads dir_.path().
    QTemporaryDir dir_;
    QString folder_;
};
