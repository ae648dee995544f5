#pragma once
// One tall credits image scrolled upwards across the screen in a set time. The
// image keeps its aspect at a width of 640 UI units, so its height follows from
// the texture's pixel size; it starts with its top edge on the anchor and rises
// until its bottom edge is extra.y above the anchor.
//
// The image is placed before the frame's time is taken off, so the last frame
// shows it just short of its end position.

#include "Engine/Source/ECS/Entity.h"

#include <glm/vec2.hpp>
#include <memory>
#include <optional>
#include <string>

namespace X
{
class Space;
}

class UICredits
{
  public:
    static constexpr const char* kPackage = "UI:Textures:Credits";
    static constexpr float kDefaultDuration = 30.0f;

    // Where the image runs: its height and its centre's y at the start and
    // the end.
    struct Travel
    {
        float height;
        float startY;
        float endY;
    };
    // For a texture of width by height pixels. A texture without pixels keeps
    // the height of the screen.
    static Travel Measure(int width, int height, glm::vec2 anchor, glm::vec2 extra);

    // The timing of a scroll, apart from the image it moves.
    struct Clock
    {
        float timer = kDefaultDuration;
        float duration = kDefaultDuration;
        bool running = false;

        void SetDuration(float seconds) { duration = timer = seconds; }
        void Start()
        {
            timer = duration;
            running = true;
        }
        // The progress to show this frame, then takes the frame's time off;
        // nothing while the scroll is not running.
        std::optional<float> Step(float dt);
        bool IsFinished() const { return !running && timer <= 0.0f; }
    };

    static std::shared_ptr<UICredits> Create(X::Space& space, const std::string& prefix, glm::vec2 scale,
                                             glm::vec2 position, glm::vec2 anchor, glm::vec2 extra);

    UICredits(X::Space& space, const std::string& prefix, glm::vec2 scale, glm::vec2 position, glm::vec2 anchor,
              glm::vec2 extra);

    void SetDuration(float seconds) { clock.SetDuration(seconds); }
    void Start();
    void Update(float dt);
    bool IsFinished() const { return clock.IsFinished(); }
    // The image's y at progress t of its travel.
    void SetProgress(float t);

    const Clock& GetClock() const { return clock; }
    const Travel& GetTravel() const { return travel; }
    X::Entity GetRoot() const { return root; }
    X::Entity GetImage() const { return image; }

  private:
    X::Space* space;
    X::Entity root;
    X::Entity image;
    Clock clock;
    Travel travel{};
};
