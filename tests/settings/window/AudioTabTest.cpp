/*
 * Checks how the tab shows and stores the language, the two sound levels and the hourly alarm.
 * Language cells write into the record as soon as they are clicked, so the record has to outlive
 * the clicks; the levels and the alarm are checked after populate. Controls are looked up by
 * object names that match the record's field names.
 */
#include "RadioButtonMatrix.h"
#include "TRVSettingForAudioViewController.h"
#include "TRVTexts.h"
#include "TabTestSupport.h"

#include <QCheckBox>

using namespace tabtest;

TEST(AudioTab, LanguageSevenIsFoundByIndexInAnyMatrixShape)
{
    const struct
    {
        // A cell's index is row * columns + column, so language 7 is 3 * 2 + 1 in the first shape
        // and 1 * 4 + 3 in the second.
        int rows, columns, row, column;
    } cases[] = { { 6, 2, 3, 1 }, { 3, 4, 1, 3 } };
    for (const auto &c : cases) {
        _FILEDATA record = defaultRecord();
        record.Language = 7;
        TRVSettingForAudioViewController tab;
        auto *matrix = control<RadioButtonMatrix>(&tab, "Language");
        // The shape is set before setFileData, so the selection has to be worked out with the new
        // column count.
        matrix->setRows(c.rows);
        matrix->setColumns(c.columns);
        tab.setFileData(&record);
        tab.show();
        EXPECT_EQ(matrix->selectedRow(), c.row);
        EXPECT_EQ(matrix->selectedColumn(), c.column);
        QAbstractButton *thai = matrix->cellAt(c.row, c.column);
        ASSERT_NE(thai, nullptr);
        EXPECT_EQ(thai->text(), trText("Thai"));

        // A click reaches the record at once, without populate.
        clickIndicator(matrix->cellAt(0, 1));
        EXPECT_EQ(record.Language, 1u);
        clickIndicator(thai);
        EXPECT_EQ(record.Language, 7u);
        // The clicks have already stored the language, and populate must leave that value as it
        // is.
        ASSERT_TRUE(tab.populate());
        EXPECT_EQ(record.Language, 7u);
    }
}

TEST(AudioTab, TheTwelveLanguagesAreTitledInCellOrder)
{
    TRVSettingForAudioViewController tab;
    auto *matrix = control<RadioButtonMatrix>(&tab, "Language");
    // The matrix may hold more cells than there are languages; the loop checks just the first
    // twelve.
    ASSERT_GE(matrix->cellCount(), 12);
    const QStringList titles = TRVSettingForAudioViewController::languageTitles();
    ASSERT_EQ(titles.size(), 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(matrix->cellAtIndex(i)->text(), titles.at(i));
    EXPECT_EQ(titles.at(0), trText("Korean"));
    EXPECT_EQ(titles.at(11), trText("Arabic"));
    EXPECT_EQ(matrix->cellAtIndex(0)->font().pointSize(), 12);
}

TEST(AudioTab, LevelsAndHourlyAlarmAreShownAndStored)
{
    _FILEDATA record = defaultRecord();
    record.aud_input_vol = 0;
    // Any non-zero flag counts as on: 5 shows a ticked box and comes back from populate as 1.
    record.alarm_ontime_flag = 5;
    TRVSettingForAudioViewController tab;
    tab.setFileData(&record);
    tab.show();
    auto *mic = control<SegmentedControl>(&tab, "aud_input_vol");
    auto *speaker = control<SegmentedControl>(&tab, "aud_output_vol");
    ASSERT_EQ(mic->segmentCount(), 4);
    EXPECT_EQ(mic->labelForSegment(mic->selectedSegment()), trText("unuse"));
    EXPECT_EQ(mic->labelForSegment(1), QStringLiteral("1(%1)").arg(trText("setting.aux.volume_low")));
    EXPECT_EQ(mic->labelForSegment(3), QStringLiteral("3(%1)").arg(trText("setting.aux.volume_up")));
    // The speaker level was not changed above, so this is the default record's value.
    EXPECT_EQ(speaker->selectedSegment(), 2);
    EXPECT_TRUE(control<QCheckBox>(&tab, "alarm_ontime_flag")->isChecked());

    clickSegment(mic, 3);
    clickSegment(speaker, 0);
    EXPECT_TRUE(tab.validateUserInput().isNull());
    ASSERT_TRUE(tab.populate());
    EXPECT_EQ(record.aud_input_vol, 3u);
    EXPECT_EQ(record.aud_output_vol, 0u);
    EXPECT_EQ(record.alarm_ontime_flag, 1u);

    clickIndicator(control<QCheckBox>(&tab, "alarm_ontime_flag"));
    ASSERT_TRUE(tab.populate());
    EXPECT_EQ(record.alarm_ontime_flag, 0u);
}

TEST(AudioTab, ALanguageBeyondTheCellsIsKeptUntilChosen)
{
    _FILEDATA record = defaultRecord();
    // Twelve titles take indexes 0 to 11, so 12 is the first value without a titled cell.
    record.Language = 12;
    TRVSettingForAudioViewController tab;
    tab.setFileData(&record);
    auto *matrix = control<RadioButtonMatrix>(&tab, "Language");
    EXPECT_EQ(matrix->selectedRow(), -1);
    // With nothing selected, populate must keep the stored number and not write -1 or 0 over it.
    ASSERT_TRUE(tab.populate());
    EXPECT_EQ(record.Language, 12u);
}

TEST(AudioTabWithoutRecord, PopulateStoresNothing)
{
    TRVSettingForAudioViewController tab;
    EXPECT_FALSE(tab.populate());
}
