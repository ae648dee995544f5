/*
 * Makes one text entity that shows the running build. The string is formatted once, at
 * construction; alignment, colour and layer are set after UI::CreateText, because that call adds
 * the components they belong to.
 */
#include "Game/UI/UIGameVersion.h"

#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Game/Rendering/CTextBox.h"
#include "Game/UI/UIFonts.h"
#include "Game/UI/UIHelpers.h"

std::shared_ptr<UIGameVersion> UIGameVersion::Create(X::Space& space, glm::vec2 scale, glm::vec2 position, float layer)
{
    return std::make_shared<UIGameVersion>(space, scale, position, layer);
}

UIGameVersion::UIGameVersion(X::Space& space, glm::vec2 scale, glm::vec2 position, float layer)
{
    text = space.CreateEntity();
    UI::CreateText(space, text, FormatText(BuildInfo::Get()), "UIGameVersion_Text", scale,
                   position + glm::vec2(0.0f, 4.0f), {8.0f, 8.0f}, false, FontSourceCodePro().GetAssetName());
    CTextBox& box = space.GetComponent<CTextBox>(text);
    box.alignment = 0;
    box.SetColour({0.75f, 0.75f, 0.75f, 0.75f});
    space.GetComponent<CTransform>(text).SetLayer(layer);
}

std::string UIGameVersion::FormatText(const BuildInfo& build)
{
    if (build.branch == "master")
        return "version " + build.version;
    // substr takes at most eight characters, so a shorter commit is used whole. Commit
    // "0123456789" on branch "dev" with uncommitted changes gives "build 01234567 (dev)*".
    std::string text = "build " + build.commit.substr(0, 8) + " (" + build.branch + ")";
    if (build.dirty)
        text += "*";
    return text;
}
