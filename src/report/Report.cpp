/*
 * Holds one template, its file name, the data sets and the last built pages, and passes each host
 * command to the template, page-builder, prepared-file or export functions. Loading or starting a
 * template drops the built pages. prepareReport rebuilds them, looking data sets up through this
 * object, and the save, load and export calls then work on those pages.
 */
#include "report/Report.h"

#include "report/PageBuilder.h"
#include "report/PreparedReportFile.h"
#include "report/ReportDataSet.h"
#include "report/ReportError.h"
#include "report/ReportVariables.h"
#include "report/TemplateFile.h"

#include <QFileInfo>
#include <algorithm>

namespace report {

Report::Report() = default;
Report::~Report() = default;

bool Report::loadFromFile(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return false;
    // If loading throws, the assignment never happens, so the template, file name and pages stay
    // as they were.
    template_ = loadTemplateFile(path);
    fileName_ = path;
    prepared_ = PreparedReport();
    return true;
}

void Report::saveToFile(const QString& path)
{
    saveTemplateFile(template_, path);
    fileName_ = path;
}

void Report::newTemplate()
{
    template_ = ReportTemplate();
    fileName_.clear();
    prepared_ = PreparedReport();
}

void Report::addDataSet(ReportDataSet* dataSet)
{
    // Pointers are stored, not owned; adding the same one twice keeps one entry.
    if (std::find(dataSets_.begin(), dataSets_.end(), dataSet) == dataSets_.end())
        dataSets_.push_back(dataSet);
}

void Report::removeDataSet(ReportDataSet* dataSet)
{
    dataSets_.erase(std::remove(dataSets_.begin(), dataSets_.end(), dataSet), dataSets_.end());
}

ReportDataSet* Report::findDataSet(const QString& alias) const
{
    if (alias.isEmpty())
        return nullptr;
    // The first visible data set whose alias matches wins; a hidden set with that alias is
    // skipped.
    for (ReportDataSet* ds : dataSets_)
        if (ds->visible() && ds->alias() == alias)
            return ds;
    return nullptr;
}

ExpressionEnvironment Report::expressionEnvironment() const
{
    ExpressionEnvironment env;
    // The lambda holds this, so the environment must not outlive the Report.
    env.findDataSet = [this](const QString& alias) { return findDataSet(alias); };
    env.variables = &ReportVariables::global();
    env.userFunction = handler_;
    env.now = QDateTime::currentDateTime();
    return env;
}

void Report::prepareReport()
{
    const QString folder = fileName_.isEmpty() ? QString() : QFileInfo(fileName_).absolutePath();
    PageBuilder builder(template_, expressionEnvironment(), folder);
    prepared_ = builder.build();
}

void Report::savePreparedReport(const QString& path) const
{
    if (QFileInfo(path).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0)
        exportPdf(prepared_, path, QFileInfo(fileName_).completeBaseName());
    else
        savePreparedReportFile(prepared_, path);
}

void Report::loadPreparedReport(const QString& path) { prepared_ = loadPreparedReportFile(path); }

QStringList Report::exportTo(const QString& path, ExportFormat format)
{
    // Pages already built are exported as they are, even if the template changed since.
    if (prepared_.empty())
        prepareReport();
    return exportReport(prepared_, path, format);
}

}  // namespace report
