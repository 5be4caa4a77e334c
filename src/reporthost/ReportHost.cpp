/*
 * Wires one report to the host's eight data sets and user functions, then carries out the print
 * command's steps on it, converting code-page strings to UTF-16 at each boundary. The constructor
 * attaches the data sets and registers the functions. createUserData fills variables and data sets
 * from the body's JSON, and the engine calls back into callUserFunction while it builds pages.
 * Bodies and template files are checked against the largest allowed input size before they are
 * read.
 */
#include "reporthost/ReportHost.h"

#include "common/Codec.h"
#include "platform/spooler/DefaultDestination.h"
#include "report/BoundedJson.h"
#include "report/ReportError.h"
#include "report/ReportVariables.h"
#include "reporthost/JsonValueText.h"
#include "reporthost/QrCodeFile.h"
#include "reporthost/ReportUserFunctions.h"
#include "reporthost/UserFunctionTable.h"
#include "settings/HostPaths.h"

#include <QDir>
#include <QFileInfo>
#include <stdexcept>

using Json = nlohmann::ordered_json;

namespace {

QString toUtf16(const std::string& ansi) { return codec::ansiToUtf16(ansi); }

}  // namespace

ReportHost::ReportHost(std::string programFolder)
    : programFolder_(programFolder.empty() ? host_paths::ProgramFolder() : std::move(programFolder))
{
    // A trailing slash lets folder names be appended directly; /opt/app becomes /opt/app/, and QR
    // pictures go under /opt/app/tmp_code/.
    if (!programFolder_.empty() && programFolder_.back() != '/')
        programFolder_ += '/';
    for (auto& dataSet : dataSets_) {
        dataSet = std::make_unique<UserDataSet>();
        report_.addDataSet(dataSet.get());
    }
    registerFunctions();
}

ReportHost::~ReportHost()
{
    // The report outlives dataSets_, which are destroyed first, so each set is detached here
    // before its unique_ptr frees it.
    for (auto& dataSet : dataSets_)
        report_.removeDataSet(dataSet.get());
}

void ReportHost::registerFunctions()
{
    for (const UserFunction& f : userFunctions())
        report_.addUserFunction({QString::fromUtf8(f.name), QString::fromUtf8(f.category),
                                 QString::fromUtf8(f.registration), QString::fromUtf8(f.parameterKinds)});
    // The handler captures this; the deleted copy operations keep it tied to the one host that
    // owns the report.
    report_.setUserFunctionHandler([this](const QString& name, const QStringList& args,
                                          report::ExpressionEvaluator& evaluator,
                                          QString& value) { return callUserFunction(name, args, evaluator, value); });
}

void ReportHost::refuseLargerThanAllowed(const char* what, int64_t bytes) const
{
    // With the default limit of 64 << 20 = 67108864 bytes, a 70 MiB body throws, while exactly
    // 67108864 bytes passes.
    if (bytes > largestInput_)
        throw report::ReportError(QStringLiteral("the %1 is %2 bytes, more than the %3 bytes allowed")
                                      .arg(QString::fromUtf8(what))
                                      .arg(bytes)
                                      .arg(largestInput_));
}

void ReportHost::createUserData(int slot, const UserData& data)
{
    // Only slot 1 is taken; another slot, an empty body or a call after slot 1 is filled returns
    // without any change.
    if (slot != 1 || data.body.empty() || filled(1))
        return;
    // The size is measured on the code-page bytes, before conversion and parsing.
    refuseLargerThanAllowed("body", int64_t(data.body.size()));
    const Json doc = report::parseBoundedJson(codec::ansiToUtf8(data.body), QStringLiteral("the body"));
    if (!doc.is_object())
        throw std::runtime_error("body is not a JSON object");
    int arrays = 0;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const Json& value = it.value();
        // Strings and numbers become global variables named with a leading underscore; booleans,
        // nulls and nested objects are ignored.
        if (value.is_string() || value.is_number()) {
            report::ReportVariables::global().set(QStringLiteral("_") + bodyText(it.key()),
                                                  toUtf16(jsonValueText(value)));
        } else if (value.is_array()) {
            // Arrays fill slots in the order they appear. In
            // {"no":"A1","items":[...],"pays":[...]}, _no becomes A1, items fills slot 1 and pays
            // fills slot 2.
            ++arrays;
            // The count is checked first because dataSet(9) would throw from at(); a ninth array,
            // and any array whose slot is already filled, is skipped.
            if (arrays > kSlotCount || filled(arrays))
                continue;
            dataSet(arrays).fill(bodyText(it.key()), value, data.kind);
        }
    }
}

bool ReportHost::callUserFunction(const QString& name, const QStringList& arguments,
                                  report::ExpressionEvaluator& evaluator, QString& value)
{
    const UserFunction* function = findUserFunction(name);
    if (!function)
        return false;
    // The function's code-page result is converted to UTF-16 for the engine.
    value = toUtf16(function->run(UserFunctionCall(name, arguments, evaluator, *this)));
    return true;
}

std::string ReportHost::createQRCode(const std::string& code)
{
    // An empty job id puts pictures straight into tmp_code/.
    const std::string folder = programFolder_ + "tmp_code/" + printJobId + (printJobId.empty() ? "" : "/");
    QDir().mkpath(toUtf16(folder));
    std::string path = folder + report_functions::Create_ID("") + ".bmp";
    // Each picture gets a new name, even for two calls in the same instant.
    while (QFileInfo::exists(toUtf16(path)))
        path = folder + report_functions::Create_ID("") + ".bmp";
    // Uses module size 4, level M and margin 10.
    return outQRCode(code, 4, 1, 10, path) ? path : std::string();
}

bool ReportHost::outQRCode(const std::string& code, uint16_t a, uint16_t b, uint16_t c, const std::string& path)
{
    // Any exception from encoding or saving becomes false, so createQRCode returns an empty path
    // instead of throwing.
    try {
        return qr_code_file::outQRCode(code, a, b, c, path);
    } catch (...) {
        return false;
    }
}

// ---- operations for the print command ------------------------------------

void ReportHost::setReportContext(const std::string& fileId, const std::string& userKey,
                                  const std::string& templateFolder)
{
    report_.context() = {toUtf16(fileId), toUtf16(userKey), toUtf16(templateFolder)};
}

bool ReportHost::loadTemplate(const std::string& path)
{
    // A missing file measures 0 bytes, passes this check and is left to loadFromFile.
    refuseLargerThanAllowed("template", QFileInfo(toUtf16(path)).size());
    return report_.loadFromFile(toUtf16(path));
}
void ReportHost::setPrinterName(const std::string& name) { report_.setPrinterName(toUtf16(name)); }

void ReportHost::useDefaultPrinterUnlessNamed()
{
    if (!report_.printerName().isEmpty())
        return;
    const std::string destination = spooler::DefaultDestination();
    if (destination.empty())
        throw report::ReportError(QStringLiteral("no printer is installed"));
    // The destination name is read as UTF-8, not through the code page as the other names are.
    report_.setPrinterName(QString::fromStdString(destination));
}

void ReportHost::savePreparedReport(const std::string& path) { report_.savePreparedReport(toUtf16(path)); }

QStringList ReportHost::exportJpeg(const std::string& path) { return exportAs(path, report::ExportFormat::Jpeg); }

QStringList ReportHost::exportAs(const std::string& path, report::ExportFormat format)
{
    return report_.exportTo(toUtf16(path), format);
}
