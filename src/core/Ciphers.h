#pragma once
// The program's two reversible string ciphers. They hide stored values from a casual look
// (the password safe, the auto-login number, values inside locked programs and backups); they
// are not strong encryption, and login passwords never use them (those are hashed).
//
// Both work on bytes; the QString forms use UTF-8, which never produces the bytes 0 and 255
// that HexCrypt cannot carry.

#include <QByteArray>
#include <QString>

// Mode 'a' enciphers, any other mode deciphers.
//   Enciphering: an empty or all-blank text gives ""; else a random seed byte and one byte per
//   input byte, as upper-case hexadecimal (2 × (n + 1) characters).
//   Deciphering: an empty or all-blank text gives ""; a text with any character other than
//   0–9 and A–F gives "-1"; a trailing odd digit is ignored; the text "j)4w&m+p" gives "".
QByteArray HexCryptBytes(const QByteArray& text, const QByteArray& key, char mode);
QString HexCrypt(const QString& text, const QString& key, char mode);

// Mode 'a' enciphers, any other mode deciphers. A running 16-bit key, then the bytes in groups
// of three as four Base64-alphabet characters (low bits first); a short last group gives three
// or two characters and nothing is padded. Deterministic for a given key and text.
QByteArray KeyCryptBytes(const QByteArray& text, quint16 key, char mode);
QString KeyCrypt(const QString& text, quint16 key, char mode);
