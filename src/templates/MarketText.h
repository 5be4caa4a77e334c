#pragma once
// The texts the template market and the template upload are built from:
// digests of code-page text, the form encoding of the upload's parameters, and
// the signed market address. All texts are code-page (GBK) strings.

#include <string>

// MD5 of the text's bytes, as 32 upper-case hexadecimal digits.
std::string TextMd5Hex(const std::string& ansiText);

// Letters, digits and @ ! $ ' ( ) * - . _ stand for themselves, a space is "+",
// every other byte "%" and two upper-case hexadecimal digits.
std::string HttpFormEncode(const std::string& ansiText);

struct MarketRequest {
    std::string userKey;
    std::string templateId;  // the print command's FileID
    std::string templateType = "ReportMachine";
};

// The market page's address: "ver", "rndstr" and the request's non-empty values
// sorted by name (letter case ignored), joined with "&", and signed with the
// digest of that text + "&key=" + the signing text.
std::string MarketAddress(const std::string& marketPage, const std::string& signingText, const MarketRequest& request,
                          const std::string& nonce);

// A fresh "rndstr": the digest of the local time as yymmddhhnnss and a random number of eight digits.
std::string MarketNonce();
