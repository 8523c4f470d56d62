#pragma once

#include <string>
#include <vector>

// The least a program needs to play through libVLC's video callbacks: one buffer, no painting.
class BareVlcPlayer
{
public:
    struct Result
    {
        double wallSeconds = 0;
        double cpuSeconds = 0;
        long displayed = 0; // display callbacks
        int statsDecoded = 0, statsDisplayed = 0, statsLost = 0;
    };

    explicit BareVlcPlayer(const std::vector<std::string> &args);
    ~BareVlcPlayer();
    BareVlcPlayer(const BareVlcPlayer &) = delete;
    BareVlcPlayer &operator=(const BareVlcPlayer &) = delete;

    // Seconds from load + play to the first display callback, nothing playing before.
    double firstFrameSeconds(const std::string &path);
    // Plays from until it shows pictures, then seconds from stop + load + play of to until
    // the first display callback of to: the plainest way a libVLC program switches items.
    double switchFirstFrameSeconds(const std::string &from, const std::string &to);
    Result playThrough(const std::string &path, float rate);

private:
    bool waitForPictures(long count);

    struct Impl;
    Impl *d;
};

double processCpuSeconds();

// The options TRVVlcPlayer gives its instance (sound to the dummy output), and libVLC's defaults.
const std::vector<std::string> &ourVlcArgs();
const std::vector<std::string> &defaultVlcArgs();
