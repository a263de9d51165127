// The withdrawal records, both pages: one row per record filled as the backend sent it, the
// list emptied before each request and only the newest answer making rows, the error dialog of
// a failed request, and the recycling list filling each reused row from its own record.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/TransferRecord.h"
#include "app/TransferRecordNew.h"
#include "net/AESUtils.h"
#include "platform/RecyclingListView.h"
#include "platform/Widgets.h"
#include "state/GameSettings.h"
#include "support/GameFixture.h"

namespace pomora {
namespace {

Json Record(int i, int state) {
    return {{"Title", "标题" + std::to_string(i)},
            {"Amount", std::to_string(i) + ".00"},
            {"Createtime", "2024-03-0" + std::to_string(1 + i % 9) + " 10:00:00"},
            {"State", state}};
}

// The backend's answer of the withdrawal log holding `records`, sealed under the game's key.
HttpResponse LogAnswer(const Json& records) {
    return {200,
            R"({"code":0,"data":")" + AESUtils::Encrypt(records.dump(), GameSettings{}.payloadKey) +
                "\"}",
            ""};
}

class TransferRecordTest : public test::GameFixture {
protected:
    // Every withdrawal-log request held until the test answers it; the rest fail.
    void Start() {
        http.SetHandler([](const HttpRequest& r) -> std::optional<HttpResponse> {
            if (r.url.find("ballBiz/GetWithdrawLog") != std::string::npos) return std::nullopt;
            return HttpResponse{500, "", ""};
        });
        Launch(Finished(), RunMode::Editor);
    }
    // Answers the oldest request still waiting.
    void Answer(HttpResponse response) {
        host->Frames(1);
        ASSERT_TRUE(http.AnswerHeld(std::move(response)));
        host->Frames(2);
    }

    struct Row {
        std::string title, time, amount;
        bool marked;
        bool operator==(const Row&) const = default;
    };
    static Row Read(const Node& row) {
        return {row.Child(2)->GetText()->GetText(), row.Child(3)->GetText()->GetText(),
                row.Child(4)->GetText()->GetText(), row.Child(5)->ActiveSelf()};
    }
    static Row Expected(const Json& record) {
        return {"Pomora提现", record["Createtime"], record["Amount"], record["State"] != 0};
    }
    std::vector<Row> Rows() {
        std::vector<Row> rows;
        Node& content = Widget("TransferRecord.gmVerticalLayoutGroupContent");
        for (size_t i = 0; i < content.ChildCount(); ++i) {
            if (!content.Child(i)->Destroyed()) rows.push_back(Read(*content.Child(i)));
        }
        return rows;
    }

