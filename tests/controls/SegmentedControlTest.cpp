/*
 * Checks a row of buttons of which at most one is selected. Clicks and setSelectedSegment() act on
 * the same selection, and each real change gives one signal with the new index, -1 meaning none.
 */
#include "SegmentedControl.h"

#include <QAbstractButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

TEST(SegmentedControl, ClicksAndSetterSelectAndSignalOnlyOnChange)
{
    SegmentedControl control;
    control.setSegmentCount(3);
    control.setLabel(QStringLiteral("Off"), 0);
    control.setLabel(QStringLiteral("Low"), 1);
    control.setLabel(QStringLiteral("High"), 2);
    control.resize(300, 30);
    control.show();
    ASSERT_EQ(control.segmentCount(), 3);
    EXPECT_EQ(control.labelForSegment(2), QStringLiteral("High"));
    // An index without a segment gives an empty label.
    EXPECT_EQ(control.labelForSegment(5), QString());
    EXPECT_EQ(control.selectedSegment(), -1);

    QSignalSpy spy(&control, &SegmentedControl::selectedSegmentChanged);
    QAbstractButton *low = control.buttonForSegment(1);
    QTest::mouseClick(low, Qt::LeftButton);
    EXPECT_EQ(control.selectedSegment(), 1);
    EXPECT_TRUE(low->isChecked());
    // A plain checkable button would switch itself off on the second click; here the segment has
    // to stay checked.
    QTest::mouseClick(low, Qt::LeftButton); // same segment again: no change
    EXPECT_TRUE(low->isChecked());
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 1);

    control.setSelectedSegment(2);
    // The repeated call is silent, so the count goes from 1 to 2 and not to 3.
    control.setSelectedSegment(2);
    ASSERT_EQ(spy.size(), 2);
    EXPECT_TRUE(control.buttonForSegment(2)->isChecked());
    EXPECT_FALSE(low->isChecked());

    control.setSelectedSegment(-1);
    EXPECT_EQ(control.selectedSegment(), -1);
    EXPECT_EQ(spy.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(control.buttonForSegment(i)->isChecked());

    control.setSelectedSegment(7); // out of range is "none", already none
    EXPECT_EQ(spy.size(), 3);
}

TEST(SegmentedControl, ShrinkingDropsASelectionOutOfRange)
{
    SegmentedControl control;
    control.setSegmentCount(4);
    control.setSelectedSegment(3);
    QSignalSpy spy(&control, &SegmentedControl::selectedSegmentChanged);
    // Segment 3 is gone, so the selection becomes none instead of moving to the last segment, and
    // listeners are told.
    control.setSegmentCount(2);
    EXPECT_EQ(control.segmentCount(), 2);
    EXPECT_EQ(control.selectedSegment(), -1);
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), -1);
}
