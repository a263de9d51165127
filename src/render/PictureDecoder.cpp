// Pictures decoded on worker threads, and the scene's shown pictures asked for ahead.

#include "render/PictureDecoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>

#include "platform/Node.h"
#include "platform/Scene.h"
#include "platform/Widgets.h"
#include "render/NodePlacement.h"

namespace pomora {

namespace {

std::string JobKey(const Picture& picture, bool gray) {
    return gray ? picture.path + "\x1fgray" : picture.path;
}

// A downloaded picture (the player's avatar) is drawn from its bytes, never a file.
SurfacePtr ReadPicture(const Picture& picture) {
    if (!picture.encoded) return SurfacePtr{IMG_Load(picture.file.string().c_str())};
    const std::string& bytes = *picture.encoded;
    return SurfacePtr{
        IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1)};
}

// The pixel of a picture that is one colour all over (the white that backdrops and bars are
// tinted from), which draws upright as a filled rectangle instead of a copy of the window's
// size.
std::optional<uint32_t> SolidColour(const SDL_Surface& s) {
    if (s.format->BytesPerPixel != 4 || s.w <= 0 || s.h <= 0) return std::nullopt;
    const auto* first = static_cast<const Uint32*>(s.pixels);
    for (int y = 0; y < s.h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s.pixels) +
                                                          static_cast<ptrdiff_t>(y) * s.pitch);
        for (int x = 0; x < s.w; ++x) {
            if (row[x] != *first) return std::nullopt;
        }
    }
    return *first;
}

// The locked look: the picture's own light and dark, without its colour. `s` is RGBA32.
void MakeGray(SDL_Surface& s) {
    SDL_LockSurface(&s);
    for (int y = 0; y < s.h; ++y) {
        auto* row = static_cast<Uint8*>(s.pixels) + static_cast<ptrdiff_t>(y) * s.pitch;
        for (int x = 0; x < s.w; ++x) {
            Uint8* p = row + static_cast<ptrdiff_t>(x) * 4;
            auto l = static_cast<Uint8>(0.30f * static_cast<float>(p[0]) +
                                        0.59f * static_cast<float>(p[1]) +
                                        0.11f * static_cast<float>(p[2]));
            p[0] = p[1] = p[2] = l;
        }
    }
    SDL_UnlockSurface(&s);
}

// Whether every pixel of a picture is opaque: drawn untinted, it is then copied over what lies
// below it instead of blended with it, which SDL's software renderer does several times faster.
bool Opaque(const SDL_Surface& s) {
    Uint32 alpha = s.format->Amask;
    if (s.format->BytesPerPixel != 4 || alpha == 0) return false;
    for (int y = 0; y < s.h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s.pixels) +
                                                          static_cast<ptrdiff_t>(y) * s.pitch);
        for (int x = 0; x < s.w; ++x) {
            if ((row[x] & alpha) != alpha) return false;
        }
    }
    return true;
}

SurfacePtr Converted(SurfacePtr s, uint32_t format) {
    if (!s || s->format->format == format) return s;
    return SurfacePtr{SDL_ConvertSurfaceFormat(s.get(), format, 0)};
}

// Every picture an active node shows on the design area, with the look it is drawn in; as the
// display list walks the scene, without laying out texts or asking the renderer.
void CollectShown(const Node& node, const Affine2D& parent, float parentAlpha, Resources& resources,
                  std::vector<std::pair<const Picture*, bool>>& shown) {
    if (!node.ActiveSelf() || node.Destroyed()) return;
    auto [pose, xf, alpha] = PlaceNode(node, parent, parentAlpha);
    if (alpha <= 0.001f) return;
    if (const Image* image = node.GetImage()) {
        const Picture* picture = image->GetPicture();
        if (!pose.picture.empty()) picture = resources.LoadPicture(pose.picture);
        Rect b = xf.MapBounds(node.LocalRect());
        bool onScreen = b.x < Engine::kDesignSize.x && b.x + b.w > 0 &&
                        b.y < Engine::kDesignSize.y && b.y + b.h > 0;
        const auto& m = image->GetMaterial();
        if (picture != nullptr && onScreen && image->GetColor().a > 0)
            shown.emplace_back(picture, m && m->shader == "gray");
    }
    for (const auto& child : node.Children())
        CollectShown(*child, xf, alpha, resources, shown);
}

}  // namespace

