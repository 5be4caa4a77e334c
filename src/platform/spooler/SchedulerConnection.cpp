#include "platform/spooler/SchedulerConnection.h"

namespace spooler {

namespace {

constexpr int kConnectTimeoutMs = 2000;
constexpr double kAnswerTimeoutSeconds = 2.0;

// Called by libcups when an answer is late; 0 gives up on the request.
int giveUp(http_t*, void* late)
{
    if (late)
        *static_cast<bool*>(late) = true;
    return 0;
}

// One small request first: a scheduler that does not answer it is given up
// on at once, instead of once for every request that follows.
bool answers(http_t* http)
{
    bool late = false;
    httpSetTimeout(http, kAnswerTimeoutSeconds, &giveUp, &late);
    ippDelete(cupsDoRequest(http, ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/"));
    httpSetTimeout(http, kAnswerTimeoutSeconds, &giveUp, nullptr);
    return !late && cupsLastError() != IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
}

}  // namespace

SchedulerConnection connectToScheduler()
{
    SchedulerConnection http(
        httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, kConnectTimeoutMs, nullptr),
        &httpClose);
    if (http && !answers(http.get()))
        http.reset();
    return http;
}

}  // namespace spooler
