/*
 * Builds the page a till shows when it is not set up: one fixed HTML string with a single
 * placeholder, filled with the settings file's path.
 */
#include "host/SetupPage.h"

namespace setup_page {

QString html(const QString& posIniPath)
{
    // %1 is the only placeholder, and the path is HTML-escaped before arg(), so a character such
    // as < or & in it shows as text rather than markup.
    return QStringLiteral(R"HTML(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>tillhost</title>
<style>
body { font-family: sans-serif; margin: 3em; color: #222; }
code { background: #eee; padding: 0 .3em; }
pre { background: #eee; padding: .8em; }
</style></head>
<body>
<h1>收银台尚未配置 · This till is not set up</h1>
<p>The settings file names no shop service and no start page, so the till loads no page and no page may drive it.</p>
<p>Settings file: <code>%1</code> (GBK text)</p>
<p>In section <code>[系统设置]</code> set the address of the shop's service; the start page, the service API,
the token check, the template market and the template upload are formed from it:</p>
<pre>[系统设置]
服务地址=https://shop.example/</pre>
<p>or set the start page alone, with <code>url=</code> and the page's full address (its origin is trusted; without
<code>服务地址</code> there is no service to talk to). Then start the till again.</p>
</body></html>
)HTML")
        .arg(posIniPath.toHtmlEscaped());
}

}  // namespace setup_page
