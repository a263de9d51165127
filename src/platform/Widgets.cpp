/*
 * Implements the state changes, clicks, hit tests and keyframe playback of components attached to
 * nodes. Changes to what a text, image or animator shows are reported through the node's
 * MarkChanged, while a material counts revisions instead. For animation, Play selects a state,
 * Advance moves its time and Sample works out the pose for that time without changing anything.
 */
#include "platform/Widgets.h"

#include <cmath>

#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/Resources.h"
#include "platform/Scene.h"

namespace pomora {

void Text::SetText(std::string text) {
    // Setting the same text again leaves the node unmarked.
    if (text == _look.text) return;
    _look.text = std::move(text);
    Changed();
}

void Text::Changed() {
    _node->MarkChanged();
}

void Text::CopyStateFrom(const Text& o) {
    _look = o._look;
    _raycast = o._raycast;
    Changed();
}

void Material::SetVector(std::string_view name, Vec4 v) {
    auto it = vectors.find(name);
    // An equal value keeps the revision, but the first write of a name counts even when it equals
    // the default GetVector returns.
    if (it != vectors.end() && it->second == v) return;
    vectors.insert_or_assign(std::string(name), v);
    ++revision;
}

Vec4 Material::GetVector(std::string_view name) const {
    auto it = vectors.find(name);
    return it == vectors.end() ? Vec4{} : it->second;
}

void Image::SetPicture(std::string_view path) {
    Engine& engine = _node->GetScene().GetEngine();
    const Picture* picture = engine.GetResources().LoadPicture(path);
    if (picture == nullptr) engine.GetLog().Write("missing picture: " + std::string(path));
    // After a failed load the null pointer is still passed on, following the log entry.
    SetPicture(picture);
}

void Image::Changed() {
    _node->MarkChanged();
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
    Changed();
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
    // An explicit size is centred on the offset: offset (10, 0) with size 40 by 20 covers x from
    // -10 to 30 and y from -10 to 10. Without one, the node's own rectangle is shifted by the
    // offset.
    if (_size)
        r = {_offset.x - _size->x * 0.5f, _offset.y - _size->y * 0.5f, _size->x, _size->y};
    else
        r = {r.x + _offset.x, r.y + _offset.y, r.w, r.h};
    return r.Contains(local);
}

void Animator::AddState(std::string name, AnimationClip clip) {
    // Replacing the current state can alter the visible pose at once; the playback time is kept.
    if (name == _current) _node->MarkChanged();
    _states.insert_or_assign(std::move(name), std::move(clip));
}

bool Animator::Play(std::string_view state) {
    // An unknown name leaves the current state and its time untouched. Playing the current state
    // again restarts it from 0.
    if (!HasState(state)) return false;
    _current = std::string(state);
    _time = 0;
    _playing = true;
    _node->MarkChanged();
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
    // A playing state moves its pose (a state of one still key too, but that is rare and
    // costs only a redraw).
    if (dt > 0) _node->MarkChanged();
    _time += dt;
    if (_time >= clip.duration) {
        // Wrapping keeps the overshoot, so 0.6 in a 0.5 second loop continues at about 0.1. A loop
        // of zero length takes the other branch, since fmod by zero would give NaN.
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
    // Finds the first key at or after the current time and blends from the one before it, so keys
    // must be in ascending time. With keys at 0 and 0.4, time 0.1 gives u = 0.25.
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
            // Pictures cannot be blended, so the earlier one holds until the next key is reached.
            k.picture = u < 1.0f ? a.picture : b.picture;
            return k;
        }
    }
    // Past the last key its pose holds, even if the clip lasts longer.
    return keys.back();
}

void Animator::CopyStateFrom(const Animator& o) {
    _states = o._states;
    _current = o._current;
    // The time and playing flag are copied too, so the copy continues from the same point in the
    // animation.
    _time = o._time;
    _playing = o._playing;
    _node->MarkChanged();
}

void AudioSource::Play() {
    // With no clip the device is not called, so this does not stop the channel.
    if (_clip.empty()) return;
    _device->Play(_channel, _clip, _loop);
}

void AudioSource::Stop() {
    _device->Stop(_channel);
}

}  // namespace pomora
