#pragma once
// Opens nothing: records the codes asked for and answers `result`.

#include "platform/SystemPanels.h"

#include <QList>

class DummySystemPanels final : public SystemPanels {
public:
    bool open(int code) override {
        opened.append(code);
        return result;
    }

    QList<int> opened;
    bool result = true;
};
