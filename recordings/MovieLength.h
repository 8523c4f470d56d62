#pragma once

#include <QString>

#include <cstdint>
#include <optional>

class TRVTelemetrySource;

// The length of an MP4 recording as its movie header ("moov"/"mvhd") states it. Read by position,
// a few boxes' headers and one small box, so a whole card's recordings are measured without decoding.
struct MovieLength
{
    std::uint32_t timescale = 0; // units per second
    std::uint64_t duration = 0; // in timescale units

    double seconds() const { return double(duration) / double(timescale); }
    std::int64_t milliseconds() const;
};

std::optional<MovieLength> readMovieLength(TRVTelemetrySource &source, std::uint64_t fileSize);
std::optional<MovieLength> readMovieLength(const QString &path);

// Seconds, or a negative value when the file has no readable movie header.
double movieLengthSeconds(const QString &path);
