#pragma once

// One G-sensor reading in g, as shown by the graph and the telemetry display.
class TRVGSensor
{
public:
    TRVGSensor() = default;
    TRVGSensor(float x, float y, float z)
        : m_x(x)
        , m_y(y)
        , m_z(z)
    { } // initWithX:y:z:

    float x() const { return m_x; }
    float y() const { return m_y; }
    float z() const { return m_z; }

    void updateFromObject(const TRVGSensor &other);

private:
    float m_x = 0.0f;
    float m_y = 0.0f;
    float m_z = 0.0f;
};
