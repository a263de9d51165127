#pragma once

// Pictures from the network, such as the player's WeChat avatar: a GET download that becomes
// the picture of an image widget when it is a whole PNG or JPEG.

#include <functional>
#include <string>

#include "platform/Node.h"
#include "platform/Routine.h"

namespace pomora {

struct Picture;

class ImageUtils {
public:
    // Downloads `url` and shows it in the image of `imageNode`, then runs `success`; on any
    // failure (no answer, not a picture, a picture cut short) runs `failure` and leaves the
    // image as it was. `width` and `height` are not used. A node that is gone by the time the
    // picture arrives (a list row recycled meanwhile) gets nothing, and neither callback runs.
    // Start it on the behaviour that owns the node: the download goes when the routine does.
    static Routine LoadImage(NodeRef imageNode, std::string url, float width, float height,
                             std::function<void()> success, std::function<void()> failure);

    // The pixel size of whole PNG or JPEG bytes; false for anything else, or bytes cut short.
    static bool ReadPictureSize(const std::string& bytes, int& width, int& height);
};

}  // namespace pomora
