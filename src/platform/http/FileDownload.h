#pragma once
// A GET whose body becomes a file only when all of it has arrived with a 2xx
// status. The body goes to a file of its own beside the target as it arrives
// (QSaveFile), which takes the target's place in one step once it is whole:
// a failed or cut fetch leaves neither part of a file nor a harmed one, and a
// large body never has to fit in memory.

#include "platform/http/HttpGet.h"

#include <QString>

namespace http_fetch {

// Asked about the whole body before it is written; false keeps the file as it was.
using BodyCheck = std::function<bool(const std::string& body)>;

// False on any failure: no answer, a status outside 2xx (a redirect that is not
// followed included), a hook that throws, a body the check refuses, or a file
// that cannot be written.
bool downloadToFile(const std::string& address, const QString& path, const GetOptions& options,
                    const BodyCheck& check = {});

}  // namespace http_fetch
