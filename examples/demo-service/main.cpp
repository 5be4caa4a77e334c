// demo-service [--port N] [--examples DIR] [--selfcheck-file FILE] [--support-token TOKEN] [--mqtt-port N]
// [--market-key TEXT] Listens on 127.0.0.1 only.

#include "DemoService.h"

#include <cstdlib>
#include <iostream>

int main(int argc, char** argv)
{
    int port = 8765;
    // examplesDir comes from the build's DEMO_EXAMPLES_DIR and selfCheckFile starts empty; the
    // other fields keep their member defaults until an option sets them.
    DemoConfig config{DEMO_EXAMPLES_DIR, ""};
    // Options come in pairs, and the loop stops when no value follows, so a trailing option
    // without its value is ignored: with just "--port", argc is 2 and 1 + 1 < 2 fails.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string option = argv[i];
        if (option == "--port")
            port = std::atoi(argv[i + 1]);
        else if (option == "--examples")
            config.examplesDir = argv[i + 1];
        else if (option == "--selfcheck-file")
            config.selfCheckFile = argv[i + 1];
        else if (option == "--support-token")
            config.supportToken = argv[i + 1];
        else if (option == "--mqtt-port")
            config.mqttPort = std::atoi(argv[i + 1]);
        else if (option == "--market-key")
            config.marketKey = argv[i + 1];
        else {
            // Exit status 2 marks a bad command line, apart from 1 for a port that cannot be
            // listened on.
            std::cerr << "unknown option " << option << "\n";
            return 2;
        }
    }
    httplib::Server server;
    // Every route is registered before listen starts serving.
    registerPageRoutes(server, config);
    registerTokenRoutes(server, config);
    registerTemplateRoutes(server, config);
    registerMarketRoutes(server, config);
    registerDeviceRoutes(server, config);
    registerTransferRoutes(server, config);
    std::cout << "demo service on http://127.0.0.1:" << port << "/" << std::endl;
    // listen blocks while the server runs and returns false when binding fails.
    if (!server.listen("127.0.0.1", port)) {
        std::cerr << "demo service: cannot listen on port " << port << "\n";
        return 1;
    }
    return 0;
}
