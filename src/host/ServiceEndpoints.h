#pragma once
// Addresses of the shop's service, all formed from one base address that
// pos.ini keeps in section "系统设置", key "服务地址". Without it the host talks
// to the bundled demo service, so a new install runs out of the box.

#include <string>

class SettingsFile;

class ServiceEndpoints {
public:
    static constexpr const char* kDefaultBase = "http://127.0.0.1:8765/";

    // Reads the base address from the settings file now.
    explicit ServiceEndpoints(const SettingsFile& mainSettings);
    explicit ServiceEndpoints(std::string base);

    const std::string& base() const { return base_; }
    std::string startPage(const std::string& hostVersion) const { return base_ + "pos_az.php?V=" + hostVersion; }
    std::string serviceApi() const { return base_ + "mst/api.php"; }
    std::string tokenCheck() const { return base_ + "token_check.php?token="; }
    // The market page: pos.ini "模板市场地址" when set, else the service's "moban.asp".
    std::string templateMarket() const { return market_.empty() ? base_ + "moban.asp" : market_; }
    // The text both sides sign market addresses with: pos.ini "模板市场签名".
    const std::string& marketSigningText() const { return marketSigning_; }
    std::string templateUpload() const { return base_ + "rm/update.php"; }

private:
    std::string base_;  // ends with "/"
    std::string market_;
    std::string marketSigning_;
};
