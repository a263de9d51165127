#pragma once

// An object's life as something others can watch: a callback that may arrive after its object
// is gone (a late SDK answer, a posted action, a signal) holds a watch and checks it on the
// main loop before it touches the object.
//
//     class Dialog { Lifetime _life; ... };
//     dispatcher.Enqueue(dialog.Watch(), [&dialog] { dialog.OnClose(); });  // skipped once gone
//
// A watch may be copied to and kept on any thread; Alive() means something only on the thread
// that destroys the object (the main loop), where no destruction can happen during the call.

#include <memory>

namespace pomora {

class LifeWatch {
public:
    LifeWatch() = default;  // watches nothing: never alive
    bool Alive() const { return !_token.expired(); }

private:
    friend class Lifetime;
    explicit LifeWatch(std::weak_ptr<const void> token) : _token(std::move(token)) {}
    std::weak_ptr<const void> _token;
};

class Lifetime {
public:
    Lifetime() : _token(std::make_shared<char>()) {}
    // A copy belongs to a new object: it has a life of its own, and assignment keeps the life.
    Lifetime(const Lifetime& /*other*/) : Lifetime() {}
    Lifetime& operator=(const Lifetime& /*other*/) { return *this; }
    ~Lifetime() = default;

    LifeWatch Watch() const { return LifeWatch(_token); }
    // Ends the life early (an object that is being torn down before its destructor runs).
    void End() { _token.reset(); }

private:
    std::shared_ptr<const void> _token;
};

}  // namespace pomora
