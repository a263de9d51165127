#pragma once

#include <string>
#include <vector>

#include "EmojiFont.h"
#include "Image.h"

namespace pomora::art {

// The highest ordinary fruit level; the dividend fruits come after it.
constexpr int TopFruitLevel = 37;
constexpr int LastItemLevel = 43;

// The picture of one board item, levels 1 to 43, `size` pixels square.
Image PaintItem(const EmojiFont& emoji, int level, int size);
// The dividend catalogue's fruit names, in catalogue order; the first six are items 38 to 43.
const std::vector<std::string>& DividendNames();
// A dividend fruit of the catalogue by its index in DividendNames().
Image PaintDividend(const EmojiFont& emoji, int index, int size);

}  // namespace pomora::art
