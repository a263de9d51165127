// The real client against real sockets: loopback servers of cpp-httplib (HTTP and HTTPS with
// a throwaway authority) and a bare listener that shows what becomes of a connection.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/CurlHttpClient.h"
#include "support/LoopbackHttpServer.h"
#include "support/TempDir.h"
#include "support/TestCertificates.h"

namespace pomora {
namespace {

using namespace std::chrono_literals;

// Polls until `done` holds, as the frame loop would, for at most `limit`.
template <class Done>
bool PollUntil(HttpClient& client, Done done, std::chrono::milliseconds limit = 10s) {
    // The deadline uses the steady clock, so a change of the system time neither cuts the wait
    // short nor stretches it. The condition is tested before the clock: one that already holds
    // returns true without a single poll.
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        // Callbacks in these tests write plain locals without a lock. That works because the
        // client delivers answers from this call, on the polling thread.
        client.Poll();
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Sends one request and polls until its answer is delivered.
HttpResponse Exchange(HttpClient& client, HttpRequest request) {
    std::optional<HttpResponse> answer;
    // The handle has to stay in a named variable, because destroying it cancels the transfer. It
    // is declared after `answer` and so is destroyed first: if the wait times out, the transfer is
    // cancelled before the variable its callback writes to goes away.
    HttpExchange exchange =
        client.Send(std::move(request), [&](HttpResponse r) { answer = std::move(r); });
    EXPECT_TRUE(PollUntil(client, [&] { return answer.has_value(); })) << "no answer in time";
    // The -1 marks a wait that ran out. It differs from the client's own 0 for "no answer", so a
    // hung exchange cannot pass as an expected failure.
    return answer.value_or(HttpResponse{-1, {}, "test gave up"});
}

// A port nobody listens on: bound, then closed.
int ClosedPort() {
    // The listener is destroyed on return, after its port number has been read, which leaves the
    // port closed for the caller.
    test::SilentListener listener;
    return listener.Port();
}

// Gives 256 bytes per round, so `times` = 4 makes 1024. The very first byte is zero, and line
// breaks and bytes above 127 follow, so code that treats the body as a C string or as text would
// visibly change or cut it.
std::string AllByteValues(int times) {
    std::string bytes;
    for (int t = 0; t < times; ++t)
        for (int b = 0; b < 256; ++b)
            bytes.push_back(static_cast<char>(b));
    return bytes;
}

// A copy of what reached the server, taken on the server's thread because the library's request
// object is gone once the handler returns. `remotePort` is the client's end of the connection, so
// equal ports on successive requests mean the same connection was used.
struct Seen {
    std::string method;
    std::string target;
    httplib::Headers headers;
    std::string body;
    int remotePort = 0;
};

// Each test gets its own fixture object, so the recorded requests start empty and no connection is
// left over from another test. The handlers run on server threads while the test polls on its own,
// which is why what they share goes through `mutex`.
class CurlHttpClientTest : public ::testing::Test {
protected:
    CurlHttpClientTest() {
        auto& routes = server.Routes();
        // The handlers below take copies of this lambda, since the local itself ends with the
        // constructor. A copy holds just the fixture pointer, so they all append to the same list.
        auto record = [this](const httplib::Request& req) {
            std::lock_guard lock(mutex);
            seen.push_back({req.method, req.target, req.headers, req.body, req.remote_port});
        };
        routes.Post("/echo", [record](const httplib::Request& req, httplib::Response& res) {
            record(req);
            res.set_content("ok", "text/plain");
        });
        routes.Get("/echo", [record](const httplib::Request& req, httplib::Response& res) {
            record(req);
            res.set_content("ok", "text/plain");
        });
        routes.Get("/binary", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(AllByteValues(4), "image/png");
        });
        routes.Get(R"(/status/(\d+))",
                   [record](const httplib::Request& req, httplib::Response& res) {
                       record(req);
                       res.status = std::stoi(req.matches[1]);
                       // The target is a route that records its requests, so a client that
                       // followed the redirect would show up as a second entry in `seen`.
                       if (res.status == 302) res.set_header("Location", "/echo");
                       // A 204 answer must not have a body.
                       if (res.status != 204)
                           res.set_content("answer " + req.matches[1].str(), "text/plain");
                   });
        routes.Get(R"(/size/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(std::string(std::stoul(req.matches[1]), 'x'), "text/plain");
        });
        // No Content-Length: the client only learns the size as the bytes come.
        routes.Get(R"(/chunked/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            size_t size = std::stoul(req.matches[1]);
            res.set_chunked_content_provider(
                "text/plain", [size](size_t offset, httplib::DataSink& sink) {
                    if (offset < size) {
                        // The library calls this again with the offset reached so far. For a size
                        // of 1000 it writes 500 bytes at offset 0 and 500 at offset 500, then ends
                        // the body at offset 1000.
                        std::string part(std::min<size_t>(size - offset, 500), 'y');
                        sink.write(part.data(), part.size());
                    } else {
                        sink.done();
                    }
                    // Returning false would make the library abort the answer, so true is returned
                    // after the end has been signalled too.
                    return true;
                });
        });
        // Answers only once `count` requests wait here at the same time.
        routes.Get(R"(/together/(\d+))",
                   [this](const httplib::Request& req, httplib::Response& res) {
                       size_t count = std::stoul(req.matches[1]);
                       std::unique_lock lock(mutex);
                       // The count only grows, so a handler that wakes late still sees the target
                       // reached.
                       ++together;
                       changed.notify_all();
                       // Waiting releases the mutex, which lets the other handlers enter and count
                       // themselves. Each waiting handler occupies a server thread, so the server
                       // needs at least `count` of them. A client that sent its requests one after
                       // another would leave the first one waiting for 10 seconds and get a 503.
                       bool all = changed.wait_for(lock, 10s, [&] { return together >= count; });
                       res.status = all ? 200 : 503;
                       // Sends the caller's index back, so a test can tell whether each answer
                       // reached the callback of its own request.
                       res.set_content(req.get_param_value("i"), "text/plain");
                   });
        // Started last, once the routes are in place.
        server.Start();
    }

