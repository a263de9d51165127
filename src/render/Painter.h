#pragma once

// Paints the display list onto the target: all of it, or only what changed since the last frame.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "render/DirtyRegion.h"
#include "render/RenderTarget.h"

namespace pomora {

class DisplayList;
class PictureCache;
class Primitives;
class Scene;
struct RendererStats;

class Painter {
public:
    // `learnKeeper`: learn on the first frame whether the window keeps its picture, instead of
    // always keeping it in a canvas.
    Painter(RenderTarget& target, DisplayList& list, Primitives& primitives, PictureCache& pictures,
            bool learnKeeper);

    // As Renderer::Draw, DrawChanges and Expose.
    void Draw(const Scene& scene);
    bool DrawChanges(const Scene& scene);
    void Expose() { _exposed = true; }

    // What the last frame painted and where the picture is kept.
    RendererStats Stats() const;

private:
    struct Record {
        PixelRect bounds;
        uint64_t revision = 0;
        uint64_t material = 0;
        friend bool operator==(const Record&, const Record&) = default;
    };

    // Where the window's picture is kept between frames. Window: the window's own back
    // buffer keeps it (SDL's software renderer, and GL drivers that copy on present, as
    // Mesa's software GL under X does), so a frame paints only what changed and presents.
    // Canvas: the back buffer is undefined after a present (GPU drivers that flip), so the
    // picture lives in a texture that each changed frame copies to the window whole.
    enum class Keeper { Unknown, Window, Canvas };

    // What an item replaced with opaque pixels when last drawn, by node id: while its record
    // stays, the same pixels are covered again, and what lies below them need not be drawn.
    struct Cover {
        Record record;
        std::vector<PixelRect> rects;
    };

    void FindShownParts();
    void FillBackground(const PixelRect& r);
    void KeepCovers(std::unordered_map<uint64_t, Cover>& drawn);
    bool WindowKeepsPicture();
    bool PrepareCanvas();
    void FindChanges(DirtyRegion& dirty);
    void Paint(const DirtyRegion& dirty);
    void Compose();

    RenderTarget& _target;
    DisplayList& _list;
    Primitives& _primitives;
    PictureCache& _pictures;

    // Draw's covers, for the area and scale they were drawn at; and each item's parts that no
    // cover above it hides, kept between frames for their room.
    std::unordered_map<uint64_t, Cover> _covers;
    PixelRect _coversArea;
    float _coversScale = 0;
    std::vector<std::vector<PixelRect>> _shown;
    std::vector<PixelRect> _keptCovers;  // of all the items, as FindShownParts found them

    // The last frame.
    int64_t _paintedPixels = 0;
    size_t _passes = 0;

    // What the window shows.
    PixelRect _viewport;
    bool _learnKeeper;
    Keeper _keeper = Keeper::Unknown;
    TexturePtr _canvas;
    std::unordered_map<uint64_t, Record> _records;  // by node id
    uint64_t _drawnRevision = 0;
    bool _whole = true;  // nothing of the picture is there yet
    bool _exposed = false;
};

}  // namespace pomora
