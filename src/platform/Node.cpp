/*
 * Keeps the scene tree: parents hold their children in drawing order through shared pointers, and
 * children point back with a plain pointer. World transforms are computed by climbing that chain
 * on each call, so nothing needs refreshing after a move. Once the scene has started, linking or
 * activating a node under the root runs the first-activation pass over its subtree. Changes to
 * order, activity and several components take a new revision from the scene through MarkChanged.
 */
#include "platform/Node.h"

#include <algorithm>
#include <deque>
#include <stdexcept>

#include "platform/Audio.h"
#include "platform/Behaviour.h"
#include "platform/Engine.h"
#include "platform/Scene.h"

namespace pomora {

Node::Node(Scene& scene, std::string name)
    : _scene(&scene),
      _id(++scene._nodeIds),
      _revision(scene.NoteChange()),
      _name(std::move(name)) {}

void Node::MarkChanged() {
    _revision = _scene->NoteChange();
}

Node::~Node() {
    // Behaviours go first, while the node they belong to is still whole.
    for (auto& b : _behaviours)
        _scene->UnregisterBehaviour(*b);
    // Reached only after every behaviour is unregistered, so the scene is told of each one before
    // any is destroyed.
    _behaviours.clear();
    _children.clear();
}

Node* Node::Child(size_t index) const {
    return index < _children.size() ? _children[index].get() : nullptr;
}

// Takes one part per turn. Empty parts and "." stay put, so "/a//b/" equals "a/b" and an empty
// path gives this node; ".." above the top gives null. Among children of the same name the first
// wins, with no return to try the others.
Node* Node::Find(std::string_view path) const {
    const Node* at = this;
    while (!path.empty() && at != nullptr) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            at = at->_parent;
            continue;
        }
        const Node* next = nullptr;
        for (const auto& child : at->_children) {
            if (child->_name == part) {
                next = child.get();
                break;
            }
        }
        at = next;
    }
    return const_cast<Node*>(at);
}

// Searches breadth first, so a shallow match beats a deeper one; this node itself is not
// considered.
Node* Node::FindDescendant(std::string_view name) const {
    std::deque<const Node*> queue;
    for (const auto& c : _children)
        queue.push_back(c.get());
    while (!queue.empty()) {
        const Node* n = queue.front();
        queue.pop_front();
        if (n->_name == name) return const_cast<Node*>(n);
        for (const auto& c : n->_children)
            queue.push_back(c.get());
    }
    return nullptr;
}

Node& Node::AddChild(NodePtr child) {
    if (!child || child->_parent != nullptr)
        throw std::logic_error("AddChild needs a node without a parent");
    child->_parent = this;
    _children.push_back(std::move(child));
    Node& added = *_children.back();
    // It may have been drawn elsewhere in the order before (SetParent); now it is on top.
    added.MarkChanged();
    // Needs the link made above, because ActiveInHierarchy climbs to the root. Hooks may add
    // siblings meanwhile: added refers to the node, not to its slot in the vector.
    if (_scene->Started() && added.ActiveInHierarchy()) added.RunFirstActivation();
    return added;
}

void Node::SetParent(Node& parent, bool keepWorld) {
    if (&parent == _parent) return;
    if (parent.IsDescendantOf(*this) || &parent == this)
        throw std::logic_error("SetParent would make a cycle");
    // Read before unlinking, while the old parent's transform still applies.
    Vec3 world = Position();
    // Keeps the node alive once the old parent's list lets go of it.
    NodePtr self = shared_from_this();
    if (_parent != nullptr) {
        auto& siblings = _parent->_children;
        siblings.erase(std::find(siblings.begin(), siblings.end(), self));
        _scene->NoteChange();
    }
    // AddChild refuses a node that still has a parent.
    _parent = nullptr;
    parent.AddChild(self);
    // Only the position is kept; rotation and scale stay local and now combine with the new
    // parent's.
    if (keepWorld) SetPosition(world);
}

