/*
 * Shows a long list with few nodes by moving rows between a map of shown indexes and a pool of
 * spares. Each Refresh works out the visible index range, retires rows outside it, then fills the
 * gaps from the pool or with new copies of the template. Bind must have found the template before
 * rows can appear.
 */
#include "platform/RecyclingListView.h"

#include <cmath>

#include "platform/Binder.h"
#include "platform/Node.h"
#include "platform/Scene.h"

namespace pomora {

void RecyclingListView::Bind(Binder& binder) {
    ScrollRect::Bind(binder);
    _template = Content().Find("Template");
    if (_template == nullptr)
        binder.Fail("Template", "a list view needs a 'Template' row under its Content");
    _template->SetActive(false);
    _rowHeight = _template->Size().y > 0 ? _template->Size().y : _rowHeight;
    binder.Value("rowHeight", _rowHeight);
}

// Retiring the shown rows first makes Refresh run the callback again even for indexes that were
// already in view.
void RecyclingListView::ShowList(int count) {
    _count = count < 0 ? 0 : count;
    for (auto& [index, row] : _shown) {
        row->SetActive(false);
        _spare.push_back(row);
    }
    _shown.clear();
    Node& content = Content();
    content.SetSize({content.Size().x, _rowHeight * static_cast<float>(_count)});
    SetOffset(0);
    Refresh();
}

Node* RecyclingListView::RowFor(int index) const {
    auto it = _shown.find(index);
    return it == _shown.end() ? nullptr : it->second;
}

void RecyclingListView::Refresh() {
    if (_template == nullptr) return;
    float offset = Offset();
    float view = GetNode().Size().y;
    // With rows 100 high, a view of 400 and an offset of 250, first is 2 and last is 6, so rows
    // cut by either edge are included.
    int first = std::max(0, static_cast<int>(std::floor(offset / _rowHeight)));
    int last = std::min(_count - 1, static_cast<int>(std::floor((offset + view) / _rowHeight)));
    // Retiring comes before filling, so a row that just left the view can be reused in the same
    // pass.
    for (auto it = _shown.begin(); it != _shown.end();) {
        if (it->first < first || it->first > last) {
            it->second->SetActive(false);
            _spare.push_back(it->second);
            it = _shown.erase(it);
        } else {
            ++it;
        }
    }
    Node& content = Content();
    float top = (1 - content.Pivot().y) * content.Size().y;
    for (int i = first; i <= last; ++i) {
        if (_shown.count(i) != 0) continue;
        Node* row = nullptr;
        if (!_spare.empty()) {
            // A reused row still carries what the callback gave it for its former index.
            row = _spare.back();
            _spare.pop_back();
        } else {
            row = &content.GetScene().Instantiate(*_template, content);
        }
        Vec2 size = row->Size();
        Vec3 p = row->LocalPosition();
        // With the content's pivot at its top, top is 0; row 2, 100 high with a centred pivot,
        // lands at 0 - 200 - 50 = -250.
        row->SetLocalPosition(
            {p.x, top - static_cast<float>(i) * _rowHeight - (1 - row->Pivot().y) * size.y, p.z});
        row->SetActive(true);
        _shown.emplace(i, row);
        if (_callback) _callback(*row, i);
    }
}

}  // namespace pomora
