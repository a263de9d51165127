#pragma once

// A node of the scene tree: a name, an active flag, a parent and ordered children, a
// rectangle (position in screen pixels with the origin at the bottom left and y upwards,
// size, pivot, scale, rotation about z) and optional widgets and behaviours.
//
// Positions: the local position is relative to the parent's pivot point, in the parent's
// (scaled, rotated) frame; Position() is the world position in screen pixels. A root's
// local position is its world position.
//
// Changes: every setter that changes what the node shows (and every widget setter) stamps the
// node with the scene's next revision, so the renderer can tell what moved since it last drew;
// setting a value a node already has stamps nothing.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"
#include "platform/Widgets.h"

namespace pomora {

class Behaviour;
class Scene;

class Node;
using NodePtr = std::shared_ptr<Node>;
using NodeRef = std::weak_ptr<Node>;

class Node : public std::enable_shared_from_this<Node> {
public:
    // Nodes are made by the scene (Scene::CreateNode, Scene::Instantiate, the loader).
    Node(Scene& scene, std::string name);
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    Scene& GetScene() const { return *_scene; }
    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    NodeRef Ref() { return weak_from_this(); }

    // ----- change tracking
    // Unique in its scene and never reused, unlike the node's address.
    uint64_t Id() const { return _id; }
    // The scene's revision when this node, or a widget on it, last changed what it shows.
    uint64_t Revision() const { return _revision; }
    // Widgets call it when what they show changes.
    void MarkChanged();

    // ----- hierarchy
    Node* Parent() const { return _parent; }
    size_t ChildCount() const { return _children.size(); }
    // nullptr when out of range.
    Node* Child(size_t index) const;
    const std::vector<NodePtr>& Children() const { return _children; }
    // A direct child by name, or a path of names joined by "/" ("Frame/Title"); ".." climbs.
    Node* Find(std::string_view path) const;
    // The first node of that name in the subtree below this one, breadth first.
    Node* FindDescendant(std::string_view name) const;
    // Appends `child` (which must have no parent) at the end of the children.
    Node& AddChild(NodePtr child);
    // Moves this node under `parent` (at the end). With keepWorld the node stays where it is
    // on the screen; otherwise its local position, scale and rotation are kept.
    void SetParent(Node& parent, bool keepWorld);
    size_t SiblingIndex() const;
    void SetSiblingIndex(size_t index);
    bool IsDescendantOf(const Node& ancestor) const;
    std::string Path() const;  // "/Main/Canvas/Home"

    // ----- activation
    bool ActiveSelf() const { return _active; }
    bool ActiveInHierarchy() const;
    // Activating a node whose parents are active runs the first-activation hook of every
    // behaviour below it that has not had it yet, parents before children.
    void SetActive(bool active);

    // ----- destruction (Scene::Destroy marks; the frame loop removes at the end of the frame)
    bool Destroyed() const { return _destroyed; }

    // ----- rectangle and transform
    Vec3 LocalPosition() const { return _localPosition; }
    void SetLocalPosition(Vec3 p) { Change(_localPosition, p); }
    Vec3 Position() const;
    void SetPosition(Vec3 world);
    Vec2 Size() const { return _size; }
    void SetSize(Vec2 size) { Change(_size, size); }
    Vec2 Pivot() const { return _pivot; }
    void SetPivot(Vec2 pivot) { Change(_pivot, pivot); }
    Vec3 LocalScale() const { return _scale; }
    void SetLocalScale(Vec3 s) { Change(_scale, s); }
    float LocalRotationZ() const { return _rotation; }
    void SetLocalRotationZ(float degrees) { Change(_rotation, degrees); }
    bool Clips() const { return _clip; }
    void SetClips(bool clip) { Change(_clip, clip); }

    // Maps this node's local coordinates (origin at the pivot) to screen pixels.
    Affine2D LocalToWorld() const;
    Affine2D WorldToLocal() const;
    // The node's rectangle in its local coordinates.
    Rect LocalRect() const;
    // Bottom-left, top-left, top-right, bottom-right, in screen pixels.
    std::array<Vec2, 4> WorldCorners() const;
    Rect WorldBounds() const;
    bool RectContainsScreenPoint(Vec2 p) const;

    // ----- widgets (at most one of each kind)
    Text* GetText() const { return _text.get(); }
    Image* GetImage() const { return _image.get(); }
    Button* GetButton() const { return _button.get(); }
    HitBox* GetHitBox() const { return _hitBox.get(); }
    Animator* GetAnimator() const { return _animator.get(); }
    LayoutGroup* GetLayout() const { return _layout.get(); }
    Text& AddText();
    Image& AddImage();
    Button& AddButton();
    HitBox& AddHitBox();
    Animator& AddAnimator();
    LayoutGroup& AddLayout();
    const std::vector<std::unique_ptr<AudioSource>>& AudioSources() const { return _audio; }
    AudioSource& AddAudioSource();

    // The first hit box of the subtree that is active in the hierarchy, this node first.
    HitBox* FindHitBoxInSubtree() const;
    // The first text in the subtree (this node, then depth first), inactive ones included.
    Text* FindTextInSubtree() const;

    // ----- behaviours
    Behaviour& AddBehaviour(std::unique_ptr<Behaviour> behaviour);
    const std::vector<std::unique_ptr<Behaviour>>& Behaviours() const { return _behaviours; }
    template <class T>
    T* GetBehaviour() const {
        for (const auto& b : _behaviours) {
            if (auto* t = dynamic_cast<T*>(b.get())) return t;
        }
        return nullptr;
    }

    // The layout file this node was built from, for error messages.
    const std::string& SourceFile() const { return _sourceFile; }
    void SetSourceFile(std::string file) { _sourceFile = std::move(file); }

private:
    friend class Scene;
    void RunFirstActivation();
    void MarkDestroyed();
    template <class T>
    void Change(T& field, const T& value) {
        if (field == value) return;
        field = value;
        MarkChanged();
    }

    Scene* _scene;
    uint64_t _id;
    uint64_t _revision;
    std::string _name;
    Node* _parent = nullptr;
    std::vector<NodePtr> _children;
    bool _active = true;
    bool _destroyed = false;
    bool _wasActivated = false;
    bool _clip = false;

    Vec3 _localPosition;
    Vec2 _size;
    Vec2 _pivot{0.5f, 0.5f};
    Vec3 _scale{1, 1, 1};
    float _rotation = 0;

    std::unique_ptr<Text> _text;
    std::unique_ptr<Image> _image;
    std::unique_ptr<Button> _button;
    std::unique_ptr<HitBox> _hitBox;
    std::unique_ptr<Animator> _animator;
    std::unique_ptr<LayoutGroup> _layout;
    std::vector<std::unique_ptr<AudioSource>> _audio;
    std::vector<std::unique_ptr<Behaviour>> _behaviours;
    std::string _sourceFile;
};

}  // namespace pomora
