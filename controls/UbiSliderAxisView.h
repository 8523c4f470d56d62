#pragma once

#include <QRectF>
#include <QVector>
#include <QWidget>

// The tick scale drawn under the capacity slider: 22 ticks, three of them major.
class UbiSliderAxisView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kTickCount = 22;

    explicit UbiSliderAxisView(QWidget *parent = nullptr);

    // Tick rectangles in widget coordinates for a view of the given size.
    static QVector<QRectF> tickRects(const QSizeF &size);
    static bool isMajorTick(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
};
