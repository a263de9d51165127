/*
 * Keeps the node tree and takes its controllers from creation through binding to activation and
 * removal. Copies and loaded subtrees are bound before their hooks run, and first activation is
 * held back until Start. Removal has two steps: Destroy marks and queues a node, and
 * FlushDestroyed later detaches it from its parent. Controllers are listed by raw pointer and
 * leave a null entry behind, so a running update pass keeps its indices. Changes to the tree and
 * to materials feed one revision number, while materials and templates are cached by path.
 */
#include "platform/Scene.h"

#include <algorithm>

#include "platform/Behaviour.h"
#include "platform/Binder.h"
#include "platform/Clock.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/RecyclingListView.h"
#include "platform/Resources.h"
#include "platform/SceneLoader.h"
#include "platform/ScrollRect.h"

namespace pomora {

void BehaviourRegistry::Register(std::string typeName, Factory factory) {
    // A second registration under the same name replaces the first.
    _factories.insert_or_assign(std::move(typeName), std::move(factory));
}

std::unique_ptr<Behaviour> BehaviourRegistry::Create(std::string_view typeName) const {
    auto it = _factories.find(typeName);
    return it == _factories.end() ? nullptr : it->second();
}

bool BehaviourRegistry::Knows(std::string_view typeName) const {
    return _factories.find(typeName) != _factories.end();
}

// The root is built before the members declared after _root, so the Node constructor must not
// touch the registry, the behaviour list or the caches.
Scene::Scene(Engine& engine) : _engine(engine), _root(std::make_shared<Node>(*this, "")) {
    _registry.Register<ScrollRect>();
    _registry.Register<RecyclingListView>();
}

uint64_t Scene::Revision() const {
    // Materials are shared by many images and know none of them; their own counts join in.
    uint64_t materials = 0;
    for (const auto& [path, material] : _materials)
        materials += material->revision;
    // Copies stay listed until the scene goes, so their counts never drop out of the sum.
    // Otherwise 10 + 3 could lose a material's 3, gain three node changes and read 13 again for a
    // different picture.
    for (const auto& material : _ownMaterials)
        materials += material->revision;
    return _revision + materials;
}

Scene::~Scene() {
    // Behaviours unregister as their nodes go; nothing may run meanwhile.
    _started = false;
    // Cleared by hand because members die in reverse order of declaration: _behaviours would go
    // before _root, and controllers unregistering from the dying tree would reach a destroyed
    // list.
    _templates.clear();
    _root.reset();
}

void Scene::SetConfig(Behaviour& behaviour, const Json& config) {
    behaviour._config = config;
}

const Node& Scene::LoadTemplate(std::string_view path) {
    if (auto it = _templates.find(path); it != _templates.end()) return *it->second;
    SceneLoader loader(*this, _engine.GetResources());
    NodePtr node = loader.Build(path);
    const Node& ref = *node;
    // The map holds a pointer to the node, so the returned reference stays valid as more templates
    // are added. A build that throws leaves nothing cached.
    _templates.emplace(std::string(path), std::move(node));
    return ref;
}

NodePtr Scene::CreateNode(std::string name) {
    return std::make_shared<Node>(*this, std::move(name));
}

void Scene::RegisterBehaviour(Behaviour& b) {
    _behaviours.push_back(&b);
}

void Scene::UnregisterBehaviour(Behaviour& b) {
    auto it = std::find(_behaviours.begin(), _behaviours.end(), &b);
    // Nulled rather than erased, since this can happen inside UpdateBehaviours, where erasing
    // would shift later entries and skip one.
    if (it != _behaviours.end()) *it = nullptr;
}

std::vector<Behaviour*> Scene::AllBehaviours() const {
    std::vector<Behaviour*> all;
    all.reserve(_behaviours.size());
    for (Behaviour* b : _behaviours) {
        if (b != nullptr && !b->GetNode().Destroyed()) all.push_back(b);
    }
    return all;
}

void Scene::UpdateBehaviours() {
    // Behaviours made during this pass get their first step in the next frame.
    size_t count = _behaviours.size();
    for (size_t i = 0; i < count; ++i) {
        // Read by index on each step, because an Update may grow the list and invalidate
        // iterators, or null an entry still to come.
        Behaviour* b = _behaviours[i];
        if (b == nullptr || !b->_activated) continue;
        Node& node = b->GetNode();
        if (node.Destroyed() || !node.ActiveInHierarchy()) continue;
        b->Update();
    }
    std::erase(_behaviours, nullptr);
}

void Scene::AdvanceAnimators(float dt) {
    std::vector<Node*> stack{_root.get()};
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        // Skipping a node skips its whole subtree, so testing the node's own flag is enough: its
        // ancestors were tested on the way down.
        if (!n->ActiveSelf()) continue;
        if (Animator* a = n->GetAnimator()) a->Advance(dt);
        for (const auto& c : n->Children())
            stack.push_back(c.get());
    }
}

