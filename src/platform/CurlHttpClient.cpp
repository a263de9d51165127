#include "platform/CurlHttpClient.h"

#include <curl/curl.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

// Sections: process-wide start of libcurl; one transfer (its options, its answer); the frame
// loop's client, whose multi handle runs on a transfer thread of its own; the blocking
// exchange.

namespace pomora {

namespace {

// libcurl wants one global start per process before any handle; a function-local static
// makes it once, from whichever thread comes first.
struct CurlGlobal {
    CURLcode code;
    CurlGlobal() : code(curl_global_init(CURL_GLOBAL_DEFAULT)) {}
    ~CurlGlobal() {
        if (code == CURLE_OK) curl_global_cleanup();
    }
    CurlGlobal(const CurlGlobal&) = delete;
    CurlGlobal& operator=(const CurlGlobal&) = delete;
};

void EnsureCurlGlobal() {
    static const CurlGlobal global;
    if (global.code != CURLE_OK)
        throw std::runtime_error(std::string("libcurl cannot start: ") +
                                 curl_easy_strerror(global.code));
}

bool HasLineBreakOrNul(const std::string& text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos;
}

// One transfer: the easy handle and everything it points into while it runs.
struct Transfer {
    uint64_t id = 0;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string requestBody;  // libcurl reads the POST body from here, it does not copy it
    std::string body;
    size_t maxBody = 0;
    bool tooLarge = false;
    std::array<char, CURL_ERROR_SIZE> error{};

    Transfer() : easy(curl_easy_init()) {}
    ~Transfer() {
        if (easy != nullptr) curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
    }
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    static size_t Write(char* data, size_t size, size_t count, void* user) noexcept {
        auto& self = *static_cast<Transfer*>(user);
        size_t bytes = size * count;
        if (bytes > self.maxBody - self.body.size()) {
            self.tooLarge = true;
            return 0;  // libcurl ends the transfer with a write error
        }
        try {
            self.body.append(data, bytes);
        } catch (...) {
            return 0;
        }
        return bytes;
    }

    // Sets every option of the exchange; false with `why` when it cannot be sent at all.
    bool Configure(const HttpRequest& request, const CurlHttpSettings& settings, std::string& why) {
        if (easy == nullptr) {
            why = "libcurl cannot make a transfer";
            return false;
        }
        maxBody = settings.maxBodyBytes;
        bool expectGiven = false;
        for (const auto& [name, value] : request.headers) {
            if (name.empty() || HasLineBreakOrNul(name) || HasLineBreakOrNul(value) ||
                name.find(':') != std::string::npos) {
                why = "invalid request header";
                return false;
            }
            expectGiven = expectGiven || EqualsIgnoringCase(name, "Expect");
            // "Name:" would tell libcurl to drop the header; "Name;" sends it empty.
            std::string line = value.empty() ? name + ";" : name + ": " + value;
            if (!AppendHeader(line)) {
                why = "out of memory";
                return false;
            }
        }
        // A large body would otherwise wait for a "100 Continue" round trip first.
        if (!expectGiven && !AppendHeader("Expect:")) {
            why = "out of memory";
            return false;
        }

        bool ok = Set(CURLOPT_URL, request.url.c_str()) &&
                  Set(CURLOPT_PROTOCOLS_STR, "http,https") && Set(CURLOPT_FOLLOWLOCATION, 0L) &&
                  Set(CURLOPT_NOSIGNAL, 1L) && Set(CURLOPT_SSL_VERIFYPEER, 1L) &&
                  Set(CURLOPT_SSL_VERIFYHOST, 2L) &&
                  Set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.connectTimeoutMs)) &&
                  Set(CURLOPT_TIMEOUT_MS, static_cast<long>(settings.exchangeTimeoutMs)) &&
                  Set(CURLOPT_HTTPHEADER, headers) && Set(CURLOPT_ERRORBUFFER, error.data()) &&
                  Set(CURLOPT_WRITEFUNCTION, &Transfer::Write) && Set(CURLOPT_WRITEDATA, this) &&
                  Set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBody));
        if (ok && !settings.caFile.empty()) ok = Set(CURLOPT_CAINFO, settings.caFile.c_str());
        if (ok && request.method == HttpMethod::Post) {
            requestBody = request.body;
            ok = Set(CURLOPT_POST, 1L) &&
                 Set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(requestBody.size())) &&
                 Set(CURLOPT_POSTFIELDS, requestBody.data());
        } else if (ok) {
            ok = Set(CURLOPT_HTTPGET, 1L);
        }
        if (!ok) {
            why = error[0] != '\0' ? error.data() : "libcurl refused the request's options";
            return false;
        }
        return true;
    }

    // The answer once libcurl has ended the transfer with `code`.
    HttpResponse Finish(CURLcode code) {
        HttpResponse response;
        if (code == CURLE_OK) {
            long status = 0;
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
            response.status = static_cast<int>(status);
            response.body = std::move(body);
            return response;
        }
        if (tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
            response.error = "answer larger than " + std::to_string(maxBody) + " bytes; not kept";
        } else if (error[0] != '\0') {
            response.error = error.data();
        } else {
            response.error = curl_easy_strerror(code);
        }
        return response;
    }

