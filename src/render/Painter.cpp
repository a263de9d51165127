// Painting the display list whole, or only the rectangles whose pixels changed.

#include "render/Painter.h"

#include <SDL.h>

#include "platform/Node.h"
#include "platform/Scene.h"
#include "render/DisplayList.h"
#include "render/PictureCache.h"
#include "render/Primitives.h"
#include "render/Renderer.h"

namespace pomora {

namespace {

// The letterbox around the design area.
constexpr SDL_Color kBackground{0x2b, 0x1d, 0x12, 0xff};

void ClearToBackground(SDL_Renderer* sdl) {
    SDL_SetRenderDrawColor(sdl, kBackground.r, kBackground.g, kBackground.b, kBackground.a);
    SDL_RenderClear(sdl);
}

// The parts of r outside the hole, up to four, added to `out`.
void Subtract(const PixelRect& r, const PixelRect& hole, std::vector<PixelRect>& out) {
    PixelRect cut = Intersect(r, hole);
    if (cut.Empty()) {
        out.push_back(r);
        return;
    }
    auto add = [&](PixelRect part) {
        if (!part.Empty()) out.push_back(part);
    };
    add({r.x, r.y, r.w, cut.y - r.y});                              // above
    add({r.x, cut.y + cut.h, r.w, r.y + r.h - cut.y - cut.h});      // below
    add({r.x, cut.y, cut.x - r.x, cut.h});                          // left
    add({cut.x + cut.w, cut.y, r.x + r.w - cut.x - cut.w, cut.h});  // right
}

// Past this many parts an item is drawn in the parts it has: more would cost more in calls
// than the covered pixels save.
constexpr size_t kMaxShownParts = 12;

}  // namespace

Painter::Painter(RenderTarget& target, DisplayList& list, Primitives& primitives,
                 PictureCache& pictures, bool learnKeeper)
    : _target(target),
      _list(list),
      _primitives(primitives),
      _pictures(pictures),
      _learnKeeper(learnKeeper) {}

// From the top of the list down, the parts of each item that the covers of the items above it
// (those drawn as they were last frame) leave to be seen.
void Painter::FindShownParts() {
    const auto& items = _list.Items();
    if (!(_coversArea == _target.area) || _coversScale != _target.scale) {
        _covers.clear();
        _coversArea = _target.area;
        _coversScale = _target.scale;
    }
    _shown.resize(items.size());
    std::vector<PixelRect> above, next;
    for (size_t i = items.size(); i-- > 0;) {
        const DisplayList::Item& item = items[i];
        std::vector<PixelRect>& parts = _shown[i];
        parts.assign(1, item.bounds);
        for (const PixelRect& cover : above) {
            if (parts.empty() || parts.size() > kMaxShownParts) break;
            if (Intersect(cover, item.bounds).Empty()) continue;
            next.clear();
            for (const PixelRect& part : parts)
                Subtract(part, cover, next);
            parts.swap(next);
        }
        auto known = _covers.find(item.node->Id());
        if (known != _covers.end() &&
            known->second.record == Record{item.bounds, item.revision, item.material})
            above.insert(above.end(), known->second.rects.begin(), known->second.rects.end());
    }
    _keptCovers.swap(above);
}

// The background under `r`, but not where the covers of the items will replace it again: under
// a full-screen backdrop, a whole screen's clear is saved. The letterbox around the viewport is
// the background too, so a target larger than the viewport is cleared whole.
void Painter::FillBackground(const PixelRect& r) {
    SDL_Renderer* sdl = _target.sdl;
    std::vector<PixelRect> parts{r}, next;
    for (const PixelRect& cover : _keptCovers) {
        if (parts.empty() || parts.size() > kMaxShownParts) break;  // what is left still holds r
        if (Intersect(cover, r).Empty()) continue;
        next.clear();
        for (const PixelRect& part : parts)
            Subtract(part, cover, next);
        parts.swap(next);
    }
    SDL_RenderSetScale(sdl, 1, 1);
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(sdl, kBackground.r, kBackground.g, kBackground.b, kBackground.a);
    for (const PixelRect& part : parts) {
        _primitives.SetClip(part);
        SDL_Rect fill{part.x, part.y, part.w, part.h};
        SDL_RenderFillRect(sdl, &fill);
    }
    SDL_RenderSetScale(sdl, _target.scale, _target.scale);
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
}

// The covers of the items just drawn, and of those not drawn (covered all over, or away from
// what was painted) that are as they were: what they cover on the screen, they still cover.
void Painter::KeepCovers(std::unordered_map<uint64_t, Cover>& drawn) {
    for (const DisplayList::Item& item : _list.Items()) {
        uint64_t id = item.node->Id();
        if (drawn.contains(id)) continue;
        auto known = _covers.find(id);
        if (known != _covers.end() &&
            known->second.record == Record{item.bounds, item.revision, item.material})
            drawn.emplace(id, std::move(known->second));
    }
    _covers = std::move(drawn);
}

// Every item in order, but not where an opaque picture drawn later covers it: those pixels come
// out the same whatever lies below them.
void Painter::Draw(const Scene& scene) {
    SDL_Renderer* sdl = _target.sdl;
    _list.Build(scene);
    FindShownParts();
    // The last frame ended with SDL's clip let go.
    _primitives.ForgetClip();
    int outW = 0, outH = 0;
    PixelRect viewport = _target.Viewport();
    if (SDL_GetRendererOutputSize(sdl, &outW, &outH) == 0 &&
        viewport == PixelRect{0, 0, outW, outH}) {
        FillBackground(_target.area);
    } else {
        ClearToBackground(sdl);
    }
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    const auto& items = _list.Items();
    std::unordered_map<uint64_t, Cover> covers;
    covers.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        const DisplayList::Item& item = items[i];
        bool first = true;
        for (const PixelRect& part : _shown[i]) {
            _primitives.SetClip(Intersect(item.clip, part));
            Cover* cover = nullptr;
            if (first) {
                cover = &covers[item.node->Id()];
                cover->record = {item.bounds, item.revision, item.material};
                _primitives.CollectOpaque(&cover->rects, item.clip);
            }
            _list.DrawItem(item);
            if (cover != nullptr) _primitives.CollectOpaque(nullptr, {});
            first = false;
        }
    }
    KeepCovers(covers);
    SDL_RenderSetClipRect(sdl, nullptr);
    _paintedPixels = _target.area.Area();
    _passes = 1;
}

