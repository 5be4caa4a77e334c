// The print command through the real terminal dispatch, with recording boxes
// and main window, real template files, a real HTTP server for template
// updates and the real update window. This program has no print spooler.

#include "bridge/LocalCommandServer.h"
#include "commands/CommandObject.h"
#include "common/Codec.h"
#include "common/ScriptEscape.h"
#include "doubles/RecordingDialogs.h"
#include "doubles/RecordingMainWindow.h"
#include "printing/PrintCommands.h"
#include "report/PreparedReportFile.h"
#include "support/LocalHttpServer.h"
#include "support/PdfTools.h"
#include "support/TerminalDispatchRig.h"
#include "support/TestSupport.h"
#include "templates/FileDigest.h"
#include "templates/MarketText.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <atomic>
#include <gtest/gtest.h>

using Json = nlohmann::ordered_json;

namespace {

// Turns a UTF-8 literal into a QString, so captions and keys written in the source compare equal
// to the text the recording doubles hold.
QString utf(const char* text) { return QString::fromUtf8(text); }

// The example receipt58 template. The HTTP route and storeTemplate's default both serve these
// bytes, so a fetched file and a stored one are identical, and the digest cases rely on that.
QByteArray sampleTemplate()
{
    return test_support::readFile(test_support::examplesTemplatesFolder() + "receipt58.rmf");
}
// The sample body as one string. command() puts it under "body" as text, so the print parses it
// itself rather than receiving a nested object.
std::string sampleBody()
{
    return test_support::readFile(test_support::examplesTemplatesFolder() + "receipt58.sample.json").toStdString();
}

// Each test gets fresh rig members from the base (terminal, target, programDir, settings), a local
// HTTP server, recording dialogs and window, and a PrintCommands that SetUp wires into the
// terminal. run() drives one command and reads the end callback out of the scripts the target
// recorded.
class PrintCommand : public ::testing::Test, protected test_support::TerminalDispatchRig {
protected:
    // Runs once for the whole suite. The path is in the temp folder, and nothing in this suite
    // creates it. The stage "003" tests rely on this to end at "no printer is installed".
    static void SetUpTestSuite()
    {
        // No scheduler at all: printing must fail at its stage, not wait.
        qputenv("CUPS_SERVER", QDir::temp().filePath(QStringLiteral("no-cupsd-here.sock")).toUtf8());
    }

    // Counts GETs of the template route. Tests reset it before a command, so the count means
    // fetches for that case alone.
    std::atomic<int> templateRequests{0};
    // The "/redirect" route answers with whatever URL its "to" parameter holds. The local command
    // server test uses it to bounce an update elsewhere.
    test_support::LocalHttpServer server{[this](httplib::Server& s) {
        s.Get("/receipt58.rmf", [this](const httplib::Request&, httplib::Response& res) {
            ++templateRequests;
            res.set_content(sampleTemplate().toStdString(), "application/octet-stream");
        });
        s.Get("/redirect",
              [](const httplib::Request& req, httplib::Response& res) { res.set_redirect(req.get_param_value("to")); });
    }};
    RecordingDialogs dialogs;
    RecordingMainWindow window;
    // Built on programFolder, so templates live in programDir/Report/<FileID>/<mb_file>.rmf.
    PrintCommands print{dialogs, window, programFolder};
    // Where run() sends its commands: a second print family needs a dispatch of its own.
    TerminalCommands* dispatch = &terminal;

    // Without this, the terminal has no print handlers to hand "打印" to. A second dispatch needs
    // its own fill, as the nested test does.
    void SetUp() override { print.fillHandOffs(terminal.handOffs()); }

