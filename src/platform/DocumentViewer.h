#pragma once
// Showing a document (the help file) in the program this desktop uses for its type.

#include "platform/Service.h"

#include <QString>

class DocumentViewer {
public:
    virtual ~DocumentViewer() = default;
    // Opens the file at `path` in a program of its own; false when this desktop has no program
    // that shows files of its type (or the program could not be started).
    virtual bool open(const QString& path) = 0;

    static DocumentViewer& system();
};
