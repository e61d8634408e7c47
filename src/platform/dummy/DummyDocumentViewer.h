#pragma once
// Opens nothing: records the files asked for and answers `result`.

#include "platform/DocumentViewer.h"

#include <QStringList>

class DummyDocumentViewer final : public DocumentViewer {
public:
    bool open(const QString& path) override {
        opened.append(path);
        return result;
    }

    QStringList opened;
    bool result = true;
};
