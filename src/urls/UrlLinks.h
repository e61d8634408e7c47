#pragma once
// Links coming in (dragged from a browser and dropped) and going out (opened in the desktop's
// browser). Only web addresses travel either way: http, https, ftp and mailto. Anything else a
// drop might carry (a local file, a script URL) is not a favourite web address, and handing it
// to the desktop's opener could start a program.

#include "core/Result.h"

#include <QString>
#include <QUrl>

#include <optional>

class QMimeData;

struct DroppedLink {
    QString url;
    QString title;  // the page title; the address itself when the drop names none
};

// The link a drag offers, or nothing when it offers no web address. Read in this order:
//   text/x-moz-url  "address\ntitle" in UTF-16 (as browsers write it; UTF-8 is taken too)
//   text/uri-list   the first address of the list; its title is the address
//   text/plain      one line that is a web address; its title is the address
std::optional<DroppedLink> LinkFromMime(const QMimeData& data);

// The address as the browser gets it: an address without a scheme ("www.example.com") is
// taken as http. Fails, with the message to show, for anything but a web address.
Result<QUrl> WebAddress(const QString& address);

// Whether the address may be kept in the list: a web address as WebAddress takes it. Fails
// with the message to show otherwise (an empty address with "请输入网址！").
Status StorableAddress(const QString& address);

// Opens the address in the desktop's browser (xdg-open, else $BROWSER or x-www-browser),
// started through the Launcher with the address as its one argument, never a shell.
Status OpenUrl(const QString& address);
