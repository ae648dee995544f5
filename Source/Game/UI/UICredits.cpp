/*
 * Scrolls a credits picture along y, scaled to the screen width with its aspect kept. The
 * constructor measures the texture once and fixes the start and end of the travel; after that,
 * Start and Update only map the clock's progress onto that line. Update moves the picture only
 * while the clock runs.
 */
#include "Game/UI/UICredits.h"

#include "Engine/Source/Assets/Package.h"
#include "Engine/Source/Assets/TextureAsset.h"
#include "Engine/Source/ECS/CHierarchy.h"
#include "Engine/Source/ECS/CName.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Game/UI/UIHelpers.h"

UICredits::Travel UICredits::Measure(int width, int height, glm::vec2 anchor, glm::vec2 extra)
{
    // In floating point: a tall image has a width-to-height ratio below 1.
    float imageHeight = UI::kScreenHeight;
    if (width > 0 && height > 0)
    {
        const float aspect = static_cast<float>(width) / static_cast<float>(height);
        imageHeight = UI::kScreenWidth / aspect;
    }
    // A 640 by 1280 picture has aspect 0.5 and so a height of 1280; with anchor.y and extra.y at 0
    // it travels from -640 to 640.
    const float startY = anchor.y - imageHeight / 2.0f;
    return {imageHeight, startY, startY + imageHeight + extra.y};
}

std::optional<float> UICredits::Clock::Step(float dt)
{
    if (!running)
        return std::nullopt;
    if (timer <= 0.0f)
    {
        // A scroll started with no time (SetDuration(0)) ends here; left
        // running it would never report finished.
        running = false;
        return std::nullopt;
    }
    // The progress returned is the one before dt comes off: with a duration of 10, a timer of 4
    // and dt 1 it is 0.6, and the timer goes to 3.
    const float progress = duration == 0.0f ? 0.0f : 1.0f - timer / duration;
    timer -= dt;
    if (timer <= 0.0f)
        running = false;
    return progress;
}

std::shared_ptr<UICredits> UICredits::Create(X::Space& space, const std::string& prefix, glm::vec2 scale,
                                             glm::vec2 position, glm::vec2 anchor, glm::vec2 extra)
{
    return std::make_shared<UICredits>(space, prefix, scale, position, anchor, extra);
}

UICredits::UICredits(X::Space& creditsSpace, const std::string& prefix, glm::vec2 scale, glm::vec2 position,
                     glm::vec2 anchor, glm::vec2 extra)
    : space(&creditsSpace)
{
    X::Space& s = *space;
    const std::weak_ptr<AssetRegistry::Package> package = UI::GetPackage(kPackage);

    root = UI::CreateGroup(s, X::NullEntity, prefix + "Root", position, scale);

    image = s.CreateEntity();
    s.AddComponent<CHierarchy>(image, s, image, root);
    UI::CreateSprite(s, image, prefix + "Credits", package, "Credits", {UI::kScreenWidth, UI::kScreenHeight},
                     {0.0f, 0.0f}, false);

    int width = 0;
    int height = 0;
    // If the package or its texture is gone, width and height stay 0 and Measure falls back to the
    // screen height instead of dividing by zero.
    if (const std::shared_ptr<AssetRegistry::Package> locked = package.lock())
    {
        if (const std::shared_ptr<TextureAsset> texture = locked->GetAsset<TextureAsset>("Credits").lock())
        {
            width = texture->GetWidth();
            height = texture->GetHeight();
        }
    }
    travel = Measure(width, height, anchor, extra);
    CTransform& transform = s.GetComponent<CTransform>(image);
    transform.SetPosition({anchor.x, travel.startY});
    transform.SetScale({UI::kScreenWidth, travel.height});
}

void UICredits::Start()
{
    clock.Start();
    // Puts the picture at startY at once, so a restart does not show the old position until the
    // next Update.
    SetProgress(0.0f);
}

void UICredits::Update(float dt)
{
    if (const std::optional<float> progress = clock.Step(dt))
        SetProgress(*progress);
}

void UICredits::SetProgress(float t)
{
    space->GetComponent<CTransform>(image).SetY(travel.startY + (travel.endY - travel.startY) * t);
}
