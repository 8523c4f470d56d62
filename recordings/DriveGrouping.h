#pragma once

#include "TRVMedia.h"

#include <QVector>

#include <functional>
#include <optional>

// Recordings of one channel and one mode that follow each other form a drive: a recording joins the
// drive when it starts no later than the drive's end (the latest start plus length so far) plus
// kDriveGapSeconds. The gap covers the camera's pause between files and a short stop with the
// engine off; a longer stop starts a new drive.
constexpr int kDriveGapSeconds = 90;

// A movie header claiming more than this is not a recording of the camera's; its length counts as
// this much. The bound lets the drive of one recording be found from its neighbours alone.
constexpr int kLongestRecordingSeconds = 3600;

// Length of a recording in seconds; zero, negative or NaN when unknown (then only the gap joins).
using TRVLengthLookup = std::function<double(const TRVMedia &)>;

struct TRVDrive
{
    QVector<qsizetype> members; // indexes into the grouped list, in list order
    int channel = 0; // TRVMediaDirection: front, rear or unknown
    int division = 0; // TRVMedia::Division
    std::optional<qint64> startSecond; // camera clock, seconds since 1970; none for a name without time
    std::optional<qint64> endSecond; // the latest start plus length of its recordings
};

// Groups a list in TRVMediaList order (start time, then division). Every recording is in exactly one
// drive; a recording without a time in its name is a drive of its own. Drives come in the order of
// their first recording.
QVector<TRVDrive> groupDrives(const QVector<TRVMediaPtr> &medias, const TRVLengthLookup &length);

// The drive of the recording at row, the same as groupDrives over the whole list finds it, reading
// lengths only of the recordings near it: those of its drive, and those before it that could reach
// its first recording. An empty drive for a row outside the list.
TRVDrive driveAround(const QVector<TRVMediaPtr> &medias, qsizetype row, const TRVLengthLookup &length);

// For each index of the list, the index of its drive in drives.
QVector<qsizetype> driveOfEachRecording(const QVector<TRVDrive> &drives, qsizetype recordingCount);

// Indexes of the list drive by drive, the newest drive (by its start) first and drives without a
// time last; within a drive in list order. For work that should reach the latest recordings first.
QVector<qsizetype> newestDrivesFirst(const QVector<TRVDrive> &drives);

// The channel letter of the name ("_F", "_R"), whatever the extension.
TRVMediaDirection recordingChannel(const TRVMedia &media);

// The start time of the name on the camera's clock, in seconds since 1970 read as UTC; none without
// a time. Out-of-range fields the name accepts (hour 24, second 60, 31 February) roll over.
std::optional<qint64> recordingStartSecond(const TRVMedia &media);

// Reads each recording's movie header.
TRVLengthLookup movieHeaderLengths();
