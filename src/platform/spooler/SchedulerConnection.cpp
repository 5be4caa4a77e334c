#include "platform/spooler/SchedulerConnection.h"

namespace spooler {

namespace {

constexpr int kConnectTimeoutMs = 2000;
constexpr double kAnswerTimeoutSeconds = 2.0;

// Called by libcups when an answer is late; 0 gives up on the request.
int giveUp(http_t*, void*) { return 0; }

}  // namespace

SchedulerConnection connectToScheduler()
{
    SchedulerConnection http(
        httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, kConnectTimeoutMs, nullptr),
        &httpClose);
    if (http)
        httpSetTimeout(http.get(), kAnswerTimeoutSeconds, &giveUp, nullptr);
    return http;
}

}  // namespace spooler
