#pragma once

#include <QString>
#include <QPixmap>

// User-visible texts are looked up by key ("msg.saved") in the InfoPlist table.
// A key that is not in the table gives an empty text.
QString trText(const char *key);

// Loads the compiled InfoPlist table for the given language ("en", "ko") into the application.
// Returns false when the table is missing.
bool installTexts(const QString &language = QStringLiteral("en"));

// Image by name from the resources (":/images/NAME", PNG or SVG); a null pixmap when missing.
QPixmap imageNamed(const QString &name);

// Resource path of a map page by base name ("map2_eng"), extension "htm".
QString mapPagePath(const QString &name);
