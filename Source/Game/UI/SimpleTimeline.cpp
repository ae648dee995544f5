/*
 * Passes at most one segment per update and carries the time left over into the next, so a long
 * update delays later segments without dropping their callbacks.
 */
#include "Game/UI/SimpleTimeline.h"

SimpleTimeline::SimpleTimeline(std::vector<float> segmentDurations, Callback onSegment)
    : callback(std::move(onSegment)), durations(std::move(segmentDurations))
{
}

int SimpleTimeline::Update(float dt)
{
    if (IsFinished())
        return -1;
    int index = current;
    float time = segmentTime;
    if (time > durations[index])
    {
        // A time of 1.2 in a segment of 1.0 starts the next one at 0.2.
        time -= durations[index];
        current = index + 1;
        segmentTime = time;
        if (!HasSegment(current))
        {
            finished = true;
            return -1;
        }
        index = current;
    }
    if (index != lastReported)
    {
        if (callback)
            callback(index);
        // A Reset inside the callback has already changed current, so the segment it chose counts
        // as reported and gets no callback of its own.
        lastReported = current;
        if (IsFinished())
            return -1;
        time = segmentTime;
    }
    segmentTime = time + dt;
    const float duration = durations[current];
    progress = duration > 0.0f ? segmentTime / duration : 1.0f;
    return current;
}

void SimpleTimeline::Reset(int index)
{
    current = index;
    segmentTime = 0.0f;
    progress = 0.0f;
    finished = false;
}

void SimpleTimeline::ScaleDurations(float factor)
{
    for (float& duration : durations)
        duration *= factor;
}
