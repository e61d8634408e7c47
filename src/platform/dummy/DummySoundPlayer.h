#pragma once
// Plays nothing: records the files asked for; files named in `refuse` fail with `reason`.

#include "platform/SoundPlayer.h"

#include <QStringList>

class DummySoundPlayer final : public SoundPlayer {
public:
    bool play(const QString& file, QString* why) override {
        played.append(file);
        if (!refuse.contains(file)) return true;
        if (why) *why = reason;
        return false;
    }

    QStringList played;
    QStringList refuse;
    QString reason = QStringLiteral("无法播放");
};
