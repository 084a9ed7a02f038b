#pragma once
// How a plug-in library file is checked and loaded so that the file checked is the file that runs.
//
// The folder is walked from "/" as written (win::OpenTrustedFolder): every folder on the way must be
// owned by root or this user and writable by neither group nor others, unless it is root's and sticky
// (as /tmp), and a link on the way must be root's or this user's in such a folder, its target walked
// the same way. The plug-in folder itself must be writable by neither group nor others. The file is then opened once (no link, no device or pipe) and its owner and mode checked on
// that descriptor: a regular file of root or this user, writable by neither group nor others. The
// library is mapped from that same descriptor (/proc/self/fd/N), never from its path again.
#include <QString>

#include <sys/types.h>

// The identity of an opened file: what makes two opens the same version of a file.
struct TPluginFileId
{
    dev_t Device = 0;
    ino_t Inode = 0;
    off_t Size = 0;
    qint64 ModifiedNs = 0;
    qint64 ChangedNs = 0;
    bool operator==(const TPluginFileId &Other) const = default;
};

// One opened library file. Move-only; closes its descriptor when it goes, unless the library mapped
// from it stays loaded (its /proc name then stays unique for the process).
class TPluginFile
{
public:
    TPluginFile() = default;
    ~TPluginFile();
    TPluginFile(TPluginFile &&Other) noexcept;
    TPluginFile &operator=(TPluginFile &&Other) noexcept;
    TPluginFile(const TPluginFile &) = delete;
    TPluginFile &operator=(const TPluginFile &) = delete;

    // Opens Path when its folders and the file pass the checks above; false otherwise.
    bool Open(const QString &Path);
    bool IsOpen() const { return m_fd >= 0; }
    const TPluginFileId &Id() const { return m_id; }

    // Maps the opened file; Keep leaves it mapped for the rest of the process. False when it is no
    // library this process can load.
    bool Load(bool Keep);
    // The address of Symbol in the loaded library; null when missing or not loaded.
    void *Resolve(const char *Symbol) const;
    // Unmaps a library loaded without Keep.
    void Unload();

private:
    void close();

    int m_fd = -1;
    void *m_handle = nullptr;
    bool m_keep = false;
    TPluginFileId m_id;
};

// True when Folder (an existing folder) and every folder above it pass the checks above; Why (when
// given) says what fails.
bool IsTrustedPluginFolder(const QString &Folder, QString *Why = nullptr);