// Learns which keeper the window has: three frames of slightly different background
// colours, presented; a back buffer that still holds the third kept it.
bool Painter::WindowKeepsPicture() {
    SDL_Renderer* sdl = _target.sdl;
    SDL_SetRenderTarget(sdl, nullptr);
    SDL_RenderSetClipRect(sdl, nullptr);
    const Uint8 blues[] = {kBackground.b, static_cast<Uint8>(kBackground.b + 1),
                           static_cast<Uint8>(kBackground.b + 2)};
    for (Uint8 blue : blues) {
        SDL_SetRenderDrawColor(sdl, kBackground.r, kBackground.g, blue, 0xff);
        SDL_RenderClear(sdl);
        SDL_RenderPresent(sdl);
    }
    float sx = 1, sy = 1;
    SDL_RenderGetScale(sdl, &sx, &sy);
    SDL_RenderSetScale(sdl, 1, 1);
    bool kept = true;
    for (SDL_Point at : {SDL_Point{0, 0}, SDL_Point{_viewport.w - 1, _viewport.h - 1},
                         SDL_Point{_viewport.w / 2, _viewport.h / 2}}) {
        SDL_Rect one{at.x, at.y, 1, 1};
        Uint8 px[4] = {};
        kept = kept && SDL_RenderReadPixels(sdl, &one, SDL_PIXELFORMAT_RGBA32, px, 4) == 0 &&
               px[0] == kBackground.r && px[1] == kBackground.g && px[2] == blues[2];
    }
    SDL_RenderSetScale(sdl, sx, sy);
    return kept;
}

