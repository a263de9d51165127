#pragma once

// Binds a controller's fields to the scene by name. A field `gmX` binds to the node named in
// the controller's "refs" entry of the scene file when there is one (a path from the
// controller's node, or from the scene root when it starts with "/"), otherwise to the first
// node named `gmX` below the controller's node. A `script...` field binds to the controller of
// that type on the referenced node, or to the only controller of that type in the scene.
// A missing or mistyped widget throws SceneError naming the file, the controller and the field.

#include <string>
#include <string_view>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Node.h"
#include "platform/Scene.h"

namespace pomora {

class Binder {
public:
    Binder(Scene& scene, Behaviour& behaviour, std::string sourceFile);

    void Bind(std::string_view field, Node*& out);
    void Bind(std::string_view field, Text*& out);
    void Bind(std::string_view field, Image*& out);
    void Bind(std::string_view field, Button*& out);
    // Leaves `out` null when the scene names no such node.
    void BindOptional(std::string_view field, Node*& out);
    // A list of nodes from a "refs" entry that is an array of paths; each is recorded as the
    // field followed by its index in brackets.
    void BindList(std::string_view field, std::vector<Node*>& out);

    template <class T>
    void BindController(std::string_view field, T*& out) {
        if (Node* node = ResolveRef(field)) {
            out = node->GetBehaviour<T>();
            if (out == nullptr)
                Fail(field, "'" + node->Path() + "' has no " + std::string(T::kTypeName));
            return;
        }
        auto all = _scene.FindBehaviours<T>();
        if (all.size() != 1) {
            Fail(field, all.empty() ? "no " + std::string(T::kTypeName) + " in the scene"
                                    : "several " + std::string(T::kTypeName) +
                                          " in the scene; name one in refs");
        }
        out = all.front();
    }

    // Values from the controller's "values" entry; `out` keeps its default when absent.
    void Value(std::string_view field, float& out);
    void Value(std::string_view field, int& out);
    void Value(std::string_view field, std::string& out);
    void Value(std::string_view field, std::vector<std::string>& out);

    [[noreturn]] void Fail(std::string_view field, const std::string& what) const;

private:
    Node* ResolveRef(std::string_view field);
    Node* ResolveRequired(std::string_view field);
    void Record(std::string_view field, Node* node);
    const Json* ValueOf(std::string_view field) const;

    Scene& _scene;
    Behaviour& _behaviour;
    std::string _sourceFile;
};

}  // namespace pomora