    // Returns a copy made under the lock, so a test can walk through it while server threads may
    // still be recording.
    std::vector<Seen> Requests() {
        std::lock_guard lock(mutex);
        return seen;
    }

    test::LoopbackHttpServer server;
    CurlHttpClient client;  // after the server: it closes its connections first
    std::mutex mutex;
    std::condition_variable changed;
    // Guarded by `mutex`, as is `together`; read it through Requests().
    std::vector<Seen> seen;
    size_t together = 0;
};

TEST_F(CurlHttpClientTest, TheRequestArrivesAsSent) {
    // Line breaks and multi-byte characters show whether the body goes out unchanged, byte for
    // byte.
    const std::string json = "{\n  \"phoneId\": \"用户-1\",\n  \"ts\": 1700000000000\n}";
    struct Case {
        HttpMethod method;
        std::string query;
        std::string body;
        const char* methodName;
        std::string bodySeen;
    };
    // The 2 << 20 body is 2,097,152 bytes, large enough for libcurl to add an "Expect:
    // 100-continue" header on its own unless told otherwise.
    const std::vector<Case> cases{
        {HttpMethod::Post, "?a=1&b=%E4%B8%AD", json, "POST", json},
        {HttpMethod::Post, "", "", "POST", ""},
        {HttpMethod::Post, "", std::string(2 << 20, 'p'), "POST", std::string(2 << 20, 'p')},
        // A GET never carries a body, even when the request holds one.
        {HttpMethod::Get, "?access_token=t0&openid=o1", "ignored", "GET", ""},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::string(c.methodName) + " " + c.query + " body of " +
                     std::to_string(c.body.size()));
        HttpResponse r = Exchange(client, {c.method,
                                           server.Url("/echo" + c.query),
                                           {{"Content-Type", "application/json"}},
                                           c.body});
        EXPECT_EQ(r.status, 200) << r.error;
        EXPECT_EQ(r.body, "ok");
        EXPECT_TRUE(r.error.empty());
        auto all = Requests();
        // The list grows by one request per case, so a retry or a lost request shows here. It also
        // guards the call to back() below against an empty list.
        ASSERT_EQ(all.size(), i + 1);
        const Seen& s = all.back();
        EXPECT_EQ(s.method, c.methodName);
        // The target is compared in its encoded form: the escapes in the query must be neither
        // decoded nor encoded a second time.
        EXPECT_EQ(s.target, "/echo" + c.query);
        EXPECT_EQ(s.body, c.bodySeen);
        // libcurl gives a POST a form content type by default. The caller's header has to replace
        // that one, not join it.
        EXPECT_EQ(s.headers.count("Content-Type"), 1u);
        auto type = s.headers.find("Content-Type");
        EXPECT_EQ(type != s.headers.end() ? type->second : "", "application/json");
        // A large body is sent at once, not after a "100 Continue" round.
        EXPECT_EQ(s.headers.count("Expect"), 0u);
    }
}

TEST_F(CurlHttpClientTest, AGetReturnsABinaryBodyByteForByte) {
    HttpResponse r = Exchange(client, {HttpMethod::Get, server.Url("/binary"), {}, {}});
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, AllByteValues(4));
}

