#pragma once

// The widgets a node can carry: text, image, button, hit box, animation states, layout
// groups and audio sources. Widgets are plain state; the frame loop advances the animated
// ones and the renderer only reads them.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Math.h"

namespace pomora {

class Node;
struct Picture;

// Horizontal and vertical placement of a text inside its rectangle.
enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

// What a text shows, every field in one place: copying a text copies it whole, and the
// renderer keys its cache of laid-out texts on it, so a new field takes part in both.
struct TextLook {
    std::string text;
    int fontSize = 28;
    Color color{0.2f, 0.2f, 0.2f, 1};
    bool rich = true;
    bool bold = false;
    bool wrap = true;
    HAlign h = HAlign::Center;
    VAlign v = VAlign::Middle;
    std::optional<Color> outline;
    float lineSpacing = 1.0f;

    friend bool operator==(const TextLook&, const TextLook&) = default;
};

class Text {
public:
    explicit Text(Node& node) : _node(&node) {}
    Node& GetNode() const { return *_node; }

    const TextLook& Look() const { return _look; }
    const std::string& GetText() const { return _look.text; }
    void SetText(std::string text);
    int FontSize() const { return _look.fontSize; }
    void SetFontSize(int size) { Change(_look.fontSize, size); }
    const Color& GetColor() const { return _look.color; }
    void SetColor(Color c) { Change(_look.color, c); }
    // Rich text understands <color=...>...</color>, <b>...</b> and <size=N>...</size>.
    bool Rich() const { return _look.rich; }
    void SetRich(bool rich) { Change(_look.rich, rich); }
    bool Bold() const { return _look.bold; }
    void SetBold(bool bold) { Change(_look.bold, bold); }
    bool Wrap() const { return _look.wrap; }
    void SetWrap(bool wrap) { Change(_look.wrap, wrap); }
    HAlign Horizontal() const { return _look.h; }
    VAlign Vertical() const { return _look.v; }
    void SetAlignment(HAlign h, VAlign v) {
        Change(_look.h, h);
        Change(_look.v, v);
    }
    const std::optional<Color>& Outline() const { return _look.outline; }
    void SetOutline(std::optional<Color> c) { Change(_look.outline, c); }
    float LineSpacing() const { return _look.lineSpacing; }
    void SetLineSpacing(float s) { Change(_look.lineSpacing, s); }
    bool RaycastTarget() const { return _raycast; }
    void SetRaycastTarget(bool r) { _raycast = r; }

    void CopyStateFrom(const Text& other);

private:
    template <class T>
    void Change(T& field, const T& value) {
        if (field == value) return;
        field = value;
        Changed();
    }
    void Changed();

    Node* _node;
    TextLook _look;
    bool _raycast = false;
};

// A material is a named look with parameters, shared by every image that uses it (changing a
// parameter changes all of them, as materials do).
struct Material {
    std::string path;    // resource path it was loaded from, or empty
    std::string shader;  // a look the renderer knows: "gray", "mask_rect", "mask_circle"
    // Write them through SetVector, which counts the change for the renderer.
    std::map<std::string, Vec4, std::less<>> vectors;

    void SetVector(std::string_view name, Vec4 v);
    void SetFloat(std::string_view name, float f) { SetVector(name, Vec4{f, 0, 0, 0}); }
    Vec4 GetVector(std::string_view name) const;
    float GetFloat(std::string_view name) const { return GetVector(name).x; }

    // How many times SetVector changed a parameter.
    uint64_t revision = 0;
};

enum class FillMethod { None, Horizontal, Vertical, Radial360 };

class Image {
public:
    explicit Image(Node& node) : _node(&node) {}
    Node& GetNode() const { return *_node; }

    const Picture* GetPicture() const { return _picture; }
    void SetPicture(const Picture* picture) { Change(_picture, picture); }
    // Looks the picture up by resource path (cached); a missing picture is logged and leaves
    // the image without one.
    void SetPicture(std::string_view path);
    const Color& GetColor() const { return _color; }
    void SetColor(Color c) { Change(_color, c); }
    const std::shared_ptr<Material>& GetMaterial() const { return _material; }
    void SetMaterial(std::shared_ptr<Material> m) { Change(_material, m); }

    float FillAmount() const { return _fill; }
    void SetFillAmount(float f) { Change(_fill, f < 0 ? 0 : (f > 1 ? 1 : f)); }
    FillMethod GetFillMethod() const { return _fillMethod; }
    void SetFillMethod(FillMethod m) { Change(_fillMethod, m); }
    // Horizontal: 0 left, 1 right; vertical: 0 bottom, 1 top; radial: 0 bottom, 1 right,
    // 2 top, 3 left.
    int FillOrigin() const { return _fillOrigin; }
    void SetFillOrigin(int o) { Change(_fillOrigin, o); }
    bool FillClockwise() const { return _clockwise; }
    void SetFillClockwise(bool c) { Change(_clockwise, c); }

    // Nine-slice borders in picture pixels (left, top, right, bottom); none for a plain image.
    const std::optional<Vec4>& Slices() const { return _slices; }
    void SetSlices(std::optional<Vec4> s) { Change(_slices, s); }
    bool PreserveAspect() const { return _preserveAspect; }
    void SetPreserveAspect(bool p) { Change(_preserveAspect, p); }
    bool RaycastTarget() const { return _raycast; }
    void SetRaycastTarget(bool r) { _raycast = r; }

