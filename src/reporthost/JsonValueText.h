#pragma once
// How the members of a print body read in reports. The body arrives as UTF-8
// JSON; its texts pass through the code page (GBK) on their way to the
// engine, so a character the code page lacks reads as "?" everywhere alike.

#include <QString>
#include <nlohmann/json.hpp>
#include <string>

// The text a JSON value takes in reports: strings in the code page, numbers in
// general form (12.50 -> "12.5"), true/false as "True"/"False", others empty.
std::string jsonValueText(const nlohmann::ordered_json& value);

// A UTF-8 text of the body (a member name) as the engine sees it.
QString bodyText(const std::string& utf8);