    // For "shop1" this gives programDir/Report/shop1/receipt58.rmf, the file that a command with
    // mb_file "receipt58" and FileID "shop1" uses.
    QString templatePath(const char* fileId = "shop1") const
    {
        return programDir.filePath(QStringLiteral("Report/%1/receipt58.rmf").arg(utf(fileId)));
    }
    void storeTemplate(const QByteArray& bytes = sampleTemplate())
    {
        // An ASSERT inside a void helper returns only from the helper, so the calling test goes on
        // after a failed write.
        ASSERT_TRUE(test_support::writeFile(templatePath(), bytes));
    }
    // A command with every required key; `extra` adds or replaces members.
    Json command(const Json& extra = Json::object()) const
    {
        // "[val]" in the callback stands where the stage arrives. run() recognises the result as
        // printed('<stage>').
        Json c = {{"cmd", "打印"},   {"mb_file", "receipt58"}, {"FileID", "shop1"},
                  {"UserKEY", "K1"}, {"body", sampleBody()},   {"事件_打印结束", "printed('[val]')"}};
        // With ordered_json, a key already present keeps its place and a new key goes to the end.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            c[it.key()] = it.value();
        return c;
    }
    // Runs the command; returns what the end callback received, or "<no callback>".
    QString run(const Json& c)
    {
        // Cleared first, so a callback left from an earlier run is not mistaken for this one.
        target.scripts.clear();
        // Goes through dispatch rather than terminal, so a test can send to a second dispatch.
        dispatch->executeTerminalCommand(c);
        // The first matching script wins. mid(9, size - 11) drops the 9-character "printed('" and
        // the 2-character "')": "printed('005')" has 14 characters and gives "005".
        for (const QString& script : target.scripts)
            if (script.startsWith(QStringLiteral("printed('")))
                return script.mid(9, script.size() - 11);
        return QStringLiteral("<no callback>");
    }
    // One "caption|text" entry per box, in the order shown, so a whole sequence compares in one
    // QStringList.
    QStringList boxes() const
    {
        QStringList shown;
        for (const auto& m : dialogs.messages)
            shown << m.caption + "|" + m.text;
        return shown;
    }
    // The base is joined directly to the file name, so it carries its own trailing slash.
    QString address() const { return QString::fromStdString(server.base()) + "receipt58.rmf"; }
};

}  // namespace

// Keys are checked in the order mb_file, body, UserKEY, FileID, and an empty FileID counts as
// missing. Each case ends at "000" with one box. The window stays untouched and no Report folder
// appears, so the checks come before any file work.
TEST_F(PrintCommand, EndsAtTheFirstMissingKeyWithItsBox)
{
    const struct {
        Json command;
        QString box;
    } cases[] = {
        {{{"事件_打印结束", "printed('[val]')"}}, utf("系统提示|mb_file 未指定")},
        {{{"mb_file", "r"}, {"事件_打印结束", "printed('[val]')"}}, utf("系统提示|body 未指定")},
        {{{"mb_file", "r"}, {"body", "{}"}, {"事件_打印结束", "printed('[val]')"}}, utf("系统提示|UserKEY 未指定")},
        {{{"mb_file", "r"}, {"body", "{}"}, {"UserKEY", "K"}, {"FileID", ""}, {"事件_打印结束", "printed('[val]')"}},
         utf("系统提示|FileID 未指定")},
    };
    for (const auto& c : cases) {
        dialogs.messages.clear();
        Json object = c.command;
        // Added here so the cases list only the keys under test.
        object["cmd"] = "打印";
        EXPECT_EQ(run(object), "000") << c.box.toStdString();
        EXPECT_EQ(boxes(), QStringList{c.box});
    }
    EXPECT_TRUE(window.calls.empty()) << "the main window is left alone";
    EXPECT_FALSE(QDir(programDir.filePath("Report")).exists());
}

TEST_F(PrintCommand, DebuggingShowsTheBodyBeforeAnyCheck)
{
    EXPECT_EQ(run({{"cmd", "打印"}, {"操作", "调试"}, {"mb_file", "r"}, {"事件_打印结束", "printed('[val]')"}}), "000");
    // The body box comes first, with empty text because no body was sent. The missing body is
    // reported only after it.
    EXPECT_EQ(boxes(), (QStringList{utf("模板内容|"), utf("系统提示|body 未指定")}));
}

