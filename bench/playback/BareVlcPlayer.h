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

    // Seconds from load + play to the first display callback.
    double firstFrameSeconds(const std::string &path);
    Result playThrough(const std::string &path, float rate);

private:
    struct Impl;
    Impl *d;
};

double processCpuSeconds();
