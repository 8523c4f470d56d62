/*
 * Keeps the library folder in the program's default QSettings, and builds a suggestion that is
 * returned but not stored.
 */
#include "LibrarySettings.h"

#include "TRVTexts.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

QString libraryFolderSetting()
{
    return QSettings().value(QLatin1String(kLibraryFolderKey)).toString();
}

void setLibraryFolderSetting(const QString &folder)
{
    QSettings().setValue(QLatin1String(kLibraryFolderKey), folder);
}

QString suggestedLibraryFolder()
{
    QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    // Qt returns an empty text when it finds no such location.
    if (videos.isEmpty())
        videos = QDir::homePath();
    return videos + QLatin1Char('/') + trText("archive.library_name");
}