unsigned PictureDecoder::DefaultWorkers() {
    // A few: the main thread goes on meanwhile, and the machine may be shared.
    unsigned cores = std::thread::hardware_concurrency();
    return std::clamp(cores > 1 ? cores - 1 : 1u, 1u, 3u);
}

PictureDecoder::PictureDecoder(uint32_t format, unsigned workers)
    : _format(format), _workerCount(std::max(1u, workers)) {
    // Once, here: the decoders' own start is not safe on several threads at once.
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
}

PictureDecoder::~PictureDecoder() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
        _queue.clear();
    }
    _wake.notify_all();
    for (std::thread& worker : _workers)
        worker.join();
}

DecodedPicture PictureDecoder::Decode(const Picture& picture, bool gray, uint32_t format) {
    DecodedPicture decoded;
    SurfacePtr s = ReadPicture(picture);
    if (!s) return decoded;
    if (gray) {
        s = Converted(std::move(s), SDL_PIXELFORMAT_RGBA32);
        if (!s) return decoded;
        MakeGray(*s);
    }
    decoded.surface = Converted(std::move(s), format);
    if (decoded.surface) {
        decoded.solid = SolidColour(*decoded.surface);
        decoded.opaque = Opaque(*decoded.surface);
    }
    return decoded;
}

void PictureDecoder::Ahead(const Picture& picture, bool gray) {
    std::string key = JobKey(picture, gray);
    {
        std::lock_guard lock(_mutex);
        if (_jobs.count(key) != 0) return;
        auto job = std::make_shared<Job>();
        job->picture = picture;
        job->gray = gray;
        _jobs.emplace(std::move(key), job);
        _queue.push_back(std::move(job));
        if (_workers.size() < std::min<size_t>(_workerCount, _queue.size()))
            _workers.emplace_back([this] { Work(); });
    }
    _wake.notify_one();
}

void PictureDecoder::AheadOfScene(const Scene& scene) {
    std::vector<std::pair<const Picture*, bool>> shown;
    CollectShown(scene.Root(), Affine2D{}, 1.0f, scene.GetEngine().GetResources(), shown);
    for (const auto& [picture, gray] : shown)
        Ahead(*picture, gray);
}

DecodedPicture PictureDecoder::Take(const Picture& picture, bool gray) {
    std::shared_ptr<Job> job;
    {
        std::unique_lock lock(_mutex);
        auto it = _jobs.find(JobKey(picture, gray));
        if (it != _jobs.end()) {
            job = it->second;
            _jobs.erase(it);
            auto queued = std::find(_queue.begin(), _queue.end(), job);
            if (queued != _queue.end()) {
                // Not started: this thread is as good as any.
                _queue.erase(queued);
                job.reset();
            } else {
                _finished.wait(lock, [&] { return job->done; });
            }
        }
    }
    if (job) return std::move(job->result);
    return Decode(picture, gray, _format);
}

void PictureDecoder::DropUntaken() {
    std::lock_guard lock(_mutex);
    std::erase_if(_jobs, [](const auto& entry) { return entry.second->done; });
}

size_t PictureDecoder::Waiting() const {
    std::lock_guard lock(_mutex);
    return _jobs.size();
}

void PictureDecoder::Work() {
    std::unique_lock lock(_mutex);
    for (;;) {
        _wake.wait(lock, [&] { return _stopping || !_queue.empty(); });
        if (_stopping) return;
        std::shared_ptr<Job> job = std::move(_queue.front());
        _queue.pop_front();
        lock.unlock();
        DecodedPicture result = Decode(job->picture, job->gray, _format);
        lock.lock();
        job->result = std::move(result);
        job->done = true;
        _finished.notify_all();
    }
}

}  // namespace pomora
