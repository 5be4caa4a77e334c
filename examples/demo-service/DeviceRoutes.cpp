// Where the demo till's devices are: the ports scripts/run gives the service
// (DEMO_DISPLAY_PORT, DEMO_SCALE_PORT), real or simulated; empty when none.

#include "DemoService.h"

#include <cstdlib>
#include <nlohmann/json.hpp>

namespace {

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

void registerDeviceRoutes(httplib::Server& server, const DemoConfig&)
{
    const nlohmann::json ports = {{"display", environment("DEMO_DISPLAY_PORT")},
                                  {"scale", environment("DEMO_SCALE_PORT")},
                                  {"simulated", environment("DEMO_DEVICES_SIMULATED") == "1"}};
    server.Get("/devices.json", [body = ports.dump()](const httplib::Request&, httplib::Response& res) {
        res.set_content(body, "application/json");
    });
}