TEST_F(CurlHttpClientTest, EveryStatusIsTheAnswerAndRedirectsAreNotFollowed) {
    for (int status : {200, 204, 302, 401, 404, 500}) {
        SCOPED_TRACE(status);
        // The requests of earlier rounds stay in the list, so only the growth since this point
        // counts.
        size_t before = Requests().size();
        HttpResponse r = Exchange(
            client, {HttpMethod::Get, server.Url("/status/" + std::to_string(status)), {}, {}});
        EXPECT_EQ(r.status, status);
        EXPECT_EQ(r.body, status == 204 ? "" : "answer " + std::to_string(status));
        EXPECT_EQ(Requests().size(), before + 1);  // the 302 led nowhere
    }
}

TEST_F(CurlHttpClientTest, NoAnswerGivesStatusZeroAndAnErrorWithoutTheQuery) {
    // Goes into the URLs of the refused, unresolvable, ftp and malformed cases, so the search in
    // the error text has something to find there. The file URL and the broken header do not carry
    // it.
    const std::string secret = "?access_token=SECRET-TOKEN";
    struct Case {
        const char* what;
        HttpRequest request;
    };
    // The cases fail at different stages: connecting, resolving, accepting the scheme, parsing the
    // URL and building the headers. The last one uses a working address, so only its header can
    // make it fail. The .invalid domain is reserved and never resolves.
    const std::vector<Case> cases{
        {"connection refused",
         {HttpMethod::Post,
          "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/x" + secret,
          {},
          "{}"}},
        {"unresolvable host", {HttpMethod::Get, "http://no-such-host.invalid/" + secret, {}, {}}},
        {"not http", {HttpMethod::Get, "ftp://127.0.0.1/" + secret, {}, {}}},
        {"file url", {HttpMethod::Get, "file:///etc/passwd", {}, {}}},
        {"malformed url", {HttpMethod::Get, "http://[::1" + secret, {}, {}}},
        {"header with a line break",
         {HttpMethod::Get, server.Url("/echo"), {{"X-A", "1\r\nX-Injected: 2"}}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HttpResponse r = Exchange(client, c.request);
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(r.body.empty());
        EXPECT_FALSE(r.error.empty());
        EXPECT_EQ(r.error.find("SECRET"), std::string::npos) << r.error;
    }
    EXPECT_TRUE(Requests().empty());  // the broken header was never sent
    // A request that fails must also leave the count of running transfers, or it would grow with
    // each failure.
    EXPECT_EQ(client.InFlight(), 0u);
}

// A peer that takes the connection and never answers, as a hung backend does: the exchange
// ends as no answer once its limit passes, in the frame loop's client and the blocking one.
TEST(CurlHttpClientTimeLimits, APeerThatNeverAnswersEndsAsNoAnswerAtItsLimit) {
    test::SilentListener silent;
    std::string origin = "127.0.0.1:" + std::to_string(silent.Port()) + "/x";
    struct Case {
        const char* what;
        std::string url;
        int64_t connectMs, exchangeMs;
    };
    // In each case one limit is short and the other long, so the short one has to end the
    // exchange. The TLS handshake counts as part of connecting, which is why the https case ends
    // at 300 ms; left to its 60,000 ms exchange limit, it would outlast the 10 seconds Exchange()
    // waits and come back as -1.
    const Case cases[] = {
        {"an answer that never comes", "http://" + origin, 10'000, 300},
        {"a handshake that never ends", "https://" + origin, 300, 60'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CurlHttpSettings settings;
        settings.connectTimeoutMs = c.connectMs;
        settings.exchangeTimeoutMs = c.exchangeMs;
        CurlHttpClient client(settings);
        HttpResponse r = Exchange(client, {HttpMethod::Post, c.url, {}, "{}"});
        EXPECT_EQ(r.status, 0);
        EXPECT_FALSE(r.error.empty());
        EXPECT_EQ(client.InFlight(), 0u);
        // The blocking call needs no polling and has to return by itself under the same limits.
        EXPECT_EQ(BlockingHttpExchange({HttpMethod::Get, c.url, {}, {}}, settings).status, 0);
    }
}

TEST_F(CurlHttpClientTest, AnAnswerOverTheBodyCapIsRefused) {
    // The fields are filled by position: the authority file first, then the cap in bytes.
    CurlHttpClient capped(CurlHttpSettings{"", 1000});
    struct Case {
        std::string path;
        int status;
    };
    // The cap is inclusive: 1000 bytes pass and 1001 do not. The chunked answers announce no
    // length, so the client has to count while receiving; the 5000-byte one crosses the cap with
    // its third part of 500.
    for (const Case& c : std::vector<Case>{{"/size/1000", 200},
                                           {"/size/1001", 0},
                                           {"/chunked/1000", 200},
                                           {"/chunked/5000", 0}}) {
        SCOPED_TRACE(c.path);
        HttpResponse r = Exchange(capped, {HttpMethod::Get, server.Url(c.path), {}, {}});
        EXPECT_EQ(r.status, c.status) << r.error;
        // A refused answer has an empty body, not the first 1000 bytes.
        EXPECT_EQ(r.body.size(), c.status == 200 ? 1000u : 0u);
        if (c.status == 0) {
            EXPECT_NE(r.error.find("larger than 1000 bytes"), std::string::npos) << r.error;
        }
    }
}

TEST_F(CurlHttpClientTest, ManyExchangesAreInFlightAtOnce) {
    constexpr int kCount = 50;
    // Sized in advance and never resized, because the callbacks write into its elements by index.
    std::vector<std::optional<HttpResponse>> answers(kCount);
    std::vector<HttpExchange> exchanges;
    exchanges.reserve(kCount);
    for (int i = 0; i < kCount; ++i) {
        exchanges.push_back(client.Send(
            {HttpMethod::Get,
             server.Url("/together/" + std::to_string(kCount) + "?i=" + std::to_string(i)),
             {},
             {}},
            [&answers, i](HttpResponse r) { answers[i] = std::move(r); }));
    }
    // A transfer counts as in flight from Send() on, before the first poll.
    EXPECT_EQ(client.InFlight(), size_t{kCount});
    auto all = [&] {
        return std::all_of(answers.begin(), answers.end(),
                           [](const auto& a) { return a.has_value(); });
    };
    // Waits longer than the 10 seconds the handlers allow, so a client that sends too few requests
    // at once can fail with a visible 503.
    ASSERT_TRUE(PollUntil(client, all, 20s));
    for (int i = 0; i < kCount; ++i) {
        EXPECT_EQ(answers[i]->status, 200) << i;  // the server saw all of them waiting together
        EXPECT_EQ(answers[i]->body, std::to_string(i));
    }
    EXPECT_EQ(client.InFlight(), 0u);
    // The handles are still held here, yet report the end of their transfers.
    for (const HttpExchange& e : exchanges)
        EXPECT_FALSE(e.InFlight());
}

TEST_F(CurlHttpClientTest, ConnectionsAreKeptAndReused) {
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(Exchange(client, {HttpMethod::Post, server.Url("/echo"), {}, "{}"}).status, 200);
    std::set<int> ports;
    for (const Seen& s : Requests())
        ports.insert(s.remotePort);
    // A new connection would normally come from another client port, so one port for five requests
    // means one connection served them all.
    EXPECT_EQ(ports.size(), 1u);
}

// Cancelling closes the connection of the transfer and its callback never runs.
TEST(CurlHttpClientCancel, DroppingTheHandleOrTheClientEndsTheTransfer) {
    for (bool dropClient : {false, true}) {
        SCOPED_TRACE(dropClient ? "client destroyed" : "handle dropped");
        test::SilentListener listener;
        // Held by pointer, as is the handle below, so that the test decides which of the two goes
        // first.
        auto client = std::make_unique<CurlHttpClient>();
        bool called = false;
        auto exchange = std::make_unique<HttpExchange>(
            client->Send({HttpMethod::Post,
                          "http://127.0.0.1:" + std::to_string(listener.Port()) + "/wait",
                          {},
                          "{}"},
                         [&](HttpResponse) { called = true; }));
        // The listener calls the lambda while it waits, since the request only leaves if the
        // client is polled. Afterwards the transfer is under way and waiting for an answer.
        ASSERT_TRUE(listener.ReadRequest([&] { client->Poll(); }, 10s));
        if (dropClient) {
            client.reset();
            // The handle has to notice that its client is gone instead of reaching into it.
            EXPECT_FALSE(exchange->InFlight());
            exchange.reset();  // a handle that outlived its client
        } else {
            exchange.reset();
            EXPECT_EQ(client->InFlight(), 0u);
        }
        // Checked before any further poll: dropping the handle has to close the connection by
        // itself.
        EXPECT_TRUE(listener.PeerClosed(5s));
        if (client) {
            // Gives a callback that was wrongly left behind the chance to run.
            for (int i = 0; i < 10; ++i)
                client->Poll();
        }
        EXPECT_FALSE(called);
    }
}

TEST(CurlHttpClientCancel, DestroyingTheClientWhileItResolvesAndConnectsIsClean) {
    // The name lookup runs on libcurl's resolver thread; the client must not wait for it or
    // leave it pointing at freed memory.
    for (int polls : {0, 1, 2}) {
        SCOPED_TRACE(polls);
        test::SilentListener listener;
        bool called = false;
        {
            // Declared before the client, so the client is destroyed first and the handles are
            // then released without one.
            std::vector<HttpExchange> kept;  // outlive the client
            CurlHttpClient client;
            // "localhost" needs a name lookup while the numeric address does not. Together with
            // zero, one or two polls, this destroys the client at different points of resolving
            // and connecting.
            for (const char* host : {"localhost", "127.0.0.1", "localhost"}) {
                kept.push_back(client.Send(
                    {HttpMethod::Get,
                     std::string("http://") + host + ":" + std::to_string(listener.Port()) + "/",
                     {},
                     {}},
                    [&](HttpResponse) { called = true; }));
            }
            for (int i = 0; i < polls; ++i)
                client.Poll();
        }
        EXPECT_FALSE(called);
    }
}

// ----- HTTPS

class CurlHttpsTest : public ::testing::Test {
protected:
    // The certificates are made once and shared by the tests of this suite. The directory has to
    // live until the last of them, because servers and clients are given files from it.
    static void SetUpTestSuite() {
        dir = std::make_unique<test::TempDir>();
        files = test::MakeTestCertificates(dir->Path());
    }
    static void TearDownTestSuite() { dir.reset(); }

    static inline std::unique_ptr<test::TempDir> dir;
    static inline test::TestCertificates files;
};

TEST_F(CurlHttpsTest, ThePeerAndItsHostNameAreAlwaysVerified) {
    test::LoopbackHttpServer good(files.serverCert, files.serverKey);
    test::LoopbackHttpServer otherHost(files.otherHostCert, files.otherHostKey);
    for (auto* s : {&good, &otherHost}) {
        s->Routes().Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content("secure " + req.body, "text/plain");
        });
        s->Start();
    }
    struct Case {
        const char* what;
        std::string caFile;
        std::string url;
        int status;
    };
    // Only the first two cases may succeed. A missing authority file has to fail the exchange, not
    // fall back to the system's authorities.
    const std::vector<Case> cases{
        {"our authority", files.caFile, good.Url("/echo"), 200},
        {"our authority, by host name", files.caFile, good.Url("/echo", "localhost"), 200},
        {"the system's authorities only", "", good.Url("/echo"), 0},
        {"an unrelated authority", files.unrelatedCaFile, good.Url("/echo"), 0},
        {"a certificate for another host", files.caFile, otherHost.Url("/echo"), 0},
        {"a missing authority file", (dir->Path() / "missing.pem").string(), good.Url("/echo"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new client for each case, so no connection accepted under another authority file can
        // be reused.
        CurlHttpClient client(CurlHttpSettings{c.caFile});
        HttpResponse r = Exchange(client, {HttpMethod::Post, c.url, {}, "hello"});
        EXPECT_EQ(r.status, c.status) << r.error;
        EXPECT_EQ(r.body, c.status == 200 ? "secure hello" : "");
        EXPECT_EQ(r.error.empty(), c.status == 200) << r.error;
        // Same rules for the blocking exchange.
        HttpResponse b = BlockingHttpExchange({HttpMethod::Post, c.url, {}, "hello"},
                                              CurlHttpSettings{c.caFile});
        EXPECT_EQ(b.status, c.status) << b.error;
    }
}

TEST_F(CurlHttpsTest, TheBlockingExchangeRunsOnManyThreadsAtOnce) {
    test::LoopbackHttpServer server(files.serverCert, files.serverKey);
    server.Routes().Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(req.body, "application/octet-stream");
    });
    server.Start();
    constexpr int kThreads = 8;
    // Each thread writes only its own element of a vector that is never resized, so no lock is
    // needed; the results are read after the joins.
    std::vector<HttpResponse> answers(kThreads);
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    for (int i = 0; i < kThreads; ++i) {
        // `i` is captured by value because the loop goes on changing it while the threads run.
        threads.emplace_back([&, i] {
            answers[i] = BlockingHttpExchange(
                {HttpMethod::Post, server.Url("/echo"), {}, "thread " + std::to_string(i)},
                CurlHttpSettings{files.caFile});
        });
    }
    for (auto& t : threads)
        t.join();
    for (int i = 0; i < kThreads; ++i) {
        EXPECT_EQ(answers[i].status, 200) << answers[i].error;
        EXPECT_EQ(answers[i].body, "thread " + std::to_string(i));
    }
}

}  // namespace
}  // namespace pomora
