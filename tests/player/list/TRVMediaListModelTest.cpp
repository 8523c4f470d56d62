/*
 * Checks the table model that lists recordings: what its cells, headers and roles return, how one
 * list replaces another, and how damage flags and repaired copies are kept. Rows are made from
 * paths with TRVMedia::mediaWithPath, go in through setMedias and are read back through the cell
 * helper or headerData. No test creates the recordings it lists, so division, date and time have
 * to come from the text of the path. Expected texts and pictures come mainly from trText and
 * imageNamed, the lookups shared with the program.
 */
#include "TRVMediaListModel.h"
#include "ResourceImages.h"
#include "TRVTexts.h"

#include <QPixmap>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// One file name and what its row must show. An empty date or time means that the cell's text is
// empty, while the row itself is still listed.
struct RowCase
{
    const char *fileName;
    const char *divisionKey;
    const char *iconName;
    const char *date;
    const char *time;
};

// The first name splits into 2023-01-01 and 12:00:00. The cases also mix upper and lower case
// extensions, MP4 and AVI, and F and R endings. In the last one, month 13 and hour 99 cost the row
// its date and time, but not its division or icon.
const RowCase kRowCases[] = {
    { "alwa_20230101_120000_F.MP4", "media.always", "car_alwa", "2023-01-01", "12:00:00" },
    { "motion_20230215_080910_R.mp4", "media.motion", "car_motion", "2023-02-15", "08:09:10" },
    { "event_20221231_235959_F.avi", "media.event", "car_event", "2022-12-31", "23:59:59" },
    // An invalid date is listed without date and time.
    { "alwa_20231399_999999_F.mp4", "media.always", "car_alwa", "", "" },
};

// Passes row and column on unchecked. The reset test relies on this to ask for a row that is no
// longer there and get an invalid QVariant back.
QVariant cell(const TRVMediaListModel &model, int row, int column, int role = Qt::DisplayRole)
{
    return model.data(model.index(row, column), role);
}

} // namespace

TEST(TRVMediaListModel, RowsShowDivisionDateTimeAndFileName)
{
    QVector<TRVMediaPtr> medias;
    for (const RowCase &c : kRowCases)
        medias.append(TRVMedia::mediaWithPath(QStringLiteral("/card/DCIM/") + QLatin1String(c.fileName)));
    TRVMediaListModel model;
    model.setMedias(medias);
    // Stops the test on a mismatch, because the loop below uses the model's row number as an index
    // into kRowCases.
    ASSERT_EQ(model.rowCount(), int(std::size(kRowCases)));
    ASSERT_EQ(model.columnCount(), 4);

    for (int row = 0; row < model.rowCount(); ++row) {
        const RowCase &c = kRowCases[row];
        SCOPED_TRACE(c.fileName);
        // Without this, an empty text on both sides would satisfy the next comparison.
        EXPECT_FALSE(trText(c.divisionKey).isEmpty());
        EXPECT_EQ(cell(model, row, 0).toString(), trText(c.divisionKey));
        EXPECT_EQ(cell(model, row, 0, TRVMediaListModel::IconNameRole).toString(), QLatin1String(c.iconName));
        const QPixmap icon = cell(model, row, 0, Qt::DecorationRole).value<QPixmap>();
        // Two null pictures would compare equal below, so a missing icon has to be caught here.
        EXPECT_FALSE(icon.isNull());
        // QPixmap has no comparison operator; the pixels are compared as QImage.
        EXPECT_EQ(icon.toImage(), imageNamed(QLatin1String(c.iconName)).toImage());
        EXPECT_EQ(cell(model, row, 1).toString(), QLatin1String(c.date));
        EXPECT_EQ(cell(model, row, 2).toString(), QLatin1String(c.time));
        EXPECT_EQ(cell(model, row, 3).toString(), QLatin1String(c.fileName));
        // The date cell has to return no value at all for the decoration, not an empty pixmap.
        EXPECT_FALSE(cell(model, row, 1, Qt::DecorationRole).isValid());
    }
}

TEST(TRVMediaListModel, OtherDivisionHasUnknownTextAndNoIcon)
{
    // Numbers outside the known divisions, above or below, fall back to the unknown text instead
    // of failing.
    EXPECT_EQ(TRVMediaListModel::divisionText(3), trText("media.unknown"));
    EXPECT_EQ(TRVMediaListModel::divisionText(-1), trText("media.unknown"));
    EXPECT_TRUE(TRVMediaListModel::divisionIconName(3).isEmpty());
    // The empty icon name can be passed straight to imageNamed, which answers with a null pixmap.
    EXPECT_TRUE(imageNamed(TRVMediaListModel::divisionIconName(3)).isNull());
}

