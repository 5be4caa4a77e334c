// The start page, the demo page's files, the list of its feature scripts, the
// sample templates, the page guide its panels link to, and the place the page
// reports its self-check to.

#include "DemoService.h"
#include "HeadingAnchor.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <nlohmann/json.hpp>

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

std::string escapeHtml(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// docs/page-guide.md as a page: headings become anchored headings, the rest
// stays as written, so a panel's link lands on its section.
std::string guidePage(const fs::path& markdown)
{
    std::istringstream lines(readWhole(markdown));
    std::string html = "<!doctype html><meta charset=\"utf-8\"><title>Page guide</title><style>"
                       "body{font:14px/1.5 sans-serif;max-width:60em;margin:auto;padding:1em}"
                       "pre{white-space:pre-wrap;margin:0}h2{border-bottom:1px solid #ccc}</style>\n<pre>";
    std::string line;
    while (std::getline(lines, line)) {
        const size_t level = line.rfind("### ", 0) == 0 ? 3 : line.rfind("## ", 0) == 0 ? 2 : 0;
        if (level == 0) {
            html += escapeHtml(line) + "\n";
            continue;
        }
        const std::string heading = line.substr(level + 1);
        const std::string tag = "h" + std::to_string(level);
        html += "</pre><" + tag + " id=\"" + escapeHtml(headingAnchor(heading)) + "\">" + escapeHtml(heading) + "</" +
                tag + "><pre>";
    }
    return html + "</pre>";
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
    // The repository the examples stand in holds the page guide and the page library.
    const fs::path repository = (fs::path(config.examplesDir) / "..").lexically_normal();
    const fs::path guide = repository / "docs" / "page-guide.md";
    server.Get("/docs/page-guide", [guide](const httplib::Request&, httplib::Response& res) {
        res.set_content(guidePage(guide), "text/html; charset=utf-8");
    });
    server.set_mount_point("/", page.string());
    // The page library, for pages that import it as an ES module.
    server.set_mount_point("/sdk", (repository / "sdk").string());
    server.set_mount_point("/templates", (fs::path(config.examplesDir) / "templates").string());
    // What the demo page needs to know about this demo: the broker for shop messages.
    const nlohmann::json mqtt = config.mqttPort > 0 ? nlohmann::json{{"host", "127.0.0.1"}, {"port", config.mqttPort}}
                                                    : nlohmann::json();
    server.Get("/demo/settings.json",
               [body = nlohmann::json{{"mqtt", mqtt}}.dump()](const httplib::Request&, httplib::Response& res) {
                   res.set_content(body, "application/json");
               });
    server.Post("/selfcheck", [config](const httplib::Request& req, httplib::Response& res) {
        std::cout << "self-check: " << req.body << std::endl;
        if (!config.selfCheckFile.empty())
            std::ofstream(config.selfCheckFile, std::ios::binary) << req.body;
        res.set_content("ok", "text/plain");
    });
}
