#pragma once
// The mine field's title screen: background, logo, Play and Exit with the
// main menu's pictures, and flairs that follow the focus. It polls raw keys
// and pad buttons itself (no input binding). The background's and the logo's
// placement may be overridden by the user-editable "Background.nbt" and
// "Logo.nbt" in the scene's save folder; the transform reader keeps the
// built-in value for anything absent or not a finite number.

#include "Engine/Source/Core/Scene.h"

namespace Minesweeper
{
class MenuScene : public Scene<MenuScene>
{
  public:
    static constexpr int32_t kKeyDown = 81;
    static constexpr int32_t kKeyUp = 82;
    static constexpr int32_t kKeyReturn = 40;
    static constexpr int32_t kPadDown = 12;
    static constexpr int32_t kPadUp = 11;
    static constexpr int32_t kPadA = 0;

    MenuScene();

    void Update(float dt) override;
    void OnButtonSelected(X::Space& space, X::Entity entity);

    X::Entity contextRoot;
    X::Entity flairRoot;
    bool firstSelect = true;
};
} // namespace Minesweeper
