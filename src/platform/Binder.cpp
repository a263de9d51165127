/*
 * Resolves a controller's fields against the scene and writes the results through the caller's
 * references. Widget fields go through ResolveRef first and, if the scene file has no entry for
 * them, through a search by name; lists accept only the entry. Each widget found this way is
 * recorded on the behaviour under its field name. Plain values come from a separate part of the
 * configuration and are not recorded.
 */
#include "platform/Binder.h"

namespace pomora {

Binder::Binder(Scene& scene, Behaviour& behaviour, std::string sourceFile)
    : _scene(scene), _behaviour(behaviour), _sourceFile(std::move(sourceFile)) {}

// Does not return, so the callers use their pointers after a failed check without a further test.
void Binder::Fail(std::string_view field, const std::string& what) const {
    throw SceneError(_sourceFile + ": " + std::string(_behaviour.TypeName()) + "." +
                     std::string(field) + ": " + what);
}

// Null means that there is no such entry, or that "values" is not an object. The pointer leads
// into the behaviour's own configuration and is good only while that stays unchanged.
const Json* Binder::ValueOf(std::string_view field) const {
    const Json& config = _behaviour.Config();
    auto values = config.find("values");
    if (values == config.end() || !values->is_object()) return nullptr;
    auto it = values->find(std::string(field));
    return it == values->end() ? nullptr : &*it;
}

// Null means only that the scene file has no entry for the field, which lets callers fall back to
// a search. An entry that is present but wrong throws instead, so a mistyped path is not hidden by
// a node that happens to bear the field's name.
Node* Binder::ResolveRef(std::string_view field) {
    const Json& config = _behaviour.Config();
    auto refs = config.find("refs");
    if (refs == config.end() || !refs->is_object()) return nullptr;
    auto it = refs->find(std::string(field));
    if (it == refs->end()) return nullptr;
    if (!it->is_string()) Fail(field, "refs entry is not a path");
    const std::string path = it->get<std::string>();
    // "/Top/Cash" is looked up as "Top/Cash" from the scene root, while "Top/Cash" starts at the
    // controller's node.
    Node* node = !path.empty() && path.front() == '/' ? _scene.Root().Find(path.substr(1))
                                                      : _behaviour.GetNode().Find(path);
    if (node == nullptr) Fail(field, "no node at '" + path + "'");
    return node;
}

Node* Binder::ResolveRequired(std::string_view field) {
    Node* node = ResolveRef(field);
    if (node == nullptr) node = _behaviour.GetNode().FindDescendant(field);
    if (node == nullptr) Fail(field, "no widget named '" + std::string(field) + "'");
    return node;
}

void Binder::Record(std::string_view field, Node* node) {
    _behaviour._bindings.push_back(Binding{std::string(field), node});
}

// Any node will do here; the overloads below also require the matching widget on the node, and
// record it only once that check has passed.
void Binder::Bind(std::string_view field, Node*& out) {
    out = ResolveRequired(field);
    Record(field, out);
}

void Binder::Bind(std::string_view field, Text*& out) {
    Node* node = ResolveRequired(field);
    out = node->GetText();
    if (out == nullptr) Fail(field, "'" + node->Path() + "' has no text");
    Record(field, node);
}

void Binder::Bind(std::string_view field, Image*& out) {
    Node* node = ResolveRequired(field);
    out = node->GetImage();
    if (out == nullptr) Fail(field, "'" + node->Path() + "' has no image");
    Record(field, node);
}

void Binder::Bind(std::string_view field, Button*& out) {
    Node* node = ResolveRequired(field);
    out = node->GetButton();
    if (out == nullptr) Fail(field, "'" + node->Path() + "' has no button");
    Record(field, node);
}

// Only absence is tolerated: a refs entry that leads nowhere still throws from ResolveRef.
void Binder::BindOptional(std::string_view field, Node*& out) {
    out = ResolveRef(field);
    if (out == nullptr) out = _behaviour.GetNode().FindDescendant(field);
    if (out != nullptr) Record(field, out);
}

// There is no search by name, so a missing entry throws. An empty array is accepted and leaves the
// list empty.
void Binder::BindList(std::string_view field, std::vector<Node*>& out) {
    out.clear();
    const Json& config = _behaviour.Config();
    auto refs = config.find("refs");
    const Json* list = nullptr;
    if (refs != config.end() && refs->is_object()) {
        auto it = refs->find(std::string(field));
        if (it != refs->end()) list = &*it;
    }
    if (list == nullptr || !list->is_array()) Fail(field, "needs a list of paths in refs");
    for (const auto& entry : *list) {
        if (!entry.is_string()) Fail(field, "list entry is not a path");
        const std::string path = entry.get<std::string>();
        Node* node = !path.empty() && path.front() == '/' ? _scene.Root().Find(path.substr(1))
                                                          : _behaviour.GetNode().Find(path);
        if (node == nullptr) Fail(field, "no node at '" + path + "'");
        // Each entry is a widget of its own to the automation: "gmItems[3]".
        Record(std::string(field) + "[" + std::to_string(out.size()) + "]", node);
        // Added after recording, because the index in the recorded name is the list's size before
        // this entry: 0 for the first.
        out.push_back(node);
    }
}

// Whole numbers are accepted too. In all the Value overloads a JSON null counts as present and of
// the wrong type, so it throws rather than keeping the default.
void Binder::Value(std::string_view field, float& out) {
    if (const Json* v = ValueOf(field)) {
        if (!v->is_number()) Fail(field, "value is not a number");
        out = v->get<float>();
    }
}

void Binder::Value(std::string_view field, int& out) {
    if (const Json* v = ValueOf(field)) {
        // A number written with a fraction, even 2.0, is refused rather than cut to an integer.
        if (!v->is_number_integer()) Fail(field, "value is not an integer");
        out = v->get<int>();
    }
}

void Binder::Value(std::string_view field, std::string& out) {
    if (const Json* v = ValueOf(field)) {
        if (!v->is_string()) Fail(field, "value is not a text");
        out = v->get<std::string>();
    }
}

void Binder::Value(std::string_view field, std::vector<std::string>& out) {
    if (const Json* v = ValueOf(field)) {
        if (!v->is_array()) Fail(field, "value is not a list");
        // The scene's list replaces the default entries instead of adding to them.
        out.clear();
        for (const auto& e : *v) {
            if (!e.is_string()) Fail(field, "list entry is not a text");
            out.push_back(e.get<std::string>());
        }
    }
}

}  // namespace pomora