TEST_F(PrintCommand, AKeyThatIsNoTextAbandonsTheCommandSilently)
{
    // The channel catches the failed read and runs nothing else of the command.
    target.scripts.clear();
    // A numeric mb_file cannot be read as text. The throw leaves executeTerminalCommand itself,
    // which is why the test calls the terminal directly instead of run().
    EXPECT_THROW(terminal.executeTerminalCommand(command({{"mb_file", 5}})), CommandReadError);
    EXPECT_TRUE(target.scripts.isEmpty()) << "no end callback";
    // The stage never left its starting value, and no box was shown.
    EXPECT_EQ(print.printStage(), "000");
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(PrintCommand, AMissingTemplateThatCannotBeFetchedEndsAtStageOne)
{
    // With no update_rmf and no stored template, the download fails and then the no-template box
    // follows, at stage "001".
    EXPECT_EQ(run(command({{"操作", "保存"}})), "001");
    EXPECT_EQ(boxes(), (QStringList{utf("系统提示|下载失败,请检查网络是否异常！"),
                                    utf("系统提示|对不起，您的系统没有可用的模板，请先下载模板！")}));
    EXPECT_TRUE(window.calls.empty());
    // The folder exists even though nothing was fetched.
    EXPECT_TRUE(QDir(programDir.filePath("Report/shop1")).exists()) << "the template folder is made first";
}

TEST_F(PrintCommand, AMissingTemplateIsFetchedWhateverDigestThePageSent)
{
    const QString saved = programDir.filePath("receipt.pdf");
    // An empty digest still fetches when the file is absent. The pages are then saved as a PDF,
    // which holds the shop text of the sample body.
    EXPECT_EQ(run(command({{"操作", "保存"},
                           {"update_rmf", address().toStdString()},
                           {"update_rmf_md5", ""},
                           {"savefile", saved.toStdString()}})),
              "005");
    EXPECT_EQ(templateRequests, 1);
    EXPECT_EQ(test_support::readFile(templatePath()), sampleTemplate());
    EXPECT_TRUE(test_support::pdfText(saved).contains(utf("一号店")));
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(window.calls, std::vector<std::string>{"show"}) << "shown and in front at the end";
}

TEST_F(PrintCommand, TheDigestDecidesWhetherAPresentTemplateIsFetched)
{
    // Changing one field name gives the stored file a digest different from the served one.
    const QByteArray stale = sampleTemplate().replace("[_shop]", "[_order_no]");
    storeTemplate(stale);
    const std::string staleDigest = FileMd5Hex(templatePath());
    const std::string current = FileMd5Hex(test_support::examplesTemplatesFolder() + "receipt58.rmf");
    const struct {
        const char* why;
        std::string digestSent;
        int fetchesOverTwoCommands;
    } cases[] = {
        {"no digest: never fetched", "", 0},
        {"the file's own digest: not fetched", staleDigest, 0},
        {"another digest: fetched once, then it matches", current, 1},
        {"a lower-case digest never matches: fetched every time",
         QString::fromStdString(current).toLower().toStdString(), 2},
    };
    // Each case runs two commands on the same stale file. The count shows whether the first fetch
    // made the second unnecessary.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Restored for every case, because the "another digest" case leaves the current file
        // installed.
        storeTemplate(stale);
        templateRequests = 0;
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(run(command({{"update_rmf", address().toStdString()}, {"update_rmf_md5", c.digestSent}})), "005");
        EXPECT_EQ(templateRequests, c.fetchesOverTwoCommands);
    }
}

