-- The tables of data.db. Ids are AUTOINCREMENT so that an id is never handed out twice: the
-- rows a deleted user leaves behind must not pass to the next new user.
-- Dates are ISO text (yyyy-MM-dd), times HH:mm:ss, date-times
-- yyyy-MM-ddTHH:mm:ss, yes/no columns 0 or 1. FUserID 0 marks rows shared by every user.
-- The program adds and removes rows only. A change of this layout raises the version at the
-- end and adds the same change as an upgrade step in src/core/SqlScript.cpp, which brings the
-- data.db of earlier versions up to it when the program opens them.

-- Users. FIsDefault: the user last signed in through the login dialog (at most one row).
CREATE TABLE tblUser (
    FID        INTEGER PRIMARY KEY AUTOINCREMENT,
    FName      TEXT    NOT NULL,
    FIsDefault INTEGER NOT NULL DEFAULT 0
);
-- One user per name, letter case of A-Z aside (as the login matches names).
CREATE UNIQUE INDEX uxUserName ON tblUser (FName COLLATE NOCASE);

-- Per-user settings, one row per key and user; values are text, yes/no as "1"/"0".
CREATE TABLE tblOptions (
    FOption TEXT,
    FValue  TEXT,
    FUserID INTEGER
);
CREATE UNIQUE INDEX uxOptionsUserOption ON tblOptions (FUserID, FOption);

-- Categories. FType 1 work log, 2 address book, 3 password safe.
CREATE TABLE tblClass (
    FID     INTEGER PRIMARY KEY AUTOINCREMENT,
    FName   TEXT,
    FType   INTEGER,
    FUserID INTEGER
);

-- Tips of the day, FID 1..13.
CREATE TABLE tblHelp (
    FID    INTEGER PRIMARY KEY,
    FTitle TEXT,
    FText  TEXT
);

-- Reminders. FOnceWarn 1 single, 2 repeating; FWarnType 0..8 the repeat kind; FWeekStr the
-- weekdays of the weekly kind, 1 Sunday … 7 Saturday.
CREATE TABLE tblWarn (
    FID        INTEGER PRIMARY KEY AUTOINCREMENT,
    FUserID    INTEGER,
    FText      TEXT,
    FTime      TEXT,
    FOnceWarn  INTEGER,
    FDate      TEXT,
    FWarnType  INTEGER,
    FWeek      INTEGER,
    FStartDate TEXT,
    FEndDate   TEXT,
    FWeekStr   TEXT,
    FStatus    INTEGER
);

-- Actions of a reminder. FExeType 0 text, 1 sound, 2 built-in function, 3 program.
CREATE TABLE tblWarnExe (
    FID       INTEGER PRIMARY KEY AUTOINCREMENT,
    FWarnID   INTEGER,
    FExeType  INTEGER,
    FWaveFile TEXT,
    FIntIndex INTEGER,
    FExeName  TEXT,
    FExeParam TEXT,
    FNewID    INTEGER
);
CREATE INDEX ixWarnExeWarn ON tblWarnExe (FWarnID);

-- Record layout of today's firing list; it never holds rows.
CREATE TABLE tblField (
    FID       INTEGER,
    FByte1    INTEGER,
    FByte2    INTEGER,
    FByte3    INTEGER,
    FTime     TEXT,
    FText     TEXT,
    FBoolean1 INTEGER,
    FInt1     INTEGER
);

CREATE TABLE tblWorkLog (
    FID     INTEGER PRIMARY KEY AUTOINCREMENT,
    FUserID INTEGER,
    FDate   TEXT,
    FType   INTEGER,
    FTitle  TEXT,
    FText   TEXT
);

-- Address book. Rows are written by position, so the column order is part of the format.
CREATE TABLE tblTxl (
    FID       INTEGER PRIMARY KEY AUTOINCREMENT,
    FName     TEXT,
    FHomeTel  TEXT,
    FQQ       TEXT,
    FEmail    TEXT,
    FCompany  TEXT,
    FAddress  TEXT,
    FInfo     TEXT,
    FType     INTEGER,
    FMobile   TEXT,
    FTel      TEXT,
    FUserID   INTEGER,
    FPostCode TEXT
);

-- Password safe. FPw holds the password sealed under the owner's vault key ("v1:" and Base64
-- of nonce, ciphertext and tag; the entry's id and owner bound to it), or in the hexadecimal
-- form of earlier versions until the owner next opens the safe.
CREATE TABLE tblPrivate (
    FID     INTEGER PRIMARY KEY AUTOINCREMENT,
    FInfo   TEXT,
    FType   INTEGER,
    FTitle  TEXT,
    FPw     TEXT,
    FUserID INTEGER
);

-- Each user's password-safe key, stored only wrapped: sealed (XChaCha20-Poly1305, FKey is
-- nonce, ciphertext and tag) under the Argon2id key of the user's additional password with
-- FSalt and the cost FOpsLimit (passes) and FMemLimit (bytes).
CREATE TABLE tblVault (
    FUserID   INTEGER PRIMARY KEY,
    FVersion  INTEGER NOT NULL,
    FOpsLimit INTEGER NOT NULL,
    FMemLimit INTEGER NOT NULL,
    FSalt     BLOB    NOT NULL,
    FKey      BLOB    NOT NULL
);

CREATE TABLE tblUrlClass (
    FID     INTEGER PRIMARY KEY AUTOINCREMENT,
    FName   TEXT,
    FUserID INTEGER
);

CREATE TABLE tblUrl (
    FID      INTEGER PRIMARY KEY AUTOINCREMENT,
    FClassID INTEGER,
    FUrl     TEXT,
    FText    TEXT,
    FUserID  INTEGER,
    FNewID   INTEGER
);

-- Global hotkeys. FKeyValue: virtual key in the low byte, Shift 0x2000, Ctrl 0x4000,
-- Alt 0x8000, 0 none. FType 1 = built-in function named by FFileName. FIndex: the live
-- registration, rewritten at every load. FID only gives the rows an identity for editing.
CREATE TABLE tblHotKey (
    FID        INTEGER PRIMARY KEY AUTOINCREMENT,
    FName      TEXT,
    FKeyValue  INTEGER NOT NULL DEFAULT 0,
    FKeyString TEXT,
    FFileName  TEXT,
    FType      INTEGER NOT NULL DEFAULT 0,
    FIndex     INTEGER NOT NULL DEFAULT 0,
    FUserID    INTEGER
);

-- The schema's version: the number of the last upgrade step it includes.
PRAGMA user_version = 2;
