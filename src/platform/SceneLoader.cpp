/*
 * Turns JSON layout files into trees of nodes and reports faults as SceneErrors. BuildFile fetches
 * a file's JSON, lays the including entry's members over it and hands it to BuildNode, which calls
 * back into BuildFile for an include and into itself for children. The Read functions each fill
 * one component from a Reader, which checks types and words the errors. File names, node paths and
 * the include depth travel down as arguments, and the strings must outlive the Readers that refer
 * to them.
 */
#include "platform/SceneLoader.h"

#include <set>

#include "platform/Behaviour.h"
#include "platform/Engine.h"
#include "platform/Resources.h"
#include "platform/Scene.h"

namespace pomora {

namespace {

// BuildFile is entered at depth 0 and each include adds one, so a chain of 16 includes still loads
// and the 17th fails. Without the limit, a file that includes itself would recurse until the stack
// ran out.
constexpr int kMaxIncludeDepth = 16;

// BuildNode refuses a node with a member that is not listed here, so a new member has to be added
// both here and where BuildNode reads it. "comment" is listed but not read, which lets a layout
// carry notes.
const std::set<std::string, std::less<>> kNodeMembers = {
    "name",     "include", "active",     "pos",         "size",     "pivot",  "scale",
    "rotation", "clip",    "image",      "text",        "button",   "hitbox", "animator",
    "layout",   "audio",   "controller", "controllers", "children", "comment"};

// Reads typed members of one JSON object and reports faults against a file and node.
class Reader {
public:
    // Keeps references to the object, file name and node path, so these must live as long as the
    // Reader; `what` is copied because callers pass temporaries such as "animation state 'idle'".
    Reader(const Json& object, const std::string& file, const std::string& node,
           const std::string& what)
        : _o(object), _file(file), _node(node), _what(what) {
        if (!_o.is_object()) Fail("is not an object");
    }

    [[noreturn]] void Fail(const std::string& message) const {
        throw SceneError(_file + ": " + (_node.empty() ? "(root)" : _node) + ": " + _what + " " +
                         message);
    }

    bool Has(const char* key) const { return _o.contains(key); }
    const Json& At(const char* key) const { return _o.at(key); }

    // Catches misspelt members, which the typed getters below would silently treat as absent and
    // replace by their defaults: "colour" instead of "color" fails here rather than leaving an
    // image white.
    void OnlyKeys(std::initializer_list<std::string_view> allowed) const {
        for (const auto& item : _o.items()) {
            bool ok = false;
            for (auto a : allowed)
                ok = ok || a == item.key();
            if (!ok) Fail("has an unknown member '" + item.key() + "'");
        }
    }