    void CopyStateFrom(const Image& other);

private:
    template <class T>
    void Change(T& field, const T& value) {
        if (field == value) return;
        field = value;
        Changed();
    }
    void Changed();

    Node* _node;
    const Picture* _picture = nullptr;
    Color _color = Color::White();
    std::shared_ptr<Material> _material;
    float _fill = 1.0f;
    FillMethod _fillMethod = FillMethod::None;
    int _fillOrigin = 0;
    bool _clockwise = true;
    std::optional<Vec4> _slices;
    bool _preserveAspect = false;
    bool _raycast = false;
};

class Button {
public:
    using Listener = std::function<void()>;
    explicit Button(Node& node) : _node(&node) {}
    Node& GetNode() const { return *_node; }

    void AddListener(Listener listener) { _listeners.push_back(std::move(listener)); }
    void RemoveAllListeners() { _listeners.clear(); }
    size_t ListenerCount() const { return _listeners.size(); }
    bool Interactable() const { return _interactable; }
    void SetInteractable(bool i) { _interactable = i; }
    // Runs every listener in the order added. A listener may clear or add listeners; the
    // change applies from the next click.
    void Click();

    // Copies the settings; listeners are bound by code and are not copied.
    void CopyStateFrom(const Button& other) { _interactable = other._interactable; }

private:
    Node* _node;
    std::vector<Listener> _listeners;
    bool _interactable = true;
};

// A rectangular hit box in the node's local coordinates (pivot at the origin).
class HitBox {
public:
    explicit HitBox(Node& node) : _node(&node) {}
    Node& GetNode() const { return *_node; }

    Vec2 Offset() const { return _offset; }
    // nullopt: the node's own rectangle.
    std::optional<Vec2> BoxSize() const { return _size; }
    void Set(Vec2 offset, std::optional<Vec2> size) {
        _offset = offset;
        _size = size;
    }
    // Whether a screen point (x, y, 0) lies inside the box.
    bool Contains(Vec2 screenPoint) const;

    void CopyStateFrom(const HitBox& other) {
        _offset = other._offset;
        _size = other._size;
    }

private:
    Node* _node;
    Vec2 _offset;
    std::optional<Vec2> _size;
};

// One key of an animation: an offset from the node's place, a scale, an opacity, a rotation
// and optionally a picture, interpolated linearly between keys.
struct AnimationKey {
    float t = 0;
    Vec2 offset;
    float scale = 1;
    float alpha = 1;
    float rotation = 0;
    std::string picture;  // empty: keep the image's own
};

struct AnimationClip {
    float duration = 1;
    bool loop = false;
    std::vector<AnimationKey> keys;
};

// Named animation states. Playing a state restarts it; a state that ends holds its last key.
class Animator {
public:
    explicit Animator(Node& node) : _node(&node) {}
    Node& GetNode() const { return *_node; }

    void AddState(std::string name, AnimationClip clip);
    bool HasState(std::string_view name) const { return _states.find(name) != _states.end(); }
    // Returns false (and changes nothing) for an unknown state.
    bool Play(std::string_view state);
    const std::string& CurrentState() const { return _current; }
    bool Playing() const { return _playing; }
    float StateTime() const { return _time; }
    void Advance(float dt);
    // The pose at the current time; the identity pose when no state was played.
    AnimationKey Sample() const;

    void CopyStateFrom(const Animator& other);

private:
    Node* _node;
    std::map<std::string, AnimationClip, std::less<>> _states;
    std::string _current;
    float _time = 0;
    bool _playing = false;
};

enum class LayoutKind { Vertical, Horizontal, Grid };

// Arranges the active children of its node, in child order, from the top left. Runs once per
// frame, after the behaviours and the destructions.
struct LayoutGroup {
    LayoutKind kind = LayoutKind::Vertical;
    float paddingLeft = 0, paddingRight = 0, paddingTop = 0, paddingBottom = 0;
    Vec2 spacing;                // vertical/horizontal use spacing.y / spacing.x
    Vec2 cellSize{100, 100};     // grid only; cells take this size
    int columns = 0;             // grid: fixed column count, 0 = as many as fit
    bool centerChildren = true;  // centre the column/row of children across the group
    bool fitContent = false;     // grow or shrink the node to its content (height, or width)
};

class AudioDevice;

// A sound source on a node, played through the engine's audio device.
class AudioSource {
public:
    AudioSource(Node& node, AudioDevice& device, int channel)
        : _node(&node), _device(&device), _channel(channel) {}
    Node& GetNode() const { return *_node; }

    const std::string& Clip() const { return _clip; }
    void SetClip(std::string clipPath) { _clip = std::move(clipPath); }
    bool Loop() const { return _loop; }
    void SetLoop(bool loop) { _loop = loop; }
    bool PlayOnFirstActivation() const { return _playOnAwake; }
    void SetPlayOnFirstActivation(bool p) { _playOnAwake = p; }
    // Starts the clip from its beginning, cutting off what this source was playing.
    void Play();
    void Stop();
    int Channel() const { return _channel; }

private:
    Node* _node;
    AudioDevice* _device;
    int _channel;
    std::string _clip;
    bool _loop = false;
    bool _playOnAwake = false;
};

}  // namespace pomora
