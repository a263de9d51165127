/*
 * Walks a tree from its root and, at each active node with a layout group, gathers the live
 * children, may resize the node's height to fit them, then places them. Fitting comes first
 * because the inner rectangle is read from the resized node. Parents go before children, so a grid
 * has set a child's size before that child arranges its own content.
 */
#include "platform/Layout.h"

#include <algorithm>
#include <vector>

#include "platform/Node.h"

namespace pomora {

namespace {

// Places a child so that its rectangle's top-left corner lands at (left, top) of the
// parent's local coordinates.
void PlaceTopLeft(Node& child, float left, float top) {
    Vec2 size = child.Size();
    Vec2 pivot = child.Pivot();
    Vec3 p = child.LocalPosition();
    // The local position is the pivot's, with y up. For size 100x40, pivot (0.5, 0.5) and corner
    // (10, 0) it becomes (60, -20).
    child.SetLocalPosition({left + pivot.x * size.x, top - (1 - pivot.y) * size.y, p.z});
}

// Resizes the node to its content, keeping its top edge where it stands.
void FitHeight(Node& node, float content) {
    float oldTop = (1 - node.Pivot().y) * node.Size().y;
    node.SetSize({node.Size().x, content});
    float newTop = (1 - node.Pivot().y) * content;
    Vec3 p = node.LocalPosition();
    // With pivot 0.5, shrinking from 100 to 60 brings the top from 50 to 30 above the pivot, so
    // the node rises by 20, times its own scale because its position is in the parent's units.
    node.SetLocalPosition({p.x, p.y + (oldTop - newTop) * node.LocalScale().y, p.z});
}

void Arrange(Node& node, const LayoutGroup& g) {
    std::vector<Node*> items;
    for (const auto& c : node.Children()) {
        if (c->ActiveSelf() && !c->Destroyed()) items.push_back(c.get());
    }
    auto count = static_cast<int>(items.size());
    int columns = 1;
    if (g.kind == LayoutKind::Grid) {
        columns = g.columns;
        float innerWidth = node.Size().x - g.paddingLeft - g.paddingRight;
        if (columns <= 0) {
            // n columns need n cells but n - 1 gaps, hence the extra gap in the dividend: width
            // 320, cell 100 and spacing 10 give 330 / 110 = 3.
            columns = std::max(
                1, static_cast<int>((innerWidth + g.spacing.x) / (g.cellSize.x + g.spacing.x)));
        }
    }
    if (g.fitContent) {
        float content = g.paddingTop + g.paddingBottom;
        if (g.kind == LayoutKind::Vertical) {
            for (Node* c : items)
                content += c->Size().y;
            content += count > 1 ? g.spacing.y * static_cast<float>(count - 1) : 0;
        } else if (g.kind == LayoutKind::Grid) {
            // Rounds up so that a part-filled last row counts: 7 items in 3 columns give 9 / 3 =
            // 3.
            int rows = (count + columns - 1) / columns;
            content += static_cast<float>(rows) * g.cellSize.y +
                       static_cast<float>(std::max(0, rows - 1)) * g.spacing.y;
        } else {
            // A horizontal group keeps its height, so fitting changes nothing here.
            content = node.Size().y;
        }
        FitHeight(node, content);
    }

    Rect r = node.LocalRect();
    float innerLeft = r.x + g.paddingLeft;
    float innerTop = r.y + r.h - g.paddingTop;
    float innerWidth = r.w - g.paddingLeft - g.paddingRight;
    float innerHeight = r.h - g.paddingTop - g.paddingBottom;

    switch (g.kind) {
        case LayoutKind::Vertical: {
            float y = innerTop;
            for (Node* c : items) {
                float w = c->Size().x;
                float x = g.centerChildren ? innerLeft + (innerWidth - w) * 0.5f : innerLeft;
                PlaceTopLeft(*c, x, y);
                y -= c->Size().y + g.spacing.y;
            }
            break;
        }
        case LayoutKind::Horizontal: {
            float total = 0;
            for (Node* c : items)
                total += c->Size().x;
            total += count > 1 ? g.spacing.x * static_cast<float>(count - 1) : 0;
            float x = g.centerChildren ? innerLeft + (innerWidth - total) * 0.5f : innerLeft;
            for (Node* c : items) {
                // Items are centred vertically whatever centerChildren says; that flag shifts the
                // row as a whole.
                PlaceTopLeft(*c, x, innerTop - (innerHeight - c->Size().y) * 0.5f);
                x += c->Size().x + g.spacing.x;
            }
            break;
        }
        case LayoutKind::Grid: {
            // Centring counts only filled columns: two items in a five-column grid are centred as
            // a pair.
            int usedColumns = std::min(columns, count);
            float rowWidth = static_cast<float>(usedColumns) * g.cellSize.x +
                             static_cast<float>(std::max(0, usedColumns - 1)) * g.spacing.x;
            float startX =
                g.centerChildren ? innerLeft + (innerWidth - rowWidth) * 0.5f : innerLeft;
            for (int i = 0; i < count; ++i) {
                int col = i % columns;
                int row = i / columns;
                items[static_cast<size_t>(i)]->SetSize(g.cellSize);
                PlaceTopLeft(*items[static_cast<size_t>(i)],
                             startX + static_cast<float>(col) * (g.cellSize.x + g.spacing.x),
                             innerTop - static_cast<float>(row) * (g.cellSize.y + g.spacing.y));
            }
            break;
        }
    }
}

}  // namespace

void ApplyLayouts(Node& root) {
    if (!root.ActiveSelf()) return;
    if (LayoutGroup* g = root.GetLayout()) Arrange(root, *g);
    for (const auto& c : root.Children())
        ApplyLayouts(*c);
}

}  // namespace pomora
