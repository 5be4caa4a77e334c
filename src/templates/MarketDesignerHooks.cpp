/*
 * Adds the template market to the report designer through its hooks. The menu action runs
 * openMarket: the market window installs a template, which is opened, has the market's texts put
 * into its memos, and is saved and uploaded by SaveTemplate. SaveTemplate writes a titled report
 * to its own file, and asks for a safe name inside the template folder when the report is
 * untitled.
 */
#include "templates/MarketDesignerHooks.h"

#include "common/Codec.h"
#include "platform/dialogs/Dialogs.h"
#include "report/Report.h"
#include "report/ReportError.h"
#include "report/designer/ReportDesigner.h"
#include "report/designer/ReportWindows.h"
#include "report/designer/TemplateNameDialog.h"
#include "templates/MarketChoice.h"
#include "templates/TemplateMarketWindow.h"
#include "templates/TemplateUpload.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QStringDecoder>

namespace {

using NameQuestion = std::function<std::optional<QString>(QWidget* designer)>;

std::optional<QString> askWithDialog(QWidget* designer)
{
    const QString name = report::TemplateNameDialog::ask(designer);
    // An empty answer from the dialog counts as cancelled.
    return name.isEmpty() ? std::nullopt : std::optional<QString>(name);
}

// False when the file could not be read; the designer tells why itself.
bool openInDesigner(report::Report& report, QWidget* designer, const QString& file)
{
    // A designer window opens the file itself, so its view follows; without one, the report is
    // loaded directly.
    if (auto* window = qobject_cast<report::ReportDesigner*>(designer))
        return window->openFile(file);
    try {
        return report.loadFromFile(file);
    } catch (const report::ReportError&) {
        return false;
    }
}

void openMarket(report::Report& report, Dialogs& dialogs, const MarketSettings& settings, QWidget* designer,
                const NameQuestion& askName)
{
    const report::ReportContext& context = report.context();
    TemplateMarketWindow market(
        dialogs, {settings.marketPage,
                  settings.signingText,
                  context.templateFolder,
                  report.fileName(),
                  {codec::utf16ToAnsi(context.userKey), codec::utf16ToAnsi(context.fileId), "ReportMachine"}});
    if (!market.run())
        return;
    const QString file = market.file();
    // The market's texts belong in the template it chose, never in the one open before.
    if (!openInDesigner(report, designer, file))
        return;
    ApplyMarketTexts(report, market.result());
    SaveTemplate(report, dialogs, settings, designer, askName);
    // Loads the file again from disk, so the report holds what the file holds, whether or not the
    // save wrote the texts.
    openInDesigner(report, designer, file);
}

// Services answer in UTF-8 or in the code page; whichever the bytes are.
QString answerText(const std::string& bytes)
{
    // Stateless decoding flags any invalid UTF-8 sequence in the whole answer, and then the bytes
    // are read as code page instead. Plain ASCII reads the same either way.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    return utf8.hasError() ? codec::ansiToUtf16(bytes) : text;
}

void refuseName(Dialogs& dialogs)
{
    dialogs.message(QString::fromUtf8("模板名称无效"), QString::fromUtf8("系统提示"), Dialogs::Icon::Information);
}

// A template that cannot be written is told, not uploaded or taken for saved.
bool writeTemplate(report::Report& report, Dialogs& dialogs, const QString& path)
{
    try {
        report.saveToFile(path);
        return true;
    } catch (const report::ReportError& failure) {
        dialogs.message(failure.text, QString::fromUtf8("系统提示"), Dialogs::Icon::Information);
        return false;
    }
}

}  // namespace

void ApplyMarketTexts(report::Report& report, const MarketChoice& choice)
{
    // Indices run from 0 to one less than the number of entries. A missing name or an unknown
    // object skips only that index, so a gap in the numbering does not stop later pairs.
    for (size_t n = 0; n < choice.entries.size(); ++n) {
        const std::string name = choice.value("VCL_" + std::to_string(n));
        report::ReportObject* object = name.empty() ? nullptr : report.findObject(codec::ansiToUtf16(name));
        if (!object)
            continue;
        QString text = codec::ansiToUtf16(choice.value("T_" + std::to_string(n)));
        // CRLF goes first: "a\r\nb" becomes "a\nb", where turning each CR first would give
        // "a\n\nb". An absent T_n leaves the object with empty text.
        text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace('\r', '\n');
        object->text = text;
    }
}

bool SaveTemplate(report::Report& report, Dialogs& dialogs, const MarketSettings& settings, QWidget* designer,
                  const NameQuestion& askName)
{
    const report::ReportContext& context = report.context();
    if (!report.isUntitled()) {
        if (!writeTemplate(report, dialogs, report.fileName()))
            return false;
        // The upload runs only after a successful write. Its answer is shown but does not change
        // the result: the report counts as saved.
        const std::string answer = UploadTemplate(settings.uploadAddress, codec::utf16ToAnsi(context.userKey),
                                                  codec::utf16ToAnsi(context.fileId), report.fileName());
        if (!answer.empty())
            dialogs.message(answerText(answer), QString::fromUtf8("系统提示"), Dialogs::Icon::Information);
        return true;
    }
    // The injected question is used when set; otherwise the name dialog asks.
    const std::optional<QString> name = (askName ? askName : NameQuestion(askWithDialog))(designer);
    if (!name)
        return false;
    if (!IsSafeTemplateName(codec::utf16ToAnsi(*name))) {
        refuseName(dialogs);
        return false;
    }
    // Inside the template folder, where the print command looks for it.
    const QString path = context.templateFolder + "/" + *name + ".rmf";
    if (QFileInfo::exists(path) &&
        !dialogs.askYesNo(*name + QString::fromUtf8(" 已存在,要替换它吗？  "), QString::fromUtf8("请选择")))
        return false;
    // An untitled report is written here but not uploaded.
    return writeTemplate(report, dialogs, path);
}

void InstallMarketHooks(report::ReportWindows& windows, Dialogs& dialogs, MarketSettings settings, NameQuestion askName)
{
    report::DesignerHooks& hooks = windows.designerHooks();
    // dialogs is captured by reference and must outlive the hooks, while settings and askName are
    // copied into each command.
    hooks.extendMenu = [&dialogs, settings, askName](QMenuBar& menuBar, report::Report& target, QWidget* designer) {
        for (QAction* action : menuBar.actions())
            if (action->objectName() == QLatin1String("helpMenu"))
                action->setVisible(false);
        QMenu* market = menuBar.addMenu(QString::fromUtf8("模板市场"));
        market->menuAction()->setObjectName(QStringLiteral("marketMenu"));
        QAction* choose = market->addAction(QString::fromUtf8("选择模板"));
        choose->setObjectName(QStringLiteral("chooseTemplate"));
        // The designer is the connection's context, so the action stops firing once the designer
        // is destroyed. target is captured by reference.
        QObject::connect(choose, &QAction::triggered, designer, [&dialogs, settings, askName, &target, designer] {
            openMarket(target, dialogs, settings, designer, askName);
        });
    };
    hooks.saveTemplate = [&dialogs, settings, askName](report::Report& target, QWidget* designer) {
        return SaveTemplate(target, dialogs, settings, designer, askName);
    };
}
