#include "Game/Rendering/CTextBox.h"

#include "Engine/Source/Assets/AssetRegistry.h"
#include "Engine/Source/Assets/FontTextureAsset.h"

CTextBox::CTextBox(const std::string& fontName, std::string_view initialText, int32_t textAlignment)
    : alignment(textAlignment), font(AssetRegistry::GetAsset<FontTextureAsset>(fontName))
{
    SetText(initialText, glm::vec4(1.0f));
}

void CTextBox::SetText(std::string_view newText, glm::vec4 colour)
{
    std::vector<glm::vec4> newColours(newText.size(), colour);
    text.assign(newText);
    colours = std::move(newColours);
}

void CTextBox::SetColour(glm::vec4 colour)
{
    colours.assign(text.size(), colour);
}

void CTextBox::SetCharColour(int index, glm::vec4 colour)
{
    if (index < 0 || static_cast<size_t>(index) >= colours.size())
        return;
    colours[static_cast<size_t>(index)] = colour;
}
