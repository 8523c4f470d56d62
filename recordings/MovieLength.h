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

// Whether a file's movie index ("moov") covers the media it holds. A recording cut by power loss has
// none, one that was never finished, or one that lists less than the media data ("mdat") holds.
enum class MovieIndex {
    NotMp4, // no "ftyp" box at the start: nothing to judge
    Complete,
    Damaged,
};

// The movie header read once for both: the length and the state of the index. Reads box headers and
// the last entries of each track's tables, never the media.
struct MovieHeader
{
    std::optional<MovieLength> length;
    MovieIndex index = MovieIndex::NotMp4;

    bool damaged() const { return index == MovieIndex::Damaged; }
};
MovieHeader readMovieHeader(TRVTelemetrySource &source, std::uint64_t fileSize);
MovieHeader readMovieHeader(const QString &path);

std::optional<MovieLength> readMovieLength(TRVTelemetrySource &source, std::uint64_t fileSize);
std::optional<MovieLength> readMovieLength(const QString &path);

// Seconds, or a negative value when the file has no readable movie header.
double movieLengthSeconds(const QString &path);
