#include "Game/UI/UIFonts.h"

// Function-local names, so a tag asked for during another file's static
// initialisation never sees an unbuilt string.
const std::string& FontOperationalAmplifier::GetAssetName() const
{
    static const std::string name = "Fonts:Vector:OperationalAmplifier";
    return name;
}

const std::string& FontSourceCodePro::GetAssetName() const
{
    static const std::string name = "Fonts:Vector:SourceCodePro";
    return name;
}
