// The scene walked into a display list, and each item drawn: its picture, fill or mask, its text.

#include "render/DisplayList.h"

#include <SDL.h>

#include <algorithm>

#include "platform/Node.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "render/MaskLayer.h"
#include "render/NodePlacement.h"
#include "render/PictureCache.h"
#include "render/Primitives.h"
#include "render/RenderTarget.h"
#include "render/TextLayout.h"

namespace pomora {

namespace {

// Where a text's picture goes inside its node's rectangle.
Rect PlaceText(const Text& text, const TextImage& image, Rect r) {
    float w = image.width, h = image.height;
    // A line that does not fit and may not wrap shrinks to the width it has.
    if (!text.Wrap() && w > r.w && r.w > 0) {
        // One factor for both sides keeps the letters' shape: a 200 x 40 picture in a rectangle
        // 100 wide becomes 100 x 20, and is then aligned by that smaller size.
        float k = r.w / w;
        w *= k;
        h *= k;
    }
    // Centred unless an alignment below overrides it. A picture larger than the rectangle sticks
    // out equally on both sides when centred.
    float x = r.x + (r.w - w) * 0.5f;
    if (text.Horizontal() == HAlign::Left) x = r.x;
    if (text.Horizontal() == HAlign::Right) x = r.x + r.w - w;
    float y = r.y + (r.h - h) * 0.5f;
    // y grows upwards here, so the top edge is r.y + r.h and the picture hangs down from it.
    if (text.Vertical() == VAlign::Top) y = r.y + r.h - h;
    if (text.Vertical() == VAlign::Bottom) y = r.y;
    return {x, y, w, h};
}

}  // namespace

DisplayList::DisplayList(RenderTarget& target, Resources& resources, PictureCache& pictures,
                         TextLayout& texts, Primitives& primitives, MaskLayer& masks)
    : _target(target),
      _resources(resources),
      _pictures(pictures),
      _texts(texts),
      _primitives(primitives),
      _masks(masks) {}

// Starts the list anew: the root gets full opacity, revision 0 and the target's whole area as its
// clip, and Collect hands narrowed values down from there.
void DisplayList::Build(const Scene& scene) {
    _target.BeginFrame();
    _primitives.ForgetClip();
    _items.clear();
    Collect(scene.Root(), Affine2D{}, 1.0f, 0, _target.area);
}

// Walks depth first and adds a node before its children, and siblings in child order. An early
// return drops the whole subtree, not just the node.
void DisplayList::Collect(const Node& node, const Affine2D& parent, float parentAlpha,
                          uint64_t parentRevision, const PixelRect& parentClip) {
    if (!node.ActiveSelf() || node.Destroyed()) return;
    auto [pose, xf, alpha] = PlaceNode(node, parent, parentAlpha);
    if (alpha <= 0.001f) return;
    // A change to an ancestor counts for everything below it: under a parent at revision 7, a node
    // at 3 is listed with 7.
    uint64_t revision = std::max(parentRevision, node.Revision());
    Rect r = node.LocalRect();
    PixelRect inner = parentClip;
    if (node.Clips()) {
        // The clip is an upright pixel rectangle around the mapped node, cut by the parent's, so
        // nested clips can only shrink. It applies to the node's own picture and text as well as
        // to its children.
        inner = Intersect(parentClip, _target.ClipPixels(xf.MapBounds(r)));
        if (inner.Empty()) return;  // nothing below can show
    }

    Item item;
    item.node = &node;
    item.xf = xf;
    item.alpha = alpha;
    item.revision = revision;
    item.clip = inner;
    PixelRect touched;
    if (const Image* image = node.GetImage()) {
        item.image = image;
        item.posePicture = std::move(pose.picture);
        const auto& m = image->GetMaterial();
        // A material is shared between images and counts its own changes, so its revision is
        // carried beside the node's.
        if (m) item.material = m->revision;
        touched = _target.Pixels(xf.MapBounds(r));
        // On the screen, its picture is in use even in frames that do not paint it.
        const Picture* picture = image->GetPicture();
        if (!item.posePicture.empty()) picture = _resources.LoadPicture(item.posePicture);
        if (picture != nullptr)
            _pictures.Keep(*picture, m && m->shader == "gray", !Intersect(touched, inner).Empty());
    }
    const Text* text = node.GetText();
    if (text != nullptr && !text->GetText().empty()) {
        // A laid-out text keeps to its rectangle's width, give or take a character, but
        // may run past its height; only texts that can reach the screen are laid out.
        Rect b = xf.MapBounds(r);
        // For mapped bounds 100 wide the slack is 356 on each side, so the reach is 812 wide, and
        // a full design height is added above and below.
        float slack = b.w + 256;
        Rect reach{b.x - slack, b.y - kDesignH, b.w + 2 * slack, b.h + 2 * kDesignH};
        if (!Intersect(_target.Pixels(reach), inner).Empty()) {
            if (TextImage* laid = _texts.Layout(*text, r.w)) {
                item.text = laid;
                item.textRect = PlaceText(*text, *laid, r);
                // The text may lie partly outside the node's rectangle, so the touched area grows
                // to hold both the picture and the text.
                touched = Bound(touched, _target.Pixels(xf.MapBounds(item.textRect)));
            }
        }
    }
    item.bounds = Intersect(touched, inner);
    // A node that shows nothing itself gets no item, yet its children are still visited, as they
    // may lie outside its rectangle. The item is moved away here, so the recursion uses the local
    // values.
    if (!item.bounds.Empty()) _items.push_back(std::move(item));
    for (const auto& child : node.Children())
        Collect(*child, xf, alpha, revision, inner);
}

void DisplayList::DrawItem(const Item& item) {
    if (item.image != nullptr)
        DrawImage(*item.node, *item.image, item.xf, item.alpha, item.posePicture);
    if (item.text != nullptr) {
        // White leaves the colours of the laid-out picture as they are; only the node's opacity is
        // applied. Drawn after the image, the text lies over it.
        _primitives.Quad(item.text->drawn.View(), item.xf, item.textRect, 0, 0, 1, 1,
                         Rgba(Color::White(), item.alpha));
    }
}

void DisplayList::DrawImage(const Node& node, const Image& image, const Affine2D& xf, float alpha,
                            const std::string& poseFrame) {
    const Picture* picture = image.GetPicture();
    if (!poseFrame.empty()) {
        // The image's own picture stays in use when the pose's cannot be loaded.
        if (const Picture* posed = _resources.LoadPicture(poseFrame)) picture = posed;
    }
    SDL_Color c = Rgba(image.GetColor(), alpha);
    if (c.a == 0) return;
    Rect r = node.LocalRect();
    const auto& material = image.GetMaterial();
    // Masks are handled before the check for a picture because they are drawn without one.
    if (material && MaskLayer::IsMask(*material)) {
        _masks.Draw(*material, xf, r, c);
        return;
    }
    if (picture == nullptr) return;
    Texture t = _pictures.Load(*picture, material && material->shader == "gray");
    if (!t.Valid()) return;
    if (image.PreserveAspect() && t.w > 0 && t.h > 0) {
        // The smaller ratio fits both sides: a 200 x 100 picture in a 100 x 100 rectangle gets k =
        // 0.5 and becomes 100 x 50, moved up by 25 to the middle. The fills and slices below then
        // work on this fitted rectangle.
        float k = std::min(r.w / static_cast<float>(t.w), r.h / static_cast<float>(t.h));
        float w = static_cast<float>(t.w) * k, h = static_cast<float>(t.h) * k;
        r = {r.x + (r.w - w) * 0.5f, r.y + (r.h - h) * 0.5f, w, h};
    }
    float fill = image.FillAmount();
    switch (image.GetFillMethod()) {
        case FillMethod::Horizontal: {
            if (fill <= 0) return;
            Rect part = r;
            part.w = r.w * fill;
            if (image.FillOrigin() == 1) part.x = r.x + r.w - part.w;
            // The rectangle and the texture range are cut alike, so the picture is uncovered and
            // not squeezed. At fill 0.25 from the right, a 200 wide rectangle keeps its last 50
            // and shows u from 0.75 to 1.
            float u0 = image.FillOrigin() == 1 ? 1 - fill : 0;
            _primitives.Quad(t, xf, part, u0, 0, u0 + fill, 1, c);
            return;
        }
        case FillMethod::Vertical: {
            if (fill <= 0) return;
            Rect part = r;
            part.h = r.h * fill;
            if (image.FillOrigin() == 1) part.y = r.y + r.h - part.h;
            // v runs down from the picture's top while y runs up, so a fill from the bottom takes
            // the end of the range: at 0.25 it shows v from 0.75 to 1.
            float v0 = image.FillOrigin() == 1 ? 0 : 1 - fill;
            _primitives.Quad(t, xf, part, 0, v0, 1, v0 + fill, c);
            return;
        }
        case FillMethod::Radial360:
            // A full circle is the whole picture, so it leaves the switch and is drawn like an
            // unfilled one, slices included.
            if (fill >= 1) break;
            _primitives.Radial(t, xf, r, fill, image.FillOrigin(), image.FillClockwise(), c);
            return;
        case FillMethod::None:
            break;
    }
    if (image.Slices()) {
        _primitives.NineSlice(t, xf, r, *image.Slices(), c);
    } else {
        _primitives.Quad(t, xf, r, 0, 0, 1, 1, c);
    }
}

}  // namespace pomora