TEST_F(PrintCommand, ADownloadedTemplateOfAnotherDigestIsNotInstalledAndThePrintEndsAtStageOne)
{
    const QByteArray stale = sampleTemplate().replace("[_shop]", "[_order_no]");
    const std::string stage = "001:the downloaded template does not match update_rmf_md5 and was not installed";
    // The mismatch must leave things as they were, whether a stale file was present or no file at
    // all.
    for (const bool present : {true, false}) {
        SCOPED_TRACE(present ? "a stale template" : "no template");
        QFile::remove(templatePath());
        if (present)
            storeTemplate(stale);
        dialogs.messages.clear();
        window.calls.clear();
        templateRequests = 0;
        // TextMd5Hex("other") never equals the served file's digest, so the download happens once
        // and is then refused.
        EXPECT_EQ(run(command({{"update_rmf", address().toStdString()}, {"update_rmf_md5", TextMd5Hex("other")}})),
                  QString::fromStdString(stage));
        EXPECT_EQ(templateRequests, 1);
        if (present)
            EXPECT_EQ(test_support::readFile(templatePath()), stale) << "the old file stays";
        else
            EXPECT_FALSE(QFileInfo::exists(templatePath()));
        // mid(4) drops "001:" and leaves the reason. The box shows the full stage, a full-width
        // colon, then the reason again.
        const QString reason = QString::fromStdString(stage).mid(4);
        EXPECT_EQ(boxes(), QStringList{utf("打印失败|") + QString::fromStdString(stage) + utf("：") + reason});
    }
}

TEST_F(PrintCommand, NamesThatWouldLeaveTheTemplateStoreEndAtStageOneAndTouchNothing)
{
    // The program folder one level down, so what climbs out of it lands in this test's own folder.
    const QString outside = programDir.path();
    // Moves the program folder one level down, to till/. From till/Report, "../../outside/deep/er"
    // lands on programDir/outside/deep/er. From till/Report/shop1, "../../../mbclimb" lands on
    // programDir/mbclimb.rmf.
    QDir().mkpath(programDir.filePath("till"));
    PrintCommands nested{dialogs, window, programFolder + "till/"};
    // Built from the rig's own parts, and then swapped in, so run() reaches the nested
    // PrintCommands.
    TerminalCommands nestedDispatch{bridge, state, mainSettings, tempSettings, terminalWindow, programFolder};
    nested.fillHandOffs(nestedDispatch.handOffs());
    dispatch = &nestedDispatch;
    const struct {
        Json extra;
        const char* stage;
        QString wouldWrite;
    } cases[] = {
        {{{"FileID", "../../outside/deep/er"}},
         "001:FileID must be a plain name, without a path",
         outside + "/outside/deep/er/receipt58.rmf"},
        {{{"mb_file", "../../../mbclimb"}},
         "001:mb_file must be a plain name, without a path",
         outside + "/mbclimb.rmf"},
        {{{"mb_file", "a\\b"}}, "001:mb_file must be a plain name, without a path", QString()},
        {{{"FileID", "shop1\x01"}}, "001:FileID must be a plain name, without a path", QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extra.dump());
        dialogs.messages.clear();
        templateRequests = 0;
        Json object = command({{"操作", "保存"}, {"update_rmf", address().toStdString()}});
        // Every value here is a string, so the merge simply replaces the key.
        object.update(c.extra, true);
        EXPECT_EQ(run(object), utf(c.stage));
        // The name is refused before any fetch.
        EXPECT_EQ(templateRequests, 0);
        // The backslash and control-character cases have no path to probe, so only the stage and
        // box are checked for them.
        if (!c.wouldWrite.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(c.wouldWrite));
        }
        const QString reason = utf(c.stage).mid(4);
        EXPECT_EQ(boxes(), QStringList{utf("打印失败|") + utf(c.stage) + utf("：") + reason});
    }
    EXPECT_FALSE(QFileInfo::exists(outside + "/outside"));
    // The refusal comes before the template folder is made.
    EXPECT_FALSE(QDir(programDir.filePath("till/Report")).exists()) << "no folder is made for a refused name";
}

