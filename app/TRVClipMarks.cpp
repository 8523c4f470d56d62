/*
 * Holds two optional moments and converts them to positions within a recording or to an ordered
 * export range.
 */
#include "TRVClipMarks.h"

#include <algorithm>

std::pair<double, double> TRVClipMarks::positionsIn(qint64 startMs, qint64 lengthMs) const
{
    const auto position = [startMs, lengthMs](const std::optional<qint64> &mark) {
        // With a start of 1000 and a length of 4000, a mark at 3000 gives 0.5, one at 5000 gives
        // 1, and one at 5001 gives -1.
        if (!mark || lengthMs <= 0 || *mark < startMs || *mark > startMs + lengthMs)
            return -1.0;
        return double(*mark - startMs) / double(lengthMs);
    };
    return { position(m_start), position(m_end) };
}

std::optional<std::pair<qint64, qint64>> TRVClipMarks::range(qint64 fromMs, qint64 toMs) const
{
    if (isEmpty())
        return std::nullopt;
    const qint64 from = m_start.value_or(fromMs);
    const qint64 to = m_end.value_or(toMs);
    // The ends may be crossed: an end mark at 500 alone, with a recording from 1000 to 5000, gives
    // 500 to 1000.
    return std::pair { std::min(from, to), std::max(from, to) };
}

void TRVClipMarks::setStart(qint64 ms)
{
    m_start = ms;
    emit changed();
}

void TRVClipMarks::setEnd(qint64 ms)
{
    m_end = ms;
    emit changed();
}

void TRVClipMarks::clear()
{
    if (isEmpty())
        return;
    m_start.reset();
    m_end.reset();
    emit changed();
}
