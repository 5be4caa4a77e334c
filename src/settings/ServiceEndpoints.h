#pragma once
// Addresses of the shop's service, all formed from one base address that
// pos.ini keeps in section "系统设置", key "服务地址". Without it the till is not
// configured and has no service: every address formed from the base is empty.
// There is no default: a port on this machine that any local user could open
// first would receive the relay's forwards, the token checks and the uploads.

#include <string>

class SettingsFile;

class ServiceEndpoints {
public:
    // Reads the base address from the settings file now.
    explicit ServiceEndpoints(const SettingsFile& mainSettings);
    explicit ServiceEndpoints(std::string base);

    bool configured() const { return !base_.empty(); }
    const std::string& base() const { return base_; }
    std::string startPage(const std::string& hostVersion) const { return formed("pos_az.php?V=" + hostVersion); }
    std::string serviceApi() const { return formed("mst/api.php"); }
    std::string tokenCheck() const { return formed("token_check.php?token="); }
    // The market page: pos.ini "模板市场地址" when set, else the service's "moban.asp".
    std::string templateMarket() const { return market_.empty() ? formed("moban.asp") : market_; }
    // The text both sides sign market addresses with: pos.ini "模板市场签名".
    const std::string& marketSigningText() const { return marketSigning_; }
    std::string templateUpload() const { return formed("rm/update.php"); }

private:
    std::string formed(const std::string& path) const { return base_.empty() ? std::string() : base_ + path; }

    std::string base_;  // empty, or ends with "/"
    std::string market_;
    std::string marketSigning_;
};
