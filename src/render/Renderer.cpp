// Sections: pictures and their caches; copies at the drawn size; quads, nine-slices and fills;
// masks; fonts; text layout and its cache; the display list; drawing in full; drawing what
// changed; the PNG of a scene.
//
// The window keeps its picture in a canvas, a texture of the window's resolution. Each frame
// the scene is walked into a display list (what each node draws, where, under which clip, and
// the revision it was drawn at); comparing it with the last frame's list gives the rectangles
// whose pixels changed, and only those are painted again: cleared, then every item that meets
// them drawn in order under a clip. The canvas is then copied to the window in one call. A
// frame whose scene has the revision of the last one does nothing at all.
//
// A part painted again must come out as the whole would have: every primitive has to cut
// exactly at a clip. Under SDL's GL renderer they do. SDL's software renderer scales a picture
// relative to the piece of it a clip lets through, so there upright pictures are drawn 1:1 from
// copies scaled to their output size (see "copies at the drawn size"); its triangles are exact.

#include "render/Renderer.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "platform/Engine.h"
#include "platform/Node.h"
#include "platform/Resources.h"
#include "platform/RichText.h"
#include "platform/Scene.h"
#include "render/DirtyRegion.h"
#include "render/LineBreaker.h"

namespace pomora {

namespace {

constexpr float kDesignW = Engine::kDesignSize.x;
constexpr float kDesignH = Engine::kDesignSize.y;

// The letterbox around the design area.
constexpr SDL_Color kBackground{0x2b, 0x1d, 0x12, 0xff};

// Laid-out texts kept at most, in bytes of picture; the least recently drawn go first.
constexpr size_t kTextBudgetBytes = 4u << 20;
// The same for the software renderer's copies of pictures at their drawn sizes, at least:
// enough for every picture of a screen at a large window's size.
constexpr size_t kCopyBudgetBytes = 32u << 20;
// The pixels of pictures and their copies under the software renderer.
constexpr Uint32 kCopyFormat = SDL_PIXELFORMAT_ARGB8888;

SDL_FPoint ToSdl(Vec2 p) {
    return {p.x, kDesignH - p.y};
}

SDL_Color Rgba(const Color& c, float alpha) {
    auto byte = [](float v) {
        return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a * alpha)};
}

struct TextureDeleter {
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};
using TexturePtr = std::unique_ptr<SDL_Texture, TextureDeleter>;

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// A picture as the drawing code sees it; the caches own it. Under the GL renderer it is a
// texture; under the software renderer, its pixels, drawn through copies.
struct Texture {
    SDL_Texture* texture = nullptr;
    SDL_Surface* surface = nullptr;
    uint64_t source = 0;  // names the picture among the copies
    int w = 0;
    int h = 0;
    std::optional<SDL_Color> solid;  // software: every pixel of the picture is this colour

    bool Valid() const { return texture != nullptr || surface != nullptr; }
};

// A copy of the part (x, y, w, h) of a picture at outW x outH output pixels.
struct CopyKey {
    uint64_t source = 0;
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    int outW = 0;
    int outH = 0;

    bool SamePart(const CopyKey& o) const {
        return source == o.source && x == o.x && y == o.y && w == o.w && h == o.h;
    }
    friend bool operator==(const CopyKey&, const CopyKey&) = default;
};

struct CopyKeyHash {
    size_t operator()(const CopyKey& k) const {
        size_t h = std::hash<uint64_t>()(k.source);
        for (int v : {k.x, k.y, k.w, k.h, k.outW, k.outH})
            h = h * 31 + std::hash<int>()(v);
        return h;
    }
};

// One decoded UTF-8 code point and where it sits in the text.
struct Glyph {
    std::string utf8;
    char32_t code = 0;
    size_t run = 0;
};

std::vector<Glyph> Decode(const std::vector<TextRun>& runs) {
    std::vector<Glyph> glyphs;
    for (size_t r = 0; r < runs.size(); ++r) {
        const std::string& s = runs[r].text;
        for (size_t i = 0; i < s.size();) {
            auto c = static_cast<unsigned char>(s[i]);
            size_t n = c < 0x80         ? 1
                       : (c >> 5) == 6  ? 2
                       : (c >> 4) == 14 ? 3
                       : (c >> 3) == 30 ? 4
                                        : 1;
            if (i + n > s.size()) n = 1;
            char32_t code = n == 1 ? c : c & (0x7f >> n);
            for (size_t k = 1; k < n; ++k)
                code = (code << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3f);
            glyphs.push_back({s.substr(i, n), code, r});
            i += n;
        }
    }
    return glyphs;
}

// A laid-out text is the same picture for the same look, width and output scale.
struct TextKey {
    TextLook look;
    int maxWidth = 0;
    int scale = 0;  // output pixels per design pixel, in hundredths

    friend bool operator==(const TextKey&, const TextKey&) = default;
};

// Equal keys hash alike; the words and the size spread the keys well enough.
struct TextKeyHash {
    size_t operator()(const TextKey& k) const {
        size_t h = std::hash<std::string>()(k.look.text);
        for (int v : {k.look.fontSize, k.maxWidth, k.scale})
            h = h * 31 + std::hash<int>()(v);
        return h;
    }
};

}  // namespace

struct Renderer::Impl {
    Impl(SDL_Renderer* renderer, Resources& res, const Fonts& f)
        : sdl(renderer), resources(res), fonts(f) {
        // SDL_ttf counts its users: each renderer holds one start and gives it back when it goes.
        if (TTF_Init() != 0) throw std::runtime_error(std::string("TTF_Init: ") + TTF_GetError());
        IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
        SDL_RendererInfo info;
        software =
            SDL_GetRendererInfo(sdl, &info) == 0 && std::string_view(info.name) == "software";
        std::filesystem::path bold = fonts.cjk;
        std::string name = bold.filename().string();
        if (auto at = name.find("Regular"); at != std::string::npos) {
            name.replace(at, 7, "Bold");
            bold.replace_filename(name);
            if (std::filesystem::exists(bold)) boldPath = bold;
        }
    }

    ~Impl() {
        // The textures go before the renderer that made them, the fonts before TTF_Quit.
        canvas.reset();
        copies.clear();
        pictures.clear();
        texts.clear();
        for (Face* face : {&regularFace, &boldFace, &emojiFace}) {
            if (face->font != nullptr) TTF_CloseFont(face->font);
        }
        TTF_Quit();
    }

    // ----- pictures and their caches

    struct CachedPicture {
        TexturePtr texture;  // the GL renderer's
        SurfacePtr surface;  // the software renderer's
        std::optional<SDL_Color> solid;
        uint64_t source = 0;
        int w = 0;
        int h = 0;
        uint64_t lastUsed = 0;
    };

    static std::string PictureKey(const Picture& picture, bool gray) {
        return gray ? picture.path + "\x1fgray" : picture.path;
    }

    void KeepPicture(const Picture& picture, bool gray) {
        auto it = pictures.find(PictureKey(picture, gray));
        if (it != pictures.end()) it->second.lastUsed = serial;
    }

    // Pictures the current display list does not show go at once (the loading screen's
    // background before the home screen's loads); a picture that comes back is loaded again.
    void ReleaseUnusedPictures() {
        std::vector<uint64_t> gone;
        std::erase_if(pictures, [&](const auto& entry) {
            if (entry.second.lastUsed >= serial) return false;
            gone.push_back(entry.second.source);
            return true;
        });
        DropCopies(gone);
    }

