#pragma once
// What the fuzz targets share: a temporary folder for the commands' files that
// goes when the run ends.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fuzz_support {

// A new folder under /tmp, removed with everything in it when the process exits.
inline std::string temporaryFolder(const std::string& prefix)
{
    static std::vector<std::string> folders;
    std::string pattern = "/tmp/" + prefix + ".XXXXXX";
    const std::string folder = mkdtemp(pattern.data());
    if (folders.empty())
        std::atexit([] {
            for (const auto& f : folders)
                std::filesystem::remove_all(f);
        });
    folders.push_back(folder);
    return folder;
}

}  // namespace fuzz_support
