#pragma once

#include <QString>

// The interface language is fixed when the application is built: "auto" (follow the system's
// languages), "ko" or "en".
#ifndef TORVA_INTERFACE_LANGUAGE
#define TORVA_INTERFACE_LANGUAGE "en"
#endif

inline QString interfaceLanguage()
{
    return QStringLiteral(TORVA_INTERFACE_LANGUAGE);
}
