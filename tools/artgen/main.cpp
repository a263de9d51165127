// artgen: paints every picture of the game into a texture folder.
//
//   artgen <texture-folder> [--only <path-prefix>]... [--sheet <file.png> [--zoom <factor>]]
//   [--mock <file.png>]
//
// The contact sheet shows the painted pictures together for checking them by eye; the mock
// puts them on a rough home screen.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Catalogue.h"
#include "ContactSheet.h"
#include "EmojiFont.h"

namespace {

// A fixed system path; the run stops before painting anything if this font cannot be opened.
constexpr const char* EmojiFontPath = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";

int Usage() {
    std::fprintf(stderr,
                 "usage: artgen <texture-folder> [--only <path-prefix>]... [--sheet <file.png> "
                 "[--zoom <factor>]]\n");
    // Wrong arguments exit with 2, while failures during a run exit with 1, so a calling script
    // can tell them apart.
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    using namespace pomora::art;
    if (argc < 2)
        return Usage();
    const fs::path outDir = argv[1];
    std::vector<std::string> only;
    std::string sheetPath;
    std::string mockPath;
    float zoom = 1.0f;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option given last without its value fails the bounds check, matches no branch and
        // ends in Usage.
        if (arg == "--only" && i + 1 < argc) {
            only.emplace_back(argv[++i]);
        } else if (arg == "--sheet" && i + 1 < argc) {
            sheetPath = argv[++i];
        } else if (arg == "--mock" && i + 1 < argc) {
            mockPath = argv[++i];
        } else if (arg == "--zoom" && i + 1 < argc) {
            zoom = std::stof(argv[++i]);
        } else {
            return Usage();
        }
    }
    if (TTF_Init() != 0) {
        std::fprintf(stderr, "artgen: SDL_ttf: %s\n", TTF_GetError());
        return 1;
    }
    // A failed picture sets this to 1 and the loop goes on, so one run reports every failure and
    // still ends with an error code.
    int status = 0;
    {
        // Lives in an inner block so that, on the normal path, the font is destroyed before
        // TTF_Quit shuts the library down.
        EmojiFont emoji(EmojiFontPath);
        if (!emoji.IsOpen()) {
            std::fprintf(stderr, "artgen: cannot open %s (install fonts-noto-color-emoji)\n",
                         EmojiFontPath);
            TTF_Quit();
            return 1;
        }
        // Holds only pictures that were painted, sized correctly and saved. The mock and the sheet
        // are built from it, so with --only they receive just the selected pictures.
        std::map<std::string, Image> painted;
        for (const Picture& picture : Catalogue(emoji)) {
            const bool wanted =
                only.empty() || std::any_of(only.begin(), only.end(), [&](const std::string& p) {
                    // Searching backwards from position 0 can only match at the start, so this is
                    // a prefix test: "ab" accepts "abc" but not "cab".
                    return picture.path.rfind(p, 0) == 0;
                });
            if (!wanted)
                continue;
            Image image;
            try {
                image = picture.paint();
            } catch (const std::exception& e) {
                std::fprintf(stderr, "artgen: %s: %s\n", picture.path.c_str(), e.what());
                status = 1;
                continue;
            }
            // Checked before saving, so a picture whose size differs from its catalogue entry
            // never reaches the folder.
            if (image.Width() != picture.width || image.Height() != picture.height) {
                std::fprintf(stderr, "artgen: %s painted at %dx%d, expected %dx%d\n",
                             picture.path.c_str(), image.Width(), image.Height(), picture.width,
                             picture.height);
                status = 1;
                continue;
            }
            // The catalogue path has no extension and may name subfolders, which are created as
            // needed.
            const fs::path file = outDir / (picture.path + ".png");
            fs::create_directories(file.parent_path());
            if (!image.SavePng(file.string())) {
                std::fprintf(stderr, "artgen: cannot write %s: %s\n", file.c_str(), IMG_GetError());
                status = 1;
                continue;
            }
            std::printf("%s\n", file.c_str());
            // Moving comes last, because the image is no longer usable here afterwards.
            painted.emplace(picture.path, std::move(image));
        }
        // With no mock path the first test fails and PaintHomeMock is never called.
        if (!mockPath.empty() && !PaintHomeMock(painted).SavePng(mockPath)) {
            std::fprintf(stderr, "artgen: cannot write %s\n", mockPath.c_str());
            status = 1;
        }
        if (!sheetPath.empty()) {
            Image sheet = PaintContactSheet(painted);
            if (zoom != 1.0f) {
                // The scaled size is cut to whole pixels: a sheet 1001 wide at zoom 0.5 becomes
                // 500. The sheet is then drawn about the middle of the new image.
                Image zoomed(static_cast<int>(static_cast<float>(sheet.Width()) * zoom),
                             static_cast<int>(static_cast<float>(sheet.Height()) * zoom));
                zoomed.DrawScaled(sheet, static_cast<float>(zoomed.Width()) * 0.5f,
                                  static_cast<float>(zoomed.Height()) * 0.5f, zoom);
                sheet = std::move(zoomed);
            }
            if (!sheet.SavePng(sheetPath)) {
                std::fprintf(stderr, "artgen: cannot write %s\n", sheetPath.c_str());
                status = 1;
            }
        }
    }
    TTF_Quit();
    return status;
}
