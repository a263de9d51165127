#pragma once

// The base of the game's pages, the screens that fill the canvas (login, loading, home, and the
// pages the home screen opens). A page states its row (does it take the front, does its close
// click) and reads as its own steps between BeginShow and its texts:
//
//     void Settings::Show(Callback close) {
//         _close = std::move(close);
//         BeginShow();                 // activated, in view, in front as "Settings"
//         ...
//     }
//
// The base keeps the caller's close callback and wires gmButtonClose, when the page has one,
// to Close(): the click, the page out of view, the front given back, then the callback.

#include <functional>

#include "platform/Behaviour.h"

namespace pomora {

class Button;

class BasePage : public Behaviour {
public:
    using Callback = std::function<void()>;

    // The page's row.
    struct Steps {
        // Whether it is in front while shown (the board then takes no input); the screens under
        // everything (login, loading, home) are not.
        bool takesFront = true;
        bool clickOnClose = true;
    };

    void Bind(Binder& binder) override;
    // Wires gmButtonClose (when the page has one) to Close(), then the page's own buttons.
    void OnFirstActivate() final;

    Button* gmButtonClose = nullptr;  // optional

protected:
    virtual Steps PageSteps() const { return {}; }
    // The page's own buttons, bound once when it is first activated.
    virtual void WireButtons() {}
    // What gmButtonClose does.
    virtual void Close() { ClosePage(_close); }

    // Activates the page if needed and moves it into view (in front under its class name when
    // the row says so).
    void BeginShow();
    // Out of view; the front passes on.
    void HidePage();
    // The click (as the row says), out of view, then `then`.
    void ClosePage(const Callback& then);

    // The caller's close callback of the current showing.
    Callback _close;
};

// The optional gmButtonClose of a page or dialog; a node of that name that is no button is an
// error.
Button* BindCloseButton(Binder& binder);

// Runs a copy of `then`: it may show the page again and replace the one stored.
void RunCopy(const std::function<void()>& then);

}  // namespace pomora
