#pragma once

#include <map>
#include <string>

#include "Image.h"

namespace pomora::art {

// One picture for checking the set by eye: the items on the home background at board size,
// then every other picture at its own size.
Image PaintContactSheet(const std::map<std::string, Image>& pictures);

// The home screen roughly as the game lays it out, to judge the pieces together.
Image PaintHomeMock(const std::map<std::string, Image>& pictures);

}  // namespace pomora::art
