#include "Recolour.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Shapes.h"

namespace pomora::art {

namespace {

struct Hsl {
    float h;  // degrees
    float s;
    float l;
};

Hsl ToHsl(float r, float g, float b) {
    const float maxC = std::max({r, g, b});
    const float minC = std::min({r, g, b});
    const float l = (maxC + minC) * 0.5f;
    const float d = maxC - minC;
    if (d < 1e-5f)
        return {0.0f, 0.0f, l};
    const float s = d / (1.0f - std::abs(2.0f * l - 1.0f) + 1e-6f);
    float h = 0.0f;
    if (maxC == r) {
        h = std::fmod((g - b) / d + 6.0f, 6.0f);
    } else if (maxC == g) {
        h = (b - r) / d + 2.0f;
    } else {
        h = (r - g) / d + 4.0f;
    }
    return {h * 60.0f, std::clamp(s, 0.0f, 1.0f), l};
}

float HueDistance(float a, float b) {
    const float d = std::fmod(std::abs(a - b), 360.0f);
    return std::min(d, 360.0f - d);
}

}  // namespace

void RecolourHue(Image& image, float hue, float hueWidth, const Tone& tone, float minSaturation) {
    // First pass: the brightness range of the pixels that change, so the tone spans it fully.
    std::vector<float> lights;
    for (int y = 0; y < image.Height(); ++y) {
        for (int x = 0; x < image.Width(); ++x) {
            const float* p = image.Px(x, y);
            if (p[3] < 0.05f)
                continue;
            const Hsl c = ToHsl(p[0] / p[3], p[1] / p[3], p[2] / p[3]);
            if (c.s >= minSaturation && HueDistance(c.h, hue) <= hueWidth)
                lights.push_back(c.l);
        }
    }
    if (lights.empty())
        return;
    std::sort(lights.begin(), lights.end());
    // The median brightness takes the tone's base colour; the ends take shadow and light.
    // A flat surface has no spread of its own; give it some so its median still maps to base.
    const float mid = lights[lights.size() / 2];
    const float lo = std::min(lights[lights.size() / 20], mid - 0.08f);
    const float hi = std::max(lights[lights.size() * 19 / 20], mid + 0.08f);
    const Stops ramp = {{0.0f, tone.shadow}, {0.55f, tone.base}, {1.0f, tone.light}};
    for (int y = 0; y < image.Height(); ++y) {
        for (int x = 0; x < image.Width(); ++x) {
            float* p = image.Px(x, y);
            if (p[3] < 1e-4f)
                continue;
            const float a = p[3];
            const Hsl c = ToHsl(p[0] / a, p[1] / a, p[2] / a);
            // Soft limits in hue and saturation, so recoloured areas meet the rest without seams.
            const float hueWeight =
                std::clamp((hueWidth + 8.0f - HueDistance(c.h, hue)) / 16.0f, 0.0f, 1.0f);
            const float satWeight = std::clamp((c.s - minSaturation) / 0.1f + 0.5f, 0.0f, 1.0f);
            const float w = hueWeight * satWeight;
            if (w <= 0.0f)
                continue;
            const float t = c.l < mid
                                ? 0.55f * std::clamp((c.l - lo) / (mid - lo), 0.0f, 1.0f)
                                : 0.55f + 0.45f * std::clamp((c.l - mid) / (hi - mid), 0.0f, 1.0f);
            const Rgba target = Gradient(ramp, t);
            p[0] = (p[0] / a * (1 - w) + target.r * w) * a;
            p[1] = (p[1] / a * (1 - w) + target.g * w) * a;
            p[2] = (p[2] / a * (1 - w) + target.b * w) * a;
        }
    }
}

}  // namespace pomora::art
