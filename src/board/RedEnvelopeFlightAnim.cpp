#include "board/RedEnvelopeFlightAnim.h"

#include "platform/Binder.h"
#include "platform/Node.h"
#include "platform/Tween.h"

namespace pomora {

void RedEnvelopeFlightAnim::Bind(Binder& binder) {
    binder.Value("_sleep", _sleep);
}

void RedEnvelopeFlightAnim::Play(Vec3 start, Vec3 end) {
    _start = start;
    _end = end;
    Node& node = GetNode();
    if (_flight != 0) StopRoutine(_flight);
    ++_generation;  // the last flight's envelopes land without hiding this one's
    for (size_t i = 0; i < node.ChildCount(); ++i)
        node.Child(i)->SetActive(false);
    node.SetPosition(start);
    node.SetActive(true);
    _flight = StartRoutine(Fly());
}

Routine RedEnvelopeFlightAnim::Fly() {
    Node& node = GetNode();
    const uint32_t generation = _generation;
    size_t count = node.ChildCount();
    for (size_t i = 0; i < count; ++i) {
        if (Node* icon = node.Child(i)) {
            icon->SetPosition(_start);
            icon->SetActive(true);
            CreateTween()
                .AppendMove(*icon, _end, kFlightSeconds)
                .OnComplete([this, icon, generation] {
                    if (generation == _generation) icon->SetActive(false);
                });
        }
        co_await Seconds{_sleep};
    }
    node.SetActive(false);
    _flight = 0;
}

}  // namespace pomora
