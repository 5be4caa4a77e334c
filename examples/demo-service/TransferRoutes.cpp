// Files for the till to download (by "下载" or in the browser), and the
// service API the host's relay forwards to: it echoes what it received.

#include "DemoService.h"

#include <nlohmann/json.hpp>

namespace {

// A price list, and a larger catalogue whose download shows progress.
std::string priceList()
{
    return "code,name,price\r\n6901234567892,矿泉水 550ml,2.00\r\n6902345678901,全麦面包,8.50\r\n";
}

std::string catalogue()
{
    std::string bytes(4 * 1024 * 1024, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char('A' + i % 26);
    return bytes;
}

}  // namespace

void registerTransferRoutes(httplib::Server& server, const DemoConfig&)
{
    server.Get("/files/price-list.csv", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("Content-Disposition", "attachment; filename=\"price-list.csv\"");
        res.set_content(priceList(), "text/csv; charset=utf-8");
    });
    server.Get("/files/catalogue.bin", [](const httplib::Request&, httplib::Response& res) {
        static const std::string bytes = catalogue();
        res.set_header("Content-Disposition", "attachment; filename=\"catalogue.bin\"");
        // In pieces, so a download reports its progress more than once.
        res.set_content_provider(bytes.size(), "application/octet-stream",
                                 [](size_t offset, size_t length, httplib::DataSink& sink) {
                                     sink.write(bytes.data() + offset, std::min<size_t>(length, 256 * 1024));
                                     return true;
                                 });
    });
    // The shop's API as the relay reaches it: every parameter, in a JSON answer.
    server.Post("/mst/api.php", [](const httplib::Request& req, httplib::Response& res) {
        nlohmann::ordered_json received = nlohmann::ordered_json::object();
        for (const auto& [name, value] : req.params)
            received[name] = value;
        const nlohmann::ordered_json answer = {{"code", 1}, {"msg", "received"}, {"received", received}};
        res.set_content(answer.dump(), "application/json; charset=utf-8");
    });
}
