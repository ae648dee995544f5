#pragma once
// A step of every match's scene sequence. Its screen and its part in the
// match are added with the round screens and the arena; the class exists
// now so the sequence names its final steps.

#include "Engine/Source/Core/Scene.h"

class PlayerSelectScene : public Scene<PlayerSelectScene>
{
};
