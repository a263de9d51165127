/*
 * Tests a scrolling list that keeps nodes only for the rows in view. The fixture builds a clipping
 * view 300 high with a Content node and a Template row 100 high, and its fill callback records
 * each index it is asked for. The tests read that record to tell which rows were filled afresh and
 * which were left alone.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/RecyclingListView.h"
#include "support/EngineFixture.h"

namespace pomora {
namespace {

class RecyclingListViewTest : public test::EngineFixture {
protected:
    RecyclingListViewTest() {
        Scene& scene = engine.GetScene();
        view = &scene.Root().AddChild(scene.CreateNode("list"));
        view->SetSize({400, 300});
        view->SetClips(true);
        Node& content = view->AddChild(scene.CreateNode("Content"));
        content.SetSize({400, 0});
        content.SetPivot({0.5f, 1});
        // Content hangs from its top edge: its pivot's y is 1, and 150 is half the view's height.
        content.SetLocalPosition({0, 150, 0});
        Node& row = content.AddChild(scene.CreateNode("Template"));
        row.SetSize({400, 100});
        row.AddText();
        list = static_cast<RecyclingListView*>(
            &view->AddBehaviour(std::make_unique<RecyclingListView>()));
        scene.Start();
        list->Init([this](Node& r, int index) {
            filled.push_back(index);
            r.GetText()->SetText(std::to_string(index));
        });
    }
    // The Template is a child of Content too, so it is taken off the count.
    int RowNodes() const { return static_cast<int>(list->Content().ChildCount()) - 1; }

    Node* view = nullptr;
    RecyclingListView* list = nullptr;
    std::vector<int> filled;
};

TEST_F(RecyclingListViewTest, FillsOnlyTheRowsInViewAndReusesThemWhileScrolling) {
    list->ShowList(50);
    EXPECT_EQ(filled, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(list->RowFor(2)->GetText()->GetText(), "2");
    filled.clear();
    list->ScrollBy(150);
    Frames(1);
    // Offset 150 shows the stretch from 150 to 450, rows 1 to 4; rows 1 to 3 were filled before,
    // so only 4 is new.
    EXPECT_EQ(filled, (std::vector<int>{4}));
    EXPECT_EQ(list->RowFor(0), nullptr);
    list->ScrollBy(100000);
    Frames(1);
    // The jump stops at the end: 5000 of rows less the 300 in view is 4700.
    EXPECT_FLOAT_EQ(list->Offset(), 50 * 100 - 300);
    EXPECT_NE(list->RowFor(49), nullptr);
    EXPECT_LE(RowNodes(), 5);
}

TEST_F(RecyclingListViewTest, ShowingFewerRowsThanFitMakesOnlyThose) {
    list->ShowList(2);
    EXPECT_EQ(filled, (std::vector<int>{0, 1}));
    list->ScrollBy(500);
    // Two rows are 200 high and fit in 300, so there is nothing to scroll.
    EXPECT_FLOAT_EQ(list->Offset(), 0);
    list->ShowList(0);
    EXPECT_EQ(list->RowFor(0), nullptr);
}

}  // namespace
}  // namespace pomora
