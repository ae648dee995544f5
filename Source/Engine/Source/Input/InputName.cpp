/*
 * Upper-cases a copy, so the text behind the view stays unchanged.
 */
#include "Engine/Source/Input/InputName.h"

#include "Engine/Source/Assets/StringUtilities.h"

namespace Input
{
std::string ToInputName(std::string_view name)
{
    return ToUpper(std::string(name));
}
} // namespace Input
