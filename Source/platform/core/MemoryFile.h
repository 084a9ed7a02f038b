#pragma once
// A file in memory of this process's own, for a library that only writes by name (the PDF printer,
// the spreadsheet writer): its name is this process's descriptor of the file, so no folder holds a
// name of it and nobody else can swap that name for a link. What was written is then taken as bytes
// and goes to its place through the whole-file writer.
#include <QByteArray>
#include <QString>

class TMemoryFile
{
public:
    TMemoryFile();
    ~TMemoryFile();
    TMemoryFile(const TMemoryFile &) = delete;
    TMemoryFile &operator=(const TMemoryFile &) = delete;

    bool isValid() const { return m_fd >= 0; }
    // The name to give the library ("/proc/self/fd/N"); empty when the file could not be made.
    QString path() const;
    // Everything written so far; empty when nothing was, or it could not be read.
    QByteArray contents() const;

private:
    int m_fd = -1;
};
