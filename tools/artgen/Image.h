#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pomora::art {

// A colour with straight (not premultiplied) alpha, every component 0..1.
struct Rgba {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;
};

Rgba Hex(std::uint32_t rgb, float alpha = 1.0f);
Rgba Mix(const Rgba& from, const Rgba& to, float t);
Rgba WithAlpha(Rgba colour, float alpha);
Rgba Lighter(const Rgba& colour, float t);
Rgba Darker(const Rgba& colour, float t);

// A float RGBA picture, premultiplied, so that blurs and resampling never bleed dark fringes.
class Image {
  public:
    Image() = default;
    Image(int width, int height);

    int Width() const { return _width; }
    int Height() const { return _height; }

    float* Px(int x, int y) { return &_data[(static_cast<std::size_t>(y) * _width + x) * 4]; }
    const float* Px(int x, int y) const {
        return &_data[(static_cast<std::size_t>(y) * _width + x) * 4];
    }

    void Clear(const Rgba& colour);
    // Source-over of a straight colour scaled by coverage.
    void Blend(int x, int y, const Rgba& colour, float coverage);
    // Source-over of another picture placed with its top left corner at (dx, dy).
    void Composite(const Image& source, int dx, int dy, float opacity = 1.0f);
    // Source-over of a picture that is scaled, turned by angle (radians) and centred at (cx, cy).
    void DrawScaled(const Image& source, float cx, float cy, float scale, float angle = 0.0f,
                    float opacity = 1.0f);

    // Premultiplied bilinear sample; outside the picture is transparent.
    void Sample(float x, float y, float out[4]) const;

    Image Blurred(float sigma) const;
    // The alpha of this picture, grown by radius pixels, as a solid shape of one colour.
    Image Dilated(float radius, const Rgba& colour) const;
    // The alpha of this picture filled with one colour.
    Image Silhouette(const Rgba& colour) const;
    // Keeps this picture only where the mask is opaque.
    void MaskBy(const Image& mask);
    // The smallest part that holds every pixel above the alpha threshold.
    Image Trimmed(float threshold = 0.02f) const;

    bool SavePng(const std::string& path) const;

  private:
    int _width = 0;
    int _height = 0;
    std::vector<float> _data;
};

}  // namespace pomora::art
