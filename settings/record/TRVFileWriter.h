#pragma once

#include <QByteArray>
#include <QString>

// Writes a file so that a failure at any step leaves the previous file whole: the data goes to a
// temporary file in the same folder, is flushed to the device, and only then renamed over the
// target. A symbolic link is followed and its target replaced; anything other than a regular file
// (a FIFO, a device) is refused. The system calls are virtual so that tests can make one of them fail.
class TRVFileWriter
{
public:
    virtual ~TRVFileWriter() = default;

    // Replaces the file at path with data. False on any failure; errorString() then says why.
    bool replaceFile(const QString &path, const QByteArray &data);
    QString errorString() const { return m_error; }
    // The last failure was a target that is not a regular file (bad input, not a fault of the disk).
    bool refusedTarget() const { return m_refused; }

protected:
    // Thin layers over the system calls, with their conventions (-1 and errno on failure).
    virtual long writeSome(int fd, const char *data, unsigned long size);
    virtual int flushToDevice(int fd);
    virtual int closeFile(int fd);
    virtual int renameFile(const char *from, const char *to);

private:
    bool writeAll(int fd, const QByteArray &data);
    bool resolveTarget(const QString &path, QByteArray *target);
    bool fail(const QString &step, int error, const QString &reason = QString());

    QString m_error;
    bool m_refused = false;
};
