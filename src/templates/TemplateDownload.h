#pragma once
// How the template windows fetch a template: into memory, then the file
// replaced in one step; the bar follows the transfer and the window's events
// keep running meanwhile.

#include <QString>
#include <string>

class QProgressBar;

enum class DownloadOutcome {
    Installed,
    Failed,         // nothing usable arrived
    DigestDiffers,  // a whole file arrived, but not the one the digest names
};

// On anything but Installed the file is as it was. With `expectedMd5Hex` given
// (hexadecimal digits of either case), only a file of that MD5 is installed: the
// page names the template it expects, and a server that answers with another
// (by mistake, or on the way) must not put it in place.
// With `mustBeTemplate`, a body the report engine cannot read (an error page
// served as a success, say) counts as Failed.
DownloadOutcome DownloadTemplate(const QString& address, const QString& path, QProgressBar& bar,
                                 const std::string& expectedMd5Hex = {}, bool mustBeTemplate = false);
