// Every image listed in IMAGES.md is in the resources, loads as a pixmap and has its listed size.
#include "ResourceImages.h"
#include "TRVTexts.h"
#include "TestSupport.h"

#include <QFile>
#include <QRegularExpression>
#include <QSvgRenderer>

#include <gtest/gtest.h>

namespace {

// One parsed row. The name carries no folder or extension, since the tests add ":/images/" and
// ".svg" themselves.
struct Listed
{
    QString name;
    QSize size;
};

// Rows are matched one line at a time, and lines of another shape, such as a heading, are skipped.
// "| icon_a | toolbar | 24 × 32 |" gives the name icon_a and a size of 24 by 32. A list that
// cannot be opened gives an empty result.
QList<Listed> listedImages()
{
    QList<Listed> images;
    QFile file(testsupport::sourceDir() + QStringLiteral("/resources/images/IMAGES.md"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return images;
    // | name | where | W × H |
    static const QRegularExpression row(
        QStringLiteral("^\\|\\s*([A-Za-z0-9_-]+)\\s*\\|.*\\|\\s*(\\d+)\\s*(?:×|x)\\s*(\\d+)\\s*\\|\\s*$"));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QRegularExpressionMatch m = row.match(line);
        if (m.hasMatch())
            images.append({ m.captured(1), QSize(m.captured(2).toInt(), m.captured(3).toInt()) });
    }
    return images;
}

} // namespace

TEST(Images, EveryListedImageLoadsAtItsSize)
{
    const QList<Listed> images = listedImages();
    // Without this stop, an unreadable list would leave the loop nothing to check and the test
    // would pass.
    ASSERT_FALSE(images.isEmpty()) << "IMAGES.md lists no image";
    for (const Listed &image : images) {
        const std::string name = image.name.toStdString();
        const QString svgPath = QStringLiteral(":/images/") + image.name + QStringLiteral(".svg");
        // An image without an .svg resource skips this check and is judged by its pixmap alone.
        if (QFile::exists(svgPath)) {
            QSvgRenderer renderer(svgPath);
            EXPECT_TRUE(renderer.isValid()) << name << ".svg is not valid SVG";
        }
        const QPixmap pixmap = imageNamed(image.name);
        ASSERT_FALSE(pixmap.isNull()) << name << " does not load";
        EXPECT_EQ(pixmap.size(), image.size) << name;
    }
}

TEST(Images, ButtonsHaveRolloverAndPressedVariants)
{
    // An image button takes its name minus the last two characters plus "_f" and "_p".
    for (const Listed &image : listedImages()) {
        if (!image.name.endsWith(QLatin1String("_n")) || !image.name.startsWith(QLatin1String("icon_")))
            continue;
        // "icon_play_n" becomes "icon_play", so the loop below asks for "icon_play_f" and
        // "icon_play_p".
        const QString stem = image.name.chopped(2);
        for (const char *suffix : { "_f", "_p" }) {
            const QPixmap variant = imageNamed(stem + QLatin1String(suffix));
            EXPECT_FALSE(variant.isNull()) << stem.toStdString() << suffix;
            // The variant is measured against the normal image as loaded, so it needs no row of
            // its own in the list.
            EXPECT_EQ(variant.size(), imageNamed(image.name).size()) << stem.toStdString() << suffix;
        }
    }
}

TEST(Images, MissingNameGivesNoImage)
{
    EXPECT_TRUE(imageNamed(QStringLiteral("icon_play_x")).isNull());
    EXPECT_TRUE(imageNamed(QString()).isNull());
}
