// The light atlas's slot rule, shared by the lighting shaders and matching
// Source/Game/Rendering/Lighting/LightAtlas.h: slot a lies in channel a mod 4
// of tile a div 4, tiles 256 texels square, 16 to a row of the 4096 atlas.
#ifndef KORVANE_LIGHT_ATLAS_GLSL
#define KORVANE_LIGHT_ATLAS_GLSL

#define KORVANE_ATLAS_SIZE 4096.0
#define KORVANE_ATLAS_TILE 256.0

vec2 AtlasTileCentre(int slot)
{
    const int tile = slot / 4;
    return vec2(float(tile % 16), float(tile / 16)) * KORVANE_ATLAS_TILE + vec2(KORVANE_ATLAS_TILE * 0.5);
}

// The light's intensity at a distance from its centre: four rings of equal
// width and flat value, so that lights fall off in the same flat bands as the
// pixel art around them, from 1 at the centre to 0.16 in the outer ring.
float LightFalloff(float distanceOverRadius)
{
    const float ring = ceil(clamp(1.0 - distanceOverRadius, 0.0, 1.0) * 4.0) * 0.25;
    return ring * (0.4 + 0.6 * ring);
}

#endif
