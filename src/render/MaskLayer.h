#pragma once

// The dimming layer of the tutorial's mask: the image's rectangle darkened everywhere but a
// hole, a rectangle ("mask_rect": half extents "_SliderX", "_SliderY") or a circle
// ("mask_circle": radius "_Slider"), centred on "_Center". The centre is in the canvas's
// coordinates: design units from the middle of the screen, y up, as the mask's controller
// computes it.

#include "platform/Math.h"

struct SDL_Color;

namespace pomora {

class Primitives;
struct Material;
struct RenderTarget;

class MaskLayer {
public:
    MaskLayer(RenderTarget& target, Primitives& primitives);

    static bool IsMask(const Material& m);
    // Draws the layer of the local rectangle r under xf in colour c, leaving the hole clear.
    void Draw(const Material& m, const Affine2D& xf, Rect r, SDL_Color c);

private:
    void DrawRect(const Material& m, const Affine2D& xf, Rect r, Vec2 hole, SDL_Color c);
    void DrawCircle(const Material& m, const Affine2D& xf, Rect r, Vec2 hole, SDL_Color c);
    // The band between two outer and two inner points, in the layer's local coordinates.
    void Band(const Affine2D& xf, Vec2 o0, Vec2 o1, Vec2 i1, Vec2 i0, SDL_Color c);
    // A local rectangle of the layer, dim.
    void Box(const Affine2D& xf, Rect b, SDL_Color c);

    RenderTarget& _target;
    Primitives& _primitives;
};

}  // namespace pomora
