#pragma once
// The report host TForm_RM: one report object with the data of a print
// command's body (eight user data set slots and the "_" variables) and the
// host's nine user functions. The print command creates one per call.
//
// Texts crossing this class are code-page (GBK) std::strings; the engine
// inside works in UTF-16.

#include "report/ExpressionEvaluator.h"
#include "report/Report.h"
#include "report/ReportDataSet.h"

#include <QStringList>
#include <QVariant>
#include <array>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

class QWidget;

// What the print command hands to Create_userData.
struct Trm_UserData {
    std::string alias;
    std::string body;  // code-page JSON text
    std::string kind;  // "JSON"
};

class TForm_RM;

// One user data set slot as the engine sees it; its events go to the host's handlers.
class TRMUserDataset : public report::ReportDataSet {
public:
    TRMUserDataset(TForm_RM& owner, int slot) : owner_(owner), slot_(slot) {}

    QString alias() const override { return alias_; }
    bool visible() const override { return visible_; }
    void setAlias(const QString& alias) { alias_ = alias; }
    void setVisible(bool on) { visible_ = on; }

    void first() override;
    void next() override;
    void prior() override;
    bool eof() override;
    void fieldsList(QStringList& names) override;
    void fieldValue(const QString& name, QVariant& value) override;
    void fieldDisplayText(const QString& name, QString& text) override;

private:
    TForm_RM& owner_;
    int slot_;
    QString alias_;
    bool visible_ = false;
};

class TForm_RM {
public:
    static constexpr int kSlotCount = 8;

    // Registers the user functions. QR pictures go under programFolder + "tmp_code/".
    explicit TForm_RM(std::string programFolder = {});
    ~TForm_RM();
    TForm_RM(const TForm_RM&) = delete;
    TForm_RM& operator=(const TForm_RM&) = delete;

    report::Report RMReport1;
    // Set by the print command right after it creates the host.
    std::string PrintJobId;

    // Slots are numbered 1 to 8.
    TRMUserDataset& RMUserDataset(int slot) { return *datasets_.at(size_t(slot - 1)); }
    int RowIndex(int slot) const { return slots_.at(size_t(slot - 1)).row; }

    // Turns the body into "_" variables and data sets. Throws std::exception
    // when the body is not JSON or its top level is not an object.
    void Create_userData(int slot, const Trm_UserData& data);

    // The data set events of slot k.
    void RMUserDatasetFirst(int slot);
    void RMUserDatasetNext(int slot);
    void RMUserDatasetPrior(int slot);
    bool RMUserDatasetCheckEOF(int slot);
    void RMUserDatasetGetFieldsList(int slot, QStringList& names);
    void RMUserDatasetGetFieldValue(int slot, const QString& name, QVariant& value);
    void RMUserDatasetGetFieldDisplayText(int slot, const QString& name, QString& text);

    // The engine's call for a function it does not know; false leaves value untouched.
    bool RMReport1UserFunction(const QString& name, const QStringList& arguments, report::ExpressionEvaluator& evaluator,
                               QString& value);

    // The functions behind the nine report functions (code-page texts).
    std::string MoneyCn(const std::string& amount);
    std::string copy_left(const std::string& text, const std::string& count);
    std::string copy_right(const std::string& text, const std::string& count);
    std::string intTOcn(const std::string& text, const std::string& index);
    std::string Create_ID(const std::string& prefix);
    std::string CreateQRCode(const std::string& code);
    std::string DelIntOrZiMu(const std::string& text);
    std::string replacing(const std::string& text, const std::string& searched, const std::string& replacement);
    std::string INI(const std::string& text, const std::string& start, const std::string& end);
    bool OutQRCode(const std::string& code, uint16_t a, uint16_t b, uint16_t c, const std::string& path);

    // Operations for the print command (paths are code-page texts).
    void SetReportContext(const std::string& fileId, const std::string& userKey, const std::string& templateFolder);
    bool LoadTemplate(const std::string& path);
    void SetPrintDialog(bool on) { RMReport1.setShowPrintDialog(on); }
    void SetPrinterName(const std::string& name);
    void ShowReport(QWidget* parent = nullptr) { RMReport1.showReport(parent); }
    void DesignReport(QWidget* parent = nullptr) { RMReport1.designReport(parent); }
    // One complete print job per copy; false when any copy's print dialog was cancelled.
    bool PrintReport(int copies, QWidget* parent = nullptr);
    void PrepareReport() { RMReport1.prepareReport(); }
    void SavePreparedReport(const std::string& path);
    // Builds the pages when none are built; returns the picture files written.
    QStringList ExportJpeg(const std::string& path);
    QStringList Export(const std::string& path, report::ExportFormat format);

private:
    struct Slot {
        int32_t row = 0;
        nlohmann::ordered_json rows = nlohmann::ordered_json::object();
        std::string kind;
    };
    bool filled(int slot) const { return datasets_.at(size_t(slot - 1))->visible(); }
    const nlohmann::ordered_json* currentRow(int slot) const;
    void registerFunctions();

    std::string programFolder_;
    std::array<Slot, kSlotCount> slots_;
    std::array<std::unique_ptr<TRMUserDataset>, kSlotCount> datasets_;
};

// The text a JSON value takes in reports: strings in the code page, numbers in
// general form (12.50 -> "12.5"), true/false as "True"/"False", others empty.
std::string jsonValueText(const nlohmann::ordered_json& value);
