#pragma once

#include "TelemetrySample.h"

#include <QDateTime>
#include <QVector>

// A made-up drive along real streets: one telemetry sample per second from its start on, the same for
// every recording (front or rear) that covers a moment of it. After its end the car stands parked.
class DemoDrive
{
public:
    struct RoutePoint
    {
        double latitude; // decimal degrees
        double longitude;
    };
    struct SpeedKey
    {
        int second;
        double kmh; // speed reached at that second, linear in between
    };

    DemoDrive(const QDateTime &start, const QVector<RoutePoint> &route, const QVector<SpeedKey> &speeds,
        quint32 seed);

    static DemoDrive seoulMorning(); // Seoul Station along Sejong-daero and Jongno to Dongdaemun
    static DemoDrive gangnamEvening(); // Teheran-ro, Gangnam Station to Samseong Station

    void addImpact(const QDateTime &when); // a sharp knock at that second
    QDateTime start() const { return m_start; }
    int lengthSeconds() const { return int(m_speed.size()); }
    double routeMetres() const;

    QVector<TelemetrySample> samples(const QDateTime &from, int seconds) const;

private:
    struct Place
    {
        RoutePoint point;
        double bearing; // radians
    };

    void computeMotion(const QVector<SpeedKey> &speeds);
    Place placeAt(double metres) const;
    TelemetrySample sampleAt(int second) const;

    QDateTime m_start;
    QVector<RoutePoint> m_route;
    QVector<double> m_legMetres;
    QVector<double> m_speed; // km/h at each second
    QVector<double> m_distance; // metres driven at each second
    QVector<int> m_impacts; // seconds from the start
    quint32 m_seed;
};
