#pragma once

#include <QString>

// User-visible texts are looked up by key ("msg.saved") in the InfoPlist table.
// A key that is not in the table gives an empty text.
QString trText(const char *key);

// Loads the compiled InfoPlist table for the given language ("en", "ko") into the application.
// Returns false when the table is missing.
bool installTexts(const QString &language = QStringLiteral("en"));
