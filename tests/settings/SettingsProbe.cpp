// A till running as another user, for settings writes where file permissions
// matter (the tests run as root, which file permissions do not hold back).
//   settings_probe <uid> <gid> <path> <section> <key> <value>
// Takes on the user and group, writes the entry and prints "written", or the
// failure text; exits 0 when written, 1 when refused, 2 when it could not start.

#include "common/Codec.h"
#include "settings/SettingsFile.h"

#include <cstdio>
#include <cstdlib>
#include <grp.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 7)
        return 2;
    const auto uid = static_cast<uid_t>(std::strtoul(argv[1], nullptr, 10));
    const auto gid = static_cast<gid_t>(std::strtoul(argv[2], nullptr, 10));
    if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0 || geteuid() != uid)
        return 2;
    try {
        SettingsFile(codec::utf8ToAnsi(argv[3])).writeText(argv[4], argv[5], argv[6]);
        std::puts("written");
        return 0;
    } catch (const SettingsWriteError& e) {
        std::puts(codec::ansiToUtf16(e.what()).toUtf8().constData());
        return 1;
    }
}
