#pragma once
// Playing a reminder's sound file: a wave file (.wav) or a MIDI file (.mid). The sound plays on
// while the program goes on; a new sound does not stop one still playing.

#include "platform/Service.h"

#include <QString>

#include <functional>

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Starts playing `file`. False, with the reason in `why`, when it cannot be played at all:
    // the file is missing, is not a sound of a known kind, or there is no sound output.
    virtual bool play(const QString& file, QString* why) = 0;
    // A failure found only while playing (a damaged file, a device that went away) is reported
    // here, with the file and the reason.
    std::function<void(const QString& file, const QString& why)> failed;

    static SoundPlayer& system();
};
