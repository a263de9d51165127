#include "platform/Widgets.h"

#include <cmath>

#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/Resources.h"
#include "platform/Scene.h"

namespace pomora {

void Text::CopyStateFrom(const Text& o) {
    _text = o._text;
    _fontSize = o._fontSize;
    _color = o._color;
    _rich = o._rich;
    _bold = o._bold;
    _wrap = o._wrap;
    _h = o._h;
    _v = o._v;
    _outline = o._outline;
    _lineSpacing = o._lineSpacing;
    _raycast = o._raycast;
}

Vec4 Material::GetVector(std::string_view name) const {
    auto it = vectors.find(name);
    return it == vectors.end() ? Vec4{} : it->second;
}

void Image::SetPicture(std::string_view path) {
    Engine& engine = _node->GetScene().GetEngine();
    const Picture* picture = engine.GetResources().LoadPicture(path);
    if (picture == nullptr) engine.GetLog().Write("missing picture: " + std::string(path));
    _picture = picture;
}

void Image::CopyStateFrom(const Image& o) {
    _picture = o._picture;
    _color = o._color;
    _material = o._material;
    _fill = o._fill;
    _fillMethod = o._fillMethod;
    _fillOrigin = o._fillOrigin;
    _clockwise = o._clockwise;
    _slices = o._slices;
    _preserveAspect = o._preserveAspect;
    _raycast = o._raycast;
}

void Button::Click() {
    if (!_interactable) return;
    // A copy, so a listener that clears or adds listeners changes only later clicks.
    auto listeners = _listeners;
    for (auto& listener : listeners)
        listener();
}

bool HitBox::Contains(Vec2 screenPoint) const {
    Vec2 local = _node->WorldToLocal().Apply(screenPoint);
    Rect r = _node->LocalRect();
    if (_size)
        r = {_offset.x - _size->x * 0.5f, _offset.y - _size->y * 0.5f, _size->x, _size->y};
    else
        r = {r.x + _offset.x, r.y + _offset.y, r.w, r.h};
    return r.Contains(local);
}

bool Animator::Play(std::string_view state) {
    if (!HasState(state)) return false;
    _current = std::string(state);
    _time = 0;
    _playing = true;
    return true;
}

void Animator::Advance(float dt) {
    if (!_playing) return;
    auto it = _states.find(_current);
    if (it == _states.end()) {
        _playing = false;
        return;
    }
    const AnimationClip& clip = it->second;
    _time += dt;
    if (_time >= clip.duration) {
        if (clip.loop && clip.duration > 0) {
            _time = std::fmod(_time, clip.duration);
        } else {
            _time = clip.duration;
            _playing = false;
        }
    }
}

AnimationKey Animator::Sample() const {
    auto it = _states.find(_current);
    if (it == _states.end() || it->second.keys.empty()) return {};
    const auto& keys = it->second.keys;
    if (_time <= keys.front().t) return keys.front();
    for (size_t i = 1; i < keys.size(); ++i) {
        const AnimationKey& a = keys[i - 1];
        const AnimationKey& b = keys[i];
        if (_time <= b.t) {
            float span = b.t - a.t;
            float u = span > 0 ? (_time - a.t) / span : 1.0f;
            AnimationKey k;
            k.t = _time;
            k.offset = a.offset + (b.offset - a.offset) * u;
            k.scale = a.scale + (b.scale - a.scale) * u;
            k.alpha = a.alpha + (b.alpha - a.alpha) * u;
            k.rotation = a.rotation + (b.rotation - a.rotation) * u;
            k.picture = u < 1.0f ? a.picture : b.picture;
            return k;
        }
    }
    return keys.back();
}

void Animator::CopyStateFrom(const Animator& o) {
    _states = o._states;
    _current = o._current;
    _time = o._time;
    _playing = o._playing;
}

void AudioSource::Play() {
    if (_clip.empty()) return;
    _device->Play(_channel, _clip, _loop);
}

void AudioSource::Stop() {
    _device->Stop(_channel);
}

}  // namespace pomora
