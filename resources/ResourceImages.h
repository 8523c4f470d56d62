#pragma once

#include <QPixmap>
#include <QString>

// Image by name from the resources (":/images/NAME", PNG or SVG); a null pixmap when missing.
QPixmap imageNamed(const QString &name);