    // A downloaded picture (the player's avatar) is drawn from its bytes, never a file.
    static SurfacePtr ReadPicture(const Picture& picture) {
        if (!picture.encoded) return SurfacePtr{IMG_Load(picture.file.string().c_str())};
        const std::string& bytes = *picture.encoded;
        return SurfacePtr{
            IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1)};
    }

    // Loaded when first drawn, kept while on the screen; TrimCaches lets go of the rest.
    Texture LoadTexture(const Picture& picture, bool gray) {
        std::string key = PictureKey(picture, gray);
        auto it = pictures.find(key);
        if (it == pictures.end()) {
            CachedPicture loaded;
            SurfacePtr file = ReadPicture(picture);
            if (file) {
                // The drawing code reads RGBA; most PNGs decode to it already.
                SurfacePtr s = file->format->format == SDL_PIXELFORMAT_RGBA32
                                   ? std::move(file)
                                   : SurfacePtr{SDL_ConvertSurfaceFormat(
                                         file.get(), SDL_PIXELFORMAT_RGBA32, 0)};
                if (s) {
                    if (gray) MakeGray(*s);
                    loaded.w = s->w;
                    loaded.h = s->h;
                    if (software) {
                        loaded.surface.reset(SDL_ConvertSurfaceFormat(s.get(), kCopyFormat, 0));
                        loaded.source = ++lastSource;
                        if (loaded.surface) loaded.solid = SolidColour(*loaded.surface);
                    } else {
                        loaded.texture.reset(SDL_CreateTextureFromSurface(sdl, s.get()));
                    }
                    if (loaded.texture) {
                        SDL_SetTextureBlendMode(loaded.texture.get(), SDL_BLENDMODE_BLEND);
                        SDL_SetTextureScaleMode(loaded.texture.get(), SDL_ScaleModeLinear);
                    }
                }
            }
            it = pictures.emplace(std::move(key), std::move(loaded)).first;
        }
        it->second.lastUsed = serial;
        const CachedPicture& p = it->second;
        return {p.texture.get(), p.surface.get(), p.source, p.w, p.h, p.solid};
    }

    // The colour of a picture that is one colour all over (the white that backdrops and bars
    // are tinted from), which draws upright as a filled rectangle instead of a copy of the
    // window's size.
    static std::optional<SDL_Color> SolidColour(const SDL_Surface& s) {
        if (s.format->format != kCopyFormat || s.w <= 0 || s.h <= 0) return std::nullopt;
        const auto* first = static_cast<const Uint32*>(s.pixels);
        for (int y = 0; y < s.h; ++y) {
            const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s.pixels) +
                                                              static_cast<ptrdiff_t>(y) * s.pitch);
            for (int x = 0; x < s.w; ++x) {
                if (row[x] != *first) return std::nullopt;
            }
        }
        SDL_Color c;
        SDL_GetRGBA(*first, s.format, &c.r, &c.g, &c.b, &c.a);
        return c;
    }

    // The locked look: the picture's own light and dark, without its colour.
    static void MakeGray(SDL_Surface& s) {
        SDL_LockSurface(&s);
        for (int y = 0; y < s.h; ++y) {
            auto* row = static_cast<Uint8*>(s.pixels) + static_cast<ptrdiff_t>(y) * s.pitch;
            for (int x = 0; x < s.w; ++x) {
                Uint8* p = row + static_cast<ptrdiff_t>(x) * 4;
                auto l = static_cast<Uint8>(0.30f * static_cast<float>(p[0]) +
                                            0.59f * static_cast<float>(p[1]) +
                                            0.11f * static_cast<float>(p[2]));
                p[0] = p[1] = p[2] = l;
            }
        }
        SDL_UnlockSurface(&s);
    }

    // ----- copies at the drawn size (the software renderer)

    // SDL's software renderer scales a picture from the piece of it that the clip lets through,
    // so a picture painted again under a part's clip would be sampled at other points than the
    // whole was. Drawn from a copy of exactly its output size, a picture is copied 1:1 and a clip
    // only cuts it. A copy is scaled the way SDL scales (bilinear) and kept by picture, part
    // and size within a budget, the least recently drawn going first.

    struct Copy {
        TexturePtr texture;
        size_t bytes = 0;
        uint64_t lastUsed = 0;
        int frames = 0;  // that drew it
    };

    // The texture to draw the part `src` of `t` from at outW x outH output pixels; `src`
    // becomes the part of that texture to draw. Null when it cannot be made.
    SDL_Texture* CopyAt(const Texture& t, SDL_Rect& src, int outW, int outH) {
        bool unscaled = src.w == outW && src.h == outH;
        // Unscaled, any part is drawn from the copy of the whole picture at its own size.
        CopyKey key = unscaled ? CopyKey{t.source, 0, 0, t.w, t.h, t.w, t.h}
                               : CopyKey{t.source, src.x, src.y, src.w, src.h, outW, outH};
        auto it = copies.find(key);
        if (it == copies.end()) {
            if (t.surface == nullptr) return nullptr;
            ForgetPassedSizes(key);
            Copy made;
            made.texture = unscaled ? TexturePtr{SDL_CreateTextureFromSurface(sdl, t.surface)}
                                    : Scaled(*t.surface, src, outW, outH);
            if (!made.texture) return nullptr;
            SDL_SetTextureBlendMode(made.texture.get(), SDL_BLENDMODE_BLEND);
            made.bytes = static_cast<size_t>(key.outW) * static_cast<size_t>(key.outH) * 4;
            copyBytes += made.bytes;
            it = copies.emplace(key, std::move(made)).first;
        }
        if (it->second.lastUsed != serial) {
            it->second.lastUsed = serial;
            ++it->second.frames;
            KeepCopiesInBudget();
        }
        if (!unscaled) src = {0, 0, outW, outH};
        return it->second.texture.get();
    }

    // The whole picture at its own size, for the triangles of turned pictures and fills.
    SDL_Texture* Whole(const Texture& t) {
        if (!software) return t.texture;
        SDL_Rect all{0, 0, t.w, t.h};
        return CopyAt(t, all, t.w, t.h);
    }

    // The part `src` of `from` scaled to w x h, written straight into a new texture's pixels.
    TexturePtr Scaled(SDL_Surface& from, const SDL_Rect& src, int w, int h) {
        TexturePtr texture{SDL_CreateTexture(sdl, kCopyFormat, SDL_TEXTUREACCESS_STREAMING, w, h)};
        void* pixels = nullptr;
        int pitch = 0;
        if (!texture || SDL_LockTexture(texture.get(), nullptr, &pixels, &pitch) != 0) return {};
        SurfacePtr into{SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, pitch, kCopyFormat)};
        bool done = into && SDL_SoftStretchLinear(&from, &src, into.get(), nullptr) == 0;
        SDL_UnlockTexture(texture.get());
        return done ? std::move(texture) : TexturePtr{};
    }

    // A picture whose size is tweened is drawn at a new size in each frame; the sizes it has
    // passed through (drawn once, not in this frame) go as the next is made, so that a tween
    // neither fills the budget nor pushes out the copies the rest of the screen uses.
    void ForgetPassedSizes(const CopyKey& key) {
        std::erase_if(copies, [&](const auto& entry) {
            bool passed = entry.first.SamePart(key) && entry.second.frames == 1 &&
                          entry.second.lastUsed < serial;
            if (passed) copyBytes -= entry.second.bytes;
            return passed;
        });
    }

    // The budget holds a few screens' worth of pictures at the window's size, and never less
    // than its least.
    void KeepCopiesInBudget() {
        size_t budget = std::max(kCopyBudgetBytes, static_cast<size_t>(area.Area()) * 4 * 6);
        while (copyBytes > budget) {
            auto oldest = copies.end();
            for (auto it = copies.begin(); it != copies.end(); ++it) {
                if (it->second.lastUsed < serial &&
                    (oldest == copies.end() || it->second.lastUsed < oldest->second.lastUsed))
                    oldest = it;
            }
            if (oldest == copies.end()) return;  // all in use by this frame
            copyBytes -= oldest->second.bytes;
            copies.erase(oldest);
        }
    }

    // The copies of pictures and texts that are gone.
    void DropCopies(const std::vector<uint64_t>& sources) {
        if (sources.empty() || copies.empty()) return;
        std::erase_if(copies, [&](const auto& entry) {
            bool gone =
                std::find(sources.begin(), sources.end(), entry.first.source) != sources.end();
            if (gone) copyBytes -= entry.second.bytes;
            return gone;
        });
    }

    // Upright under the software renderer: the edges rounded to whole output pixels (the same in
    // a whole paint and a partial one), drawn 1:1 from a copy of that size.
    void CopyUpright(const Texture& t, SDL_FPoint topLeft, SDL_FPoint bottomRight, SDL_Rect src,
                     SDL_Color c) {
        int x0 = static_cast<int>(std::lround(topLeft.x * scale));
        int y0 = static_cast<int>(std::lround(topLeft.y * scale));
        int w = static_cast<int>(std::lround(bottomRight.x * scale)) - x0;
        int h = static_cast<int>(std::lround(bottomRight.y * scale)) - y0;
        if (w <= 0 || h <= 0 || x0 >= area.w || y0 >= area.h || x0 + w <= 0 || y0 + h <= 0) return;
        if (t.solid) {
            auto times = [](Uint8 a, Uint8 b) { return static_cast<Uint8>((a * b + 127) / 255); };
            SDL_SetRenderDrawColor(sdl, times(t.solid->r, c.r), times(t.solid->g, c.g),
                                   times(t.solid->b, c.b), times(t.solid->a, c.a));
            SDL_Rect fill{x0, y0, w, h};
            SDL_RenderSetScale(sdl, 1, 1);
            SDL_RenderFillRect(sdl, &fill);
            SDL_RenderSetScale(sdl, scale, scale);
            return;
        }
        // A whole picture within a pixel of its own size keeps its size, as crisp as it is.
        if (src.x == 0 && src.y == 0 && src.w == t.w && src.h == t.h && std::abs(w - t.w) <= 1 &&
            std::abs(h - t.h) <= 1) {
            w = t.w;
            h = t.h;
        }
        SDL_Texture* copy = CopyAt(t, src, w, h);
        if (copy == nullptr) return;
        SDL_SetTextureColorMod(copy, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(copy, c.a);
        SDL_Rect dst{x0, y0, w, h};
        SDL_RenderSetScale(sdl, 1, 1);
        SDL_RenderCopy(sdl, copy, &src, &dst);
        SDL_RenderSetScale(sdl, scale, scale);
    }

    // SDL's software renderer draws two triangles that make an axis-aligned rectangle as one
    // scaled copy, which a clip cuts wrongly (and which drops a quarter turn); a flat triangle
    // after each keeps them triangles, which it draws the same pixels under any clip.
    void Triangles(SDL_Texture* texture, const std::vector<SDL_Vertex>& v,
                   const std::vector<int>& idx) {
        const std::vector<int>* order = &idx;
        if (software && texture != nullptr) {
            separated.clear();
            for (size_t i = 0; i + 2 < idx.size(); i += 3)
                separated.insert(separated.end(),
                                 {idx[i], idx[i + 1], idx[i + 2], idx[i], idx[i], idx[i]});
            order = &separated;
        }
        SDL_RenderGeometry(sdl, texture, v.data(), static_cast<int>(v.size()), order->data(),
                           static_cast<int>(order->size()));
    }

    // ----- clipping, in output pixels of the current target

    // SDL takes clip rectangles in scaled units and rounds them itself; set at scale 1 they
    // are exact pixels, so a part drawn again is clipped exactly where the whole was.
    void SetClip(const PixelRect& r) {
        if (r == clip) return;
        clip = r;
        SDL_Rect rect{r.x, r.y, r.w, r.h};
        SDL_RenderSetScale(sdl, 1, 1);
        SDL_RenderSetClipRect(sdl, &rect);
        SDL_RenderSetScale(sdl, scale, scale);
    }

    // The output pixels a design rectangle (y up) touches, one more on each side.
    PixelRect Pixels(const Rect& b) const {
        int x0 = static_cast<int>(std::floor(b.x * scale)) - 1;
        int y0 = static_cast<int>(std::floor((kDesignH - b.y - b.h) * scale)) - 1;
        int x1 = static_cast<int>(std::ceil((b.x + b.w) * scale)) + 1;
        int y1 = static_cast<int>(std::ceil((kDesignH - b.y) * scale)) + 1;
        return {x0, y0, x1 - x0, y1 - y0};
    }

    // The output pixels whose centres a clipping rectangle holds.
    PixelRect ClipPixels(const Rect& b) const {
        int x0 = static_cast<int>(std::floor(b.x * scale));
        int y0 = static_cast<int>(std::floor((kDesignH - b.y - b.h) * scale));
        int x1 = static_cast<int>(std::ceil((b.x + b.w) * scale));
        int y1 = static_cast<int>(std::ceil((kDesignH - b.y) * scale));
        return {x0, y0, x1 - x0, y1 - y0};
    }

    // ----- quads, nine-slices and fills

    // Draws a four-cornered patch (corners in screen order bl, tl, tr, br, with their texture
    // coordinates). The software renderer of this SDL mis-draws (and crashes on) triangles
    // wider than about 640 output pixels, so for it big patches are cut into small ones.
    void Patch(SDL_Texture* texture, const SDL_FPoint (&p)[4], const SDL_FPoint (&uv)[4],
               SDL_Color c) {
        float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
        for (const auto& q : p) {
            minX = std::min(minX, q.x);
            maxX = std::max(maxX, q.x);
            minY = std::min(minY, q.y);
            maxY = std::max(maxY, q.y);
        }
        if (maxX < 0 || minX > kDesignW || maxY < 0 || minY > kDesignH) return;  // off the screen
        int n = 1;
        int m = 1;
        if (software) {
            float limit = 200.0f / textScale;
            float w = std::max(std::hypot(p[3].x - p[0].x, p[3].y - p[0].y),
                               std::hypot(p[2].x - p[1].x, p[2].y - p[1].y));
            float h = std::max(std::hypot(p[1].x - p[0].x, p[1].y - p[0].y),
                               std::hypot(p[2].x - p[3].x, p[2].y - p[3].y));
            n = std::max(1, static_cast<int>(std::ceil(w / limit)));
            m = std::max(1, static_cast<int>(std::ceil(h / limit)));
        }
        // Bilinear points of the patch: s across (bl to br), t up (bl to tl).
        auto at = [&](float sx, float ty, bool texture_) {
            const SDL_FPoint(&q)[4] = texture_ ? uv : p;
            SDL_FPoint bottom{q[0].x + (q[3].x - q[0].x) * sx, q[0].y + (q[3].y - q[0].y) * sx};
            SDL_FPoint top{q[1].x + (q[2].x - q[1].x) * sx, q[1].y + (q[2].y - q[1].y) * sx};
            return SDL_FPoint{bottom.x + (top.x - bottom.x) * ty,
                              bottom.y + (top.y - bottom.y) * ty};
        };
        mesh.clear();
        indices.clear();
        for (int j = 0; j <= m; ++j) {
            for (int i = 0; i <= n; ++i) {
                float sx = static_cast<float>(i) / static_cast<float>(n);
                float ty = static_cast<float>(j) / static_cast<float>(m);
                mesh.push_back({at(sx, ty, false), c, at(sx, ty, true)});
            }
        }
        for (int j = 0; j < m; ++j) {
            for (int i = 0; i < n; ++i) {
                int a = j * (n + 1) + i;
                int b = a + 1;
                int d = a + (n + 1);
                int e = d + 1;
                indices.insert(indices.end(), {a, d, e, a, e, b});
            }
        }
        Triangles(texture, mesh, indices);
    }

    // Draws the part (u0..u1, v0..v1) of a texture over the local rectangle r under xf.
    void Quad(const Texture& t, const Affine2D& xf, Rect r, float u0, float v0, float u1, float v1,
              SDL_Color c) {
        // Picture rows run top-down, so the local bottom takes v1.
        SDL_FPoint p[4] = {ToSdl(xf.Apply({r.x, r.y})), ToSdl(xf.Apply({r.x, r.y + r.h})),
                           ToSdl(xf.Apply({r.x + r.w, r.y + r.h})),
                           ToSdl(xf.Apply({r.x + r.w, r.y}))};
        if (xf.b == 0 && xf.c == 0 && xf.a > 0 && xf.d > 0 && t.Valid()) {
            // Upright: a plain copy, which every renderer does fastest.
            SDL_FRect dst{p[1].x, p[1].y, p[3].x - p[1].x, p[3].y - p[1].y};
            if (dst.x > kDesignW || dst.y > kDesignH || dst.x + dst.w < 0 || dst.y + dst.h < 0)
                return;
            auto fw = static_cast<float>(t.w), fh = static_cast<float>(t.h);
            SDL_Rect src{static_cast<int>(std::lround(u0 * fw)),
                         static_cast<int>(std::lround(v0 * fh)), 0, 0};
            src.w = static_cast<int>(std::lround(u1 * fw)) - src.x;
            src.h = static_cast<int>(std::lround(v1 * fh)) - src.y;
            if (src.w <= 0 || src.h <= 0) return;
            if (software) {
                CopyUpright(t, p[1], p[3], src, c);
                return;
            }
            SDL_SetTextureColorMod(t.texture, c.r, c.g, c.b);
            SDL_SetTextureAlphaMod(t.texture, c.a);
            SDL_RenderCopyF(sdl, t.texture, &src, &dst);
            return;
        }
        SDL_FPoint uv[4] = {{u0, v1}, {u0, v0}, {u1, v0}, {u1, v1}};
        if (SDL_Texture* all = Whole(t)) Patch(all, p, uv, c);
    }

    void NineSlice(const Texture& t, const Affine2D& xf, Rect r, Vec4 b, SDL_Color c) {
        float l = b.x, top = b.y, rt = b.z, bot = b.w;
        // Borders shrink together when the rectangle is smaller than they are.
        float sx = l + rt > 0 ? std::min(1.0f, r.w / (l + rt)) : 1.0f;
        float sy = top + bot > 0 ? std::min(1.0f, r.h / (top + bot)) : 1.0f;
        float xs[4] = {r.x, r.x + l * sx, r.x + r.w - rt * sx, r.x + r.w};
        float ys[4] = {r.y, r.y + bot * sy, r.y + r.h - top * sy, r.y + r.h};
        auto fw = static_cast<float>(t.w);
        auto fh = static_cast<float>(t.h);
        float us[4] = {0, l / fw, 1 - rt / fw, 1};
        float vs[4] = {1, 1 - bot / fh, top / fh, 0};  // texture v at each local y, bottom first
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                Rect cell{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
                if (cell.w <= 0 || cell.h <= 0) continue;
                Quad(t, xf, cell, us[i], vs[j + 1], us[i + 1], vs[j], c);
            }
        }
    }

    // A pie of the rectangle from the origin side, `fill` of the full turn.
    void Radial(const Texture& t, const Affine2D& xf, Rect r, float fill, int origin,
                bool clockwise, SDL_Color c) {
        if (fill <= 0) return;
        Vec2 center = r.Center();
        // Start directions: 0 bottom, 1 right, 2 top, 3 left (angles in the y-up frame).
        const float startDeg[4] = {-90, 0, 90, 180};
        float start = startDeg[std::clamp(origin, 0, 3)] * std::numbers::pi_v<float> / 180.0f;
        float sweep = fill * 2 * std::numbers::pi_v<float> * (clockwise ? -1.0f : 1.0f);
        int steps = std::max(4, static_cast<int>(std::ceil(fill * 96)));
        std::vector<SDL_Vertex> v;
        std::vector<int> idx;
        auto vertex = [&](Vec2 local) {
            float u = (local.x - r.x) / r.w;
            float vv = 1 - (local.y - r.y) / r.h;
            v.push_back({ToSdl(xf.Apply(local)), c, {u, vv}});
        };
        vertex(center);
        for (int i = 0; i <= steps; ++i) {
            float a = start + sweep * static_cast<float>(i) / static_cast<float>(steps);
            float dx = std::cos(a), dy = std::sin(a);
            // Where the ray from the centre leaves the rectangle.
            float tx = std::fabs(dx) > 1e-6f ? (r.w * 0.5f) / std::fabs(dx) : 1e9f;
            float ty = std::fabs(dy) > 1e-6f ? (r.h * 0.5f) / std::fabs(dy) : 1e9f;
            float k = std::min(tx, ty);
            vertex({center.x + dx * k, center.y + dy * k});
            if (i > 0) {
                idx.push_back(0);
                idx.push_back(i);
                idx.push_back(i + 1);
            }
        }
        if (SDL_Texture* all = Whole(t)) Triangles(all, v, idx);
    }

    void DrawImage(const Node& node, const Image& image, const Affine2D& xf, float alpha,
                   const std::string& poseFrame) {
        const Picture* picture = image.GetPicture();
        if (!poseFrame.empty()) {
            if (const Picture* posed = resources.LoadPicture(poseFrame)) picture = posed;
        }
        SDL_Color c = Rgba(image.GetColor(), alpha);
        if (c.a == 0) return;
        Rect r = node.LocalRect();
        const auto& material = image.GetMaterial();
        if (material && (material->shader == "mask_rect" || material->shader == "mask_circle")) {
            DrawMask(*material, xf, r, c);
            return;
        }
        if (picture == nullptr) return;
        Texture t = LoadTexture(*picture, material && material->shader == "gray");
        if (!t.Valid()) return;
        if (image.PreserveAspect() && t.w > 0 && t.h > 0) {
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
                float u0 = image.FillOrigin() == 1 ? 1 - fill : 0;
                Quad(t, xf, part, u0, 0, u0 + fill, 1, c);
                return;
            }
            case FillMethod::Vertical: {
                if (fill <= 0) return;
                Rect part = r;
                part.h = r.h * fill;
                if (image.FillOrigin() == 1) part.y = r.y + r.h - part.h;
                float v0 = image.FillOrigin() == 1 ? 0 : 1 - fill;
                Quad(t, xf, part, 0, v0, 1, v0 + fill, c);
                return;
            }
            case FillMethod::Radial360:
                if (fill >= 1) break;
                Radial(t, xf, r, fill, image.FillOrigin(), image.FillClockwise(), c);
                return;
            case FillMethod::None:
                break;
        }
        if (image.Slices()) {
            NineSlice(t, xf, r, *image.Slices(), c);
        } else {
            Quad(t, xf, r, 0, 0, 1, 1, c);
        }
    }

    // ----- masks

    // A dim layer over the node's rectangle with a hole: "_Center" (in the coordinates of the
    // screen's middle, y up) and the half extents "_SliderX"/"_SliderY", or the radius
    // "_Slider" for a circle.
    void DrawMask(const Material& m, const Affine2D& xf, Rect r, SDL_Color c) {
        Vec4 center4 = m.GetVector("_Center");
        Vec2 center{kDesignW * 0.5f + center4.x, kDesignH * 0.5f + center4.y};
        Affine2D inverse = xf.Inverse().value_or(Affine2D{});
        Vec2 local = inverse.Apply(center);
        static const SDL_FPoint kNoUv[4] = {};
        // One band of the layer between two outer and two inner points.
        auto band = [&](Vec2 o0, Vec2 o1, Vec2 i1, Vec2 i0) {
            SDL_FPoint p[4] = {ToSdl(xf.Apply(i0)), ToSdl(xf.Apply(o0)), ToSdl(xf.Apply(o1)),
                               ToSdl(xf.Apply(i1))};
            Patch(nullptr, p, kNoUv, c);
        };
        Vec2 outer[4] = {{r.x, r.y}, {r.x, r.y + r.h}, {r.x + r.w, r.y + r.h}, {r.x + r.w, r.y}};
        if (m.shader == "mask_rect") {
            float hx = m.GetFloat("_SliderX"), hy = m.GetFloat("_SliderY");
            Vec2 inner[4] = {{local.x - hx, local.y - hy},
                             {local.x - hx, local.y + hy},
                             {local.x + hx, local.y + hy},
                             {local.x + hx, local.y - hy}};
            for (int i = 0; i < 4; ++i)
                band(outer[i], outer[(i + 1) % 4], inner[(i + 1) % 4], inner[i]);
            return;
        }
        // The circle: bands from the hole's rim out past the layer's corners, clipped to the
        // layer's rectangle.
        float radius = m.GetFloat("_Slider");
        float reach = std::max(radius, 0.0f) + 2 * std::hypot(r.w, r.h);
        PixelRect old = clip;
        PixelRect use = Intersect(old, ClipPixels(xf.MapBounds(r)));
        if (use.Empty()) return;
        SetClip(use);
        constexpr int kSteps = 72;
        for (int i = 0; i < kSteps; ++i) {
            float a0 = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / kSteps;
            float a1 = 2 * std::numbers::pi_v<float> * static_cast<float>(i + 1) / kSteps;
            Vec2 d0{std::cos(a0), std::sin(a0)}, d1{std::cos(a1), std::sin(a1)};
            band(local + d0 * reach, local + d1 * reach, local + d1 * radius, local + d0 * radius);
        }
        SetClip(old);
    }

    // ----- fonts

    // One open font per face, set to each size as it is used: every size of the CJK face as
    // its own font would hold the face's tables again, some megabytes each.
    struct Face {
        TTF_Font* font = nullptr;
        bool tried = false;
        int size = 0;
        int style = TTF_STYLE_NORMAL;
    };

    // The font at `pixelSize`, until the next call.
    TTF_Font* Font(int pixelSize, bool bold, bool emoji) {
        if (emoji) {
            // The colour emoji font has one bitmap size; it is scaled when composed.
            if (!emojiFace.tried && fonts.emoji)
                emojiFace.font = TTF_OpenFont(fonts.emoji->string().c_str(), 109);
            emojiFace.tried = true;
            return emojiFace.font;
        }
        bool ownBold = bold && boldPath;
        Face& face = ownBold ? boldFace : regularFace;
        if (!face.tried) {
            face.tried = true;
            const std::filesystem::path& path = ownBold ? *boldPath : fonts.cjk;
            face.font = TTF_OpenFontIndex(path.string().c_str(), pixelSize, fonts.cjkIndex);
            face.size = pixelSize;
        }
        if (face.font == nullptr) return nullptr;
        if (face.size != pixelSize && TTF_SetFontSize(face.font, pixelSize) == 0)
            face.size = pixelSize;
        int style = bold && !ownBold ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL;
        if (face.style != style) {
            TTF_SetFontStyle(face.font, style);
            face.style = style;
        }
        return face.font;
    }

    // ----- text layout and its cache

    struct TextImage {
        TexturePtr texture;  // the GL renderer's
        SurfacePtr surface;  // the software renderer's
        uint64_t source = 0;
        int w = 0;  // in output pixels
        int h = 0;
        float width = 0;  // in design pixels
        float height = 0;
        uint64_t lastUsed = 0;
        size_t Bytes() const { return static_cast<size_t>(w) * static_cast<size_t>(h) * 4; }
    };

    // The text laid out into one picture at `textScale` output pixels per design pixel.
    TextImage* LayoutText(const Text& text, float maxWidth) {
        TextKey key{text.Look(), static_cast<int>(maxWidth), static_cast<int>(textScale * 100)};
        if (auto it = texts.find(key); it != texts.end()) {
            it->second.lastUsed = serial;
            return &it->second;
        }
        const float zoom = textScale;
        std::vector<TextRun> runs =
            text.Rich()
                ? ParseRichText(text.GetText(), text.GetColor(), text.FontSize(), text.Bold())
                : std::vector<TextRun>{
                      {text.GetText(), text.GetColor(), text.FontSize(), text.Bold()}};
        std::vector<Glyph> glyphs = Decode(runs);
        int outline = text.Outline() ? std::max(1, static_cast<int>(std::lround(2 * zoom))) : 0;
        auto pixels = [&](const TextRun& run) {
            return std::max(1, static_cast<int>(std::lround(static_cast<float>(run.size) * zoom)));
        };

        // Measure every glyph in output pixels; a glyph the CJK face lacks may be an emoji.
        std::u32string codes;
        std::vector<bool> emoji(glyphs.size(), false);
        std::vector<float> widthOf(glyphs.size(), 0);
        for (const Glyph& g : glyphs)
            codes.push_back(g.code);
        auto measure = [&](size_t i) {
            const Glyph& g = glyphs[i];
            const TextRun& run = runs[g.run];
            int px = pixels(run);
            TTF_Font* f = Font(px, run.bold, false);
            if (f != nullptr && g.code > 0xffff &&
                TTF_GlyphIsProvided32(f, static_cast<Uint32>(g.code)) == 0 && fonts.emoji) {
                emoji[i] = true;
                f = Font(px, false, true);
            }
            int w = 0, h = 0;
            if (f != nullptr) TTF_SizeUTF8(f, g.utf8.c_str(), &w, &h);
            float width = static_cast<float>(w);
            if (emoji[i] && h > 0)
                width = width * static_cast<float>(run.size) * zoom / static_cast<float>(h);
            widthOf[i] = width;
            return width;
        };
        std::vector<BrokenLine> lines =
            BreakLines(codes, text.Wrap() ? maxWidth * zoom : 1e9f, measure);

        // Each line is as tall as its tallest font; its glyphs share one baseline.
        auto metrics = [&](size_t glyph, float& ascent, float& descent) {
            const TextRun& run = runs[glyphs[glyph].run];
            int px = pixels(run);
            if (emoji[glyph]) {
                ascent = static_cast<float>(px) * 0.95f;
                descent = static_cast<float>(px) * 0.2f;
                return;
            }
            TTF_Font* f = Font(px, run.bold, false);
            ascent = f ? static_cast<float>(TTF_FontAscent(f)) : static_cast<float>(px);
            descent = f ? static_cast<float>(-TTF_FontDescent(f)) : 0;
        };
        std::vector<float> ascents, heights;
        float total = 0, widest = 0;
        for (size_t l = 0; l < lines.size(); ++l) {
            float up = 0, down = 0;
            if (lines[l].characters.empty()) {
                // An empty line is as tall as the text's own size.
                TTF_Font* f = Font(std::max(1, static_cast<int>(std::lround(
                                                   static_cast<float>(text.FontSize()) * zoom))),
                                   text.Bold(), false);
                up = f ? static_cast<float>(TTF_FontAscent(f)) : 0;
                down = f ? static_cast<float>(-TTF_FontDescent(f)) : 0;
            }
            for (size_t glyph : lines[l].characters) {
                float a = 0, d = 0;
                metrics(glyph, a, d);
                up = std::max(up, a);
                down = std::max(down, d);
            }
            ascents.push_back(up);
            float lh = (up + down) * (l + 1 < lines.size() ? text.LineSpacing() : 1.0f);
            heights.push_back(lh);
            total += lh;
            widest = std::max(widest, lines[l].width);
        }
        int surfaceW = std::max(1, static_cast<int>(std::ceil(widest)) + 2 * outline);
        int surfaceH = std::max(1, static_cast<int>(std::ceil(total)) + 2 * outline);
        SurfacePtr canvasSurface{
            SDL_CreateRGBSurfaceWithFormat(0, surfaceW, surfaceH, 32, SDL_PIXELFORMAT_RGBA32)};
        if (!canvasSurface) return nullptr;
        SDL_Surface* target = canvasSurface.get();
        SDL_FillRect(target, nullptr, SDL_MapRGBA(target->format, 0, 0, 0, 0));
        SDL_SetSurfaceBlendMode(target, SDL_BLENDMODE_BLEND);

        // Puts a rendered span with its top left at (x, top), scaled to `height` when given.
        auto blit = [&](SDL_Surface* rendered, float x, float top, float height) {
            SurfacePtr glyph{rendered};
            if (!glyph) return;
            SDL_SetSurfaceBlendMode(glyph.get(), SDL_BLENDMODE_BLEND);
            float k = height > 0 ? height / static_cast<float>(glyph->h) : 1.0f;
            SDL_Rect dst{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(top)),
                         static_cast<int>(std::lround(static_cast<float>(glyph->w) * k)),
                         static_cast<int>(std::lround(static_cast<float>(glyph->h) * k))};
            if (height > 0) {
                SDL_BlitScaled(glyph.get(), nullptr, target, &dst);
            } else {
                SDL_BlitSurface(glyph.get(), nullptr, target, &dst);
            }
        };

        float y = static_cast<float>(outline);
        for (size_t l = 0; l < lines.size(); ++l) {
            const std::vector<size_t>& line = lines[l].characters;
            float x = static_cast<float>(outline);
            if (text.Horizontal() == HAlign::Center) x += (widest - lines[l].width) * 0.5f;
            if (text.Horizontal() == HAlign::Right) x += widest - lines[l].width;
            float baseline = y + ascents[l];
            // Draw the line in spans of one run and one font.
            size_t i = 0;
            while (i < line.size()) {
                size_t j = i;
                std::string span;
                float spanWidth = 0;
                const Glyph& first = glyphs[line[i]];
                bool isEmoji = emoji[line[i]];
                while (j < line.size() && glyphs[line[j]].run == first.run &&
                       emoji[line[j]] == isEmoji) {
                    span += glyphs[line[j]].utf8;
                    spanWidth += widthOf[line[j]];
                    ++j;
                }
                const TextRun& run = runs[first.run];
                int px = pixels(run);
                TTF_Font* f = isEmoji ? Font(px, false, true) : Font(px, run.bold, false);
                if (f != nullptr && !span.empty()) {
                    if (isEmoji) {
                        float height = static_cast<float>(px) * 1.15f;
                        blit(TTF_RenderUTF8_Blended(f, span.c_str(), SDL_Color{255, 255, 255, 255}),
                             x, baseline - static_cast<float>(px) * 0.95f, height);
                    } else {
                        float top = baseline - static_cast<float>(TTF_FontAscent(f));
                        if (outline > 0) {
                            TTF_SetFontOutline(f, outline);
                            blit(TTF_RenderUTF8_Blended(f, span.c_str(), Rgba(*text.Outline(), 1)),
                                 x - static_cast<float>(outline), top - static_cast<float>(outline),
                                 0);
                            TTF_SetFontOutline(f, 0);
                        }
                        blit(TTF_RenderUTF8_Blended(f, span.c_str(), Rgba(run.color, 1)), x, top,
                             0);
                    }
                }
                x += spanWidth;
                i = j;
            }
            y += heights[l];
        }

        TextImage image;
        if (software) {
            image.surface.reset(SDL_ConvertSurfaceFormat(target, kCopyFormat, 0));
            if (!image.surface) return nullptr;
            image.source = ++lastSource;
        } else {
            image.texture.reset(SDL_CreateTextureFromSurface(sdl, target));
            if (!image.texture) return nullptr;
            SDL_SetTextureBlendMode(image.texture.get(), SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(image.texture.get(), SDL_ScaleModeLinear);
        }
        image.w = surfaceW;
        image.h = surfaceH;
        image.width = static_cast<float>(surfaceW) / zoom;
        image.height = static_cast<float>(surfaceH) / zoom;
        image.lastUsed = serial;
        textBytes += image.Bytes();
        KeepTextsInBudget();
        return &texts.emplace(std::move(key), std::move(image)).first->second;
    }

    // Drops the least recently drawn texts until the cache fits its budget; what the current
    // frame uses stays.
    void KeepTextsInBudget() {
        while (textBytes > kTextBudgetBytes) {
            auto oldest = texts.end();
            for (auto it = texts.begin(); it != texts.end(); ++it) {
                if (it->second.lastUsed < serial &&
                    (oldest == texts.end() || it->second.lastUsed < oldest->second.lastUsed))
                    oldest = it;
            }
            if (oldest == texts.end()) return;
            textBytes -= oldest->second.Bytes();
            DropCopies({oldest->second.source});
            texts.erase(oldest);
        }
    }

    // ----- the display list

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

    // Where a text's picture goes inside its node's rectangle.
    static Rect PlaceText(const Text& text, const TextImage& image, Rect r) {
        float w = image.width, h = image.height;
        // A line that does not fit and may not wrap shrinks to the width it has.
        if (!text.Wrap() && w > r.w && r.w > 0) {
            float k = r.w / w;
            w *= k;
            h *= k;
        }
        float x = r.x + (r.w - w) * 0.5f;
        if (text.Horizontal() == HAlign::Left) x = r.x;
        if (text.Horizontal() == HAlign::Right) x = r.x + r.w - w;
        float y = r.y + (r.h - h) * 0.5f;
        if (text.Vertical() == VAlign::Top) y = r.y + r.h - h;
        if (text.Vertical() == VAlign::Bottom) y = r.y;
        return {x, y, w, h};
    }

    void Collect(const Node& node, const Affine2D& parent, float parentAlpha,
                 uint64_t parentRevision, const PixelRect& parentClip) {
        if (!node.ActiveSelf() || node.Destroyed()) return;
        AnimationKey pose;
        if (const Animator* a = node.GetAnimator()) pose = a->Sample();
        Vec3 p = node.LocalPosition();
        Vec3 s = node.LocalScale();
        Affine2D xf = parent * Affine2D::Translate(p.x + pose.offset.x, p.y + pose.offset.y) *
                      Affine2D::RotateDegrees(node.LocalRotationZ() + pose.rotation) *
                      Affine2D::Scale(s.x * pose.scale, s.y * pose.scale);
        float alpha = parentAlpha * pose.alpha;
        if (alpha <= 0.001f) return;
        uint64_t revision = std::max(parentRevision, node.Revision());
        Rect r = node.LocalRect();
        PixelRect inner = parentClip;
        if (node.Clips()) {
            inner = Intersect(parentClip, ClipPixels(xf.MapBounds(r)));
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
            if (m) item.material = m->revision;
            touched = Pixels(xf.MapBounds(r));
            // On the screen, its picture is in use even in frames that do not paint it.
            const Picture* picture = image->GetPicture();
            if (!item.posePicture.empty()) picture = resources.LoadPicture(item.posePicture);
            if (picture != nullptr) KeepPicture(*picture, m && m->shader == "gray");
        }
        const Text* text = node.GetText();
        if (text != nullptr && !text->GetText().empty()) {
            // A laid-out text keeps to its rectangle's width, give or take a character, but
            // may run past its height; only texts that can reach the screen are laid out.
            Rect b = xf.MapBounds(r);
            float slack = b.w + 256;
            Rect reach{b.x - slack, b.y - kDesignH, b.w + 2 * slack, b.h + 2 * kDesignH};
            if (!Intersect(Pixels(reach), inner).Empty()) {
                if (TextImage* laid = LayoutText(*text, r.w)) {
                    item.text = laid;
                    item.textRect = PlaceText(*text, *laid, r);
                    touched = Bound(touched, Pixels(xf.MapBounds(item.textRect)));
                }
            }
        }
        item.bounds = Intersect(touched, inner);
        if (!item.bounds.Empty()) items.push_back(std::move(item));
        for (const auto& child : node.Children())
            Collect(*child, xf, alpha, revision, inner);
    }

    void DrawItem(const Item& item) {
        if (item.image != nullptr)
            DrawImage(*item.node, *item.image, item.xf, item.alpha, item.posePicture);
        if (item.text != nullptr) {
            const TextImage& laid = *item.text;
            Texture t{laid.texture.get(), laid.surface.get(), laid.source, laid.w, laid.h, {}};
            Quad(t, item.xf, item.textRect, 0, 0, 1, 1, Rgba(Color::White(), item.alpha));
        }
    }

    // The current target's viewport in output pixels (SDL gives it in scaled units, rounded).
    PixelRect Viewport() const {
        float sx = 1, sy = 1;
        SDL_RenderGetScale(sdl, &sx, &sy);
        SDL_RenderSetScale(sdl, 1, 1);
        SDL_Rect v;
        SDL_RenderGetViewport(sdl, &v);
        SDL_RenderSetScale(sdl, sx, sy);
        return {v.x, v.y, v.w, v.h};
    }

    // Reads the current target's scale and starts a display list of the scene.
    void BeginFrame(const Scene& scene) {
        ++serial;
        float sx = 1, sy = 1;
        SDL_RenderGetScale(sdl, &sx, &sy);
        scale = std::min(sx, sy);
        textScale = std::clamp(scale, 0.25f, 4.0f);
        PixelRect target = Viewport();
        area = {0, 0, target.w, target.h};
        clip = {-1, -1, -1, -1};  // unknown: the next SetClip sets it
        items.clear();
        Collect(scene.Root(), Affine2D{}, 1.0f, 0, area);
    }

    // ----- drawing in full

    void Draw(const Scene& scene) {
        BeginFrame(scene);
        SDL_SetRenderDrawColor(sdl, kBackground.r, kBackground.g, kBackground.b, kBackground.a);
        SDL_RenderClear(sdl);
        SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
        for (const Item& item : items) {
            SetClip(item.clip);
            DrawItem(item);
        }
        SDL_RenderSetClipRect(sdl, nullptr);
        stats.paintedPixels = area.Area();
        stats.passes = 1;
    }

    // ----- drawing what changed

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

    // Learns which keeper the window has: three frames of slightly different background
    // colours, presented; a back buffer that still holds the third kept it.
    bool WindowKeepsPicture() {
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
        for (SDL_Point at : {SDL_Point{0, 0}, SDL_Point{viewport.w - 1, viewport.h - 1},
                             SDL_Point{viewport.w / 2, viewport.h / 2}}) {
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
    bool PrepareCanvas() {
        if (canvas) return true;
        canvas.reset(SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                       viewport.w, viewport.h));
        if (!canvas) return false;
        // Copied pixel for pixel onto opaque pixels of its own.
        SDL_SetTextureBlendMode(canvas.get(), SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(canvas.get(), SDL_ScaleModeNearest);
        return true;
    }

    // The rectangles whose pixels differ from the last frame's: an item that is new, gone,
    // moved or changed, both where it was and where it is.
    void FindChanges(DirtyRegion& dirty) {
        std::unordered_map<uint64_t, Record> next;
        next.reserve(items.size());
        for (const Item& item : items) {
            Record now{item.bounds, item.revision, item.material};
            auto was = records.find(item.node->Id());
            if (was == records.end()) {
                dirty.Add(now.bounds);
            } else {
                if (!(was->second == now)) {
                    dirty.Add(was->second.bounds);
                    dirty.Add(now.bounds);
                }
                records.erase(was);
            }
            next.emplace(item.node->Id(), now);
        }
        for (const auto& [id, gone] : records)
            dirty.Add(gone.bounds);
        records = std::move(next);
    }

    // Clears each part and draws again, in order, every item that meets it.
    void Paint(const DirtyRegion& dirty) {
        SDL_RenderSetScale(sdl, scale, scale);
        clip = {-1, -1, -1, -1};
        for (const PixelRect& part : dirty.Rects()) {
            SetClip(part);
            SDL_RenderSetScale(sdl, 1, 1);
            SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(sdl, kBackground.r, kBackground.g, kBackground.b, kBackground.a);
            SDL_Rect fill{part.x, part.y, part.w, part.h};
            SDL_RenderFillRect(sdl, &fill);
            SDL_RenderSetScale(sdl, scale, scale);
            SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
            for (const Item& item : items) {
                if (Intersect(item.bounds, part).Empty()) continue;
                SetClip(Intersect(item.clip, part));
                DrawItem(item);
            }
        }
        SDL_RenderSetClipRect(sdl, nullptr);
    }

    // The window's own picture from the canvas: the letterbox, then the canvas pixel for
    // pixel.
    void Compose() {
        SDL_SetRenderDrawColor(sdl, kBackground.r, kBackground.g, kBackground.b, kBackground.a);
        SDL_RenderClear(sdl);
        if (software) {
            // Its copies truncate the scaled size, which would shrink the canvas by a pixel.
            SDL_Rect dst{0, 0, viewport.w, viewport.h};
            SDL_RenderSetScale(sdl, 1, 1);
            SDL_RenderCopy(sdl, canvas.get(), nullptr, &dst);
            SDL_RenderSetScale(sdl, scale, scale);
            return;
        }
        SDL_FRect dst{0, 0, static_cast<float>(viewport.w) / scale,
                      static_cast<float>(viewport.h) / scale};
        SDL_RenderCopyF(sdl, canvas.get(), nullptr, &dst);
    }

    bool DrawChanges(const Scene& scene) {
        stats.paintedPixels = 0;
        stats.passes = 0;
        if (PixelRect now = Viewport(); !(now == viewport)) {
            // A new size: its buffers are new, so all is drawn and the keeper learnt again.
            viewport = now;
            keeper = Keeper::Unknown;
            canvas.reset();
            records.clear();
            whole = true;
        }
        if (viewport.Empty()) return false;
        if (keeper == Keeper::Unknown) {
            bool kept = learnKeeper && WindowKeepsPicture();
            keeper = kept || !PrepareCanvas() ? Keeper::Window : Keeper::Canvas;
        }
        uint64_t revision = scene.Revision();
        bool show = exposed;
        exposed = false;
        if (revision == drawnRevision && !whole) {
            if (show && keeper == Keeper::Canvas) Compose();
            return show;
        }
        BeginFrame(scene);
        ReleaseUnusedPictures();
        drawnRevision = revision;
        DirtyRegion dirty;
        FindChanges(dirty);
        if (whole) {
            dirty.Clear();
            dirty.Add(area);
        }
        dirty.Clip(area);
        stats.paintedPixels = dirty.Area();
        stats.passes = dirty.Rects().size();
        if (dirty.Empty()) {
            if (show && keeper == Keeper::Canvas) Compose();
            return show;
        }
        if (keeper == Keeper::Canvas) {
            SDL_SetRenderTarget(sdl, canvas.get());
            Paint(dirty);
            SDL_SetRenderTarget(sdl, nullptr);
            Compose();
        } else {
            if (whole) {
                // The letterbox too.
                SDL_SetRenderDrawColor(sdl, kBackground.r, kBackground.g, kBackground.b,
                                       kBackground.a);
                SDL_RenderClear(sdl);
            }
            Paint(dirty);
        }
        whole = false;
        return true;
    }

    // Lets go of the pictures and laid-out texts that no display list used since the last
    // trim. The kept picture does not need them; what is painted again makes them again.
    void Trim() {
        uint64_t keepFrom = std::min(trimMark, serial);
        std::vector<uint64_t> gone;
        for (auto it = pictures.begin(); it != pictures.end();) {
            if (it->second.lastUsed < keepFrom) {
                gone.push_back(it->second.source);
                it = pictures.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = texts.begin(); it != texts.end();) {
            if (it->second.lastUsed < keepFrom) {
                textBytes -= it->second.Bytes();
                gone.push_back(it->second.source);
                it = texts.erase(it);
            } else {
                ++it;
            }
        }
        DropCopies(gone);
        std::erase_if(copies, [&](const auto& entry) {
            bool old = entry.second.lastUsed < keepFrom;
            if (old) copyBytes -= entry.second.bytes;
            return old;
        });
        trimMark = serial;
    }

    SDL_Renderer* sdl;
    Resources& resources;
    Fonts fonts;
    std::optional<std::filesystem::path> boldPath;
    Face regularFace;
    Face boldFace;
    Face emojiFace;
    std::unordered_map<std::string, CachedPicture> pictures;
    std::unordered_map<TextKey, TextImage, TextKeyHash> texts;
    size_t textBytes = 0;
    bool software = false;
    std::unordered_map<CopyKey, Copy, CopyKeyHash> copies;
    size_t copyBytes = 0;
    uint64_t lastSource = 0;
    std::vector<SDL_Vertex> mesh;
    std::vector<int> indices;
    std::vector<int> separated;

    // This frame.
    uint64_t serial = 0;  // counts display lists; what a list uses is stamped with it
    float scale = 1;      // output pixels per design pixel
    float textScale = 1;  // the scale texts are laid out at, within reason
    PixelRect area;       // the design area in output pixels
    PixelRect clip;
    std::vector<Item> items;

    // What the window shows.
    PixelRect viewport;
    bool learnKeeper = true;
    Keeper keeper = Keeper::Unknown;
    TexturePtr canvas;
    std::unordered_map<uint64_t, Record> records;  // by node id
    uint64_t drawnRevision = 0;
    bool whole = true;  // nothing of the picture is there yet
    bool exposed = false;
    uint64_t trimMark = 0;
    RendererStats stats;
};

Renderer::Renderer(SDL_Renderer* sdl, Resources& resources, const Fonts& fonts,
                   PictureKeeping keeping)
    : _impl(std::make_unique<Impl>(sdl, resources, fonts)) {
    _impl->learnKeeper = keeping == PictureKeeping::Learn;
}

Renderer::~Renderer() = default;

void Renderer::Draw(const Scene& scene) {
    _impl->Draw(scene);
}

bool Renderer::DrawChanges(const Scene& scene) {
    return _impl->DrawChanges(scene);
}

void Renderer::Expose() {
    _impl->exposed = true;
}

void Renderer::TrimCaches() {
    _impl->Trim();
}

RendererStats Renderer::Stats() const {
    RendererStats s = _impl->stats;
    s.pictures = _impl->pictures.size();
    s.texts = _impl->texts.size();
    s.textBytes = _impl->textBytes;
    s.copies = _impl->copies.size();
    s.copyBytes = _impl->copyBytes;
    using Keeper = Impl::Keeper;
    s.keeper = _impl->keeper == Keeper::Window   ? "window"
               : _impl->keeper == Keeper::Canvas ? "canvas"
                                                 : "";
    return s;
}

// ----- the PNG of a scene

std::optional<std::string> RenderToPng(const Scene& scene, Resources& resources, const Fonts& fonts,
                                       const std::filesystem::path& file) {
    SurfacePtr surface{SDL_CreateRGBSurfaceWithFormat(
        0, static_cast<int>(kDesignW), static_cast<int>(kDesignH), 32, SDL_PIXELFORMAT_RGBA32)};
    if (!surface) return std::string("cannot make a picture: ") + SDL_GetError();
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface.get());
    if (sdl == nullptr) return std::string("cannot make a software renderer: ") + SDL_GetError();
    std::optional<std::string> error;
    try {
        Renderer renderer(sdl, resources, fonts);
        renderer.Draw(scene);
        SDL_RenderFlush(sdl);
        if (IMG_SavePNG(surface.get(), file.string().c_str()) != 0)
            error = std::string("cannot write ") + file.string() + ": " + IMG_GetError();
    } catch (const std::exception& e) {
        error = e.what();
    }
    SDL_DestroyRenderer(sdl);
    return error;
}

}  // namespace pomora