private:
    template <class T>
    bool Set(CURLoption option, T value) {
        return curl_easy_setopt(easy, option, value) == CURLE_OK;
    }

    bool AppendHeader(const std::string& line) {
        curl_slist* next = curl_slist_append(headers, line.c_str());
        if (next == nullptr) return false;
        headers = next;
        return true;
    }

    static bool EqualsIgnoringCase(const std::string& a, std::string_view b) {
        return a.size() == b.size() &&
               std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   auto lower = [](char c) {
                       return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
                   };
                   return lower(x) == lower(y);
               });
    }
};

struct MultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};

// How long the transfer thread sleeps when nothing happens; a wake-up or socket activity
// ends the wait sooner, so this only bounds how often an idle thread looks around.
constexpr int kIdleWaitMs = 1000;

}  // namespace

// The main thread hands requests and cancellations over and takes finished answers back;
// the transfer thread alone touches the multi handle and the transfers (libcurl's handles
// belong to one thread at a time), so TLS handshakes and reads never land in a frame.
struct CurlHttpClient::Impl {
    CurlHttpSettings settings;
    std::unique_ptr<CURLM, MultiDeleter> multi;

    std::mutex mutex;  // guards the four below
    std::vector<std::pair<ExchangeId, HttpRequest>> incoming;
    std::vector<ExchangeId> aborted;
    std::vector<std::pair<ExchangeId, HttpResponse>> finished;
    bool stopping = false;

    std::thread worker;
    // The transfer thread's own.
    std::unordered_map<ExchangeId, std::unique_ptr<Transfer>> transfers;

    void Wake() { curl_multi_wakeup(multi.get()); }

    void Remove(ExchangeId id) {
        auto it = transfers.find(id);
        if (it == transfers.end()) return;
        curl_multi_remove_handle(multi.get(), it->second->easy);
        transfers.erase(it);
    }

    void Add(ExchangeId id, const HttpRequest& request,
             std::vector<std::pair<ExchangeId, HttpResponse>>& done) {
        auto transfer = std::make_unique<Transfer>();
        transfer->id = id;
        std::string why;
        if (!transfer->Configure(request, settings, why)) {
            done.emplace_back(id, HttpResponse{0, {}, why});
            return;
        }
        if (curl_easy_setopt(transfer->easy, CURLOPT_PRIVATE, static_cast<void*>(transfer.get())) !=
                CURLE_OK ||
            curl_multi_add_handle(multi.get(), transfer->easy) != CURLM_OK) {
            done.emplace_back(id, HttpResponse{0, {}, "libcurl cannot add the transfer"});
            return;
        }
        transfers.emplace(id, std::move(transfer));
    }

