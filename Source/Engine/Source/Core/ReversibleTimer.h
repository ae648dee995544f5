#pragma once
// A timer clamped to [0, duration] that runs forwards or, reversed, backwards;
// user-interface slides use it to play an animation in and back out.

struct ReversibleTimer
{
    float value = 0.0f;
    float duration = 0.0f;
    bool reversed = false;

    // Moves the value by dt in the timer's direction and clamps it; returns the
    // value before clamping, so callers can see by how much it overshot.
    float Advance(float dt)
    {
        const float moved = reversed ? value - dt : value + dt;
        value = moved < 0.0f ? 0.0f : (moved > duration ? duration : moved);
        return moved;
    }

    float GetProgress() const { return duration == 0.0f ? 0.0f : value / duration; }
    bool IsFinished() const { return reversed ? value <= 0.0f : value >= duration; }
    bool IsReversed() const { return reversed; }
    void SetReversed(bool reverse) { reversed = reverse; }
};
