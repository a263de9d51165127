#pragma once

#include <map>
#include <string>

#include "Image.h"

namespace pomora::art {

// One picture for checking the set by eye: the items on the home background at board size,
// then every other picture at its own size.
Image PaintContactSheet(const std::map<std::string, Image>& pictures);

}  // namespace pomora::art
