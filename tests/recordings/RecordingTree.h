#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Real folders and empty files for the scan tests.
namespace recordingtree {

// Creates folder (and its parents) and an empty file for each name in it.
void createFiles(const QString &folder, const QStringList &names);

// Names "alwa_20230101_hhmiss_F.MP4" for count recordings starting at the given second of the day.
QStringList alwaysNames(int count, int firstSecond = 0);

// Creates an empty file whose path is given as raw bytes (for names that are not valid UTF-8).
bool createRawFile(const QByteArray &path);

} // namespace recordingtree