// The canvas is the window's viewport, pixel for pixel (drawn at another size, the same
// shapes would round differently).
bool Painter::PrepareCanvas() {
    if (_canvas) return true;
    _canvas.reset(SDL_CreateTexture(_target.sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                    _viewport.w, _viewport.h));
    if (!_canvas) return false;
    // Copied pixel for pixel onto opaque pixels of its own.
    SDL_SetTextureBlendMode(_canvas.get(), SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(_canvas.get(), SDL_ScaleModeNearest);
    return true;
}

// The rectangles whose pixels differ from the last frame's: an item that is new, gone,
// moved or changed, both where it was and where it is.
void Painter::FindChanges(DirtyRegion& dirty) {
    std::unordered_map<uint64_t, Record> next;
    next.reserve(_list.Items().size());
    for (const DisplayList::Item& item : _list.Items()) {
        Record now{item.bounds, item.revision, item.material};
        auto was = _records.find(item.node->Id());
        if (was == _records.end()) {
            dirty.Add(now.bounds);
        } else {
            if (!(was->second == now)) {
                dirty.Add(was->second.bounds);
                dirty.Add(now.bounds);
            }
            _records.erase(was);
        }
        next.emplace(item.node->Id(), now);
    }
    for (const auto& [id, gone] : _records)
        dirty.Add(gone.bounds);
    _records = std::move(next);
}

// Clears each part and draws again, in order, every item that meets it, but not where an opaque
// picture drawn later covers it.
void Painter::Paint(const DirtyRegion& dirty) {
    SDL_Renderer* sdl = _target.sdl;
    float scale = _target.scale;
    SDL_RenderSetScale(sdl, scale, scale);
    _primitives.ForgetClip();
    FindShownParts();
    const auto& items = _list.Items();
    std::unordered_map<uint64_t, Cover> covers;
    covers.reserve(items.size());
    std::vector<char> drawn(items.size(), 0);
    for (const PixelRect& part : dirty.Rects()) {
        FillBackground(part);
        for (size_t i = 0; i < items.size(); ++i) {
            const DisplayList::Item& item = items[i];
            if (Intersect(item.bounds, part).Empty()) continue;
            for (const PixelRect& shown : _shown[i]) {
                PixelRect clip = Intersect(Intersect(item.clip, shown), part);
                if (clip.Empty()) continue;
                _primitives.SetClip(clip);
                Cover* cover = nullptr;
                if (!drawn[i]) {
                    drawn[i] = 1;
                    cover = &covers[item.node->Id()];
                    cover->record = {item.bounds, item.revision, item.material};
                    _primitives.CollectOpaque(&cover->rects, item.clip);
                }
                _list.DrawItem(item);
                if (cover != nullptr) _primitives.CollectOpaque(nullptr, {});
            }
        }
    }
    KeepCovers(covers);
    SDL_RenderSetClipRect(sdl, nullptr);
}

// The window's own picture from the canvas: the letterbox, then the canvas pixel for
// pixel.
void Painter::Compose() {
    SDL_Renderer* sdl = _target.sdl;
    ClearToBackground(sdl);
    if (_target.software) {
        // Its copies truncate the scaled size, which would shrink the canvas by a pixel.
        SDL_Rect dst{0, 0, _viewport.w, _viewport.h};
        SDL_RenderSetScale(sdl, 1, 1);
        SDL_RenderCopy(sdl, _canvas.get(), nullptr, &dst);
        SDL_RenderSetScale(sdl, _target.scale, _target.scale);
        return;
    }
    SDL_FRect dst{0, 0, static_cast<float>(_viewport.w) / _target.scale,
                  static_cast<float>(_viewport.h) / _target.scale};
    SDL_RenderCopyF(sdl, _canvas.get(), nullptr, &dst);
}

bool Painter::DrawChanges(const Scene& scene) {
    _paintedPixels = 0;
    _passes = 0;
    if (PixelRect now = _target.Viewport(); !(now == _viewport)) {
        // A new size: its buffers are new, so all is drawn and the keeper learnt again.
        _viewport = now;
        _keeper = Keeper::Unknown;
        _canvas.reset();
        _records.clear();
        _whole = true;
    }
    if (_viewport.Empty()) return false;
    if (_keeper == Keeper::Unknown) {
        // SDL's software renderer draws into the window's own surface, which nothing clears
        // between presents: it keeps the picture, no need to learn it with three presents.
        bool kept = _learnKeeper && ((_target.software && SDL_RenderGetWindow(_target.sdl)) ||
                                     WindowKeepsPicture());
        _keeper = kept || !PrepareCanvas() ? Keeper::Window : Keeper::Canvas;
    }
    uint64_t revision = scene.Revision();
    bool show = _exposed;
    _exposed = false;
    if (revision == _drawnRevision && !_whole) {
        if (show && _keeper == Keeper::Canvas) Compose();
        return show;
    }
    _list.Build(scene);
    // Pictures this list does not show go at once (the loading screen's background before the
    // home screen's loads).
    _pictures.DropUnusedSince(_target.serial);
    _drawnRevision = revision;
    DirtyRegion dirty;
    FindChanges(dirty);
    if (_whole) {
        dirty.Clear();
        dirty.Add(_target.area);
    }
    dirty.Clip(_target.area);
    _paintedPixels = dirty.Area();
    _passes = dirty.Rects().size();
    if (dirty.Empty()) {
        if (show && _keeper == Keeper::Canvas) Compose();
        return show;
    }
    if (_keeper == Keeper::Canvas) {
        SDL_SetRenderTarget(_target.sdl, _canvas.get());
        Paint(dirty);
        SDL_SetRenderTarget(_target.sdl, nullptr);
        Compose();
    } else {
        if (_whole) ClearToBackground(_target.sdl);  // the letterbox too
        Paint(dirty);
    }
    _whole = false;
    return true;
}

RendererStats Painter::Stats() const {
    RendererStats s;
    s.paintedPixels = _paintedPixels;
    s.passes = _passes;
    s.keeper = _keeper == Keeper::Window ? "window" : _keeper == Keeper::Canvas ? "canvas" : "";
    return s;
}

}  // namespace pomora
