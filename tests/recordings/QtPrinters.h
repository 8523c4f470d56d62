/*
 * Lets GoogleTest, which finds PrintTo by argument type, print Qt strings and lists as quoted
 * UTF-8.
 */
#pragma once

#include <QString>
#include <QStringList>

#include <ostream>

// Readable Qt values in test failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList &texts, std::ostream *os)
{
    *os << '{';
    // An empty list gives "{ }".
    for (const QString &text : texts)
        *os << ' ' << '"' << text.toStdString() << '"';
    *os << " }";
}
