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
    // Room first, so a failed allocation changes nothing; texts set every
    // frame (counters, the pause line) then reuse their storage.
    colours.reserve(newText.size());
    text.reserve(newText.size());
    text.assign(newText);
    colours.assign(newText.size(), colour);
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
