/*
 * Checks that the helpers filling segmented controls and combo boxes replace what was there
 * before, keep the given order, and leave the control empty for an empty list.
 */
#include "ControlHelpers.h"
#include "SegmentedControl.h"

#include <QComboBox>

#include <gtest/gtest.h>

TEST(ControlHelpers, SegmentLabelsSetCountAndLabelsInOrder)
{
    SegmentedControl control;
    // Starting with two segments, one of them labelled, shows that the count grows to six and
    // "old" is overwritten.
    control.setSegmentCount(2);
    control.setLabel(QStringLiteral("old"), 0);
    const QStringList labels = { QStringLiteral("Off"), QStringLiteral("1"), QStringLiteral("2"),
        QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5") };
    setSegmentLabels(&control, labels);
    // Stops the test on a wrong count, before the loop asks for segments that do not exist.
    ASSERT_EQ(control.segmentCount(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(control.labelForSegment(i), labels.at(i));

    setSegmentLabels(&control, {});
    EXPECT_EQ(control.segmentCount(), 0);
}

TEST(ControlHelpers, ComboItemsReplaceTheOldOnes)
{
    QComboBox combo;
    // Three old items against two new ones: appending would give five, overwriting in place three.
    combo.addItems({ QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") });
    setComboItems(&combo, { QStringLiteral("10 sec"), QStringLiteral("30 sec") });
    ASSERT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.itemText(0), QStringLiteral("10 sec"));
    EXPECT_EQ(combo.itemText(1), QStringLiteral("30 sec"));

    setComboItems(&combo, {});
    EXPECT_EQ(combo.count(), 0);
}
