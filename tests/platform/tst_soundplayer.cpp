// The desktop's sound player: what it refuses at once, and — where the machine has a sound
// output — that a wave and a MIDI file really start playing.

#include "platform/SoundPlayer.h"

#include <QApplication>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cmath>

namespace {

// Half a second of a 440 Hz tone, 16-bit mono PCM.
QByteArray ToneWave() {
    // 22050 samples per second for half a second gives 11025 samples, which is 22050 bytes of
    // data; the amplitude of 8000 stays well inside the 16-bit range.
    const int rate = 22050, samples = rate / 2;
    QByteArray data;
    for (int i = 0; i < samples; ++i) {
        const qint16 v = qint16(8000 * std::sin(2 * M_PI * 440 * i / rate));
        // Each sample is stored low byte first, the byte order WAV uses.
        data.append(char(v & 0xff)).append(char((v >> 8) & 0xff));
    }
    QByteArray wav = "RIFF";
    const auto u32 = [&wav](quint32 v) { wav.append(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&wav](quint16 v) { wav.append(reinterpret_cast<const char*>(&v), 2); };
    // The RIFF size counts everything after this field, which is 36 header bytes plus the data:
    // here 36 + 22050 = 22086.
    u32(quint32(36 + data.size()));
    wav += "WAVEfmt ";
    // This is a fmt chunk of 16 bytes holding PCM format 1, one channel, the rate, bytes per
    // second (rate × 2 for 16-bit mono), a block size of 2 and 16 bits per sample.
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    wav += "data";
    u32(quint32(data.size()));
    return wav + data;
}

// One note, a quarter of a second long.
QByteArray NoteMidi() {
    const QByteArray track = QByteArray::fromHex(
        "00903C64"
        "8360803C00"
        "00FF2F00");
    QByteArray midi = QByteArray::fromHex("4D54686400000006000000010060");
    midi += "MTrk";
    // MIDI chunk lengths are big-endian; the track here is 4 + 5 + 4 = 13 bytes.
    const quint32 size = qToBigEndian(quint32(track.size()));
    midi.append(reinterpret_cast<const char*>(&size), 4);
    return midi + track;
}

bool Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // Returns true only when the file opened and every byte was written.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

}  // namespace

class TestSoundPlayer : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void refusedAtOnce_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");  // "-": no such file
        QTest::addColumn<QString>("why");
        QTest::newRow("missing") << "none.wav" << QByteArray("-") << "文件不存在";
        QTest::newRow("text named .wav") << "text.wav" << QByteArray("hello")
                                         << "不是有效的声音文件（只能播放 .wav 和 .mid 文件）";
        QTest::newRow("damaged MIDI")
            << "bad.mid" << QByteArray("MThd\0\0", 6) << "不是有效的 MIDI 文件";
    }

    void refusedAtOnce() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, why);
        const QString path = dir.filePath(name);
        // A "-" row writes nothing, so play is given a path that does not exist.
        if (content != "-") QVERIFY(Write(path, content));
        QString reason;
        // These refusals come back from play itself, with the reason filled in, before anything is
        // played.
        QVERIFY(!SoundPlayer::system().play(path, &reason));
        QCOMPARE(reason, why);
    }

    void plays_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("wave") << "tone.wav" << ToneWave();
        QTest::newRow("MIDI") << "note.mid" << NoteMidi();
    }

    void plays() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        // Without an output device playback cannot start, so the rows are skipped rather than
        // failed.
        if (QMediaDevices::audioOutputs().isEmpty())
            QSKIP("no sound output on this machine (run under a PulseAudio null sink to hear it)");
        const QString path = dir.filePath(name);
        QVERIFY(Write(path, content));
        QString failure;
        // Errors that occur after play has returned arrive through failed, not through reason.
        SoundPlayer::system().failed = [&failure](const QString&, const QString& why) {
            failure = why;
        };
        QString reason;
        QVERIFY2(SoundPlayer::system().play(path, &reason), qPrintable(reason));
        // Waiting 1.5 s outlasts both the half-second tone and the short note, so a late failure
        // has time to arrive.
        QTest::qWait(1500);
        // The callback refers to the local failure, which ends with this function, so it is
        // cleared here.
        SoundPlayer::system().failed = {};
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
};

QTEST_MAIN(TestSoundPlayer)
#include "tst_soundplayer.moc"
