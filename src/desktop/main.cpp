// pomora: the game. `pomora --headless ...` runs it without a window, driven by a script.

#include <iostream>
#include <string>
#include <vector>

#include "automation/HeadlessMain.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args.front() == "--headless") {
        args.erase(args.begin());
        return pomora::RunHeadless(args, std::cin, std::cout, std::cerr, POMORA_DEFAULT_ASSETS);
    }
    std::cerr << "pomora: the windowed game is not built yet; use --headless\n";
    return 1;
}