size_t Node::SiblingIndex() const {
    if (_parent == nullptr) return 0;
    const auto& s = _parent->_children;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i].get() == this) return i;
    }
    return 0;
}

void Node::SetSiblingIndex(size_t index) {
    if (_parent == nullptr) return;
    auto& s = _parent->_children;
    size_t from = SiblingIndex();
    NodePtr self = s[from];
    s.erase(s.begin() + static_cast<std::ptrdiff_t>(from));
    // The index counts places after removal: in [a, b, c], moving a to 1 gives [b, a, c]. Larger
    // values mean the end.
    index = std::min(index, s.size());
    s.insert(s.begin() + static_cast<std::ptrdiff_t>(index), self);
    if (index != from) MarkChanged();  // drawn in another place of the order
}

bool Node::IsDescendantOf(const Node& ancestor) const {
    for (const Node* p = _parent; p != nullptr; p = p->_parent) {
        if (p == &ancestor) return true;
    }
    return false;
}

// The root's own name is left out, so a node Play under Menu gives "/Menu/Play"; Find on the root
// skips the empty first part.
std::string Node::Path() const {
    if (_parent == nullptr) return "";
    return _parent->Path() + "/" + _name;
}

bool Node::ActiveInHierarchy() const {
    const Node* n = this;
    for (;; n = n->_parent) {
        if (!n->_active) return false;
        if (n->_parent == nullptr) break;
    }
    // Only what hangs under the scene's root is in the hierarchy; templates are not.
    return n == &_scene->Root();
}

void Node::SetActive(bool active) {
    if (_active == active) return;
    _active = active;
    MarkChanged();
    if (active && _scene->Started() && ActiveInHierarchy()) RunFirstActivation();
}

// May run again for the same node: _wasActivated guards the sounds and _activated each hook, so a
// pass cut short by a hook later goes on with those that have not run.
void Node::RunFirstActivation() {
    if (!_wasActivated) {
        _wasActivated = true;
        for (auto& source : _audio) {
            if (source->PlayOnFirstActivation()) source->Play();
        }
    }
    // Behaviours first, then the children: a parent's hook may set up what its children use.
    // A hook may deactivate its own node, in which case the subtree waits for the next
    // activation.
    for (size_t i = 0; i < _behaviours.size(); ++i) {
        // Indexed because a hook may add behaviours and move the vector's storage; the loop then
        // reaches the new ones too.
        Behaviour& b = *_behaviours[i];
        if (b._activated) continue;
        // Set before the call, so a hook that switches its node off and on does not run itself
        // again.
        b._activated = true;
        b.OnFirstActivate();
        if (!ActiveInHierarchy()) return;
    }
    // Children may be added by the hooks above; iterate over a snapshot.
    std::vector<NodePtr> children = _children;
    for (auto& child : children) {
        // Checked again for each child, since an earlier sibling's hook may have moved,
        // deactivated or destroyed it.
        if (child->_parent == this && child->_active && !child->_destroyed)
            child->RunFirstActivation();
    }
}

void Node::MarkDestroyed() {
    _destroyed = true;
    MarkChanged();
    for (auto& c : _children)
        c->MarkDestroyed();
}

// Depth simply adds up, while x and y pass through the parent's transform: under an unrotated
// parent at (10, 0) with scale 2, local (3, 0) lands at (16, 0).
Vec3 Node::Position() const {
    if (_parent == nullptr) return _localPosition;
    Vec2 p = _parent->LocalToWorld().Apply(_localPosition.xy());
    return {p.x, p.y, _parent->Position().z + _localPosition.z};
}

void Node::SetPosition(Vec3 world) {
    if (_parent == nullptr) {
        SetLocalPosition(world);
        return;
    }
    Vec2 local = _parent->WorldToLocal().Apply(world.xy());
    SetLocalPosition({local.x, local.y, world.z - _parent->Position().z});
}

