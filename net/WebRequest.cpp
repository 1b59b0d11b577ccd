/*
 * Runs one GET through libcurl's multi interface, which Poll advances in steps. Start drops any
 * earlier transfer, allocates the buffer and configures an easy handle; curl then hands arriving
 * bytes to Receive from inside Poll. Finish records the outcome and releases the handles, while
 * the buffer stays readable until Close or the next Start.
 */
#include "net/WebRequest.h"

#include <curl/curl.h>

#include <cstring>
#include <new>
#include <string>
#include <strings.h>

namespace {

bool HasWebScheme(const char* url)
{
    return strncasecmp(url, "http://", 7) == 0 || strncasecmp(url, "https://", 8) == 0;
}

CURLM* Multi(void* handle)
{
    return static_cast<CURLM*>(handle);
}

CURL* Easy(void* handle)
{
    return static_cast<CURL*>(handle);
}

} // namespace

void CWebRequest::SetTimeouts(long connectMs, long transferMs)
{
    connectTimeoutMs = connectMs > 0 ? connectMs : kDefaultConnectTimeoutMs;
    transferTimeoutMs = transferMs > 0 ? transferMs : kDefaultTransferTimeoutMs;
}

bool CWebRequest::Start(const char* url, std::size_t bufferSize)
{
    Close();
    if (!url || url[0] == '\0' || !HasWebScheme(url) || bufferSize == 0 || bufferSize > kMaxBufferSize)
        return false;

    // The extra byte holds the terminator even when the reply fills the buffer: a size of 8192
    // allocates 8193.
    buffer.reset(new (std::nothrow) char[bufferSize + 1]);
    if (!buffer)
        return false;
    buffer[0] = '\0';
    capacity = bufferSize;

    multi = curl_multi_init();
    easy = curl_easy_init();
    if (!multi || !easy) {
        Close();
        return false;
    }
    CURL* handle = Easy(easy);
    // Each option is set only if those before it worked, so a single check below covers them all.
    bool set = curl_easy_setopt(handle, CURLOPT_URL, url) == CURLE_OK;
    set = set && curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
    set = set && curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK;
    set = set && curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK;
    set = set && curl_easy_setopt(handle, CURLOPT_MAXREDIRS, kMaxRedirects) == CURLE_OK;
    set = set && curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L) == CURLE_OK;
    // An error page is no reply: its body must not end up shown as the text.
    set = set && curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L) == CURLE_OK;
    set = set && curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, connectTimeoutMs) == CURLE_OK;
    set = set && curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, transferTimeoutMs) == CURLE_OK;
    // No signals: the game's other threads must not see curl's alarms.
    set = set && curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
    set = set && curl_easy_setopt(handle, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1") == CURLE_OK;
    set = set && curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &CWebRequest::Receive) == CURLE_OK;
    // Receive is static and gets the object back through this pointer, so the object must outlive
    // the transfer.
    set = set && curl_easy_setopt(handle, CURLOPT_WRITEDATA, this) == CURLE_OK;
    if (!set || curl_multi_add_handle(Multi(multi), handle) != CURLM_OK) {
        Close();
        return false;
    }
    return true;
}

std::size_t CWebRequest::Receive(char* data, std::size_t size, std::size_t count, void* self)
{
    CWebRequest& request = *static_cast<CWebRequest*>(self);
    const std::size_t length = size * count; // curl passes size 1
    // With capacity 8192 and 8100 bytes received, a chunk of 200 finds room for 92: those are kept
    // and the transfer is cut. A reply that fills the buffer exactly is not cut.
    const std::size_t room = request.capacity - request.received;
    const std::size_t kept = length < room ? length : room;
    std::memcpy(request.buffer.get() + request.received, data, kept);
    request.received += kept;
    request.buffer[request.received] = '\0';
    if (kept < length) {
        // The rest would be dropped anyway: stop the transfer here.
        request.cut = true;
        // Returning less than was offered makes curl end with CURLE_WRITE_ERROR, which Poll
        // accepts as success when cut is set.
        return 0;
    }
    return length;
}

bool CWebRequest::Poll()
{
    // Finish nulls multi but leaves done set, so later polls keep returning true; before a Start
    // both are unset.
    if (done || !multi)
        return done;
    int running = 0;
    if (curl_multi_perform(Multi(multi), &running) != CURLM_OK) {
        Finish(true);
        return true;
    }
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(Multi(multi), &left)) {
        if (message->msg != CURLMSG_DONE || message->easy_handle != Easy(easy))
            continue;
        // Copied before Finish, because releasing the handles invalidates message.
        const CURLcode result = message->data.result;
        Finish(!(result == CURLE_OK || (result == CURLE_WRITE_ERROR && cut)));
        return true;
    }
    if (running == 0) {
        Finish(true); // ended without a result: nothing more will come
        return true;
    }
    return false;
}

void CWebRequest::Finish(bool transferFailed)
{
    done = true;
    failed = transferFailed;
    ReleaseHandles(); // the socket goes now; the bytes stay until Close
}

void CWebRequest::ReleaseHandles()
{
    // libcurl wants this order: detach the easy handle, clean it up, then clean up the multi
    // handle.
    if (multi && easy)
        curl_multi_remove_handle(Multi(multi), Easy(easy));
    if (easy)
        curl_easy_cleanup(Easy(easy));
    if (multi)
        curl_multi_cleanup(Multi(multi));
    easy = nullptr;
    multi = nullptr;
}

void CWebRequest::Close()
{
    ReleaseHandles();
    buffer.reset();
    capacity = 0;
    received = 0;
    done = false;
    failed = false;
    cut = false;
}

const char* GetNewsUrl()
{
    // Built on first use and kept, so the returned pointer stays valid between calls.
    static const std::string url = kNewsHost[0] ? std::string("http://") + kNewsHost + "/" + kNewsFileName : "";
    return url.c_str();
}