TEST(TRVMediaListModel, ColumnsHaveTitlesIdentifiersAndAlignment)
{
    // The position in this table is the column number, so the order of the entries is part of what
    // is checked. Identifiers are compared as literals, titles through their text key.
    const struct
    {
        const char *identifier;
        const char *titleKey;
        int alignment;
    } columns[] = {
        { "saveMode", "filelist.mode", Qt::AlignCenter },
        { "date", "filelist.date", Qt::AlignCenter },
        { "time", "filelist.time", Qt::AlignCenter },
        { "file", "filelist.file", Qt::AlignLeft | Qt::AlignVCenter },
    };
    TRVMediaListModel model;
    // One row is enough to read the cells' alignment, which has to match that of the header above
    // them.
    model.setMedias({ TRVMedia::mediaWithPath(QStringLiteral("/c/alwa_20230101_120000_F.mp4")) });
    for (int column = 0; column < 4; ++column) {
        SCOPED_TRACE(column);
        EXPECT_EQ(model.headerData(column, Qt::Horizontal).toString(), trText(columns[column].titleKey));
        EXPECT_EQ(model.headerData(column, Qt::Horizontal, TRVMediaListModel::IdentifierRole).toString(),
            QLatin1String(columns[column].identifier));
        EXPECT_EQ(model.headerData(column, Qt::Horizontal, Qt::TextAlignmentRole).toInt(),
            columns[column].alignment);
        EXPECT_EQ(cell(model, 0, column, Qt::TextAlignmentRole).toInt(), columns[column].alignment);
    }
}

TEST(TRVMediaListModel, ReloadReplacesAllRowsInOneReset)
{
    TRVMediaListModel model;
    // Connected before the first setMedias, so that both calls are counted: one reset for the two
    // rows, one for the empty list.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.setMedias({ TRVMedia::mediaWithPath(QStringLiteral("/c/alwa_20230101_120000_F.mp4")),
        TRVMedia::mediaWithPath(QStringLiteral("/c/alwa_20230101_120000_R.mp4")) });
    EXPECT_EQ(model.rowCount(), 2);
    model.setMedias({});
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(resets.count(), 2);
    EXPECT_FALSE(cell(model, 0, 3).isValid());
    EXPECT_EQ(model.mediaAtRow(0), nullptr);
}

TEST(TRVMediaListModel, DamagedRowHasItsOwnIconTooltipAndRepairedCopy)
{
    const QString damaged = QStringLiteral("/card/Normal/alwa_20230101_120000_F.MP4");
    TRVMediaListModel model;
    model.setMedias({ TRVMedia::mediaWithPath(damaged),
        TRVMedia::mediaWithPath(QStringLiteral("/card/Normal/alwa_20230101_120100_F.MP4")) });
    // Created after setMedias, so it counts only what setDamagedRows emits.
    QSignalSpy changed(&model, &TRVMediaListModel::dataChanged);
    model.setDamagedRows({ 0 });
    // Marking one row gives one notification, although the flag shows in all of its columns.
    EXPECT_EQ(changed.count(), 1);

    // The literal pins the wording itself; the loop below only proves that the tooltip uses this
    // key.
    EXPECT_EQ(trText("filelist.damaged"), QStringLiteral("Damaged: the recording was not closed"));
    // Tooltip and flag must answer in every column of row 0. Row 1 shows that the flag does not
    // spread to its neighbour.
    for (int column = 0; column < model.columnCount(); ++column) {
        EXPECT_EQ(cell(model, 0, column, Qt::ToolTipRole).toString(), trText("filelist.damaged"));
        EXPECT_TRUE(cell(model, 0, column, TRVMediaListModel::DamagedRole).toBool());
        EXPECT_FALSE(cell(model, 1, column, TRVMediaListModel::DamagedRole).toBool());
    }
    EXPECT_EQ(cell(model, 0, 0, TRVMediaListModel::IconNameRole).toString(), QStringLiteral("car_damaged"));
    const QPixmap icon = cell(model, 0, 0, Qt::DecorationRole).value<QPixmap>();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.toImage(), imageNamed(QStringLiteral("car_damaged")).toImage());
    // Makes sure the two names lead to different pictures; otherwise a damaged row could look like
    // a normal one and still pass.
    EXPECT_NE(icon.toImage(), imageNamed(QStringLiteral("car_alwa")).toImage());
    EXPECT_EQ(cell(model, 1, 0, TRVMediaListModel::IconNameRole).toString(), QStringLiteral("car_alwa"));

    // The copy is stored under the recording's path, not its row number. That is why it can be
    // found again after setMedias has built a new list with the same path.
    model.setRepairedCopy(
        damaged, QStringLiteral("/home/u/Videos/Repaired/alwa_20230101_120000_F_repaired.MP4"));
    EXPECT_EQ(
        model.repairedCopy(0), QStringLiteral("/home/u/Videos/Repaired/alwa_20230101_120000_F_repaired.MP4"));
    EXPECT_TRUE(model.repairedCopy(1).isEmpty());

    // A new list forgets the flags, not the copy already made.
    model.setMedias({ TRVMedia::mediaWithPath(damaged) });
    EXPECT_FALSE(cell(model, 0, 0, TRVMediaListModel::DamagedRole).toBool());
    EXPECT_FALSE(model.repairedCopy(0).isEmpty());
}
