#pragma once

// Decodes pictures on worker threads ahead of the frame that draws them. Decoding a PNG is most
// of what a new screen costs to show (a full-screen backdrop alone is some 17 ms), and the
// pictures of a frame are known before it paints: the frame asks for each ahead, the workers
// decode them side by side, and the paint takes each when it comes to it. At start-up the
// window asks for the pictures of the first screen before SDL and the window are up, so that
// their decoding overlaps those.
//
// Only the main thread calls it; the workers touch nothing but the file or bytes of a picture
// and the surface they make of it.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/Resources.h"
#include "render/RenderTarget.h"

namespace pomora {

class Scene;

// A picture read and made ready to draw: its pixels in `format`, greyed for the locked look.
struct DecodedPicture {
    SurfacePtr surface;             // null when it cannot be read
    std::optional<uint32_t> solid;  // the pixel of a picture that is one colour all over
    bool opaque = false;            // every pixel of it is opaque
};

class PictureDecoder {
public:
    // `format` is the pixel format the renderer draws from (see RenderTarget::DrawFormat).
    explicit PictureDecoder(uint32_t format, unsigned workers = DefaultWorkers());
    ~PictureDecoder();
    PictureDecoder(const PictureDecoder&) = delete;
    PictureDecoder& operator=(const PictureDecoder&) = delete;

    static unsigned DefaultWorkers();

    // Starts decoding the picture unless it is already under way or done.
    void Ahead(const Picture& picture, bool gray);
    // Asks ahead for every picture the scene shows on the screen as it stands.
    void AheadOfScene(const Scene& scene);
    // The decoded picture: waits for one asked for ahead, else decodes it on this thread.
    DecodedPicture Take(const Picture& picture, bool gray);
    // Lets go of what was decoded ahead and never taken.
    void DropUntaken();

    uint32_t Format() const { return _format; }
    // Pictures decoded ahead and not yet taken, for tests.
    size_t Waiting() const;

    // Decodes on the calling thread.
    static DecodedPicture Decode(const Picture& picture, bool gray, uint32_t format);

private:
    struct Job {
        Picture picture;
        bool gray = false;
        bool done = false;
        DecodedPicture result;
    };

    void Work();

    const uint32_t _format;
    const unsigned _workerCount;
    std::vector<std::thread> _workers;  // started with the first job
    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _finished;
    std::deque<std::shared_ptr<Job>> _queue;
    std::unordered_map<std::string, std::shared_ptr<Job>> _jobs;  // by picture and look
    bool _stopping = false;
};

}  // namespace pomora
