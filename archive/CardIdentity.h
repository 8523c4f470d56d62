#pragma once

#include <QString>

// The card a backup reads from: its volume name and serial (the file system's id) when the source
// folder is the root of a mounted volume; both empty for an ordinary folder.
struct CardIdentity
{
    QString volumeName;
    QString serial;
};

CardIdentity cardIdentityOf(const QString &sourceFolder);
