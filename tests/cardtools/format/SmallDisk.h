#pragma once

#include <QString>

// A small file system of its own (tmpfs) mounted on an empty folder for one test: a disk that fills
// up, or one made read-only. Unmounted when the object goes.
class SmallDisk
{
public:
    SmallDisk() = default;
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    // Mounts a file system of the given size (a mount option such as "1m") at path, made as needed.
    // False with the reason when that cannot be done here (not root).
    bool mount(const QString &path, const QString &size, QString *why);
    bool remountReadOnly(QString *why);
    // Fills it up with one file, so that the next write finds no room.
    bool fill();

private:
    QString m_path;
};
