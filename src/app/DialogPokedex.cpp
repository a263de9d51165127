/*
 * Builds the fruit list from a JSON table by copying one template entry per fruit. Bind checks the
 * template's children, which lets the routine fill the copies without testing them again.
 * WireButtons starts the routine, which waits a frame and then goes through the keys in order, up
 * to the last or the first incomplete fruit.
 */
#include "app/DialogPokedex.h"

#include <string>

#include "platform/Binder.h"
#include "platform/Engine.h"
#include "platform/Json.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "platform/Widgets.h"

namespace pomora {

namespace {

constexpr std::string_view kTable = "Config/Pokedex";
constexpr std::string_view kPictures = "Texture/DialogDividend/";

// An entry, by child; the others are decoration.
constexpr size_t kPicture = 0;
constexpr size_t kName = 1;
constexpr size_t kSkill = 4;
constexpr size_t kIntroduce = 7;

// The child is tested before its text is asked for, so a null child counts as having no text.
bool HasText(const Node& entry, size_t child) {
    return entry.Child(child) != nullptr && entry.Child(child)->GetText() != nullptr;
}

bool IsEntry(const Node& entry) {
    return entry.Child(kPicture) != nullptr && entry.Child(kPicture)->GetImage() != nullptr &&
           HasText(entry, kName) && HasText(entry, kSkill) && HasText(entry, kIntroduce);
}

// The member's text, or none when the fruit's object lacks it or holds something else.
const std::string* Member(const Json& fruit, const char* name) {
    // The returned pointer refers into the table itself, so it holds only while the table is
    // unchanged.
    auto it = fruit.find(name);
    return it != fruit.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
}

}  // namespace

void DialogPokedex::Bind(Binder& binder) {
    BaseDialog::Bind(binder);
    binder.Bind("gmContent", gmContent);
    binder.Bind("gmItem", gmItem);
    if (!IsEntry(*gmItem)) {
        binder.Fail("gmItem",
                    "an entry needs a picture as child 0 and texts as children 1 (name), 4 "
                    "(skill) and 7 (description)");
    }
}

void DialogPokedex::WireButtons() {
    StartRoutine(Init());
}

void DialogPokedex::Show(Callback close) {
    _close = std::move(close);
    BeginShow();
    FinishShow();
}

Routine DialogPokedex::Init() {
    co_await NextFrame{};
    Log& log = GetEngine().GetLog();
    const Json* table = GetEngine().GetResources().LoadJson(kTable);
    if (table == nullptr || !table->is_object()) {
        log.Write(std::string(kTable) + ": not a JSON object; the catalogue stays empty");
        co_return;
    }
    Scene& scene = GetNode().GetScene();
    for (int i = 1; i <= kFruits; ++i) {
        // The order comes from this count, not from the table: sorted as text, "10" would stand
        // right after "1".
        std::string key = std::to_string(i);
        auto fruit = table->find(key);
        const std::string* name = nullptr;
        const std::string* skill = nullptr;
        const std::string* introduce = nullptr;
        // A missing key or a value that is no object leaves the three pointers null, so the one
        // test below covers these cases and a missing member alike.
        if (fruit != table->end() && fruit->is_object()) {
            name = Member(*fruit, "name");
            skill = Member(*fruit, "skill");
            introduce = Member(*fruit, "introduce");
        }
        // The entries before a broken one stay; the rest of the table is not read.
        if (name == nullptr || skill == nullptr || introduce == nullptr) {
            log.Write(std::string(kTable) + ": fruit " + key +
                      " is missing or lacks its name, skill or introduce text");
            co_return;
        }
        // The copy is made only once all three texts are known, so a broken fruit leaves no
        // half-filled entry. With keys 1, 2 and 4 the list ends after two entries.
        Node& entry = scene.Instantiate(*gmItem, *gmContent);
        entry.SetName("item" + key);
        entry.SetActive(true);
        // The name is also the last part of the picture's path, so renaming a fruit in the table
        // changes which picture is asked for.
        entry.Child(kPicture)->GetImage()->SetPicture(std::string(kPictures) + *name);
        entry.Child(kName)->GetText()->SetText(*name);
        entry.Child(kSkill)->GetText()->SetText(*skill);
        entry.Child(kIntroduce)->GetText()->SetText(*introduce);
    }
}

}  // namespace pomora
