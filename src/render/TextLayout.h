#pragma once

// Texts laid out into pictures at the output scale, and the cache that keeps them within a budget.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "platform/Widgets.h"
#include "render/RenderTarget.h"

namespace pomora {

class FontFaces;
class ScaledCopies;

// A text laid out into one picture.
struct TextImage {
    OwnedPicture drawn;  // in output pixels
    float width = 0;     // in design pixels
    float height = 0;
    uint64_t lastUsed = 0;

    size_t Bytes() const { return static_cast<size_t>(drawn.w) * static_cast<size_t>(drawn.h) * 4; }
};

class TextLayout {
public:
    TextLayout(RenderTarget& target, FontFaces& faces, ScaledCopies& copies);

    // The text laid out at the target's text scale, wrapped to `maxWidth` design pixels when it
    // wraps; null when it cannot be made. It stays while frames draw it and the budget allows.
    TextImage* Layout(const Text& text, float maxWidth);
    // Lets go of the texts (and their copies) that no frame drew since the frame `serial`.
    void DropUnusedSince(uint64_t serial);

    size_t Count() const { return _texts.size(); }
    size_t Bytes() const { return _bytes; }

private:
    // A laid-out text is the same picture for the same look, width and output scale.
    struct Key {
        TextLook look;
        int maxWidth = 0;
        int scale = 0;  // output pixels per design pixel, in hundredths

        friend bool operator==(const Key&, const Key&) = default;
    };

    // Equal keys hash alike; the words and the size spread the keys well enough.
    struct KeyHash {
        size_t operator()(const Key& k) const {
            size_t h = std::hash<std::string>()(k.look.text);
            for (int v : {k.look.fontSize, k.maxWidth, k.scale})
                h = h * 31 + std::hash<int>()(v);
            return h;
        }
    };

    void KeepInBudget();

    RenderTarget& _target;
    FontFaces& _faces;
    ScaledCopies& _copies;
    std::unordered_map<Key, TextImage, KeyHash> _texts;
    size_t _bytes = 0;
};

}  // namespace pomora
