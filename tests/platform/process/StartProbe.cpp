// A program for the program-start test. It writes, to the file its argument
// names or else to standard output, the descriptors it was started with and
// its blocked and ignored signals as /proc/self/status reports them:
//   descriptors: 0 1 2
//   SigBlk:	0000000000000000
//   SigIgn:	0000000000000000

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Every open descriptor but the one that reads the list.
std::vector<int> openDescriptors()
{
    std::vector<int> found;
    DIR* dir = opendir("/proc/self/fd");
    if (!dir)
        return found;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        const int fd = std::atoi(entry->d_name);
        if (fd != dirfd(dir))
            found.push_back(fd);
    }
    closedir(dir);
    std::sort(found.begin(), found.end());
    return found;
}

std::string signalLines()
{
    std::ifstream status("/proc/self/status");
    std::string lines;
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigBlk:", 0) == 0 || line.rfind("SigIgn:", 0) == 0)
            lines += line + "\n";
    return lines;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string report = "descriptors:";
    for (int fd : openDescriptors())
        report += " " + std::to_string(fd);
    report += "\n" + signalLines();
    FILE* out = argc > 1 ? std::fopen(argv[1], "w") : stdout;
    if (!out)
        return 1;
    std::fputs(report.c_str(), out);
    return std::fclose(out) == 0 ? 0 : 1;
}
