#pragma once
// The address book on paper: the grid's columns across the page width (each in proportion to
// its width on screen), rows as tall as their wrapped text, the titles again on every page,
// and the page header "通  讯  录" with "第 n 页   共 m 页" on its right.

#include "addressbook/TxlRecords.h"

#include <QList>

class QPrinter;

// The margins the page is printed with, in millimetres: 1.5 at the top, right and bottom,
// room for holes on the left.
void SetTxlPageMargins(QPrinter* printer);

// Prints `rows` on `printer` (a real one, the preview's or a PDF file); answers the pages
// printed.
int PrintTxl(QPrinter* printer, const QList<Contact>& rows);
