/*
 * Declares the error dialog whose buttons close it and then run the callback given for that
 * choice.
 */
#pragma once

#include <functional>
#include <string>

#include "platform/Behaviour.h"

namespace pomora {

class Button;
class Text;

// The error dialog, with retry and exit.
class DialogException : public Behaviour {
public:
    static constexpr std::string_view kTypeName = "DialogException";
    std::string_view TypeName() const override { return kTypeName; }

    void Bind(Binder& binder) override;
    void OnFirstActivate() override;
    // Either function may be empty: its button then only closes the dialog.
    void Show(const std::string& content, std::function<void()> retry, std::function<void()> exit);

    Button* gmButtonExit = nullptr;
    Button* gmButtonRetry = nullptr;
    Text* gmTextContent = nullptr;

private:
    void Close(const std::function<void()>& then);

    // Show sets both, and they stay in place after closing.
    std::function<void()> _retry;
    std::function<void()> _exit;
};

}  // namespace pomora
