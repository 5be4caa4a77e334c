// The start page, the demo page's files, the list of its feature scripts, the
// sample templates, and the place the page reports its self-check to.

#include "DemoService.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string readWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string featureList(const fs::path& folder)
{
    std::vector<std::string> names;
    if (fs::is_directory(folder))
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().extension() == ".js")
                names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string json = "[";
    for (size_t i = 0; i < names.size(); ++i)
        json += (i ? ",\"" : "\"") + names[i] + "\"";
    return json + "]";
}

}  // namespace

void registerPageRoutes(httplib::Server& server, const DemoConfig& config)
{
    const fs::path page = fs::path(config.examplesDir) / "demo-page";
    server.Get("/pos_az.php", [page](const httplib::Request&, httplib::Response& res) {
        res.set_content(readWhole(page / "index.html"), "text/html; charset=utf-8");
    });
    server.Get("/features/index.json", [page](const httplib::Request&, httplib::Response& res) {
        res.set_content(featureList(page / "features"), "application/json");
    });
    server.set_mount_point("/", page.string());
    // The page library, for pages that import it as an ES module.
    server.set_mount_point("/sdk", (fs::path(config.examplesDir).parent_path() / "sdk").string());
    server.set_mount_point("/templates", (fs::path(config.examplesDir) / "templates").string());
    // What the demo page needs to know about this demo: the broker for shop messages.
    server.Get("/demo/settings.json", [config](const httplib::Request&, httplib::Response& res) {
        const std::string mqtt = config.mqttPort > 0
                                     ? R"({"host":"127.0.0.1","port":)" + std::to_string(config.mqttPort) + "}"
                                     : "null";
        res.set_content(R"({"mqtt":)" + mqtt + "}", "application/json");
    });
    server.Post("/selfcheck", [config](const httplib::Request& req, httplib::Response& res) {
        std::cout << "self-check: " << req.body << std::endl;
        if (!config.selfCheckFile.empty())
            std::ofstream(config.selfCheckFile, std::ios::binary) << req.body;
        res.set_content("ok", "text/plain");
    });
}
