#include "TRVTexts.h"

#include <QCoreApplication>
#include <QFile>
#include <QTranslator>

namespace {
QTranslator *translator = nullptr;
}

QString trText(const char *key)
{
    // Asked directly, the table answers an empty text for a missing id (qtTrId would answer the id).
    if (!translator || !key)
        return QString();
    return translator->translate(nullptr, key);
}

bool installTexts(const QString &language)
{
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
