#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// One short H.264 clip made with ffmpeg for the whole test run.
struct CaptureTestClip
{
    QString path;
    QSize size;
    bool ok = false;

    static const CaptureTestClip &get();
    // A second clip of another picture size, for a second viewer.
    static const CaptureTestClip &other();
};

// Points QDir::tempPath() at a folder of the test's own.
class PrivateTempRoot
{
public:
    PrivateTempRoot();
    ~PrivateTempRoot();
    QString path() const { return m_root.path(); }
    QString privateFolder() const;
    // Every entry of the private capture folder (none when it does not exist).
    QStringList privateFiles() const;

private:
    QTemporaryDir m_root;
    QByteArray m_old;
};