    // The typed getters share one rule: an absent key yields the default, while a present key of
    // the wrong type is an error, null included.
    float Number(const char* key, float def) const {
        if (!Has(key)) return def;
        if (!At(key).is_number()) Fail(std::string("member '") + key + "' is not a number");
        return At(key).get<float>();
    }
    int Integer(const char* key, int def) const {
        if (!Has(key)) return def;
        if (!At(key).is_number_integer())
            Fail(std::string("member '") + key + "' is not an integer");
        return At(key).get<int>();
    }
    bool Bool(const char* key, bool def) const {
        if (!Has(key)) return def;
        if (!At(key).is_boolean()) Fail(std::string("member '") + key + "' is not true or false");
        return At(key).get<bool>();
    }
    std::string String(const char* key, const std::string& def) const {
        if (!Has(key)) return def;
        if (!At(key).is_string()) Fail(std::string("member '") + key + "' is not a text");
        return At(key).get<std::string>();
    }
    Color ColorOf(const char* key, Color def) const {
        if (!Has(key)) return def;
        auto c = Color::Parse(String(key, ""));
        if (!c) Fail(std::string("member '") + key + "' is not a colour like \"#rrggbb\"");
        return *c;
    }
    // [x, y] (or a single number for both when allowScalar).
    Vec2 Pair(const char* key, Vec2 def, bool allowScalar = false) const {
        if (!Has(key)) return def;
        const Json& v = At(key);
        if (allowScalar && v.is_number()) return {v.get<float>(), v.get<float>()};
        // Elements past the second are ignored: [10, 20, 30] reads as 10, 20. The size is tested
        // first because v[0] and v[1] may only be touched when they exist.
        if (!v.is_array() || v.size() < 2 || !v[0].is_number() || !v[1].is_number()) {
            Fail(std::string("member '") + key + "' is not [x, y]");
        }
        return {v[0].get<float>(), v[1].get<float>()};
    }
    std::vector<float> Numbers(const char* key, size_t count) const {
        const Json& v = At(key);
        if (!v.is_array() || v.size() != count)
            Fail(std::string("member '") + key + "' needs " + std::to_string(count) + " numbers");
        std::vector<float> out;
        for (const auto& e : v) {
            if (!e.is_number()) Fail(std::string("member '") + key + "' needs numbers");
            out.push_back(e.get<float>());
        }
        return out;
    }

private:
    const Json& _o;
    const std::string& _file;
    const std::string& _node;
    std::string _what;
};

void ReadImage(Node& node, Scene& scene, const Reader& r) {
    r.OnlyKeys({"picture", "color", "alpha", "material", "fill", "fillMethod", "fillOrigin",
                "clockwise", "slices", "preserveAspect", "raycast"});
    Image& image = node.AddImage();
    if (r.Has("picture")) {
        std::string path = r.String("picture", "");
        const Picture* picture = scene.GetEngine().GetResources().LoadPicture(path);
        if (picture == nullptr) r.Fail("names a missing picture '" + path + "'");
        image.SetPicture(picture);
    }
    Color c = r.ColorOf("color", Color::White());
    // The separate alpha scales the one in the colour: a colour alpha of 0.5 with "alpha": 0.5
    // ends at 0.25.
    c.a *= r.Number("alpha", 1.0f);
    image.SetColor(c);
    if (r.Has("material")) image.SetMaterial(scene.LoadMaterial(r.String("material", "")));
    image.SetFillAmount(r.Number("fill", 1.0f));
    std::string method = r.String("fillMethod", "none");
    if (method == "none")
        image.SetFillMethod(FillMethod::None);
    else if (method == "horizontal")
        image.SetFillMethod(FillMethod::Horizontal);
    else if (method == "vertical")
        image.SetFillMethod(FillMethod::Vertical);
    else if (method == "radial")
        image.SetFillMethod(FillMethod::Radial360);
    else
        r.Fail("has an unknown fillMethod '" + method + "'");
    image.SetFillOrigin(r.Integer("fillOrigin", 0));
    image.SetFillClockwise(r.Bool("clockwise", true));
    if (r.Has("slices")) {
        // Exactly four numbers, passed on in file order, which the header gives as left, top,
        // right, bottom. The padding list in ReadLayout has a different order.
        auto s = r.Numbers("slices", 4);
        image.SetSlices(Vec4{s[0], s[1], s[2], s[3]});
    }
    image.SetPreserveAspect(r.Bool("preserveAspect", false));
    image.SetRaycastTarget(r.Bool("raycast", false));
}

void ReadText(Node& node, const Reader& r) {
    r.OnlyKeys({"text", "size", "color", "rich", "bold", "wrap", "align", "valign", "outline",
                "lineSpacing", "raycast"});
    Text& text = node.AddText();
    text.SetText(r.String("text", ""));
    text.SetFontSize(r.Integer("size", 28));
    text.SetColor(r.ColorOf("color", text.GetColor()));
    text.SetRich(r.Bool("rich", true));
    text.SetBold(r.Bool("bold", false));
    text.SetWrap(r.Bool("wrap", true));
    std::string align = r.String("align", "center");
    std::string valign = r.String("valign", "middle");
    // These start at the defaults, so "center" and "middle" need no branch of their own; the last
    // test of each chain names them only so that other words fail.
    HAlign h = HAlign::Center;
    VAlign v = VAlign::Middle;
    if (align == "left")
        h = HAlign::Left;
    else if (align == "right")
        h = HAlign::Right;
    else if (align != "center")
        r.Fail("has an unknown align '" + align + "'");
    if (valign == "top")
        v = VAlign::Top;
    else if (valign == "bottom")
        v = VAlign::Bottom;
    else if (valign != "middle")
        r.Fail("has an unknown valign '" + valign + "'");
    text.SetAlignment(h, v);
    if (r.Has("outline")) text.SetOutline(r.ColorOf("outline", Color{}));
    text.SetLineSpacing(r.Number("lineSpacing", 1.0f));
    text.SetRaycastTarget(r.Bool("raycast", false));
}

void ReadAnimator(Node& node, const Reader& r, const std::string& file, const std::string& path) {
    r.OnlyKeys({"initial", "states"});
    Animator& animator = node.AddAnimator();
    if (r.Has("states")) {
        const Json& states = r.At("states");
        if (!states.is_object()) r.Fail("member 'states' is not an object");
        for (const auto& [name, clipJson] : states.items()) {
            Reader c(clipJson, file, path, "animation state '" + name + "'");
            c.OnlyKeys({"duration", "loop", "keys"});
            AnimationClip clip;
            clip.duration = c.Number("duration", 1.0f);
            clip.loop = c.Bool("loop", false);
            if (c.Has("keys")) {
                if (!c.At("keys").is_array()) c.Fail("member 'keys' is not a list");
                for (const auto& keyJson : c.At("keys")) {
                    Reader k(keyJson, file, path, "animation key of '" + name + "'");
                    k.OnlyKeys({"t", "x", "y", "scale", "alpha", "rotation", "picture"});
                    AnimationKey key;
                    // Members left out get neutral values, not those of the key before: after
                    // {"t": 0, "scale": 2}, a key {"t": 0.5} goes back to scale 1.
                    key.t = k.Number("t", 0);
                    key.offset = {k.Number("x", 0), k.Number("y", 0)};
                    key.scale = k.Number("scale", 1);
                    key.alpha = k.Number("alpha", 1);
                    key.rotation = k.Number("rotation", 0);
                    key.picture = k.String("picture", "");
                    clip.keys.push_back(key);
                }
            }
            animator.AddState(name, std::move(clip));
        }
    }
    // Play has to come after the loop, since it can only find states that were added; its false
    // result exposes a misspelt name.
    if (r.Has("initial")) {
        std::string initial = r.String("initial", "");
        if (!animator.Play(initial)) r.Fail("names an unknown initial state '" + initial + "'");
    }
}

void ReadLayout(Node& node, const Reader& r) {
    r.OnlyKeys({"type", "padding", "spacing", "cell", "columns", "center", "fit"});
    LayoutGroup& g = node.AddLayout();
    std::string type = r.String("type", "vertical");
    if (type == "vertical")
        g.kind = LayoutKind::Vertical;
    else if (type == "horizontal")
        g.kind = LayoutKind::Horizontal;
    else if (type == "grid")
        g.kind = LayoutKind::Grid;
    else
        r.Fail("has an unknown type '" + type + "'");
    if (r.Has("padding")) {
        // One number pads all four sides; a list runs left, right, top, bottom, so [10, 10, 20, 0]
        // puts 20 at the top and nothing at the bottom.
        if (r.At("padding").is_number()) {
            float p = r.Number("padding", 0);
            g.paddingLeft = g.paddingRight = g.paddingTop = g.paddingBottom = p;
        } else {
            auto p = r.Numbers("padding", 4);
            g.paddingLeft = p[0];
            g.paddingRight = p[1];
            g.paddingTop = p[2];
            g.paddingBottom = p[3];
        }
    }
    g.spacing = r.Pair("spacing", {}, true);
    g.cellSize = r.Pair("cell", g.cellSize);
    g.columns = r.Integer("columns", 0);
    g.centerChildren = r.Bool("center", true);
    g.fitContent = r.Bool("fit", false);
}

}  // namespace

void SceneLoader::Fail(const std::string& file, const std::string& nodePath,
                       const std::string& what) const {
    throw SceneError(file + ": " + (nodePath.empty() ? "(root)" : nodePath) + ": " + what);
}

Node& SceneLoader::Load(std::string_view path, Node& parent) {
    // A faulty file throws here, before AddChild, so the parent never gains a half-built subtree.
    NodePtr node = BuildFile(path, nullptr, {}, 0);
    // Once the scene runs, a new subtree is bound before it is attached (and so activated).
    if (_scene.Started()) _scene.BindSubtree(*node);
    return parent.AddChild(std::move(node));
}

NodePtr SceneLoader::Build(std::string_view path) {
    return BuildFile(path, nullptr, {}, 0);
}

NodePtr SceneLoader::BuildFile(std::string_view path, const Json* overrides,
                               const std::string& includer, int depth) {
    std::string file = std::string(path) + ".json";
    if (depth > kMaxIncludeDepth) Fail(file, "", "includes nest too deep (a cycle?)");
    const Json* json = nullptr;
    try {
        json = _resources.LoadJson(path);
    } catch (const std::exception& e) {
        throw SceneError(e.what());
    }
    if (json == nullptr) Fail(file, "", "layout file not found");
    if (!json->is_object()) Fail(file, "", "is not a JSON object");
    if (overrides == nullptr) return BuildNode(*json, file, "", depth);
    // The merge works on a copy because LoadJson hands out a const object. Members are replaced
    // whole: if the file's image has a picture and the entry gives only "image": {"color":
    // "#ff0000"}, the picture is gone.
    Json merged = *json;
    for (const auto& item : overrides->items()) {
        // Copying "include" too would make this file include itself until the depth limit. An
        // "include" that the file's own root holds does stay, and BuildNode follows it with the
        // merged members as overrides.
        if (item.key() != "include") merged[item.key()] = item.value();
    }
    return BuildNode(merged, file, "", depth, overrides, includer);
}

NodePtr SceneLoader::BuildNode(const Json& entry, const std::string& file,
                               const std::string& parentPath, int depth, const Json* overrides,
                               const std::string& includer) {
    if (!entry.is_object()) Fail(file, parentPath, "a child is not a JSON object");
    // Tested before the name, as an entry with "include" may take its name from the file; a name
    // given beside it renames the node. Only this step raises the depth.
    if (entry.contains("include")) {
        if (!entry.at("include").is_string())
            Fail(file, parentPath, "member 'include' is not a path");
        return BuildFile(entry.at("include").get<std::string>(), &entry, file, depth + 1);
    }
    // A member that the including file set beside "include" is that file's to answer for.
    auto fileOf = [&](const char* key) -> const std::string& {
        // Returns references rather than copies, because the Readers and the controller list below
        // keep pointing at these strings.
        return overrides != nullptr && overrides->contains(key) ? includer : file;
    };
    if (!entry.contains("name") || !entry.at("name").is_string())
        Fail(file, parentPath, "a node has no \"name\"");
    std::string name = entry.at("name").get<std::string>();
    // The path starts afresh in each file: the root "Home" is "/Home" and its child "Title" is
    // "/Home/Title", wherever the file is included.
    std::string path = parentPath + "/" + name;
    for (const auto& item : entry.items()) {
        if (kNodeMembers.find(item.key()) == kNodeMembers.end())
            Fail(fileOf(item.key().c_str()), path, "unknown member '" + item.key() + "'");
    }
    Reader r(entry, file, path, "node");
    // r names the file the node was read from, whereas member() picks the file anew for each key,
    // so errors about a single member have to go through it.
    auto member = [&](const char* key) { return Reader(entry, fileOf(key), path, "node"); };
    NodePtr node = _scene.CreateNode(name);
    node->SetSourceFile(file);
    node->SetActive(member("active").Bool("active", true));
    if (r.Has("pos")) {
        const Json& p = r.At("pos");
        if (!p.is_array() || p.size() < 2 || p.size() > 3)
            member("pos").Fail("member 'pos' is not [x, y] or [x, y, z]");
        for (const auto& e : p) {
            if (!e.is_number()) member("pos").Fail("member 'pos' needs numbers");
        }
        node->SetLocalPosition(
            {p[0].get<float>(), p[1].get<float>(), p.size() == 3 ? p[2].get<float>() : 0.0f});
    }
    node->SetSize(member("size").Pair("size", {}));
    node->SetPivot(member("pivot").Pair("pivot", {0.5f, 0.5f}));
    Vec2 scale = member("scale").Pair("scale", {1, 1}, true);
    node->SetLocalScale({scale.x, scale.y, 1});
    node->SetLocalRotationZ(member("rotation").Number("rotation", 0));
    node->SetClips(member("clip").Bool("clip", false));

    if (r.Has("image"))
        ReadImage(*node, _scene, Reader(r.At("image"), fileOf("image"), path, "image"));
    if (r.Has("text")) ReadText(*node, Reader(r.At("text"), fileOf("text"), path, "text"));
    if (r.Has("button")) {
        const Json& b = r.At("button");
        // A boolean is valid too, and false adds nothing, so an including entry can take away the
        // file's button with "button": false. An object adds one even when it is empty.
        if (b.is_boolean()) {
            if (b.get<bool>()) node->AddButton();
        } else {
            Reader br(b, fileOf("button"), path, "button");
            br.OnlyKeys({"interactable"});
            node->AddButton().SetInteractable(br.Bool("interactable", true));
        }
    }
    if (r.Has("hitbox")) {
        const Json& h = r.At("hitbox");
        if (h.is_boolean()) {
            if (h.get<bool>()) node->AddHitBox();
        } else {
            Reader hr(h, fileOf("hitbox"), path, "hitbox");
            hr.OnlyKeys({"offset", "size"});
            // Stays empty when no size is given, so that HitBox::Set can tell a missing size from
            // [0, 0].
            std::optional<Vec2> size;
            if (hr.Has("size")) size = hr.Pair("size", {});
            node->AddHitBox().Set(hr.Pair("offset", {}), size);
        }
    }
    if (r.Has("animator")) {
        const std::string& from = fileOf("animator");
        ReadAnimator(*node, Reader(r.At("animator"), from, path, "animator"), from, path);
    }
    if (r.Has("layout"))
        ReadLayout(*node, Reader(r.At("layout"), fileOf("layout"), path, "layout"));
    if (r.Has("audio")) {
        if (!r.At("audio").is_array()) member("audio").Fail("member 'audio' is not a list");
        for (const auto& a : r.At("audio")) {
            Reader ar(a, fileOf("audio"), path, "audio source");
            ar.OnlyKeys({"clip", "loop", "playOnAwake"});
            AudioSource& source = node->AddAudioSource();
            source.SetClip(ar.String("clip", ""));
            source.SetLoop(ar.Bool("loop", false));
            source.SetPlayOnFirstActivation(ar.Bool("playOnAwake", false));
        }
    }
    // Both spellings feed one list, the single controller first. Each entry carries its own file
    // name because the including file may have set only one of them: with "controller" from the
    // file and "controllers" from the includer, both are added and errors name different files.
    std::vector<std::pair<const Json*, const std::string*>> controllers;
    if (r.Has("controller")) controllers.emplace_back(&r.At("controller"), &fileOf("controller"));
    if (r.Has("controllers")) {
        if (!r.At("controllers").is_array())
            member("controllers").Fail("member 'controllers' is not a list");
        for (const auto& c : r.At("controllers"))
            controllers.emplace_back(&c, &fileOf("controllers"));
    }
    for (auto [c, from] : controllers) {
        Reader cr(*c, *from, path, "controller");
        cr.OnlyKeys({"type", "refs", "values", "comment"});
        std::string type = cr.String("type", "");
        auto behaviour = _scene.Registry().Create(type);
        if (!behaviour) cr.Fail("has an unknown type '" + type + "'");
        // Only the shape is checked here; the names inside refs and values are not looked up, and
        // the whole entry goes to the scene through SetConfig.
        if (cr.Has("refs") && !cr.At("refs").is_object()) cr.Fail("member 'refs' is not an object");
        if (cr.Has("values") && !cr.At("values").is_object())
            cr.Fail("member 'values' is not an object");
        Behaviour& added = node->AddBehaviour(std::move(behaviour));
        _scene.SetConfig(added, *c);
    }
    if (r.Has("children")) {
        if (!r.At("children").is_array())
            member("children").Fail("member 'children' is not a list");
        for (const auto& child : r.At("children")) {
            // A children list set by the including file makes that file the source of each child,
            // so errors inside them name it too. The depth is passed on unchanged, because nesting
            // within one file is no include.
            NodePtr c = BuildNode(child, fileOf("children"), path, depth);
            node->AddChild(std::move(c));
        }
    }
    return node;
}

}  // namespace pomora
