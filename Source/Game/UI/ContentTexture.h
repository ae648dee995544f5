#pragma once
// A picture a screen draws, by its package and name, with the size of one
// cell and how many cells the picture holds. Screens place their sprites at
// these sizes (a texel a unit) and cut sheets and two-state pictures by
// fractions of the texture, so the content manifest test holds every
// generated picture to its row here.

#include <string_view>

struct ContentTexture
{
    std::string_view package;
    std::string_view texture;
    int cellWidth;
    int cellHeight;
    int columns = 1;
    int rows = 1; // two-state pictures: 2, the normal state above
};
