/*
 * Downloads a picture and puts it on an image widget once its bytes prove to be a whole PNG or
 * JPEG. The pixel size is read straight from the file headers, without decoding, and the same pass
 * checks the closing bytes. LoadImage suspends while the request runs, so it looks the node up
 * only afterwards.
 */
#include "net/ImageUtils.h"

#include "platform/Engine.h"
#include "platform/Http.h"
#include "platform/Node.h"
#include "platform/Resources.h"
#include "platform/Widgets.h"
#include "state/GameContext.h"

namespace pomora {

namespace {

// The caller checks that `at + n` lies within the bytes. The bytes 01 02 give 0x0102, which is
// 258.
uint32_t BigEndian(const std::string& b, size_t at, size_t n) {
    uint32_t v = 0;
    for (size_t i = 0; i < n; ++i)
        v = (v << 8) | static_cast<uint8_t>(b[at + i]);
    return v;
}

bool PngSize(const std::string& b, int& width, int& height) {
    static const std::string kSignature("\x89PNG\r\n\x1a\n", 8);
    static const std::string kEnd("\0\0\0\0IEND\xae\x42\x60\x82", 12);
    // The least a PNG can hold: the 8-byte signature, the 25-byte IHDR chunk (length 4, type 4,
    // data 13, checksum 4) and the 12-byte IEND.
    if (b.size() < 8 + 25 + 12 || b.compare(0, 8, kSignature) != 0) return false;
    if (b.compare(12, 4, "IHDR") != 0) return false;
    // A download cut short lacks the closing chunk.
    if (b.compare(b.size() - 12, 12, kEnd) != 0) return false;
    width = static_cast<int>(BigEndian(b, 16, 4));
    height = static_cast<int>(BigEndian(b, 20, 4));
    // A size above the int range turns negative in the casts and is refused here with zero.
    return width > 0 && height > 0;
}

bool JpegSize(const std::string& b, int& width, int& height) {
    if (b.size() < 4 || static_cast<uint8_t>(b[0]) != 0xFF || static_cast<uint8_t>(b[1]) != 0xD8)
        return false;
    if (static_cast<uint8_t>(b[b.size() - 2]) != 0xFF ||
        static_cast<uint8_t>(b[b.size() - 1]) != 0xD9)
        return false;
    size_t at = 2;
    while (at + 4 <= b.size()) {
        if (static_cast<uint8_t>(b[at]) != 0xFF) return false;
        uint8_t marker = static_cast<uint8_t>(b[at + 1]);
        size_t length = BigEndian(b, at + 2, 2);
        // The frame header of any baseline, progressive or lossless frame.
        bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (at + 9 > b.size()) return false;
            height = static_cast<int>(BigEndian(b, at + 5, 2));
            width = static_cast<int>(BigEndian(b, at + 7, 2));
            return width > 0 && height > 0;
        }
        // The length counts its own two bytes but not the marker's two: a segment at 2 with length
        // 16 puts the next marker at 20.
        at += 2 + length;
    }
    return false;
}

}  // namespace

bool ImageUtils::ReadPictureSize(const std::string& bytes, int& width, int& height) {
    return PngSize(bytes, width, height) || JpegSize(bytes, width, height);
}

// The url is copied into the request because it also names the finished picture after the wait.
Routine ImageUtils::LoadImage(NodeRef imageNode, std::string url, float /*width*/, float /*height*/,
                              std::function<void()> success, std::function<void()> failure) {
    Engine& engine = GameContext::Current().GetEngine();
    HttpRequest request{HttpMethod::Get, url, {}, {}};
    HttpResponse response = co_await engine.GetHttp().Exchange(std::move(request));
    NodePtr node = imageNode.lock();
    if (!node || node->Destroyed() || node->GetImage() == nullptr) co_return;
    int width = 0;
    int height = 0;
    if (response.status != 200 || !ReadPictureSize(response.body, width, height)) {
        if (failure) failure();
        co_return;
    }
    node->GetImage()->SetPicture(engine.GetResources().AddDownloadedPicture(
        "download:" + url, std::move(response.body), width, height));
    if (success) success();
}

}  // namespace pomora
