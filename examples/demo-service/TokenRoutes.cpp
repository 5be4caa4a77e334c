// The token check behind the host's debug console (Ctrl+Shift+F12): a line
// "code=1" accepts the token, "code=0" refuses it.

#include "DemoService.h"

void registerTokenRoutes(httplib::Server& server, const DemoConfig& config)
{
    const std::string token = config.supportToken;
    server.Get("/token_check.php", [token](const httplib::Request& req, httplib::Response& res) {
        const bool accepted = !token.empty() && req.get_param_value("token") == token;
        res.set_content(accepted ? "code=1\r\nmsg=ok\r\n" : "code=0\r\nmsg=invalid token\r\n",
                        "text/plain; charset=utf-8");
    });
}
