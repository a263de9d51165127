#pragma once

// A list that holds many rows but makes only those in view: rows are copies of the content's
// child "Template", reused as the list scrolls. The cell callback fills a row for an index
// whenever that row comes into view.

#include <functional>
#include <map>
#include <vector>

#include "platform/ScrollRect.h"

namespace pomora {

class RecyclingListView : public ScrollRect {
public:
    static constexpr std::string_view kTypeName = "RecyclingListView";
    std::string_view TypeName() const override { return kTypeName; }

    using CellCallback = std::function<void(Node& row, int index)>;

    void Bind(Binder& binder) override;
    void Update() override { Refresh(); }

    void Init(CellCallback callback) { _callback = std::move(callback); }
    // Shows `count` rows from the top; fills the rows now in view.
    void ShowList(int count);
    int Count() const { return _count; }
    // The row showing `index`, or nullptr when it is out of view.
    Node* RowFor(int index) const;

private:
    void Refresh();

    CellCallback _callback;
    Node* _template = nullptr;
    float _rowHeight = 100;
    int _count = 0;
    std::map<int, Node*> _shown;
    std::vector<Node*> _spare;
};

}  // namespace pomora
