#pragma once

#include <QObject>

// The speed unit of the card's settings file (kilometres until it says miles), read once in the
// background: finding the card may wait on the bus.
class TRVSpeedUnit : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts the read; finished() follows once, with or without a card.
    void read();
    bool isMiles() const { return m_miles; }
    // The record's value: 0 kilometres, 1 miles; other values are ignored.
    void setRecordValue(quint32 value);

signals:
    void finished();

private:
    bool m_miles = false;
};
