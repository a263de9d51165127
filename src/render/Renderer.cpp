// Sections: pictures and their caches; quads, nine-slices and fills; masks; text layout and
// its cache; the walk over the scene; the PNG of a scene.

#include "render/Renderer.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <stdexcept>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/Engine.h"
#include "platform/Node.h"
#include "platform/Resources.h"
#include "platform/RichText.h"
#include "platform/Scene.h"

namespace pomora {

namespace {

constexpr float kDesignW = Engine::kDesignSize.x;
constexpr float kDesignH = Engine::kDesignSize.y;

// The letterbox around the design area.
constexpr SDL_Color kBackground{0x2b, 0x1d, 0x12, 0xff};

SDL_FPoint ToSdl(Vec2 p) {
    return {p.x, kDesignH - p.y};
}

SDL_Color Rgba(const Color& c, float alpha) {
    auto byte = [](float v) {
        return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a * alpha)};
}

struct Texture {
    SDL_Texture* texture = nullptr;
    int w = 0;
    int h = 0;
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

}  // namespace

struct Renderer::Impl {
    Impl(SDL_Renderer* renderer, Resources& res, const Fonts& f)
        : sdl(renderer), resources(res), fonts(f) {
        // SDL_ttf counts its users: each renderer holds one start and gives it back when it goes.
        if (TTF_Init() != 0) throw std::runtime_error(std::string("TTF_Init: ") + TTF_GetError());
        IMG_Init(IMG_INIT_PNG);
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
        for (auto& [k, t] : textures) {
            if (t.texture) SDL_DestroyTexture(t.texture);
        }
        for (auto& [k, t] : grayTextures) {
            if (t.texture) SDL_DestroyTexture(t.texture);
        }
        for (auto& [k, t] : texts)
            SDL_DestroyTexture(t.texture.texture);
        for (auto& [k, f] : ttf)
            TTF_CloseFont(f);
        TTF_Quit();
    }

    // ----- pictures and their caches

    Texture LoadTexture(const Picture& picture, bool gray) {
        auto& cache = gray ? grayTextures : textures;
        if (auto it = cache.find(picture.path); it != cache.end()) return it->second;
        Texture t;
        if (SDL_Surface* loaded = IMG_Load(picture.file.string().c_str())) {
            SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(loaded);
            if (s != nullptr) {
                if (gray) MakeGray(*s);
                t.texture = SDL_CreateTextureFromSurface(sdl, s);
                t.w = s->w;
                t.h = s->h;
                SDL_FreeSurface(s);
                if (t.texture) {
                    SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
                    SDL_SetTextureScaleMode(t.texture, SDL_ScaleModeLinear);
                }
            }
        }
        cache.emplace(picture.path, t);
        return t;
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
            float limit = 200.0f / outputScale;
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
        SDL_RenderGeometry(sdl, texture, mesh.data(), static_cast<int>(mesh.size()), indices.data(),
                           static_cast<int>(indices.size()));
    }

