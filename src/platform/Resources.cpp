/*
 * Maps resource paths to files under the root and keeps what was loaded, so repeated requests skip
 * the disk. Texts, JSON and pictures each have their own cache, keyed by the path without
 * extension, and a miss is stored as an empty entry. Returned pointers refer to heap objects the
 * caches own, so they stay valid while this object lives, even as the maps grow. Audio lookups
 * return just a path and are not cached.
 */
#include "platform/Resources.h"

#include <array>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace pomora {

namespace {

// nullopt means the file could not be opened; an empty file gives an empty string.
std::optional<std::string> ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return std::move(out).str();
}

// Width and height from a PNG's IHDR chunk, without decoding it.
bool ReadPngSize(const std::filesystem::path& file, int& width, int& height) {
    std::ifstream in(file, std::ios::binary);
    // These 24 bytes hold the 8-byte signature, the chunk's length and type (4 bytes each), then
    // width at 16 and height at 20.
    std::array<unsigned char, 24> head{};
    if (!in.read(reinterpret_cast<char*>(head.data()), head.size())) return false;
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    for (int i = 0; i < 8; ++i) {
        if (head[i] != kSignature[i]) return false;
    }
    // PNG stores numbers with the highest byte first: 0, 0, 1, 44 reads as 256 + 44 = 300.
    auto be32 = [&](int at) {
        return static_cast<int>((head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) |
                                head[at + 3]);
    };
    width = be32(16);
    height = be32(20);
    return true;
}

}  // namespace

Resources::Resources(std::filesystem::path root) : _root(std::move(root)) {}

std::optional<std::filesystem::path> Resources::FileFor(std::string_view path,
                                                        std::string_view extension) const {
    if (path.empty() || path.front() == '/') return std::nullopt;
    std::filesystem::path relative{std::string(path)};
    // The check goes part by part, so a name that merely contains dots, such as "a..b", is still
    // accepted.
    for (const auto& part : relative) {
        if (part == ".." || part == ".") return std::nullopt;
    }
    auto file = _root / relative;
    // Appends to the file name without adding a separator or replacing an existing suffix:
    // "Config/Item" with ".json" ends in "Config/Item.json".
    file += std::string(extension);
    return file;
}

std::optional<std::string> Resources::LoadText(std::string_view path) {
    std::string key(path);
    if (auto it = _texts.find(key); it != _texts.end()) return it->second;
    std::optional<std::string> text;
    // The order decides which file wins when both exist: ".json" comes before ".txt".
    for (std::string_view ext : {".json", ".txt"}) {
        if (auto file = FileFor(path, ext)) {
            text = ReadFile(*file);
            if (text) break;
        }
    }
    _texts.emplace(key, text);
    return text;
}

const Json* Resources::LoadJson(std::string_view path) {
    std::string key(path);
    if (auto it = _jsons.find(key); it != _jsons.end()) return it->second.get();
    auto file = FileFor(path, ".json");
    std::optional<std::string> text = file ? ReadFile(*file) : std::nullopt;
    std::unique_ptr<Json> parsed;
    if (text) {
        try {
            parsed = std::make_unique<Json>(JsonUtils::Parse(*text));
        } catch (const JsonParseError& e) {
            // Thrown before anything is cached, so a later call reads and parses the file again.
            throw std::runtime_error(file->string() + ": " + e.what());
        }
    }
    // The pointer is taken before the move, which leaves `parsed` empty; the object itself does
    // not move.
    const Json* result = parsed.get();
    _jsons.emplace(key, std::move(parsed));
    return result;
}

const Picture* Resources::LoadPicture(std::string_view path) {
    std::string key(path);
    if (auto it = _pictures.find(key); it != _pictures.end()) return it->second.get();
    std::unique_ptr<Picture> picture;
    if (auto file = FileFor(path, ".png")) {
        int w = 0;
        int h = 0;
        // A file that is too short or lacks the PNG signature counts as missing, and that result
        // is cached too.
        if (ReadPngSize(*file, w, h)) {
            picture = std::make_unique<Picture>(Picture{key, *file, w, h, nullptr});
        }
    }
    const Picture* result = picture.get();
    _pictures.emplace(key, std::move(picture));
    return result;
}

const Picture* Resources::AddDownloadedPicture(const std::string& key, std::string encoded,
                                               int width, int height) {
    // Kept apart from the path cache, so LoadPicture does not find it by `key`; adding the same
    // key twice makes two separate pictures.
    auto picture = std::make_unique<Picture>(
        Picture{key, {}, width, height, std::make_shared<const std::string>(std::move(encoded))});
    const Picture* result = picture.get();
    _downloaded.push_back(std::move(picture));
    return result;
}

std::optional<std::filesystem::path> Resources::AudioFile(std::string_view path) {
    // The first extension with an existing file wins, so an ".ogg" hides a ".wav" of the same
    // name.
    for (std::string_view ext : {".ogg", ".wav", ".mp3"}) {
        auto file = FileFor(path, ext);
        if (file && std::filesystem::exists(*file)) return file;
    }
    return std::nullopt;
}

}  // namespace pomora
