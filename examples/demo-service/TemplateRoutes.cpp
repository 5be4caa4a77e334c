// The shop's report templates and their digests: the page sends a template's
// address and digest with each print command, and the host fetches the
// template again only when its own copy differs. Also the template market the
// designer opens (a signed address, three templates to pick) and the upload
// service every saved template goes to.

#include "DemoService.h"

#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <vector>
#include <algorithm>
#include <cctype>

namespace fs = std::filesystem;

namespace {

std::string md5Hex(const std::string& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
    static const char* const hex = "0123456789ABCDEF";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        text += hex[digest[i] >> 4];
        text += hex[digest[i] & 15];
    }
    return text;
}

}  // namespace

void registerTemplateRoutes(httplib::Server& server, const DemoConfig& config)
{
    const fs::path folder = fs::path(config.examplesDir) / "templates";
    // {"receipt58": {"address": "/templates/receipt58.rmf", "md5": "…"}, …}, read afresh so edits show at once.
    server.Get("/templates/index.json", [folder](const httplib::Request&, httplib::Response& res) {
        nlohmann::ordered_json index = nlohmann::ordered_json::object();
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().extension() != ".rmf")
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            index[entry.path().stem().string()] = {{"address", "/templates/" + entry.path().filename().string()},
                                                   {"md5", md5Hex(bytes)}};
        }
        res.set_content(index.dump(), "application/json");
    });
}

namespace {

// The market's own check of the address the host signed.
bool signedByTheTill(const httplib::Request& req, const std::string& key)
{
    std::vector<std::string> parameters;
    for (const char* name : {"mb_id", "mb_type", "rndstr", "user_key", "ver"})
        if (req.has_param(name))
            parameters.push_back(std::string(name) + "=" + req.get_param_value(name));
    std::sort(parameters.begin(), parameters.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                            [](char x, char y) { return std::tolower(x) < std::tolower(y); });
    });
    std::string joined;
    for (const std::string& p : parameters)
        joined += (joined.empty() ? "" : "&") + p;
    return req.get_param_value("sign") == md5Hex(joined + "&key=" + key);
}

std::string marketPage(const std::string& base)
{
    const std::string choose = "qorv://moban/?mb=" + base + "templates/";
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>模板市场</title><style>"
           "body{font-family:sans-serif;margin:2em}a{display:block;margin:1em 0;font-size:1.2em}</style></head><body>"
           "<h1>沃岚软件模板市场</h1><p>Quillmoor 演示模板，点一个下载到本店模板库：</p>"
           "<a id=\"receipt58\" href=\"" +
           choose +
           "receipt58.rmf&mbbt=58小票&mrmb=1\">58 mm 小票（设为默认）</a>"
           "<a id=\"receipt80\" href=\"" +
           choose +
           "receipt80.rmf&mbbt=80 小票\">80 mm 小票</a>"
           "<a id=\"label\" href=\"" +
           choose +
           "label40x30.rmf&mbbt=价签&VCL_0=Memo1&T_0=本店特价\">40×30 价签（标题改为“本店特价”）</a>"
           "</body></html>";
}

}  // namespace

void registerMarketRoutes(httplib::Server& server, const DemoConfig& config)
{
    server.Get("/moban.asp", [config](const httplib::Request& req, httplib::Response& res) {
        if (!signedByTheTill(req, config.marketKey)) {
            res.status = 403;
            res.set_content("<html><body>签名无效</body></html>", "text/html; charset=utf-8");
            return;
        }
        res.set_content(marketPage("http://" + req.get_header_value("Host") + "/"), "text/html; charset=utf-8");
    });
    // Uploads are kept for the life of the service; the answer is what the designer shows.
    static std::mutex lock;
    static std::map<std::string, std::string> uploads;
    server.Post("/rm/update.php", [](const httplib::Request& req, httplib::Response& res) {
        const std::string name = req.get_param_value("file_id") + "/" + req.get_param_value("file_name");
        {
            std::lock_guard<std::mutex> guard(lock);
            uploads[name] = req.body;
        }
        res.set_content("模板已上传 " + std::to_string(req.body.size()) + " 字节", "text/plain; charset=utf-8");
    });
}