    // Draws the part (u0..u1, v0..v1) of a texture over the local rectangle r under xf.
    void Quad(const Texture& t, const Affine2D& xf, Rect r, float u0, float v0, float u1, float v1,
              SDL_Color c) {
        // Picture rows run top-down, so the local bottom takes v1.
        SDL_FPoint p[4] = {ToSdl(xf.Apply({r.x, r.y})), ToSdl(xf.Apply({r.x, r.y + r.h})),
                           ToSdl(xf.Apply({r.x + r.w, r.y + r.h})),
                           ToSdl(xf.Apply({r.x + r.w, r.y}))};
        if (xf.b == 0 && xf.c == 0 && xf.a > 0 && xf.d > 0 && t.texture != nullptr) {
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
            SDL_SetTextureColorMod(t.texture, c.r, c.g, c.b);
            SDL_SetTextureAlphaMod(t.texture, c.a);
            SDL_RenderCopyF(sdl, t.texture, &src, &dst);
            return;
        }
        SDL_FPoint uv[4] = {{u0, v1}, {u0, v0}, {u1, v0}, {u1, v1}};
        Patch(t.texture, p, uv, c);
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
        SDL_RenderGeometry(sdl, t.texture, v.data(), static_cast<int>(v.size()), idx.data(),
                           static_cast<int>(idx.size()));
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
        if (t.texture == nullptr) return;
        if (image.PreserveAspect() && t.w > 0 && t.h > 0) {
            float scale = std::min(r.w / static_cast<float>(t.w), r.h / static_cast<float>(t.h));
            float w = static_cast<float>(t.w) * scale, h = static_cast<float>(t.h) * scale;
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
        Rect b = xf.MapBounds(r);
        SDL_Rect clip{static_cast<int>(b.x), static_cast<int>(kDesignH - b.y - b.h),
                      static_cast<int>(b.w), static_cast<int>(b.h)};
        SDL_Rect old;
        bool hadClip = SDL_RenderIsClipEnabled(sdl) == SDL_TRUE;
        SDL_RenderGetClipRect(sdl, &old);
        SDL_Rect use = clip;
        if (hadClip) SDL_IntersectRect(&old, &clip, &use);
        SDL_RenderSetClipRect(sdl, &use);
        constexpr int kSteps = 72;
        for (int i = 0; i < kSteps; ++i) {
            float a0 = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / kSteps;
            float a1 = 2 * std::numbers::pi_v<float> * static_cast<float>(i + 1) / kSteps;
            Vec2 d0{std::cos(a0), std::sin(a0)}, d1{std::cos(a1), std::sin(a1)};
            band(local + d0 * reach, local + d1 * reach, local + d1 * radius, local + d0 * radius);
        }
        SDL_RenderSetClipRect(sdl, hadClip ? &old : nullptr);
    }

    // ----- text layout and its cache

    TTF_Font* Font(int pixelSize, bool bold, bool emoji) {
        auto key = std::make_tuple(pixelSize, bold, emoji);
        if (auto it = ttf.find(key); it != ttf.end()) return it->second;
        TTF_Font* font = nullptr;
        if (emoji) {
            // The colour emoji font has one bitmap size; it is scaled when composed.
            if (fonts.emoji) font = TTF_OpenFont(fonts.emoji->string().c_str(), 109);
        } else if (bold && boldPath) {
            font = TTF_OpenFontIndex(boldPath->string().c_str(), pixelSize, fonts.cjkIndex);
        } else {
            font = TTF_OpenFontIndex(fonts.cjk.string().c_str(), pixelSize, fonts.cjkIndex);
            if (font && bold) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
        }
        ttf.emplace(key, font);
        return font;
    }

    struct TextImage {
        Texture texture;
        float width = 0;  // in design pixels
        float height = 0;
        uint64_t lastUsed = 0;
    };

    // The text laid out into one picture at `scale` output pixels per design pixel.
    TextImage* LayoutText(const Text& text, float maxWidth, float scale) {
        std::string key = text.GetText();
        key += '\x1f' + std::to_string(text.FontSize()) + '\x1f' + text.GetColor().ToHex() +
               '\x1f' + (text.Outline() ? text.Outline()->ToHex() : "") + '\x1f' +
               std::to_string(static_cast<int>(maxWidth)) + '\x1f' +
               std::to_string(static_cast<int>(scale * 100)) + '\x1f' + (text.Bold() ? "b" : "") +
               (text.Rich() ? "r" : "") + (text.Wrap() ? "w" : "") +
               std::to_string(static_cast<int>(text.Horizontal())) + '\x1f' +
               std::to_string(text.LineSpacing());
        if (auto it = texts.find(key); it != texts.end()) {
            it->second.lastUsed = frame;
            return &it->second;
        }
        std::vector<TextRun> runs =
            text.Rich()
                ? ParseRichText(text.GetText(), text.GetColor(), text.FontSize(), text.Bold())
                : std::vector<TextRun>{
                      {text.GetText(), text.GetColor(), text.FontSize(), text.Bold()}};
        std::vector<Glyph> glyphs = Decode(runs);
        int outline = text.Outline() ? std::max(1, static_cast<int>(std::lround(2 * scale))) : 0;

        // Measure every glyph in output pixels.
        struct Placed {
            size_t glyph;
            float width;
            bool emoji;
        };
        auto fontFor = [&](const Glyph& g, bool& emoji) {
            const TextRun& run = runs[g.run];
            int px =
                std::max(1, static_cast<int>(std::lround(static_cast<float>(run.size) * scale)));
            TTF_Font* f = Font(px, run.bold, false);
            emoji = false;
            if (f != nullptr && g.code > 0xffff &&
                TTF_GlyphIsProvided32(f, static_cast<Uint32>(g.code)) == 0 && fonts.emoji) {
                emoji = true;
                return Font(px, false, true);
            }
            return f;
        };
        std::vector<std::vector<Placed>> lines(1);
        std::vector<float> widths(1, 0);
        float limit = text.Wrap() ? maxWidth * scale : 1e9f;
        size_t lastSpace = std::string::npos;  // index in the current line
        for (size_t i = 0; i < glyphs.size(); ++i) {
            const Glyph& g = glyphs[i];
            if (g.code == '\n') {
                lines.emplace_back();
                widths.push_back(0);
                lastSpace = std::string::npos;
                continue;
            }
            bool emoji = false;
            TTF_Font* f = fontFor(g, emoji);
            int w = 0, h = 0;
            if (f != nullptr) TTF_SizeUTF8(f, g.utf8.c_str(), &w, &h);
            float width = static_cast<float>(w);
            if (emoji && h > 0)
                width =
                    width * static_cast<float>(runs[g.run].size) * scale / static_cast<float>(h);
            if (widths.back() + width > limit && !lines.back().empty()) {
                // Latin words wrap at their spaces; Chinese wraps between any two characters.
                std::vector<Placed> carry;
                if (lastSpace != std::string::npos && g.code != ' ') {
                    carry.assign(lines.back().begin() + static_cast<std::ptrdiff_t>(lastSpace) + 1,
                                 lines.back().end());
                    lines.back().resize(lastSpace);
                }
                float carried = 0;
                for (auto& p : carry)
                    carried += p.width;
                widths.back() = 0;
                for (auto& p : lines.back())
                    widths.back() += p.width;
                lines.emplace_back(std::move(carry));
                widths.push_back(carried);
                lastSpace = std::string::npos;
                if (g.code == ' ') continue;
            }
            if (g.code == ' ') lastSpace = lines.back().size();
            lines.back().push_back({i, width, emoji});
            widths.back() += width;
        }

        // Each line is as tall as its tallest font; its glyphs share one baseline.
        auto metrics = [&](const Placed& placed, float& ascent, float& descent) {
            const TextRun& run = runs[glyphs[placed.glyph].run];
            int px =
                std::max(1, static_cast<int>(std::lround(static_cast<float>(run.size) * scale)));
            if (placed.emoji) {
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
            if (lines[l].empty()) {
                // An empty line is as tall as the text's own size.
                TTF_Font* f = Font(std::max(1, static_cast<int>(std::lround(
                                                   static_cast<float>(text.FontSize()) * scale))),
                                   text.Bold(), false);
                up = f ? static_cast<float>(TTF_FontAscent(f)) : 0;
                down = f ? static_cast<float>(-TTF_FontDescent(f)) : 0;
            }
            for (auto& placed : lines[l]) {
                float a = 0, d = 0;
                metrics(placed, a, d);
                up = std::max(up, a);
                down = std::max(down, d);
            }
            ascents.push_back(up);
            float lh = (up + down) * (l + 1 < lines.size() ? text.LineSpacing() : 1.0f);
            heights.push_back(lh);
            total += lh;
            widest = std::max(widest, widths[l]);
        }
        int surfaceW = std::max(1, static_cast<int>(std::ceil(widest)) + 2 * outline);
        int surfaceH = std::max(1, static_cast<int>(std::ceil(total)) + 2 * outline);
        SDL_Surface* canvas =
            SDL_CreateRGBSurfaceWithFormat(0, surfaceW, surfaceH, 32, SDL_PIXELFORMAT_RGBA32);
        if (canvas == nullptr) return nullptr;
        SDL_FillRect(canvas, nullptr, SDL_MapRGBA(canvas->format, 0, 0, 0, 0));
        SDL_SetSurfaceBlendMode(canvas, SDL_BLENDMODE_BLEND);

        // Puts a rendered span with its top left at (x, top), scaled to `height` when given.
        auto blit = [&](SDL_Surface* glyph, float x, float top, float height) {
            if (glyph == nullptr) return;
            SDL_SetSurfaceBlendMode(glyph, SDL_BLENDMODE_BLEND);
            float k = height > 0 ? height / static_cast<float>(glyph->h) : 1.0f;
            SDL_Rect dst{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(top)),
                         static_cast<int>(std::lround(static_cast<float>(glyph->w) * k)),
                         static_cast<int>(std::lround(static_cast<float>(glyph->h) * k))};
            if (height > 0) {
                SDL_BlitScaled(glyph, nullptr, canvas, &dst);
            } else {
                SDL_BlitSurface(glyph, nullptr, canvas, &dst);
            }
            SDL_FreeSurface(glyph);
        };

        float y = static_cast<float>(outline);
        for (size_t l = 0; l < lines.size(); ++l) {
            float x = static_cast<float>(outline);
            if (text.Horizontal() == HAlign::Center) x += (widest - widths[l]) * 0.5f;
            if (text.Horizontal() == HAlign::Right) x += widest - widths[l];
            float baseline = y + ascents[l];
            // Draw the line in spans of one run and one font.
            size_t i = 0;
            while (i < lines[l].size()) {
                size_t j = i;
                std::string span;
                float spanWidth = 0;
                const Glyph& first = glyphs[lines[l][i].glyph];
                while (j < lines[l].size() && glyphs[lines[l][j].glyph].run == first.run &&
                       lines[l][j].emoji == lines[l][i].emoji) {
                    span += glyphs[lines[l][j].glyph].utf8;
                    spanWidth += lines[l][j].width;
                    ++j;
                }
                const TextRun& run = runs[first.run];
                bool emoji = lines[l][i].emoji;
                int px = std::max(
                    1, static_cast<int>(std::lround(static_cast<float>(run.size) * scale)));
                TTF_Font* f = emoji ? Font(px, false, true) : Font(px, run.bold, false);
                if (f != nullptr && !span.empty()) {
                    if (emoji) {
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
        image.texture.texture = SDL_CreateTextureFromSurface(sdl, canvas);
        image.texture.w = surfaceW;
        image.texture.h = surfaceH;
        SDL_FreeSurface(canvas);
        if (image.texture.texture == nullptr) return nullptr;
        SDL_SetTextureBlendMode(image.texture.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(image.texture.texture, SDL_ScaleModeLinear);
        image.width = static_cast<float>(surfaceW) / scale;
        image.height = static_cast<float>(surfaceH) / scale;
        image.lastUsed = frame;
        return &texts.emplace(key, image).first->second;
    }

    void DrawText(const Node& node, const Text& text, const Affine2D& xf, float alpha) {
        if (text.GetText().empty() || alpha <= 0) return;
        Rect r = node.LocalRect();
        TextImage* image = LayoutText(text, r.w, outputScale);
        if (image == nullptr) return;
        float w = image->width, h = image->height;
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
        Quad(image->texture, xf, {x, y, w, h}, 0, 0, 1, 1, Rgba(Color::White(), alpha));
    }

    // ----- the walk over the scene

    void DrawNode(const Node& node, const Affine2D& parent, float parentAlpha) {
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

        SDL_Rect oldClip;
        bool hadClip = false;
        if (node.Clips()) {
            hadClip = SDL_RenderIsClipEnabled(sdl) == SDL_TRUE;
            SDL_RenderGetClipRect(sdl, &oldClip);
            Rect b = xf.MapBounds(node.LocalRect());
            SDL_Rect clip{static_cast<int>(std::floor(b.x)),
                          static_cast<int>(std::floor(kDesignH - b.y - b.h)),
                          static_cast<int>(std::ceil(b.w)), static_cast<int>(std::ceil(b.h))};
            SDL_Rect use = clip;
            if (hadClip && !SDL_IntersectRect(&oldClip, &clip, &use)) use = {0, 0, 0, 0};
            SDL_RenderSetClipRect(sdl, &use);
        }
        if (const Image* image = node.GetImage()) DrawImage(node, *image, xf, alpha, pose.picture);
        if (const Text* text = node.GetText()) DrawText(node, *text, xf, alpha);
        for (const auto& child : node.Children())
            DrawNode(*child, xf, alpha);
        if (node.Clips()) SDL_RenderSetClipRect(sdl, hadClip ? &oldClip : nullptr);
    }

    void Draw(const Scene& scene) {
        ++frame;
        float sx = 1, sy = 1;
        SDL_RenderGetScale(sdl, &sx, &sy);
        outputScale = std::clamp(std::min(sx, sy), 0.25f, 4.0f);
        SDL_SetRenderDrawColor(sdl, kBackground.r, kBackground.g, kBackground.b, kBackground.a);
        SDL_RenderClear(sdl);
        SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
        DrawNode(scene.Root(), Affine2D{}, 1.0f);
    }

    void Trim() {
        for (auto it = texts.begin(); it != texts.end();) {
            if (frame - it->second.lastUsed > 300) {
                SDL_DestroyTexture(it->second.texture.texture);
                it = texts.erase(it);
            } else {
                ++it;
            }
        }
    }

    SDL_Renderer* sdl;
    Resources& resources;
    Fonts fonts;
    std::optional<std::filesystem::path> boldPath;
    std::unordered_map<std::string, Texture> textures;
    std::unordered_map<std::string, Texture> grayTextures;
    std::map<std::tuple<int, bool, bool>, TTF_Font*> ttf;
    std::unordered_map<std::string, TextImage> texts;
    uint64_t frame = 0;
    float outputScale = 1;
    bool software = false;
    std::vector<SDL_Vertex> mesh;
    std::vector<int> indices;
};

Renderer::Renderer(SDL_Renderer* sdl, Resources& resources, const Fonts& fonts)
    : _impl(std::make_unique<Impl>(sdl, resources, fonts)) {}

Renderer::~Renderer() = default;

void Renderer::Draw(const Scene& scene) {
    _impl->Draw(scene);
}

void Renderer::TrimCaches() {
    _impl->Trim();
}

// ----- the PNG of a scene

std::optional<std::string> RenderToPng(const Scene& scene, Resources& resources, const Fonts& fonts,
                                       const std::filesystem::path& file) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(
        0, static_cast<int>(kDesignW), static_cast<int>(kDesignH), 32, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) return std::string("cannot make a picture: ") + SDL_GetError();
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    if (sdl == nullptr) {
        SDL_FreeSurface(surface);
        return std::string("cannot make a software renderer: ") + SDL_GetError();
    }
    std::optional<std::string> error;
    try {
        Renderer renderer(sdl, resources, fonts);
        renderer.Draw(scene);
        SDL_RenderFlush(sdl);
        if (IMG_SavePNG(surface, file.string().c_str()) != 0)
            error = std::string("cannot write ") + file.string() + ": " + IMG_GetError();
    } catch (const std::exception& e) {
        error = e.what();
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
    return error;
}

}  // namespace pomora
