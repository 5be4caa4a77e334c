#pragma once
// The bundled demo shop service: serves the demo till page and what the host
// asks a shop's service for. Each feature adds its routes in a file of its own.

#include <httplib.h>
#include <string>

struct DemoConfig {
    std::string examplesDir;                         // the repository's examples/ folder
    std::string selfCheckFile;                       // where the page's self-check result is written
    std::string supportToken = "quillmoor-support";  // the token the token check accepts
    int mqttPort = 0;                                // the demo broker's port on 127.0.0.1; 0: none
    std::string marketKey;  // the signing text of market addresses (pos.ini "模板市场签名")
};

void registerPageRoutes(httplib::Server& server, const DemoConfig& config);
void registerTokenRoutes(httplib::Server& server, const DemoConfig& config);
void registerTemplateRoutes(httplib::Server& server, const DemoConfig& config);
void registerMarketRoutes(httplib::Server& server, const DemoConfig& config);
void registerDeviceRoutes(httplib::Server& server, const DemoConfig& config);
void registerTransferRoutes(httplib::Server& server, const DemoConfig& config);
