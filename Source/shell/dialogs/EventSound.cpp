/*
 * Plays a wave file for a program event if the stored choice asks for one. PlayEventSound maps the
 * event to one of four pairs, reads them from the registry or falls back to the defaults, and
 * passes the sound index to PlaySoundIndex, which finds the file and gives it to the replaceable
 * player or to qtPlay. EncodeSoundItem and DecodeSoundItem mirror each other byte for byte and
 * must change together. A check that fails on the way just returns, with no message.
 */
#include "EventSound.h"

#include "SettingUT.h"

#include <QAudioDevice>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QMediaDevices>
#include <QPointer>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

namespace {

const QString SoundItemValue = QStringLiteral("SoundItem");
constexpr int WaitLimitMs = 10000;

bool qtHasOutputDevice() { return !QMediaDevices::audioOutputs().isEmpty(); }

void qtPlay(const QString &File, bool Wait)
{
    // One effect at a time, kept alive while it plays; a new sound replaces the one playing.
    static QPointer<QSoundEffect> effect;
    // The pointer is a QPointer because an effect that fails deletes itself below; it then reads
    // as null here instead of dangling.
    if (effect)
        effect->deleteLater();
    effect = new QSoundEffect;
    effect->setSource(QUrl::fromLocalFile(File));
    QSoundEffect *playing = effect;
    QObject::connect(playing, &QSoundEffect::statusChanged, playing, [playing] {
        if (playing->status() == QSoundEffect::Error)
            playing->deleteLater();
    });
    playing->play();
    if (!Wait)
        return;
    QEventLoop loop;
    // The wait ends when playing stops, when the effect is destroyed or when the limit runs out.
    // The limit covers a sound that reports neither.
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(playing, &QSoundEffect::playingChanged, &loop, [&loop, playing] {
        if (!playing->isPlaying())
            loop.quit();
    });
    QObject::connect(playing, &QObject::destroyed, &loop, &QEventLoop::quit);
    limit.start(WaitLimitMs);
    // Timers and other events still run during the wait, but keys and clicks are held back, so the
    // user cannot start another action in the middle of the caller's.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

TSoundItem DefaultSoundItem() { return {TSoundPair{1, 0}, TSoundPair{1, 4}, TSoundPair{1, 1}, TSoundPair{1, 7}}; }

// The position in this list is the number kept in the registry, and SoundNames runs parallel to
// it. Inserting or reordering entries would change what stored choices mean.
const QStringList &SoundFiles()
{
    static const QStringList files{QStringLiteral("Normal_Startup.wav"),  QStringLiteral("Normal_CashReg.wav"),
                                   QStringLiteral("Normal_Reminder.wav"), QStringLiteral("Normal_WinSwitch.wav"),
                                   QStringLiteral("Normal_ShutDown.wav"), QStringLiteral("Cool_Startup.wav"),
                                   QStringLiteral("Cool_CashReg.wav"),    QStringLiteral("Cool_Reminder.wav"),
                                   QStringLiteral("Cool_WinSwitch.wav"),  QStringLiteral("Cool_ShutDown.wav")};
    return files;
}

const QStringList &SoundNames()
{
    static const QStringList names{QStringLiteral("开始"), QStringLiteral("自动提款机"), QStringLiteral("波浪"),
                                   QStringLiteral("打字"), QStringLiteral("关闭"),       QStringLiteral("散步"),
                                   QStringLiteral("照相机"), QStringLiteral("啊喔!"),    QStringLiteral("扔东西"),
                                   QStringLiteral("钢琴")};
    return names;
}

// Lowest byte first: the pair (1, 7) becomes 0100000007000000, and four such pairs make the 64
// digits.
QString EncodeSoundItem(const TSoundItem &Item)
{
    QByteArray bytes;
    for (const TSoundPair &pair : Item)
        for (const qint32 v : {pair.On, pair.Sound})
            for (int b = 0; b < 4; ++b)
                bytes.append(char((quint32(v) >> (8 * b)) & 0xFF));
    return QString::fromLatin1(bytes.toHex().toUpper());
}

bool DecodeSoundItem(const QString &Text, TSoundItem &Item)
{
    if (Text.size() != 64)
        return false;
    // Checked first because fromHex skips characters that are not digits; the result would be
    // shorter than 32 bytes and word() would read past its end.
    for (const QChar c : Text)
        if (!isxdigit(c.toLatin1()))
            return false;
    const QByteArray bytes = QByteArray::fromHex(Text.toLatin1());
    const auto word = [&bytes](int At) {
        quint32 v = 0;
        // Without the step through quint8, a byte of 0x80 or more could be sign-extended and fill
        // the higher bytes with ones.
        for (int b = 0; b < 4; ++b)
            v |= quint32(quint8(bytes.at(At + b))) << (8 * b);
        return qint32(v);
    };
    // Item is written only after both checks, so refused text leaves it unchanged.
    for (int i = 0; i < 4; ++i)
        Item[size_t(i)] = TSoundPair{word(i * 8), word(i * 8 + 4)};
    return true;
}

bool ReadSoundItem(TSoundItem &Item)
{
    if (!Settings || !Settings->Registry() || !Settings->Registry()->ValueExists(SoundItemValue))
        return false;
    return DecodeSoundItem(Settings->Registry()->ReadString(SoundItemValue), Item);
}

bool WriteSoundItem(const TSoundItem &Item)
{
    if (!Settings || Settings->ReadOnly() || !Settings->Registry())
        return false;
    return Settings->Registry()->WriteString(SoundItemValue, EncodeSoundItem(Item));
}

TSoundPlayer &SoundPlayer()
{
    static TSoundPlayer player;
    return player;
}

void PlaySoundIndex(int Index, bool Wait)
{
    if (!Settings || Index < 0 || Index >= SoundFiles().size())
        return;
    // No separator is added, so GetSoundPath has to end in one.
    const QString file = Settings->GetSoundPath() + SoundFiles().at(Index);
    if (!QFileInfo(file).isFile())
        return;
    const TSoundPlayer &player = SoundPlayer();
    if (player.Play)
        player.Play(file, Wait);
    else
        qtPlay(file, Wait);
}

void PlayEventSound(int Event)
{
    int pairIndex = -1;
    // Event numbers and pair positions differ: exit is event 4 but pair 1. Event 1 takes pair 2,
    // by default (1, 1), which plays Normal_CashReg.wav.
    switch (Event) {
    case 0: pairIndex = 0; break;
    case 4: pairIndex = 1; break;
    case 1: pairIndex = 2; break;
    case 2: pairIndex = 3; break;
    default: return;
    }
    // 1.
    const TSoundPlayer &player = SoundPlayer();
    // Comes first, so that without an output device the registry is neither read nor written.
    if (!(player.HasOutputDevice ? player.HasOutputDevice() : qtHasOutputDevice()))
        return;
    // 2.
    TSoundItem item = DefaultSoundItem();
    if (!ReadSoundItem(item)) {
        item = DefaultSoundItem();
        // The result is ignored: with read-only settings nothing is stored, but the default still
        // plays.
        WriteSoundItem(item);
    }
    // 3. and 4.
    const TSoundPair pair = item[size_t(pairIndex)];
    // DecodeSoundItem accepts any 32-bit numbers, so the range is checked here. On must be exactly
    // 1; other non-zero values are silent too.
    if (pair.On != 1 || pair.Sound < 0 || pair.Sound > 9)
        return;
    PlaySoundIndex(pair.Sound, false);
}
