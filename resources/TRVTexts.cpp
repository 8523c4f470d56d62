#include "TRVTexts.h"

#include <QCoreApplication>
#include <QFile>
#include <QTranslator>

QString trText(const char *key)
{
    const QString text = qtTrId(key);
    // qtTrId answers the id itself when the table has no entry.
    if (text == QLatin1String(key))
        return QString();
    return text;
}

bool installTexts(const QString &language)
{
    static QTranslator *translator = nullptr;
    auto *next = new QTranslator(QCoreApplication::instance());
    if (!next->load(QStringLiteral(":/i18n/InfoPlist_%1.qm").arg(language))) {
        delete next;
        return false;
    }
    if (translator) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    translator = next;
    QCoreApplication::installTranslator(translator);
    return true;
}

QPixmap imageNamed(const QString &name)
{
    if (name.isEmpty())
        return QPixmap();
    for (const char *suffix : { ".png", ".svg" }) {
        const QString path = QStringLiteral(":/images/") + name + QLatin1String(suffix);
        if (QFile::exists(path))
            return QPixmap(path);
    }
    return QPixmap();
}

QString mapPagePath(const QString &name)
{
    return QStringLiteral(":/pages/") + name + QStringLiteral(".htm");
}
