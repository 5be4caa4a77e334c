#include "platform/spooler/DefaultDestination.h"

#include <cups/cups.h>
#include <memory>

namespace spooler {

namespace {

constexpr int kConnectTimeoutMs = 2000;
constexpr double kAnswerTimeoutSeconds = 2.0;

// Called by libcups when an answer is late; 0 gives up on the request.
int giveUp(http_t*, void*) { return 0; }

}  // namespace

std::string DefaultDestination()
{
    std::unique_ptr<http_t, decltype(&httpClose)> http(
        httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, kConnectTimeoutMs, nullptr),
        &httpClose);
    if (!http)
        return {};
    httpSetTimeout(http.get(), kAnswerTimeoutSeconds, &giveUp, nullptr);

    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(http.get(), &dests);
    std::string name;
    if (const cups_dest_t* chosen = cupsGetDest(nullptr, nullptr, count, dests))
        name = chosen->name;
    cupsFreeDests(count, dests);
    return name;
}

}  // namespace spooler