void Scene::BindBehaviours(Node& node, const std::string& sourceFile) {
    for (const auto& b : node.Behaviours()) {
        if (b->_bound) continue;
        // Set before Bind runs, so a nested binding pass cannot bind the same controller twice.
        b->_bound = true;
        Binder binder(*this, *b, node.SourceFile().empty() ? sourceFile : node.SourceFile());
        b->Bind(binder);
    }
    for (const auto& child : node.Children())
        BindBehaviours(*child, sourceFile);
}

void Scene::Start() {
    // The whole tree is bound before the first hook runs, so a hook can rely on other controllers
    // being bound. _started is set in between so that copies a hook instantiates are activated at
    // once.
    BindBehaviours(*_root, "scene");
    _started = true;
    if (_root->ActiveInHierarchy()) _root->RunFirstActivation();
}

void Scene::BindSubtree(Node& node) {
    BindBehaviours(node, node.SourceFile());
}

// Copies depth first and adds new controllers to `made`, a node's own before its children's,
// without binding them. The copy has no parent yet, so a throw here leaves the live tree
// unchanged.
NodePtr Scene::Clone(const Node& original, std::vector<Behaviour*>& made) {
    NodePtr copy = CreateNode(original.Name());
    copy->_active = original._active;
    copy->_clip = original._clip;
    copy->_localPosition = original._localPosition;
    copy->_size = original._size;
    copy->_pivot = original._pivot;
    copy->_scale = original._scale;
    copy->_rotation = original._rotation;
    copy->_sourceFile = original._sourceFile;
    if (original._text) copy->AddText().CopyStateFrom(*original._text);
    if (original._image) copy->AddImage().CopyStateFrom(*original._image);
    if (original._button) copy->AddButton().CopyStateFrom(*original._button);
    if (original._hitBox) copy->AddHitBox().CopyStateFrom(*original._hitBox);
    if (original._animator) copy->AddAnimator().CopyStateFrom(*original._animator);
    if (original._layout) copy->AddLayout() = *original._layout;
    for (const auto& source : original._audio) {
        AudioSource& s = copy->AddAudioSource();
        s.SetClip(source->Clip());
        s.SetLoop(source->Loop());
        s.SetPlayOnFirstActivation(source->PlayOnFirstActivation());
    }
    for (const auto& b : original._behaviours) {
        auto fresh = _registry.Create(b->TypeName());
        if (!fresh) {
            throw SceneError(original.SourceFile() + ": cannot copy controller " +
                             std::string(b->TypeName()) + ": not registered");
        }
        // Only the scene entry is carried over; Bind later sets the new controller up from it, and
        // the original's runtime state stays behind.
        fresh->_config = b->_config;
        made.push_back(&copy->AddBehaviour(std::move(fresh)));
    }
    for (const auto& child : original._children) {
        if (child->_destroyed) continue;
        NodePtr c = Clone(*child, made);
        c->_parent = copy.get();
        copy->_children.push_back(std::move(c));
    }
    return copy;
}

