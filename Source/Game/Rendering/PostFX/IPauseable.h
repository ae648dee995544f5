#pragma once
// The pause flag of the post effects. The pause scene sets it on each effect
// that is not paused yet and clears only those when it goes, so two pausers
// never unpause each other's effects. A paused effect still draws every frame
// with its frozen values.

struct IPauseable
{
    bool paused = false;
};
