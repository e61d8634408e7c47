// Wave files through Qt Multimedia, MIDI files through FluidSynth with the General MIDI sound
// font the system provides. Each sound keeps its own player until it has ended.

#include "platform/SoundPlayer.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>

#include <fluidsynth.h>

#include <memory>

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("SoundPlayer", text);
}

bool StartsWith(const QString& file, QByteArrayView magic, qsizetype at = 0) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = f.read(at + magic.size());
    return head.size() == at + magic.size() && QByteArrayView(head).sliced(at) == magic;
}

// A MIDI file starts with its header chunk and then a track chunk; FluidSynth itself only looks
// at the first four bytes, and would say "no sound output" of a file cut short.
bool LooksLikeMidi(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = f.read(64);
    if (head.size() < 22 || !head.startsWith("MThd")) return false;
    const quint32 length = (quint32(quint8(head[4])) << 24) | (quint32(quint8(head[5])) << 16) |
                           (quint32(quint8(head[6])) << 8) | quint32(quint8(head[7]));
    if (length < 6 || length > 40 || head.size() < qsizetype(8 + length + 4)) return false;
    return QByteArrayView(head).sliced(8 + length).startsWith("MTrk");
}

// One MIDI file playing, with the synthesizer and the audio driver it needs; deletes itself
// when the file has played to its end.
class MidiPlayback : public QObject {
public:
    static bool start(const QString& file, QString* why) {
        auto playback = std::unique_ptr<MidiPlayback>(new MidiPlayback);
        if (!playback->open(file, why)) return false;
        playback.release();  // owns itself from here
        return true;
    }

    ~MidiPlayback() override {
        if (driver_) delete_fluid_audio_driver(driver_);
        if (player_) delete_fluid_player(player_);
        if (synth_) delete_fluid_synth(synth_);
        if (settings_) delete_fluid_settings(settings_);
    }

private:
    bool open(const QString& file, QString* why) {
        const auto fail = [why](const QString& text) {
            if (why) *why = text;
            return false;
        };
        const QByteArray path = QFile::encodeName(file);
        if (!LooksLikeMidi(file) || !fluid_is_midifile(path.constData()))
            return fail(tr("不是有效的 MIDI 文件"));
        settings_ = new_fluid_settings();
        synth_ = settings_ ? new_fluid_synth(settings_) : nullptr;
        if (!synth_) return fail(tr("无法启动 MIDI 合成器"));
        char* font = nullptr;
        if (fluid_settings_dupstr(settings_, "synth.default-soundfont", &font) == FLUID_OK &&
            font) {
            const bool loaded = fluid_synth_sfload(synth_, font, 1) != FLUID_FAILED;
            fluid_free(font);
            if (!loaded) return fail(tr("找不到 MIDI 音色库"));
        }
        if (fluid_synth_sfcount(synth_) == 0) return fail(tr("找不到 MIDI 音色库"));
        player_ = new_fluid_player(synth_);
        if (!player_ || fluid_player_add(player_, path.constData()) != FLUID_OK)
            return fail(tr("无法读取 MIDI 文件"));
        driver_ = new_fluid_audio_driver(settings_, synth_);
        if (!driver_) return fail(tr("没有可用的声音输出设备"));
        if (fluid_player_play(player_) != FLUID_OK) return fail(tr("无法播放 MIDI 文件"));
        auto* watch = new QTimer(this);
        QObject::connect(watch, &QTimer::timeout, this, [this] {
            if (fluid_player_get_status(player_) != FLUID_PLAYER_PLAYING) deleteLater();
        });
        watch->start(500);
        return true;
    }

    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
    fluid_player_t* player_ = nullptr;
    fluid_audio_driver_t* driver_ = nullptr;
};

class QtSoundPlayer final : public SoundPlayer {
public:
    bool play(const QString& file, QString* why) override {
        const auto fail = [why](const QString& text) {
            if (why) *why = text;
            return false;
        };
        const QFileInfo info(file);
        if (!info.isFile()) return fail(tr("文件不存在"));
        if (StartsWith(file, "MThd")) return MidiPlayback::start(file, why);
        if (!StartsWith(file, "RIFF") || !StartsWith(file, "WAVE", 8))
            return fail(tr("不是有效的声音文件（只能播放 .wav 和 .mid 文件）"));
        if (QMediaDevices::audioOutputs().isEmpty()) return fail(tr("没有可用的声音输出设备"));

        // The player and its output live until the sound has ended or failed.
        auto* player = new QMediaPlayer(QCoreApplication::instance());
        auto* output = new QAudioOutput(player);
        player->setAudioOutput(output);
        QObject::connect(
            player, &QMediaPlayer::mediaStatusChanged, player,
            [player](QMediaPlayer::MediaStatus status) {
                if (status == QMediaPlayer::EndOfMedia || status == QMediaPlayer::InvalidMedia)
                    player->deleteLater();
            });
        QObject::connect(player, &QMediaPlayer::errorOccurred, player,
                         [this, player, file](QMediaPlayer::Error, const QString& text) {
                             if (failed) failed(file, text);
                             player->deleteLater();
                         });
        player->setSource(QUrl::fromLocalFile(info.absoluteFilePath()));
        player->play();
        return true;
    }
};

}  // namespace

SoundPlayer& SoundPlayer::system() {
    static QtSoundPlayer player;
    return player;
}
