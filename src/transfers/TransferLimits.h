#pragma once
// How long the host's own transfers may wait on the network, from pos.ini.

#include <chrono>

struct TransferLimits {
    // The relay's forward, from the request to the service's whole answer.
    std::chrono::seconds forward{30};
    // "下载": how long the server may send nothing before the download fails.
    std::chrono::seconds downloadSilence{60};
};
