#pragma once

#include <QString>

// The library folder is a program setting, asked once.
inline constexpr char kLibraryFolderKey[] = "archive/libraryFolder";

// Empty until the user has chosen one.
QString libraryFolderSetting();
void setLibraryFolderSetting(const QString &folder);
// The user's Videos folder + "Torva Library".
QString suggestedLibraryFolder();
