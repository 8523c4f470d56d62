#pragma once

#include <QString>

// True when the text is absent (null) or has no characters.
bool isEmptyString(const QString &text);
