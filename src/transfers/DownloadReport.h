#pragma once
// The script that tells the page of a change of a browser download:
// qv_down({end_time:"…",ReceivedBytes:…,id:…,FullPath:"…",Url:"…"}); with every
// backslash written as a slash. The end time reads "yyyy-mm-dd hh:nn:ss" in
// local time once the download has ended, and is empty before.

#include <string>

struct BrowserDownload;

// Code page. The path and the address are escaped for the script's string
// literals as well (after the slashes, so only quotes and line breaks are):
// a name the server suggests cannot end its string and run script.
std::string downloadReportScript(const BrowserDownload& download);
