#pragma once
// One row of a dialog's button table: what it says, its entity's name, and
// what accepting it does.

#include "Engine/Source/ECS/Entity.h"

#include <functional>
#include <string>

namespace X
{
class Space;
}

struct DialogButton
{
    std::string label;
    std::string entityName;
    std::function<void(X::Space&)> action;
};
