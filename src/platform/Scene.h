#pragma once

// The scene: the tree of nodes under one root, the behaviours in it, copies of templates and
// deferred destruction.

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Json.h"
#include "platform/Node.h"

namespace pomora {

class Behaviour;
class Engine;
struct Material;

// A fault of the scene files or of a controller's bindings: names the file and the widget.
class SceneError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Makes controllers from the type names of the scene files.
class BehaviourRegistry {
public:
    using Factory = std::function<std::unique_ptr<Behaviour>()>;
    template <class T>
    void Register() {
        Register(std::string(T::kTypeName), [] { return std::make_unique<T>(); });
    }
    void Register(std::string typeName, Factory factory);
    // nullptr for an unknown type.
    std::unique_ptr<Behaviour> Create(std::string_view typeName) const;
    bool Knows(std::string_view typeName) const;

private:
    std::map<std::string, Factory, std::less<>> _factories;
};

class Scene {
public:
    explicit Scene(Engine& engine);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Engine& GetEngine() const { return _engine; }
    // The invisible root that holds the scene's top nodes.
    Node& Root() const { return *_root; }
    BehaviourRegistry& Registry() { return _registry; }

    // Grows whenever anything that could change the picture changes: a node's rectangle or
    // activity, a widget, the tree's shape, a material's parameters. Equal revisions mean an
    // equal picture, so a frame that finds it unchanged need not draw.
    uint64_t Revision() const;

    NodePtr CreateNode(std::string name);
    // Deep copy of `original` (widgets, children and controllers, which are made anew from
    // their scene entries and bound inside the copy) appended under `parent`. The copy's
    // controllers get their first activation when the copy is active in the hierarchy.
    Node& Instantiate(const Node& original, Node& parent);

    // Marks the node and its subtree for removal at the end of the frame; with a delay, after
    // that many seconds of frame time.
    void Destroy(Node& node);
    void Destroy(Node& node, float delaySeconds);
    // Removes what was marked; the frame loop calls it.
    void FlushDestroyed();

    // Binds every controller not yet bound, then runs the first activation of every active
    // one. After this, activation runs hooks at once.
    void Start();
    bool Started() const { return _started; }
    // Binds the controllers of a subtree built after Start (templates from files).
    void BindSubtree(Node& node);

    // Every behaviour of the scene, in creation order (destroyed ones are gone).
    std::vector<Behaviour*> AllBehaviours() const;
    template <class T>
    std::vector<T*> FindBehaviours() const {
        std::vector<T*> found;
        for (Behaviour* b : AllBehaviours()) {
            if (auto* t = dynamic_cast<T*>(b)) found.push_back(t);
        }
        return found;
    }
    // Runs Update of every behaviour whose node is active in the hierarchy.
    void UpdateBehaviours();
    // Advances the animation states of the active nodes.
    void AdvanceAnimators(float dt);

    // A material by resource path ("Material/Gray"), shared by every image that uses it.
    std::shared_ptr<Material> LoadMaterial(std::string_view path);
    // A material of its own, made from the one at `path`: for an image whose parameters are
    // its own (each tutorial mask places its own hole). It lives as long as the scene.
    std::shared_ptr<Material> CopyMaterial(std::string_view path);
    // A template by resource path ("Prefab/Toast"), built once from its layout file and kept
    // outside the scene; copy it with Instantiate.
    const Node& LoadTemplate(std::string_view path);

    // The loader's hook: stores a controller's entry of its scene file.
    static void SetConfig(Behaviour& behaviour, const Json& config);

private:
    friend class Node;
    // Counts one change; its result stamps the node that changed.
    uint64_t NoteChange() { return ++_revision; }
    void RegisterBehaviour(Behaviour& b);
    void UnregisterBehaviour(Behaviour& b);
    void BindBehaviours(Node& node, const std::string& sourceFile);
    NodePtr Clone(const Node& original, std::vector<Behaviour*>& made);

    Engine& _engine;
    uint64_t _revision = 0;
    uint64_t _nodeIds = 0;
    NodePtr _root;
    BehaviourRegistry _registry;
    std::vector<Behaviour*> _behaviours;  // null entries are removed lazily
    std::vector<NodeRef> _toDestroy;
    std::map<std::string, std::shared_ptr<Material>, std::less<>> _materials;
    std::vector<std::shared_ptr<Material>> _ownMaterials;
    std::map<std::string, NodePtr, std::less<>> _templates;
    bool _started = false;
};

}  // namespace pomora
