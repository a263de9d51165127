#pragma once

// Shipped resources by path ("Config/Item", "Texture/items/12", "Prefab/Toast",
// "Audio/click"), each found once under the assets folder and then served from a cache.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Json.h"

namespace pomora {

// A picture known to the resources: its path and pixel size. The renderer loads the pixels
// from `file` in its own cache; the game only names pictures.
struct Picture {
    std::string path;
    std::filesystem::path file;
    int width = 0;
    int height = 0;
    // A picture that came over the network instead of from a file: its encoded bytes.
    std::shared_ptr<const std::string> encoded;
};

class Resources {
public:
    explicit Resources(std::filesystem::path root);

    const std::filesystem::path& Root() const { return _root; }

    // The text of "<path>.json" (or "<path>.txt"); nullopt when there is none.
    std::optional<std::string> LoadText(std::string_view path);
    // The parsed JSON of "<path>.json"; nullptr when missing. Throws std::runtime_error naming
    // the file when it does not parse.
    const Json* LoadJson(std::string_view path);
    // "<path>.png"; nullptr when missing (misses are cached too).
    const Picture* LoadPicture(std::string_view path);
    // A downloaded picture named `key`: PNG or JPEG bytes of the given pixel size.
    const Picture* AddDownloadedPicture(const std::string& key, std::string encoded, int width,
                                        int height);
    // The sound file of "<path>" (.ogg, .wav or .mp3); nullopt when missing.
    std::optional<std::filesystem::path> AudioFile(std::string_view path);

    // The file a resource path of the given extension maps to, or nullopt for a path that is
    // empty, absolute or climbs out of the assets folder.
    std::optional<std::filesystem::path> FileFor(std::string_view path,
                                                 std::string_view extension) const;

private:
    std::filesystem::path _root;
    std::unordered_map<std::string, std::optional<std::string>> _texts;
    std::unordered_map<std::string, std::unique_ptr<Json>> _jsons;
    std::unordered_map<std::string, std::unique_ptr<Picture>> _pictures;
    // Kept for the run: an image may still show an earlier download of the same key.
    std::vector<std::unique_ptr<Picture>> _downloaded;
};

}  // namespace pomora
