#include "Game/UI/UIModal.h"

#include <algorithm>

float UIModal::ButtonX(int index, int count, float windowWidth)
{
    const float spacing = windowWidth / static_cast<float>(count + 1);
    return static_cast<float>(index + 1) * spacing - windowWidth * 0.5f;
}

double UIModal::BounceEaseOut(double c)
{
    if (c < 4.0 / 11.0)
        return 121.0 * c * c / 16.0;
    if (c < 8.0 / 11.0)
        return 363.0 / 40.0 * c * c - 99.0 / 10.0 * c + 17.0 / 5.0;
    if (c < 9.0 / 10.0)
        return 4356.0 / 361.0 * c * c - 35442.0 / 1805.0 * c + 16061.0 / 1805.0;
    return 54.0 / 5.0 * c * c - 513.0 / 25.0 * c + 268.0 / 25.0;
}

float UIModal::PopInScale(float c)
{
    const float e = static_cast<float>(BounceEaseOut(std::clamp(c, 0.0f, 1.0f)));
    return e * 0.5f + 0.5f;
}
