#pragma once
// One HTTP GET into a fixed receive buffer, driven by the caller a step at a
// time without blocking. Only http and https are spoken, also on redirects;
// bytes beyond the buffer are dropped and end the transfer. What arrives is
// kept as bytes: nothing here reads or runs it.

#include <cstddef>
#include <memory>

class CWebRequest {
public:
    static constexpr std::size_t kMaxBufferSize = std::size_t(1) << 20;
    static constexpr long kDefaultConnectTimeoutMs = 5000;
    static constexpr long kDefaultTransferTimeoutMs = 15000;
    static constexpr long kMaxRedirects = 3;

    CWebRequest() = default;
    ~CWebRequest() { Close(); }
    CWebRequest(const CWebRequest&) = delete;
    CWebRequest& operator=(const CWebRequest&) = delete;

    // Used by the next Start; values of 0 or less keep the defaults.
    void SetTimeouts(long connectMs, long transferMs);

    // Closes an earlier request, allocates the buffer (1 byte to 1 MiB) and
    // starts the GET. False for an empty URL, a scheme other than http or
    // https, a bad buffer size, or a transfer that cannot be set up.
    bool Start(const char* url, std::size_t bufferSize);
    // Moves the transfer on without waiting; true once it has finished
    // (done, failed or timed out). False for a request never started.
    bool Poll();

    bool IsDone() const { return done; }
    // Finished without the whole reply: no connection, an HTTP error status,
    // a time-out. A reply cut at the buffer's end is no failure.
    bool HasFailed() const { return done && failed; }
    bool WasCut() const { return cut; }
    std::size_t GetReceivedSize() const { return received; }
    // The received bytes, followed by a zero byte; null without a buffer.
    const char* GetBuffer() const { return buffer.get(); }

    // Releases the transfer's handles and the buffer.
    void Close();

private:
    static std::size_t Receive(char* data, std::size_t size, std::size_t count, void* self);
    void Finish(bool transferFailed);
    void ReleaseHandles();

    void* multi = nullptr; // CURLM
    void* easy = nullptr;  // CURL
    std::unique_ptr<char[]> buffer;
    std::size_t capacity = 0;
    std::size_t received = 0;
    long connectTimeoutMs = kDefaultConnectTimeoutMs;
    long transferTimeoutMs = kDefaultTransferTimeoutMs;
    bool done = false;
    bool failed = false;
    bool cut = false;
};

// The news text of the main menu, "update.txt" on the product's web site. No
// site is configured, so there is no URL and the news request does not start.
constexpr const char* kNewsFileName = "update.txt";
constexpr const char* kNewsHost = "";
constexpr std::size_t kNewsBufferSize = 8192;
// The news file's URL, empty while no host is configured.
const char* GetNewsUrl();
