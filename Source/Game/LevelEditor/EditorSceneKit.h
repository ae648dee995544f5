#pragma once
// The pieces the level editor's scene and its five dialogs are all built
// from: focus contexts, full-screen backgrounds, texts, and two-state buttons
// whose picture shows its upper half at rest and its lower half, tinted blue,
// while focused.

#include "Engine/Source/ECS/Entity.h"
#include "Game/UI/UICallback.h"
#include "Game/UI/UIHelpers.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <string>

namespace Input
{
class MappedInput;
}
namespace AssetRegistry
{
class Package;
}
class UIPrompt;
class UIVirtualCursor;

namespace EditorKit
{
inline constexpr glm::vec4 kFocusBlue{0.0f, 0.765f, 1.0f, 1.0f};
inline constexpr glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr const char* kCodeFont = "Fonts:Vector:SourceCodePro";

using Package = std::weak_ptr<AssetRegistry::Package>;

// A focus context named `name`: a root of the hierarchy when the parent is
// null, else a child context of the parent's.
X::Entity MakeContext(X::Space& space, X::Entity parent, const std::string& name);
// "Background" over the whole 640 by 360 view of its parent on `layer`.
X::Entity MakeBackground(X::Space& space, X::Entity parent, const Package& package, float layer,
                         glm::vec4 colour = kWhite);
// The dialogs' texts lie over their panels (0.91).
inline constexpr float kDialogTextLayer = 0.92f;

// A text at a font size on `layer`; an empty font is the default one.
X::Entity MakeText(X::Space& space, X::Entity parent, const std::string& name, const std::string& text,
                   glm::vec2 position, float fontSize, const std::string& font = {}, glm::vec2 scale = {1.0f, 1.0f},
                   float layer = kDialogTextLayer);
// A sprite of the package's texture.
X::Entity MakeSprite(X::Space& space, X::Entity entity, X::Entity parent, const std::string& name,
                     const Package& package, const std::string& texture, glm::vec2 size, glm::vec2 position,
                     float layer);

struct ButtonLook
{
    glm::vec2 size;
    float layer = 0.0f;
    std::string font; // empty: the default font
    float fontSize = 15.0f;
    glm::vec2 collider{60.0f, 4.0f};
    bool colliderEnabled = true;
};

// Makes `entity` a button in `context`: the sprite (half of the texture), its
// label and hit box, focused with sound 0, blue and the lower half; accepted
// with `onAccept`.
void MakeButton(X::Space& space, X::Entity entity, X::Entity parent, X::Entity context, const std::string& name,
                const Package& package, const std::string& texture, glm::vec2 position, const std::string& label,
                const ButtonLook& look, UI::Callback onAccept);
void Highlight(X::Space& space, X::Entity entity);
void Unhighlight(X::Space& space, X::Entity entity);

void SetAlpha(X::Space& space, X::Entity entity, float alpha);
void SetUVOffsetY(X::Space& space, X::Entity entity, float y);
void SetText(X::Space& space, X::Entity entity, const std::string& text);
// The dialogs' pointer: at (100, 100) over everything, mouse and stick.
std::shared_ptr<UIVirtualCursor> MakeDialogCursor(X::Space& space);
// The dialogs' button hint at the lower right.
std::shared_ptr<UIPrompt> MakeDialogPrompt(X::Space& space);
// Queues closing the dialog on top of the editor.
void PopDialog();

// The dialogs' Back and CANCEL: sound 1, then the exit slide and the pop.
template <typename Skeleton> void CloseDialog(Skeleton& skeleton)
{
    UI::PlaySound(1);
    skeleton.Leave(&PopDialog);
}

// A two-way dialog's input, every action of the event in turn: Up and Down
// (Left and Right when `horizontal`), then Accept on the context. True when
// the event also holds "ACTION_BACK", which the dialog answers itself.
bool HandleDialogInput(X::Space& space, X::Entity context, const Input::MappedInput& input, bool horizontal);

// Upper case of ASCII letters.
std::string Upper(std::string text);
} // namespace EditorKit
