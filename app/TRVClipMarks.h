#pragma once

#include <QObject>

#include <optional>
#include <utility>

// The clip's start and end as the user marked them, on the camera's clock (ms since 1970 read as
// UTC): a mark stays at its moment while other recordings of the drive play, so the end may lie
// in a later recording than the start.
class TRVClipMarks : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    std::optional<qint64> start() const { return m_start; }
    std::optional<qint64> end() const { return m_end; }
    bool isEmpty() const { return !m_start && !m_end; }

    // The marks as play positions (0 to 1) of a recording of lengthMs from startMs; a mark outside
    // it is -1, none drawn.
    std::pair<double, double> positionsIn(qint64 startMs, qint64 lengthMs) const;
    // The stretch to export, in clock order: the marks, a missing one taken from the playing
    // recording's [fromMs, toMs]; none without marks.
    std::optional<std::pair<qint64, qint64>> range(qint64 fromMs, qint64 toMs) const;

public slots:
    void setStart(qint64 ms);
    void setEnd(qint64 ms);
    void clear();

signals:
    void changed();

private:
    std::optional<qint64> m_start;
    std::optional<qint64> m_end;
};
