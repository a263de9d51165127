#pragma once

#include <string>

#include "Image.h"

namespace pomora::art {

// The colour emoji font. Its glyphs are bitmaps of one fixed size (about 136 × 128), so every
// picture made from it is scaled afterwards.
class EmojiFont {
  public:
    explicit EmojiFont(const std::string& path);
    ~EmojiFont();
    EmojiFont(const EmojiFont&) = delete;
    EmojiFont& operator=(const EmojiFont&) = delete;

    bool IsOpen() const { return _font != nullptr; }
    bool Has(char32_t codepoint) const;
    // The glyph of a UTF-8 text, trimmed to its visible pixels.
    Image Render(const std::string& utf8) const;

  private:
    void* _font = nullptr;
};

}  // namespace pomora::art