TEST_F(PrintCommand, AnUpdateRedirectedToTheLocalCommandServerNeverReachesIt)
{
    std::vector<std::string> commandsRun;
    // Records every command text the server would execute. An empty list at the end means nothing
    // got through.
    LocalCommandServer local{[&](const std::string& text) { commandsRun.push_back(text); }};
    // Port 0 lets the system pick a free port, which local.port() then reports.
    ASSERT_TRUE(local.start("127.0.0.1", 0));
    const std::string open = R"(cmd_body={"cmd":"打开文件","文件名":"/bin/sh","参数":"-c true"})";
    const std::string location = "http://127.0.0.1:" + std::to_string(local.port()) +
                                 "/?cmd=" + QUrl::toPercentEncoding(QString::fromStdString(open)).toStdString();
    // The location is encoded a second time inside "to", so the redirect route hands back the
    // whole command URL intact.
    const std::string update = server.base() +
                               "redirect?to=" + QUrl::toPercentEncoding(QString::fromStdString(location)).toStdString();
    // Following the redirect to the command server counts as a failed download: stage "001" and
    // the same two boxes.
    EXPECT_EQ(run(command({{"操作", "保存"}, {"update_rmf", update}})), "001");
    EXPECT_TRUE(commandsRun.empty());
    EXPECT_EQ(boxes(), (QStringList{utf("系统提示|下载失败,请检查网络是否异常！"),
                                    utf("系统提示|对不起，您的系统没有可用的模板，请先下载模板！")}));
}