Node& Scene::Instantiate(const Node& original, Node& parent) {
    std::vector<Behaviour*> made;
    // The copy is complete before it is attached, so a node can be instantiated beneath itself
    // without the copy copying itself.
    NodePtr copy = Clone(original, made);
    copy->_parent = &parent;
    parent._children.push_back(copy);
    NoteChange();
    Node& node = *copy;
    // All controllers of the copy are bound before activation, and after attachment, so Bind
    // already sees the final parent. Before Start the activation is left to Start.
    for (Behaviour* b : made) {
        b->_bound = true;
        Binder binder(*this, *b, b->GetNode().SourceFile());
        b->Bind(binder);
    }
    if (_started && node.ActiveInHierarchy()) node.RunFirstActivation();
    return node;
}

void Scene::Destroy(Node& node) {
    if (node._destroyed) return;
    node.MarkDestroyed();
    _toDestroy.push_back(node.Ref());
}

void Scene::Destroy(Node& node, float delaySeconds) {
    NodeRef ref = node.Ref();
    // The timer holds a weak reference, so a node that goes earlier is simply skipped. At clock
    // time 1,000,000 a delay of 0.25 s falls due at 1,250,000.
    _engine.Timers().Add(
        [this, ref] {
            if (auto n = ref.lock()) Destroy(*n);
        },
        _engine.GetClock().TimeMicros() +
            static_cast<int64_t>(static_cast<double>(delaySeconds) * 1e6),
        0, this);
}

void Scene::FlushDestroyed() {
    std::vector<NodeRef> batch;
    // Swapped out so that nodes marked while others are being torn down join a new queue for the
    // next flush instead of changing the one being walked.
    batch.swap(_toDestroy);
    for (auto& ref : batch) {
        NodePtr n = ref.lock();
        // A node freed along with its parent earlier in the batch no longer locks, and one without
        // a parent, such as the root, is left in place.
        if (!n || n->_parent == nullptr) continue;
        auto& siblings = n->_parent->_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), n), siblings.end());
        n->_parent = nullptr;
        NoteChange();
    }
    // The last references go here; behaviours cancel their timers and routines as they go.
}

std::shared_ptr<Material> Scene::LoadMaterial(std::string_view path) {
    if (auto it = _materials.find(path); it != _materials.end()) return it->second;
    const Json* json = _engine.GetResources().LoadJson(path);
    if (json == nullptr || !json->is_object() || !json->contains("shader")) {
        throw SceneError(std::string(path) + ": missing material or no \"shader\"");
    }
    auto material = std::make_shared<Material>();
    material->path = std::string(path);
    material->shader = json->at("shader").get<std::string>();
    if (json->contains("params")) {
        for (const auto& [name, value] : json->at("params").items()) {
            Vec4 v;
            // A number fills x alone and an array fills up to four components in order: [0.5, 1]
            // sets x and y. The rest keep their defaults, and further elements are ignored.
            if (value.is_number()) {
                v.x = value.get<float>();
            } else if (value.is_array()) {
                float* parts[] = {&v.x, &v.y, &v.z, &v.w};
                for (size_t i = 0; i < value.size() && i < 4; ++i)
                    *parts[i] = value[i].get<float>();
            }
            material->SetVector(name, v);
        }
    }
    // Cached only once fully read, so a load that throws is tried afresh next time.
    _materials.emplace(std::string(path), material);
    return material;
}

std::shared_ptr<Material> Scene::CopyMaterial(std::string_view path) {
    auto copy = std::make_shared<Material>(*LoadMaterial(path));
    // Listed here so that changes to the copy's parameters count in Revision.
    _ownMaterials.push_back(copy);
    return copy;
}

}  // namespace pomora
