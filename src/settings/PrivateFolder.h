#pragma once
// A folder only the current user can reach, for files other local users must
// neither plant nor read (settings the page trusts, the browser's cookies).

#include <string>

namespace private_folder {

// Creates the folder 0700 when it is missing (its parent must exist). Returns
// an empty text when `path` is a folder (not a link to one) of the effective
// user that gives group and others no access, else why it is not.
std::string secure(const std::string& path);

}  // namespace private_folder