    // Moves every transfer on and collects those that ended.
    void Perform(std::vector<std::pair<ExchangeId, HttpResponse>>& done) {
        int running = 0;
        CURLMcode status = curl_multi_perform(multi.get(), &running);
        if (status != CURLM_OK) {
            // The multi handle itself broke (out of memory): nothing in it would ever end.
            for (auto& [id, transfer] : transfers) {
                curl_multi_remove_handle(multi.get(), transfer->easy);
                done.emplace_back(id, HttpResponse{0, {}, curl_multi_strerror(status)});
            }
            transfers.clear();
            return;
        }
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi.get(), &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            CURLcode code = message->data.result;  // the message dies with the removal below
            char* owner = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &owner);
            auto* transfer = reinterpret_cast<Transfer*>(owner);
            if (transfer == nullptr) continue;
            ExchangeId id = transfer->id;
            done.emplace_back(id, transfer->Finish(code));
            Remove(id);
        }
    }

    void Run() {
        std::vector<std::pair<ExchangeId, HttpRequest>> starts;
        std::vector<ExchangeId> stops;
        std::vector<std::pair<ExchangeId, HttpResponse>> done;
        for (;;) {
            {
                std::lock_guard lock(mutex);
                if (stopping) break;
                starts.swap(incoming);
                stops.swap(aborted);
            }
            // Starts before stops: an exchange cancelled right after it was sent is in both.
            for (const auto& [id, request] : starts)
                Add(id, request, done);
            for (ExchangeId id : stops)
                Remove(id);
            starts.clear();
            stops.clear();
            if (!transfers.empty()) Perform(done);
            if (!done.empty()) {
                std::lock_guard lock(mutex);
                for (auto& entry : done)
                    finished.push_back(std::move(entry));
                done.clear();
            }
            curl_multi_poll(multi.get(), nullptr, 0, kIdleWaitMs, nullptr);
        }
        for (auto& [id, transfer] : transfers)
            curl_multi_remove_handle(multi.get(), transfer->easy);
        transfers.clear();
    }
};

CurlHttpClient::CurlHttpClient(CurlHttpSettings settings) : _impl(std::make_unique<Impl>()) {
    EnsureCurlGlobal();
    _impl->settings = std::move(settings);
    _impl->multi.reset(curl_multi_init());
    if (!_impl->multi) throw std::runtime_error("libcurl cannot make a multi handle");
    _impl->worker = std::thread([impl = _impl.get()] {
        // TLS handshakes are CPU work that can wait a moment: woken by the frame loop, this
        // thread must not take the loop's CPU away in the middle of its frame.
        sched_param batch{};
        pthread_setschedparam(pthread_self(), SCHED_BATCH, &batch);
        impl->Run();
    });
}

CurlHttpClient::~CurlHttpClient() {
    {
        std::lock_guard lock(_impl->mutex);
        _impl->stopping = true;
    }
    _impl->Wake();
    _impl->worker.join();
}

void CurlHttpClient::Start(ExchangeId id, const HttpRequest& request) {
    std::lock_guard lock(_impl->mutex);
    _impl->incoming.emplace_back(id, request);
    // The transfer thread is woken once for the whole frame's requests (Flush): waking it for
    // each one hands it the CPU fifty times inside one frame.
    _wakePending = true;
}

void CurlHttpClient::Flush() {
    if (!_wakePending) return;
    _wakePending = false;
    _impl->Wake();
}

void CurlHttpClient::Abort(ExchangeId id) {
    {
        std::lock_guard lock(_impl->mutex);
        _impl->aborted.push_back(id);
    }
    _impl->Wake();
}

void CurlHttpClient::Advance() {
    std::vector<std::pair<ExchangeId, HttpResponse>> done;
    {
        std::lock_guard lock(_impl->mutex);
        done.swap(_impl->finished);
    }
    // Answers of exchanges cancelled meanwhile find no one and are dropped by Complete.
    for (auto& [id, response] : done)
        Complete(id, std::move(response));
}

HttpResponse BlockingHttpExchange(const HttpRequest& request, const CurlHttpSettings& settings) {
    EnsureCurlGlobal();
    Transfer transfer;
    std::string why;
    if (!transfer.Configure(request, settings, why)) return HttpResponse{0, {}, why};
    return transfer.Finish(curl_easy_perform(transfer.easy));
}

}  // namespace pomora
