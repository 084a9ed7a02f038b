#pragma once
// The event sounds: the sound chosen for each of four events, kept as the registry value SoundItem of
// the current user's product key (four pairs of 32-bit integers, on and sound index, for start-up,
// exit, income or expense recorded and reminder; stored as 64 hexadecimal digits of the 32 bytes in
// little-endian order), and the ten sound files of the installation's Sound folder.
//
// Sounds never block and never complain: no output device, an event switched off, a bad index or a
// missing file all mean silence.
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

struct TSoundPair
{
    qint32 On = 0;    // 1: the event sounds
    qint32 Sound = 0; // index into SoundFiles()
    bool operator==(const TSoundPair &) const = default;
};
using TSoundItem = std::array<TSoundPair, 4>;

// (1, 0), (1, 4), (1, 1), (1, 7).
TSoundItem DefaultSoundItem();
// The file names of the ten sounds and the names the settings dialog shows.
const QStringList &SoundFiles();
const QStringList &SoundNames();

// The stored value: 64 hexadecimal digits <-> the four pairs (false: not that form).
QString EncodeSoundItem(const TSoundItem &Item);
bool DecodeSoundItem(const QString &Text, TSoundItem &Item);
// The registry value of the open settings: false when it is missing or unreadable.
bool ReadSoundItem(TSoundItem &Item);
bool WriteSoundItem(const TSoundItem &Item);

// How sounds reach the speaker; tests put a recorder in its place.
struct TSoundPlayer
{
    // Whether the computer has a sound output device.
    std::function<bool()> HasOutputDevice;
    // Plays the wave file; Wait: returns once it has ended (or after a time-out).
    std::function<void(const QString &File, bool Wait)> Play;
};
// The player in use (an empty member falls back to Qt Multimedia).
TSoundPlayer &SoundPlayer();

// Plays the sound of Event: 0 start-up, 1 income or expense recorded, 2 reminder, 4 exit; any other
// value plays nothing. Writes the default SoundItem when none (or an unreadable one) is stored.
void PlayEventSound(int Event);
// Plays sound Index (0-9) of the Sound folder and waits for its end, when the file exists.
void PlaySoundIndex(int Index, bool Wait);