    TransferRecord& Plain() { return *host->World().Find<TransferRecord>(); }
    TransferRecordNew& Listed() { return *host->World().Find<TransferRecordNew>(); }
};

TEST_F(TransferRecordTest, EachRecordIsARowAndShowingAgainDoesNotDuplicateThem) {
    Start();
    int closed = 0;
    Plain().Show([&closed] { ++closed; });
    EXPECT_EQ(Front(), "TransferRecord");
    Json records = Json::array({Record(1, 1), Record(2, 0), Record(3, 7)});
    records[1]["Title"] = "whatever";
    Answer(LogAnswer(records));
    std::vector<Row> expected;
    for (const Json& record : records)
        expected.push_back(Expected(record));
    EXPECT_EQ(Rows(), expected) << "the same title, the state mark only for a state other than 0";
    EXPECT_TRUE(Logged("resultData:" + records.dump(2)));

    // Shown twice before either answer came: one set of rows, from the newest answer.
    Plain().Show([] {});
    EXPECT_TRUE(Rows().empty()) << "emptied before the request";
    Plain().Show([&closed] { ++closed; });
    Answer(LogAnswer(Json::array({Record(9, 0)})));
    EXPECT_TRUE(Rows().empty()) << "the older answer makes no rows";
    Answer(LogAnswer(records));
    EXPECT_EQ(Rows(), expected);

    Plain().Show([] {});
    Answer(LogAnswer(Json::array()));
    EXPECT_TRUE(Rows().empty());

    (void)host->TakeSounds();
    Tap("TransferRecord.gmButtonClose");
    EXPECT_EQ(host->TakeSounds(), std::vector<std::string>{"CLICK"});
    EXPECT_FALSE(Front().has_value());
    EXPECT_FALSE(Visible("TransferRecord.gmButtonClose"));
    EXPECT_EQ(closed, 0) << "the close of the newest showing runs";
}

TEST_F(TransferRecordTest, AFailedRequestShowsTheErrorDialogOnBothPages) {
    struct Case {
        const char* name;
        bool listed;
        HttpResponse answer;
        const char* message;
    };
    const Case cases[] = {
        {"plain list, refused", false, {401, "", ""}, "未授权"},
        {"plain list, server error", false, {500, "", ""}, "服务器错误"},
        {"list view, no answer", true, {0, "", ""}, "服务器错误"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        int closed = 0;
        auto close = [&closed] { ++closed; };
        if (c.listed) {
            Listed().Show(close);
        } else {
            Plain().Show(close);
        }
        const std::string page = c.listed ? "TransferRecordNew" : "TransferRecord";
        Answer(c.answer);
        EXPECT_EQ(Front(), "DialogException");
        EXPECT_EQ(TextOf("DialogException.gmTextContent"), c.message);

        // Retry closes the dialog and leaves the page without rows.
        Tap("DialogException.gmButtonRetry");
        EXPECT_EQ(Front(), page);
        EXPECT_EQ(closed, 0);
        EXPECT_EQ(http.Held(), 0u) << "no request again";

        // Exit runs the page's close callback; the page stays where it is.
        if (c.listed) {
            Listed().Refresh();
        } else {
            Plain().Refresh();
        }
        Answer(c.answer);
        Tap("DialogException.gmButtonExit");
        EXPECT_EQ(closed, 1);
        EXPECT_TRUE(Visible(page + ".gmButtonClose"));
        host.reset();
    }
}

TEST_F(TransferRecordTest, TheListViewFillsEveryReusedRowFromItsOwnRecord) {
    Start();
    TransferRecordNew& page = Listed();
    page.Show([] {});
    EXPECT_EQ(Front(), "TransferRecordNew");
    Json records = Json::array();
    for (int i = 0; i < 40; ++i)
        records.push_back(Record(i, i % 3 == 0 ? 0 : 1));
    Answer(LogAnswer(records));
    RecyclingListView& list = *page.expandScroll;
    ASSERT_EQ(list.Count(), 40);
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        int shown = 0;
        for (int i = 0; i < 40; ++i) {
            Node* row = list.RowFor(i);
            if (row == nullptr) continue;
            ++shown;
            EXPECT_EQ(Read(*row), Expected(records[static_cast<size_t>(i)])) << "record " << i;
        }
        EXPECT_GT(shown, 0);
        EXPECT_LT(shown, 40) << "only the rows in view are made";
        return shown;
    };
    check("at the top");
    // Scrolled by less than a row at a time, so the rows leaving the top come back lower down
    // holding other records, some of them with the state mark and some without.
    list.ScrollBy(100);
    host->Frames(1);
    size_t made = list.Content().ChildCount();
    for (int step = 0; step < 12; ++step) {
        list.ScrollBy(100);
        host->Frames(1);
    }
    check("scrolled down");
    // Scrolled past a dozen rows, the list made at most the one more that a view cut at both
    // ends holds: the others were reused.
    EXPECT_LE(list.Content().ChildCount(), made + 1);

    // An answer for an earlier showing never lands in the rows of a later one.
    page.Show([] {});
    page.Show([] {});
    Answer(LogAnswer(Json::array({Record(99, 0)})));
    EXPECT_EQ(list.Count(), 40) << "the older answer replaces nothing";
    Json fewer = Json::array({Record(5, 1), Record(6, 0)});
    Answer(LogAnswer(fewer));
    ASSERT_EQ(list.Count(), 2);
    records = fewer;
    EXPECT_EQ(Read(*list.RowFor(0)), Expected(fewer[0]));
    EXPECT_EQ(Read(*list.RowFor(1)), Expected(fewer[1]));
    EXPECT_EQ(list.RowFor(2), nullptr);

    Tap("TransferRecordNew.gmButtonClose");
    EXPECT_FALSE(Front().has_value());
}

}  // namespace
}  // namespace pomora
