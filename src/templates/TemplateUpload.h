#pragma once
// Every titled template the designer saves goes to the shop's template service:
// a POST of the file's bytes, named by the user's key, the template group and
// the file's name.

#include <QString>
#include <string>

// The service's answer; empty on any failure (no file, no answer, an error status).
// The key and group are code-page texts.
std::string UploadTemplate(const std::string& uploadAddress, const std::string& userKey, const std::string& fileId,
                           const QString& path);
