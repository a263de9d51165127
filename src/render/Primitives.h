#pragma once

// The shapes the scene is drawn with (quads, nine-slices, radial fills, flat patches), cut at the
// clip.

#include <vector>

#include "platform/Math.h"
#include "render/DirtyRegion.h"
#include "render/RenderTarget.h"

struct SDL_Color;
struct SDL_FPoint;
struct SDL_Rect;
struct SDL_Texture;
struct SDL_Vertex;

namespace pomora {

class ScaledCopies;
struct RenderTarget;
struct Texture;

class Primitives {
public:
    Primitives(RenderTarget& target, ScaledCopies& copies);
    ~Primitives();
    Primitives(const Primitives&) = delete;
    Primitives& operator=(const Primitives&) = delete;

    // The clip, in output pixels of the current target.
    void SetClip(const PixelRect& r);
    // The target's clip is not known (a new frame, another target): the next SetClip sets it.
    void ForgetClip() { _clip = {-1, -1, -1, -1}; }

    // Draws the part (u0..u1, v0..v1) of a texture over the local rectangle r under xf.
    void Quad(const Texture& t, const Affine2D& xf, Rect r, float u0, float v0, float u1, float v1,
              SDL_Color c);
    // The picture stretched between its borders `b` (left, top, right, bottom).
    void NineSlice(const Texture& t, const Affine2D& xf, Rect r, Vec4 b, SDL_Color c);
    // A pie of the rectangle from the origin side, `fill` of the full turn.
    void Radial(const Texture& t, const Affine2D& xf, Rect r, float fill, int origin,
                bool clockwise, SDL_Color c);
    // A flat four-cornered patch in colour c (corners in screen order bl, tl, tr, br).
    void Fill(const SDL_FPoint (&p)[4], SDL_Color c);
    const PixelRect& Clip() const { return _clip; }

    // Software: while `into` is set, the output rectangles that drawing replaces with opaque
    // pixels (whatever lay below them), cut to `within`, are added to it; only large ones are.
    void CollectOpaque(std::vector<PixelRect>* into, const PixelRect& within) {
        _opaqueInto = into;
        _opaqueWithin = within;
    }

private:
    // Software: strips of a colour that see-through fills are copied from.
    struct ColourStrip {
        TexturePtr texture;
        uint32_t rgb = 0;
        uint32_t format = 0;
        int w = 0;
    };
    static constexpr int kStripRows = 64;
    static constexpr size_t kStrips = 4;

    void FillUpright(SDL_Rect r, SDL_Color c);
    SDL_Texture* Strip(SDL_Color c, int w);
    void CopyUpright(const Texture& t, SDL_FPoint topLeft, SDL_FPoint bottomRight, SDL_Rect src,
                     SDL_Color c);
    void Drawn(SDL_Texture* copy, const SDL_Rect& part, int dx, int dy, SDL_Color c, bool blend);
    bool Direct(SDL_Texture* copy, const SDL_Rect& part, int dx, int dy, bool blend);
    void Triangles(SDL_Texture* texture, const std::vector<SDL_Vertex>& v,
                   const std::vector<int>& idx);
    void Patch(SDL_Texture* texture, const SDL_FPoint (&p)[4], const SDL_FPoint (&uv)[4],
               SDL_Color c);

    RenderTarget& _target;
    ScaledCopies& _copies;
    PixelRect _clip;
    // Kept between calls for their room.
    std::vector<SDL_Vertex> _mesh;
    std::vector<int> _indices;
    std::vector<int> _separated;
    std::vector<ColourStrip> _strips;  // the least recently used first
    std::vector<PixelRect>* _opaqueInto = nullptr;
    PixelRect _opaqueWithin;

    void Replaced(const SDL_Rect& r);
};

}  // namespace pomora