TEST_F(PrintCommand, FailuresInTheProtectedRunNameTheirStageTwice)
{
    storeTemplate();
    // Sets a 1 MB limit, which the reasons quote as 1048576 bytes.
    mainSettings.writeText(ANSI("系统设置"), ANSI("报表大小上限"), "1");  // MB
    // Exactly 1048576 bytes, so the sample plus this padding is over the limit.
    const QByteArray padding(1 << 20, ' ');
    // Chosen with mb_file "big", so the oversized template fails at the template stage "002-1".
    ASSERT_TRUE(test_support::writeFile(programDir.filePath("Report/shop1/big.rmf"), sampleTemplate() + padding));
    const std::string bigBody = sampleBody() + padding.toStdString();
    // Nested far past any stack the till has, were it followed level by level.
    const std::string deepBody = "{\"rows\":" + std::string(120000, '[') + std::string(120000, ']') + "}";
    Json withoutTotal = Json::parse(sampleBody());
    // Dropping "total" makes the money expression fail while the pages are built, at stage "003".
    withoutTotal.erase("total");
    const struct {
        Json extra;
        const char* stage;
        QStringList reasonHolds;
    } cases[] = {
        {{{"body", "not json"}}, "002", {}},
        {{{"body", "[1,2]"}}, "002", {}},
        {{{"body", deepBody}, {"操作", "保存"}}, "002", {"nested deeper than 64 levels"}},
        {{{"body", bigBody}}, "002", {"body is", "more than the 1048576 bytes allowed"}},
        {{{"mb_file", "big"}}, "002-1", {"template is", "more than the 1048576 bytes allowed"}},
        {{{"Copies", "2"}, {"操作", "打印"}}, "003", {}},
        // The reason names the object and the expression to mend.
        {{{"body", withoutTotal.dump()}, {"操作", "保存"}}, "003", {"Memo11", "[MoneyCn(_total)]"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extra.dump().substr(0, 200));
        dialogs.messages.clear();
        window.calls.clear();
        const QString stage = run(command(c.extra));
        ASSERT_TRUE(stage.startsWith(utf(c.stage) + ":")) << stage.toStdString();
        // Skips the stage and its colon, leaving the reason. For "002-1" that is 5 characters plus
        // 1.
        const QString message = stage.mid(int(strlen(c.stage)) + 1);
        EXPECT_FALSE(message.isEmpty());
        for (const QString& part : c.reasonHolds)
            EXPECT_TRUE(message.contains(part)) << message.toStdString();
        // The page gets the stage with its quote characters replaced; the box shows them.
        ASSERT_EQ(boxes().size(), 1);
        // Passes the box text through the same quote removal the page received, so it compares
        // equal to the recorded stage.
        const QString box = codec::ansiToUtf16(
            script_escape::ansiWithoutQuoteCharacters(codec::utf16ToAnsi(boxes()[0])));
        EXPECT_EQ(box, utf("打印失败|") + stage + utf("：") + message);
        // Even on failure, the window is shown once at the end.
        EXPECT_EQ(window.calls, std::vector<std::string>{"show"});
    }
}

TEST_F(PrintCommand, WithoutAnyPrinterPrintingFailsAtItsStageAndTheWindowComesBack)
{
    storeTemplate();
    // Copies is given as a number here. The missing scheduler set up for the suite yields this
    // stage.
    EXPECT_EQ(run(command({{"操作", "打印"}, {"Copies", 2}})), "003:no printer is installed");
    EXPECT_EQ(boxes(), QStringList{utf("打印失败|003:no printer is installed：no printer is installed")});
    EXPECT_EQ(window.calls, std::vector<std::string>{"show"});
}

TEST_F(PrintCommand, ATemplateTheEngineCannotReadFailsAtItsStage)
{
    // Bytes the engine cannot read fail at the template stage "002-1", not at the body stage.
    storeTemplate("this is no template");
    const QString stage = run(command());
    EXPECT_TRUE(stage.startsWith("002-1:")) << stage.toStdString();
}

TEST_F(PrintCommand, SavesOnlyWhatTheActionPrepared)
{
    storeTemplate();
    const QString saved = programDir.filePath("out.rmp");
    // "保存" without a file builds the pages and writes nothing.
    const QStringList before = QDir(programDir.path()).entryList(QDir::Files);
    EXPECT_EQ(run(command({{"操作", "保存"}})), "005");
    // The folder listing is unchanged, so the save without a file wrote nothing.
    EXPECT_EQ(QDir(programDir.path()).entryList(QDir::Files), before);
    // An action the host does not know builds nothing, so the saved report is empty.
    EXPECT_EQ(run(command({{"操作", "重印"}, {"savefile", saved.toStdString()}})), "005");
    ASSERT_TRUE(QFileInfo::exists(saved));
    // The file is written even so, with zero pages.
    EXPECT_TRUE(report::loadPreparedReportFile(saved).pages.empty());
    // "保存" with a file writes the built pages.
    EXPECT_EQ(run(command({{"操作", "保存"}, {"savefile", saved.toStdString()}})), "005");
    EXPECT_FALSE(report::loadPreparedReportFile(saved).pages.empty());
}

TEST_F(PrintCommand, ExportingJpegWritesPictures)
{
    storeTemplate();
    const QString picture = programDir.filePath("receipt.jpg");
    EXPECT_EQ(run(command({{"操作", "导出JPG"}, {"savefile", picture.toStdString()}})), "005");
    // Any .jpg in the folder is accepted, rather than only the savefile name.
    const QStringList written = QDir(programDir.path()).entryList({QStringLiteral("*.jpg")}, QDir::Files);
    ASSERT_FALSE(written.isEmpty());
    const QImage image(programDir.filePath(written.first()));
    EXPECT_FALSE(image.isNull());
    // A 58 mm receipt should come out taller than it is wide.
    EXPECT_GT(image.height(), image.width()) << "a 58 mm receipt is tall and narrow";
}

TEST_F(PrintCommand, PreviewHidesTheMainWindowThenSavesWhatItShowed)
{
    storeTemplate();
    const QString saved = programDir.filePath("previewed.rmp");
    bool previewShown = false;
    // run() blocks in the preview's modal loop. This timer fires from inside that loop, every 50
    // ms, and closes the active modal widget.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* preview = QApplication::activeModalWidget()) {
            previewShown = true;
            preview->close();
        }
    });
    closer.start(50);
    EXPECT_EQ(run(command({{"操作", "预览"}, {"savefile", saved.toStdString()}})), "005");
    EXPECT_TRUE(previewShown);
    // Hidden while the preview runs, then shown when it ends.
    EXPECT_EQ(window.calls, (std::vector<std::string>{"hide", "show"}));
    EXPECT_FALSE(report::loadPreparedReportFile(saved).pages.empty());
}
