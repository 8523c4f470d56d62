#pragma once

#include <QWidget>

class QButtonGroup;
class QHBoxLayout;
class QAbstractButton;

// A row of exclusive checkable buttons: one segment selected at a time, or none (-1).
class SegmentedControl : public QWidget
{
    Q_OBJECT
public:
    explicit SegmentedControl(QWidget *parent = nullptr);

    int segmentCount() const;
    void setSegmentCount(int count);

    QString labelForSegment(int segment) const;
    void setLabel(const QString &label, int segment);

    int selectedSegment() const;
    void setSelectedSegment(int segment); // -1: none

    // The button that shows a segment (for tests and styling); null when out of range.
    QAbstractButton *buttonForSegment(int segment) const;

signals:
    // Emitted only when the selection really changes, by the user or by setSelectedSegment.
    void selectedSegmentChanged(int segment);

private:
    void onButtonClicked(QAbstractButton *button);
    void updateSegmentPositions();

    QHBoxLayout *m_layout;
    QButtonGroup *m_group;
    int m_selected = -1;
};
