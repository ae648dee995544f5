#pragma once
// The two fonts of the user interface, as tags. A tag holds nothing: it is made
// where a font name is needed and gives the font's asset name, which the text
// component looks the font up by.

#include <string>

class IFont
{
  public:
    virtual ~IFont() = default;
    virtual const std::string& GetAssetName() const = 0;
};

// The default face of menu texts.
class FontOperationalAmplifier final : public IFont
{
  public:
    const std::string& GetAssetName() const override;
};

// The monospaced face of captions, buttons and the version line.
class FontSourceCodePro final : public IFont
{
  public:
    const std::string& GetAssetName() const override;
};
