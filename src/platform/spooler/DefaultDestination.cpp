#include "platform/spooler/DefaultDestination.h"

#include <cups/cups.h>
#include <memory>

namespace spooler {

namespace {

constexpr int kConnectTimeoutMs = 2000;
constexpr double kAnswerTimeoutSeconds = 2.0;

// Called by libcups when an answer is late; 0 gives up on the request.
int giveUp(http_t*, void* late)
{
    *static_cast<bool*>(late) = true;
    return 0;
}

// One small request first: a scheduler that does not answer it is given up
// on at once, instead of once for every request the destination list makes.
bool answers(http_t* http, const bool& late)
{
    ipp_t* answer = cupsDoRequest(http, ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/");
    ippDelete(answer);
    return !late && cupsLastError() != IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
}

}  // namespace

std::string DefaultDestination()
{
    std::unique_ptr<http_t, decltype(&httpClose)> http(
        httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, kConnectTimeoutMs, nullptr),
        &httpClose);
    if (!http)
        return {};
    bool late = false;
    httpSetTimeout(http.get(), kAnswerTimeoutSeconds, &giveUp, &late);
    if (!answers(http.get(), late))
        return {};

    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(http.get(), &dests);
    std::string name;
    if (const cups_dest_t* chosen = cupsGetDest(nullptr, nullptr, count, dests))
        name = chosen->name;
    cupsFreeDests(count, dests);
    return name;
}

}  // namespace spooler
