#pragma once
// The report object: one template, the data sets and user functions it reads,
// and the operations the host calls on it — load, prepare, save the prepared
// pages, export. Showing, designing and printing to a printer belong to the
// windows above the engine (report/designer/ReportWindows.h), so a program
// that only renders files needs no widgets.

#include "report/ExpressionEvaluator.h"
#include "report/PreparedReport.h"
#include "report/ReportExporter.h"
#include "report/ReportTemplate.h"

#include <QString>
#include <vector>

namespace report {

class ReportDataSet;

// A host function registered with the engine, listed by the designer.
struct UserFunctionInfo {
    QString name;
    QString category;
    QString description;     // "signature|description"
    QString parameterKinds;  // one letter per parameter: S text, N number
};

// What the print command attaches for the designer's market and save functions.
struct ReportContext {
    QString fileId;
    QString userKey;
    QString templateFolder;
};

class Report {
public:
    Report();
    ~Report();

    // Template. loadFromFile returns false when the file is missing and
    // throws ReportError when it is not a readable template.
    bool loadFromFile(const QString& path);
    void saveToFile(const QString& path);
    void newTemplate();
    ReportTemplate& reportTemplate() { return template_; }
    const ReportTemplate& reportTemplate() const { return template_; }
    void setReportTemplate(ReportTemplate t) { template_ = std::move(t); }
    QString fileName() const { return fileName_; }
    void setFileName(const QString& name) { fileName_ = name; }
    bool isUntitled() const { return fileName_.isEmpty(); }
    ReportObject* findObject(const QString& name) { return template_.findObject(name); }

    // Data: looked up by alias, case-sensitive, among the visible data sets.
    void addDataSet(ReportDataSet* dataSet);
    void removeDataSet(ReportDataSet* dataSet);
    ReportDataSet* findDataSet(const QString& alias) const;
    const std::vector<ReportDataSet*>& dataSets() const { return dataSets_; }

    // User functions.
    void addUserFunction(const UserFunctionInfo& info) { functions_.push_back(info); }
    const std::vector<UserFunctionInfo>& userFunctions() const { return functions_; }
    void setUserFunctionHandler(UserFunctionHandler handler) { handler_ = std::move(handler); }

    ReportContext& context() { return context_; }

    // How the report goes to a printer, read by the windows above the engine.
    void setShowPrintDialog(bool on) { showPrintDialog_ = on; }
    bool showPrintDialog() const { return showPrintDialog_; }
    void setPrinterName(const QString& name) { printerName_ = name; }
    QString printerName() const { return printerName_; }

    // Builds the pages; throws ReportError.
    void prepareReport();
    const PreparedReport& preparedReport() const { return prepared_; }
    void setPreparedReport(PreparedReport pages) { prepared_ = std::move(pages); }

    // Prepared pages: a ".pdf" name writes PDF, any other name the engine's
    // prepared-report file (".rmp"), which the preview opens again.
    void savePreparedReport(const QString& path) const;
    void loadPreparedReport(const QString& path);

    // Builds the pages first when none are built; returns the files written.
    QStringList exportTo(const QString& path, ExportFormat format);

    // Environment used by the page builder (exposed for tests and tools).
    ExpressionEnvironment expressionEnvironment() const;

private:
    ReportTemplate template_;
    QString fileName_;
    std::vector<ReportDataSet*> dataSets_;
    std::vector<UserFunctionInfo> functions_;
    UserFunctionHandler handler_;
    ReportContext context_;
    bool showPrintDialog_ = true;
    QString printerName_;
    PreparedReport prepared_;
};

}  // namespace report
