#pragma once
// Steps through timed segments and reports each new segment once to a
// callback; scenes read `progress` to ease what they animate. At most one
// segment is passed per update, and a segment is left one update after its
// time has run past its duration, so every segment - one of length 0 too - is
// reported and seen for at least one update.
//
// A timeline without segments, or one reset to an index it does not have, is
// finished: Update returns -1 and runs nothing.

#include <functional>
#include <vector>

class SimpleTimeline
{
  public:
    using Callback = std::function<void(int segment)>;

    SimpleTimeline(std::vector<float> durations, Callback callback);

    // The current segment, or -1 once the timeline has finished. The callback
    // may call Reset; what it changes counts for this update.
    int Update(float dt);
    // Restarts at the segment; the segment last reported is kept, so a reset
    // to it does not report it again.
    void Reset(int index);
    void ScaleDurations(float factor);

    // Fraction of the current segment that has passed; 1 in a segment of no
    // length.
    float GetProgress() const { return progress; }
    int GetCurrent() const { return current; }
    bool IsFinished() const { return finished || !HasSegment(current); }

  private:
    bool HasSegment(int index) const { return index >= 0 && static_cast<size_t>(index) < durations.size(); }

    Callback callback;
    std::vector<float> durations;
    float segmentTime = 0.0f;
    int lastReported = -1;
    int current = 0;
    float progress = 0.0f;
    bool finished = false;
};
