#pragma once

#include <functional>
#include <string>
#include <vector>

#include "EmojiFont.h"
#include "Image.h"

namespace pomora::art {

// One picture the game loads: its path under the texture folder (without ".png"), its size
// and how to paint it.
struct Picture {
    std::string path;
    int width;
    int height;
    std::function<Image()> paint;
};

// Every picture of the game, in a stable order.
std::vector<Picture> Catalogue(const EmojiFont& emoji);

}  // namespace pomora::art
