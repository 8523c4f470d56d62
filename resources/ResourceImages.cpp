/*
 * Finds a picture in the built-in resources by its bare name: one known image ending is dropped,
 * then PNG is tried before SVG, and an empty or unmatched name gives a null pixmap.
 */
#include "ResourceImages.h"

#include <QFile>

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