Affine2D Node::LocalToWorld() const {
    // Applied right to left: scale, rotate, then move, so the node turns and scales about its
    // pivot, the local origin.
    Affine2D local = Affine2D::Translate(_localPosition.x, _localPosition.y) *
                     Affine2D::RotateDegrees(_rotation) * Affine2D::Scale(_scale.x, _scale.y);
    if (_parent == nullptr) return local;
    return _parent->LocalToWorld() * local;
}

// The fallback sends every point to (-1e9, -1e9), far outside a rectangle of ordinary size, so
// RectContainsScreenPoint gives false there.
Affine2D Node::WorldToLocal() const {
    // A node scaled to zero has no inverse; nothing can be found inside it.
    return LocalToWorld().Inverse().value_or(Affine2D{0, 0, 0, 0, -1e9f, -1e9f});
}

Rect Node::LocalRect() const {
    return {-_pivot.x * _size.x, -_pivot.y * _size.y, _size.x, _size.y};
}

std::array<Vec2, 4> Node::WorldCorners() const {
    Rect r = LocalRect();
    Affine2D m = LocalToWorld();
    return {m.Apply({r.x, r.y}), m.Apply({r.x, r.y + r.h}), m.Apply({r.x + r.w, r.y + r.h}),
            m.Apply({r.x + r.w, r.y})};
}

Rect Node::WorldBounds() const {
    return LocalToWorld().MapBounds(LocalRect());
}

bool Node::RectContainsScreenPoint(Vec2 p) const {
    // Testing in local space follows the rotated shape, where WorldBounds would also take in the
    // empty corners around it.
    return LocalRect().Contains(WorldToLocal().Apply(p));
}

// A repeated call returns the existing Text and marks no change.
Text& Node::AddText() {
    if (!_text) {
        _text = std::make_unique<Text>(*this);
        MarkChanged();
    }
    return *_text;
}
Image& Node::AddImage() {
    if (!_image) {
        _image = std::make_unique<Image>(*this);
        MarkChanged();
    }
    return *_image;
}
Button& Node::AddButton() {
    if (!_button) _button = std::make_unique<Button>(*this);
    return *_button;
}
HitBox& Node::AddHitBox() {
    if (!_hitBox) _hitBox = std::make_unique<HitBox>(*this);
    return *_hitBox;
}
Animator& Node::AddAnimator() {
    if (!_animator) {
        _animator = std::make_unique<Animator>(*this);
        MarkChanged();
    }
    return *_animator;
}
LayoutGroup& Node::AddLayout() {
    if (!_layout) _layout = std::make_unique<LayoutGroup>();
    return *_layout;
}

AudioSource& Node::AddAudioSource() {
    AudioDevice& device = _scene->GetEngine().GetAudio();
    // Unlike the other components, each call adds another source with its own channel.
    _audio.push_back(std::make_unique<AudioSource>(*this, device, device.OpenChannel()));
    return *_audio.back();
}

HitBox* Node::FindHitBoxInSubtree() const {
    if (!ActiveInHierarchy()) return nullptr;
    std::vector<const Node*> stack{this};
    while (!stack.empty()) {
        const Node* n = stack.back();
        stack.pop_back();
        if (!n->_active) continue;
        if (n->_hitBox) return n->_hitBox.get();
        // Pushed in reverse so that the first child is popped first, giving depth-first order;
        // inactive branches are dropped whole.
        for (auto it = n->_children.rbegin(); it != n->_children.rend(); ++it)
            stack.push_back(it->get());
    }
    return nullptr;
}

// Depth first, and inactive nodes count, unlike in FindHitBoxInSubtree.
Text* Node::FindTextInSubtree() const {
    if (_text) return _text.get();
    for (const auto& c : _children) {
        if (Text* t = c->FindTextInSubtree()) return t;
    }
    return nullptr;
}

Behaviour& Node::AddBehaviour(std::unique_ptr<Behaviour> behaviour) {
    // Set before registering, so the scene receives a behaviour already tied to its node.
    behaviour->_node = this;
    _behaviours.push_back(std::move(behaviour));
    Behaviour& b = *_behaviours.back();
    _scene->RegisterBehaviour(b);
    return b;
}

}  // namespace pomora
