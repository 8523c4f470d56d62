#pragma once

#include "AppSettingsKeys.h"

#include <QFile>
#include <QLocale>
#include <QSettings>
#include <QString>
#include <QStringList>

// The interface language is fixed when the application is built: "auto" (follow the system's
// languages), "ko" or "en".
#ifndef TORVA_INTERFACE_LANGUAGE
#define TORVA_INTERFACE_LANGUAGE "en"
#endif

inline QString interfaceLanguage()
{
    return QStringLiteral(TORVA_INTERFACE_LANGUAGE);
}

// True when the application carries a texts table for the language ("en", "ko").
inline bool hasTextsTable(const QString &language)
{
    return !language.isEmpty() && QFile::exists(QStringLiteral(":/i18n/InfoPlist_%1.qm").arg(language));
}

// The languages the user prefers, best first: the stored "AppleLanguages" list when there is one,
// else the system's UI languages.
inline QStringList preferredLanguages()
{
    const QSettings settings;
    const QLatin1String key(AppSettingsKeys::AppleLanguages);
    if (settings.contains(key))
        return settings.value(key).toStringList();
    return QLocale::system().uiLanguages();
}

// The language whose texts the application shows. A fixed interface language is used as it is;
// "auto" takes the first preferred language that has a table, matched whole ("pt_BR") or by its
// language alone ("ko-KR" has "ko"); English when none has one.
inline QString textsLanguage(const QString &interface, const QStringList &preferred)
{
    const QString english = QStringLiteral("en");
    if (interface != QLatin1String("auto"))
        return hasTextsTable(interface) ? interface : english;
    for (QString language : preferred) {
        language.replace(QLatin1Char('-'), QLatin1Char('_'));
        const QString base = language.section(QLatin1Char('_'), 0, 0).toLower();
        for (const QString &candidate : { language, base }) {
            if (hasTextsTable(candidate))
                return candidate;
        }
    }
    return english;
}
