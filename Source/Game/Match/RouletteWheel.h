#pragma once
// The timing of the roulette's spin: the first expiry comes after 0.01 s and
// every interval is 1.2085 times the one before; an expiry hops to another
// name while the new interval is at most 0.4 s and there is another name to
// show, and otherwise stops the wheel. So a full spin makes 19 hops and stops
// at the 20th expiry, about 2.07 s of summed intervals in; at most one expiry
// happens per frame, so at low frame rates the spin takes longer.

#include <cstddef>

struct RouletteWheel
{
    static constexpr float kFirstDelay = 0.01f;
    static constexpr float kSlowDown = 1.2085f;
    static constexpr float kLastHopDelay = 0.4f;

    enum class Step
    {
        Wait,
        Hop,
        Stop,
    };

    Step Tick(float dt, size_t candidateCount)
    {
        hopTimer -= dt;
        if (hopTimer > 0.0f)
            return Step::Wait;
        hopDelay *= kSlowDown;
        hopTimer = hopDelay;
        return hopDelay <= kLastHopDelay && candidateCount >= 2 ? Step::Hop : Step::Stop;
    }

    float hopTimer = kFirstDelay;
    float hopDelay = kFirstDelay;
};
