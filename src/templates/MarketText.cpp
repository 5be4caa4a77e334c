/*
 * Builds the texts the market and the upload need from code-page strings: MD5 digests in
 * upper-case hex, form-encoded bytes, and the signed market address with its nonce.
 */
#include "templates/MarketText.h"

#include "platform/http/PostForm.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDateTime>
#include <QRandomGenerator>
#include <algorithm>
#include <cctype>
#include <string_view>
#include <cstdio>
#include <vector>

std::string TextMd5Hex(const std::string& ansiText)
{
    return QCryptographicHash::hash(QByteArray::fromStdString(ansiText), QCryptographicHash::Md5)
        .toHex()
        .toUpper()
        .toStdString();
}

std::string HttpFormEncode(const std::string& ansiText)
{
    return http_fetch::formEncodeBytes(ansiText, "@!$'()*-._", true);
}

namespace {

bool lessIgnoringCase(const std::string& a, const std::string& b)
{
    // Whole "name=value" strings are compared byte by byte after lowering case, so "MB_ID=1" sorts
    // like "mb_id=1".
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace

std::string MarketAddress(const std::string& marketPage, const std::string& signingText, const MarketRequest& request,
                          const std::string& nonce)
{
    // Values go in unencoded. With every value set, the sorted order is mb_id, mb_type, rndstr,
    // user_key, ver. The signature is the MD5 of that joined text followed by "&key=" and the
    // signing text.
    std::vector<std::string> parameters{"ver=1.1", "rndstr=" + nonce};
    if (!request.userKey.empty())
        parameters.push_back("user_key=" + request.userKey);
    if (!request.templateId.empty())
        parameters.push_back("mb_id=" + request.templateId);
    if (!request.templateType.empty())
        parameters.push_back("mb_type=" + request.templateType);
    std::sort(parameters.begin(), parameters.end(), lessIgnoringCase);
    std::string joined;
    for (const std::string& p : parameters)
        joined += (joined.empty() ? "" : "&") + p;
    const std::string signature = TextMd5Hex(joined + "&key=" + signingText);
    return marketPage + "?" + joined + "&sign=" + signature;
}

std::string MarketNonce()
{
    char digits[16];
    // "%.8d" pads with zeros to eight digits, so 4321 becomes "00004321". The twelve-digit time
    // and these digits are hashed together.
    std::snprintf(digits, sizeof digits, "%.8d", int(QRandomGenerator::global()->bounded(9999999)));
    return TextMd5Hex(QDateTime::currentDateTime().toString(QStringLiteral("yyMMddHHmmss")).toStdString() + digits);
}
