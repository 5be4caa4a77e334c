#pragma once
// The report host: one report object with the data of a print command's body
// (eight user data sets and the "_" variables) and the host's nine user
// functions. The print command creates one per call.
//
// Texts crossing this class are code-page (GBK) std::strings; the engine
// inside works in UTF-16.

#include "report/ExpressionEvaluator.h"
#include "report/Report.h"
#include "reporthost/UserDataSet.h"

#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

// What the print command hands to CreateUserData.
struct UserData {
    std::string alias;
    std::string body;  // code-page JSON text
    std::string kind;  // "JSON"
};

class ReportHost {
public:
    static constexpr int kSlotCount = 8;
    // Bodies and templates past this are refused before they are read whole:
    // a till has no memory to spare for a file of any size someone hands it.
    static constexpr int64_t kDefaultLargestInput = int64_t(64) << 20;

    // Registers the user functions. QR pictures go under programFolder + "tmp_code/".
    explicit ReportHost(std::string programFolder = {});
    ~ReportHost();
    ReportHost(const ReportHost&) = delete;
    ReportHost& operator=(const ReportHost&) = delete;

    report::Report& report() { return report_; }
    const report::Report& report() const { return report_; }
    // Set by the print command right after it creates the host.
    std::string printJobId;

    // Slots are numbered 1 to 8.
    UserDataSet& dataSet(int slot) { return *dataSets_.at(size_t(slot - 1)); }

    // The largest body and template file the host takes, in bytes.
    void setLargestInput(int64_t bytes) { largestInput_ = bytes; }
    int64_t LargestInput() const { return largestInput_; }
    // Throws report::ReportError naming `what` when `bytes` is past LargestInput().
    void refuseLargerThanAllowed(const char* what, int64_t bytes) const;

    // Turns the body into "_" variables and data sets. Throws std::exception
    // when the body is too large, not JSON, or its top level is not an object.
    void createUserData(int slot, const UserData& data);

    // The engine's call for a function it does not know; false leaves value untouched.
    bool callUserFunction(const QString& name, const QStringList& arguments, report::ExpressionEvaluator& evaluator,
                          QString& value);

    // A QR picture of code in this job's folder; its path, or empty when none could be written.
    std::string createQRCode(const std::string& code);
    bool outQRCode(const std::string& code, uint16_t a, uint16_t b, uint16_t c, const std::string& path);

    // Operations for the print command (paths are code-page texts).
    void setReportContext(const std::string& fileId, const std::string& userKey, const std::string& templateFolder);
    // Throws report::ReportError for a file past LargestInput() or one the engine cannot read.
    bool loadTemplate(const std::string& path);
    void setPrintDialog(bool on) { report_.setShowPrintDialog(on); }
    void setPrinterName(const std::string& name);
    // Before printing: names the spooler's default destination when no
    // printer is named. Throws report::ReportError when there is none.
    void useDefaultPrinterUnlessNamed();
    void prepareReport() { report_.prepareReport(); }
    void savePreparedReport(const std::string& path);
    // Builds the pages when none are built; returns the picture files written.
    QStringList exportJpeg(const std::string& path);
    QStringList exportAs(const std::string& path, report::ExportFormat format);

private:
    bool filled(int slot) { return dataSet(slot).visible(); }
    void registerFunctions();

    report::Report report_;
    std::string programFolder_;
    int64_t largestInput_ = kDefaultLargestInput;
    std::array<std::unique_ptr<UserDataSet>, kSlotCount> dataSets_;
};
