#pragma once

// The page or dialog of a class name that a home-screen button opens, found in the scene once
// it is built.

#include <functional>
#include <string_view>

namespace pomora {

class Behaviour;
class Openable;

class PageOpener {
public:
    PageOpener() = default;
    // Looks for `page` among the controllers of `owner`'s scene; std::logic_error when it is
    // missing or is no Openable.
    PageOpener(Behaviour& owner, std::string_view page);

    void Open(std::function<void()> close) const;
    std::string_view Page() const { return _page; }

private:
    std::string_view _page;
    Openable* _target = nullptr;
};

}  // namespace pomora
