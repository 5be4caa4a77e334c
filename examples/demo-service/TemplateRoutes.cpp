// The shop's report templates and their digests: the page sends a template's
// address and digest with each print command, and the host fetches the
// template again only when its own copy differs.

#include "DemoService.h"

#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include <filesystem>
#include <fstream>
#include <iterator>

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
