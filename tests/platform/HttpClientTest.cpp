// What every client does with its exchanges, whatever carries them: when answers are
// delivered, and what cancelling, throwing and destroying do to the ones still waiting.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Http.h"
#include "support/ScriptedHttp.h"

namespace pomora {
namespace {

HttpRequest Get(const std::string& path) {
    return {HttpMethod::Get, "https://backend.test/" + path, {}, {}};
}

test::ScriptedHttp EchoingPath() {
    return test::ScriptedHttp([](const HttpRequest& r) {
        return HttpResponse{200, r.url.substr(r.url.rfind('/') + 1), {}};
    });
}

TEST(HttpClient, AnswersComeInALaterPollOnceEachAndAnExchangeSentThenWaitsForTheNext) {
    auto http = EchoingPath();
    std::vector<std::string> got;
    HttpExchange second;
    HttpExchange first = http.Send(Get("a"), [&](HttpResponse r) {
        got.push_back(r.body);
        second = http.Send(Get("b"), [&](HttpResponse r2) { got.push_back(r2.body); });
    });
    EXPECT_TRUE(got.empty());  // never from within Send
    EXPECT_EQ(http.InFlight(), 1u);
    http.Poll();
    EXPECT_EQ(got, std::vector<std::string>{"a"});
    EXPECT_FALSE(first.InFlight());
    EXPECT_TRUE(second.InFlight());
    http.Poll();
    EXPECT_EQ(got, (std::vector<std::string>{"a", "b"}));
    http.Poll();
    EXPECT_EQ(got.size(), 2u);
    EXPECT_EQ(http.InFlight(), 0u);
}

TEST(HttpClient, CancellingFromACallbackStopsAnAnswerThatHasAlreadyArrived) {
    auto http = EchoingPath();
    std::vector<std::string> got;
    HttpExchange second;
    HttpExchange first = http.Send(Get("a"), [&](HttpResponse r) {
        got.push_back(r.body);
        second.Cancel();
    });
    second = http.Send(Get("b"), [&](HttpResponse r) { got.push_back(r.body); });
    http.Poll();  // both answers arrive in this poll
    http.Poll();
    EXPECT_EQ(got, std::vector<std::string>{"a"});
    EXPECT_EQ(http.InFlight(), 0u);
}

TEST(HttpClient, ACallbackThatThrowsLeavesTheLaterAnswersForTheNextPoll) {
    auto http = EchoingPath();
    std::vector<std::string> got;
    HttpExchange a = http.Send(Get("a"), [](HttpResponse) { throw std::runtime_error("boom"); });
    HttpExchange b = http.Send(Get("b"), [&](HttpResponse r) { got.push_back(r.body); });
    EXPECT_THROW(http.Poll(), std::runtime_error);
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(http.InFlight(), 1u);
    http.Poll();
    EXPECT_EQ(got, std::vector<std::string>{"b"});
}

TEST(HttpClient, DroppingAHandleCancelsAndNothingIsDelivered) {
    auto http = EchoingPath();
    bool called = false;
    {
        HttpExchange dropped = http.Send(Get("a"), [&](HttpResponse) { called = true; });
    }
    (void)http.Send(Get("b"), [&](HttpResponse) { called = true; });
    HttpExchange moved = http.Send(Get("c"), [&](HttpResponse) { called = true; });
    moved = HttpExchange();  // assigning over a handle cancels what it held
    http.Poll();
    EXPECT_FALSE(called);
    EXPECT_EQ(http.Cancelled(), 3u);
    EXPECT_EQ(http.Requests().size(), 3u);
}

TEST(HttpClient, DestroyingTheClientRunsNoCallbackAndLeavesItsHandlesHarmless) {
    bool called = false;
    HttpExchange outlives;
    {
        test::ScriptedHttp http([](const HttpRequest&) { return std::nullopt; });
        // A callback whose captures hold another exchange of the same client: destroying the
        // client destroys the callback, which cancels that exchange on the way.
        auto inner = std::make_shared<HttpExchange>(
            http.Send(Get("inner"), [&](HttpResponse) { called = true; }));
        outlives = http.Send(Get("outer"), [&, inner](HttpResponse) { called = true; });
        inner.reset();
        http.Poll();
        EXPECT_EQ(http.Held(), 2u);
    }
    EXPECT_FALSE(outlives.InFlight());
    outlives.Cancel();
    EXPECT_FALSE(called);
}

}  // namespace
}  // namespace pomora
