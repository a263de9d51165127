#pragma once

// Builds nodes from the layout files under assets/ ("Scene/Main", "Layout/Home",
// "Prefab/Toast"). A file holds one node as a JSON object:
//
//   {"name": "Home", "active": true, "pos": [375, 667], "size": [750, 1334],
//    "pivot": [0.5, 0.5], "scale": 1, "rotation": 0, "clip": false,
//    "image": {"picture": "Texture/ui/bg_home", "color": "#ffffff", "alpha": 1,
//              "material": "Material/Gray", "fill": 1, "fillMethod": "radial",
//              "fillOrigin": 2, "clockwise": true, "slices": [l, t, r, b],
//              "preserveAspect": false, "raycast": false},
//    "text": {"text": "...", "size": 28, "color": "#333333", "rich": true, "bold": false,
//             "wrap": true, "align": "center", "valign": "middle", "outline": "#000000",
//             "lineSpacing": 1, "raycast": false},
//    "button": true, "hitbox": true | {"offset": [x, y], "size": [w, h]},
//    "animator": {"initial": "idle", "states": {"star": {"duration": 0.6, "loop": false,
//                 "keys": [{"t": 0, "x": 0, "y": 0, "scale": 1, "alpha": 1, "rotation": 0}]}}},
//    "layout": {"type": "vertical" | "horizontal" | "grid", "padding": [l, r, t, b],
//               "spacing": 10 | [x, y], "cell": [w, h], "columns": 4, "center": true, "fit":
//               false},
//    "audio": [{"clip": "Audio/bgm", "loop": true, "playOnAwake": true}],
//    "controller": {"type": "Home", "refs": {"scriptX": "/Main/Canvas/X"}, "values": {}},
//    "controllers": [ ... several ... ],
//    "children": [ ... nodes ... ]}
//
// A node may instead say {"include": "Layout/Home", ...}: it is built from that file, and the
// other members given beside "include" replace the file's. Positions are relative to the
// parent's pivot. Unknown members, wrong types, unknown controllers and missing files are
// SceneErrors that name the file and the node.

#include <string>
#include <string_view>

#include "platform/Json.h"
#include "platform/Node.h"

namespace pomora {

class Resources;
class Scene;

class SceneLoader {
public:
    SceneLoader(Scene& scene, Resources& resources) : _scene(scene), _resources(resources) {}

    // Builds the file's node and appends it under `parent`. Controllers are made but not
    // bound; Scene::Start (or BindSubtree) binds them.
    Node& Load(std::string_view path, Node& parent);
    // Builds the file's node without a parent (a template to copy).
    NodePtr Build(std::string_view path);

private:
    // `overrides`: the including entry, whose members replace the file's; `includer`: the
    // file that holds it, named by errors in those members.
    NodePtr BuildFile(std::string_view path, const Json* overrides, const std::string& includer,
                      int depth);
    NodePtr BuildNode(const Json& entry, const std::string& file, const std::string& parentPath,
                      int depth, const Json* overrides = nullptr, const std::string& includer = {});
    [[noreturn]] void Fail(const std::string& file, const std::string& nodePath,
                           const std::string& what) const;

    Scene& _scene;
    Resources& _resources;
};

}  // namespace pomora
