#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "Image.h"

namespace pomora::art {

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;
};

// A signed distance in pixels: negative inside the shape, positive outside.
using Sdf = std::function<float(float x, float y)>;
// The colour of a filled shape at a point.
using Paint = std::function<Rgba(float x, float y)>;
using Stops = std::vector<std::pair<float, Rgba>>;

Sdf Circle(float cx, float cy, float r);
Sdf Ellipse(float cx, float cy, float rx, float ry);
Sdf RoundRect(float x, float y, float w, float h, float r);
Sdf Capsule(Vec2 a, Vec2 b, float r);
Sdf Polygon(std::vector<Vec2> points);
Sdf Union(Sdf a, Sdf b);
Sdf Intersect(Sdf a, Sdf b);
Sdf Subtract(Sdf a, Sdf b);
Sdf Grow(Sdf s, float by);
// The outline of a shape, width pixels wide, centred on its edge.
Sdf Outline(Sdf s, float width);
Sdf Translate(Sdf s, float dx, float dy);

Paint Solid(const Rgba& colour);
Paint Linear(Vec2 from, Vec2 to, Stops stops);
Paint Radial(Vec2 centre, float radius, Stops stops);
// Angle stops run clockwise from the top, 0..1 for a full turn.
Paint Conic(Vec2 centre, Stops stops);
Rgba Gradient(const Stops& stops, float t);

// Fills the shape with anti-aliased edges; softness widens the edge for a feathered look.
void Fill(Image& target, const Sdf& shape, const Paint& paint, float softness = 1.0f);
// The same, touching only the pixels of the rectangle [x0, x1) × [y0, y1); for large pictures.
void FillWithin(Image& target, int x0, int y0, int x1, int y1, const Sdf& shape, const Paint& paint,
                float softness = 1.0f);
// A shape of one colour drawn into its own layer, for shadows and glows.
Image ShapeLayer(int width, int height, const Sdf& shape, const Rgba& colour,
                 float softness = 1.0f);
// Draws a soft shadow of the layer (offset, blurred) under what comes next.
void DropShadow(Image& target, const Image& layer, float dx, float dy, float sigma,
                const Rgba& colour);

// Points along a cubic curve, for outlines built from smooth pieces.
void AppendCubic(std::vector<Vec2>& points, Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, int steps = 16);
// A five-pointed (or n-pointed) star.
std::vector<Vec2> StarPoints(Vec2 centre, float outer, float inner, int points = 5,
                             float turn = 0.0f);

}  // namespace pomora::art
