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

QPixmap imageNamed(const QString &name)
{
    if (name.isEmpty())
        return QPixmap();
    // Names may carry the type they were drawn in ("record_p.png", "blueProgress.tif").
    QString base = name;
    for (const char *ext : { ".png", ".tif", ".tiff", ".svg" }) {
        if (base.endsWith(QLatin1String(ext), Qt::CaseInsensitive)) {
            base.chop(int(qstrlen(ext)));
            break;
        }
    }
    for (const char *suffix : { ".png", ".svg" }) {
        const QString path = QStringLiteral(":/images/") + base + QLatin1String(suffix);
        if (QFile::exists(path))
            return QPixmap(path);
    }
    return QPixmap();
}

QString mapPagePath(const QString &name)
{
    return QStringLiteral(":/pages/") + name + QStringLiteral(".htm");
}
