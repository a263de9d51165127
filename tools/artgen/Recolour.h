#pragma once

#include "Image.h"

namespace pomora::art {

// Three colours a recoloured surface runs through, from its darkest shading to its highlights.
struct Tone {
    Rgba shadow;
    Rgba base;
    Rgba light;
};

// Gives every pixel whose hue lies within hueWidth degrees of hue a colour from the tone,
// chosen by its brightness, so the glyph keeps its shading but changes its material.
void RecolourHue(Image& image, float hue, float hueWidth, const Tone& tone,
                 float minSaturation = 0.2f);

}  // namespace pomora::art
