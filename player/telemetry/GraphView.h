#pragma once

#include "TRVGSensor.h"

#include <QColor>
#include <QPixmap>
#include <QPointF>
#include <QSizeF>
#include <QVector>
#include <QWidget>

#include <memory>
#include <vector>

class QPainter;

// Graph of a whole recording's G-sensor values (x red, y green, z blue) from -2 g at the bottom to
// +2 g at the top, with a white bar at the play position. Geometry is given with the origin at the
// lower left, y up; drawing converts it to widget coordinates.
class GraphView : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor)

public:
    // The list is shared, not copied: whoever hands it over keeps it unchanged afterwards.
    using Values = std::shared_ptr<const std::vector<TRVGSensor>>;

    explicit GraphView(QWidget *parent = nullptr);

    void setGraphData(Values values);
    const Values &values() const { return m_values; }
    void updateTimePosition(double position);
    // Impact moments as play positions (0 to 1), marked above the curves.
    void setImpactMarks(const QVector<double> &positions);
    const QVector<double> &impactMarks() const { return m_impactMarks; }
    double timePosition() const { return m_timePosition; }

    // The x of play positions 0 and 1 in the view, so that the graph's moments stand over the
    // position slider's; an empty span (left >= right) keeps the standard area.
    void setTimeSpan(qreal left, qreal right);
    // Where the moment at a play position (0 to 1) is drawn, in the view's coordinates.
    qreal positionX(double position) const;

    QPointF graphAreaLeftBottom() const;
    QSizeF graphAreaSize() const;
    QPointF graphAreaZeroValuePoint() const;

    // Kept for the view's settings; the drawing does not use it.
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &color) { m_backgroundColor = color; }

    QSize sizeHint() const override { return QSize(340, 130); }

signals:
    // A left click inside the graph area: the fraction of the recording under the pointer.
    void seekRequested(double fraction);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void drawRect(QPainter &painter);
    void drawBackgroundRect(QPainter &painter);
    void drawGraphDataWithContext(QPainter &painter);
    void drawTimePositionVerticalBarWithContext(QPainter &painter);
    void drawImpactMarks(QPainter &painter);
    void drawString(QPainter &painter, const QString &text, QPointF point);

    // Lower-left based rectangle / point to widget coordinates.
    QRectF toWidget(const QRectF &rect) const;
    qreal toWidgetY(qreal y) const;
    QRectF graphAreaInWidget() const;

    Values m_values;
    double m_timePosition = 0.0;
    qreal m_spanLeft = 0.0;
    qreal m_spanRight = 0.0;
    QVector<double> m_impactMarks;
    QColor m_backgroundColor;
    // Background and curves, rebuilt only when the data or the size change, so that moving the
    // time bar repaints with one copy.
    QPixmap m_layer;
    bool m_layerValid = false;
};
