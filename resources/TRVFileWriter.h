#pragma once

#include <QByteArray>
#include <QString>

// Writes a file so that a failure at any step leaves the previous file whole: the data goes to a
// temporary file in the same folder, is flushed to the device, and only then renamed over the
// target. A symbolic link is followed and its target replaced; anything other than a regular file
// (a FIFO, a device) is refused, and so is a file marked read-only unless that is overridden.
//
// A card filled by loop recording has no room for a second copy. When the old file is there, its
// bytes are then kept in a private folder, the new bytes are written over the old ones in place and
// read back, and the old bytes are put back on any failure. The same is done when a new copy could
// not carry the old file's owner, group and mode. The system calls are virtual so that tests can
// make one of them fail.
class TRVFileWriter
{
public:
    virtual ~TRVFileWriter() = default;

    // Replaces the file at path with data. False on any failure; errorString() then says why.
    bool replaceFile(const QString &path, const QByteArray &data);
    QString errorString() const { return m_error; }
    // The last failure was a target that is not a regular file (bad input, not a fault of the disk).
    bool refusedTarget() const { return m_refused; }
    // The last failure was a file without write permission, refused before anything was written.
    bool refusedReadOnly() const { return m_readOnly; }
    // The last write went over the old bytes in place (the file keeps its inode).
    bool wroteInPlace() const { return m_inPlace; }
    // Where the old bytes stay when an in-place write failed and they could not be put back.
    QString keptCopy() const { return m_keptCopy; }

    // Writes a file marked read-only all the same; its mode stays as it was.
    void setOverwriteReadOnly(bool overwrite) { m_overwriteReadOnly = overwrite; }
    // The private folder for old bytes during an in-place write (created with mode 0700).
    void setKeepFolder(const QString &folder) { m_keepFolder = folder; }
    // "kept-files" in the user's data folder.
    static QString defaultKeepFolder();

protected:
    // Thin layers over the system calls, with their conventions (-1 and errno on failure).
    virtual long writeSome(int fd, const char *data, unsigned long size);
    virtual int flushToDevice(int fd);
    virtual int closeFile(int fd);
    virtual int renameFile(const char *from, const char *to);

private:
    bool writeAll(int fd, const QByteArray &data);
    bool resolveTarget(const QString &path, QByteArray *target);
    bool checkWritable(const QByteArray &target);
    bool writeInPlace(const QByteArray &target, const QByteArray &data, const QString &why);
    bool overwrite(const QByteArray &target, const QByteArray &data, QString *reason);
    bool fail(const QString &step, int error, const QString &reason = QString());

    QString m_error;
    QString m_keptCopy;
    QString m_keepFolder;
    bool m_refused = false;
    bool m_readOnly = false;
    bool m_inPlace = false;
    bool m_overwriteReadOnly = false;
};

// A new folder of the user's alone (mode 0700) inside parent, itself made private when needed, named
// uniquely so that runs never share one; empty when it cannot be made.
QString makePrivateRunFolder(const QString &parent);
