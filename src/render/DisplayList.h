#pragma once

// What each node draws this frame, in order, where and under which clip; and how it is drawn.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "render/DirtyRegion.h"

namespace pomora {

class Image;
class MaskLayer;
class Node;
class PictureCache;
class Primitives;
class Resources;
class Scene;
class TextLayout;
struct RenderTarget;
struct TextImage;

class DisplayList {
public:
    // What one node draws this frame.
    struct Item {
        const Node* node = nullptr;
        const Image* image = nullptr;
        TextImage* text = nullptr;
        Rect textRect;  // where the text's picture goes, in the node's coordinates
        Affine2D xf;
        float alpha = 1;
        std::string posePicture;
        PixelRect clip;         // the clip of the scroll views around it
        PixelRect bounds;       // the pixels it may touch, inside the clip
        uint64_t revision = 0;  // the latest change of the node or a parent
        uint64_t material = 0;
    };

    DisplayList(RenderTarget& target, Resources& resources, PictureCache& pictures,
                TextLayout& texts, Primitives& primitives, MaskLayer& masks);

    // Reads the current target's scale and makes the list of the scene as it stands. The
    // pictures and texts it shows are marked as used by this frame; texts are laid out.
    void Build(const Scene& scene);
    const std::vector<Item>& Items() const { return _items; }
    // Draws the item under the clip that is set.
    void DrawItem(const Item& item);

private:
    void Collect(const Node& node, const Affine2D& parent, float parentAlpha,
                 uint64_t parentRevision, const PixelRect& parentClip);
    void DrawImage(const Node& node, const Image& image, const Affine2D& xf, float alpha,
                   const std::string& poseFrame);

    RenderTarget& _target;
    Resources& _resources;
    PictureCache& _pictures;
    TextLayout& _texts;
    Primitives& _primitives;
    MaskLayer& _masks;
    std::vector<Item> _items;
};

}  // namespace pomora
