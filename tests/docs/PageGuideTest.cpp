// docs/page-guide.md is the page developer's reference: every command the host
// dispatches has a heading of its own there, and every example in it parses.
// The names come from the dispatch tables themselves, so a command added to the
// host without a word in the guide fails here.

#include "bridge/ConsoleChannel.h"
#include "bridge/ScriptBridge.h"
#include "commands/terminal/HotkeyNames.h"
#include "doubles/RecordingScriptTarget.h"
#include "host/CommandFamilies.h"
#include "HeadingAnchor.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

// Holds the guide's raw text and what one pass of readGuide() extracts from it. Every test reads
// the same instance through guide().
struct Guide {
    struct Example {
        int line = 0;  // where the block's first line of code stands
        std::string code;
    };
    std::string text;
    std::vector<std::string> familyHeadings;                        // "## " headings, in order
    std::set<std::string> commandHeadings;                          // "### " headings
    std::vector<Example> examples;                                  // ```js blocks
    // One pair per "Library form: " line. The first is the anchor of the "## " section the line
    // stands under. The second is the text between "page-library.md#" and the next ")", or empty
    // if either is missing.
    std::vector<std::pair<std::string, std::string>> libraryLinks;  // section anchor, link anchor
};

// Strips blanks, tabs and CRs from both ends, so " js\r" gives "js". A line made only of these
// gives an empty string instead of relying on npos arithmetic.
std::string trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    const size_t last = text.find_last_not_of(" \t\r");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// Walks the guide line by line and tracks whether it is inside a ``` fence. Fenced lines are never
// taken as headings or links, and only fences opened with "js" collect code.
Guide readGuide()
{
    Guide guide;
    guide.text = test_support::readFile(test_support::sourcePath(QStringLiteral("docs/page-guide.md"))).toStdString();

    // inFence follows every fence; inExample is true only inside a fence that opened an example.
    bool inFence = false;
    bool inExample = false;
    std::string currentSection;
    // The 1-based number of the current line.
    int number = 0;
    size_t start = 0;
    // Using <= rather than < means a last line without a trailing newline is still read. A text
    // ending in "\n" yields one extra empty line, which matches nothing.
    while (start <= guide.text.size()) {
        size_t end = guide.text.find('\n', start);
        if (end == std::string::npos)
            end = guide.text.size();
        const std::string line = guide.text.substr(start, end - start);
        // When the final line ends at size(), start becomes size() + 1, which ends the loop.
        start = end + 1;
        ++number;
        // Any line beginning with ``` toggles the fence. The text after a closing fence is
        // ignored.
        if (line.rfind("```", 0) == 0) {
            if (!inFence) {
                // "```js" and "``` js" open an example. A bare "```" or "```json" opens a fence
                // whose lines are skipped.
                inExample = trimmed(line.substr(3)) == "js";
                if (inExample)
                    guide.examples.push_back({number + 1, {}});
            }
            inFence = !inFence;
            continue;
        }
        if (inFence) {
            if (inExample)
                guide.examples.back().code += line + "\n";
            continue;
        }
        if (line.rfind("### ", 0) == 0) {
            // Command headings are kept as a set, so a repeated heading collapses and their order
            // is not kept.
            guide.commandHeadings.insert(trimmed(line.substr(4)));
        } else if (line.rfind("## ", 0) == 0) {
            guide.familyHeadings.push_back(trimmed(line.substr(3)));
            // Each later "Library form:" line is attributed to this section's anchor until the
            // next "## " heading. A line placed before any "## " heading gets an empty section.
            currentSection = headingAnchor(guide.familyHeadings.back());
        } else if (line.rfind("Library form: ", 0) == 0) {
            const std::string target = "(page-library.md#";
            const size_t at = line.find(target);
            // If the target is absent, at is npos, so find(')', npos) is npos as well. The test
            // below catches both cases.
            const size_t close = line.find(')', at);
            // A link that cannot be parsed is still recorded, with an empty anchor, so the section
            // test fails on it instead of passing over it.
            guide.libraryLinks.emplace_back(currentSection,
                                            at == std::string::npos || close == std::string::npos
                                                ? std::string()
                                                : line.substr(at + target.size(), close - at - target.size()));
        }
    }
    return guide;
}

// Parses the guide once, on first use, and shares the result with every test in this binary.
const Guide& guide()
{
    static const Guide read = readGuide();
    return read;
}

// The console channel's table as the host assembles it from the families.
std::vector<std::string> consoleCommandNames()
{
    RecordingScriptTarget target;
    ScriptBridge bridge{target};
    // The console's other constructor arguments are left empty. Only the table that
    // declareConsoleCommands fills is read back.
    ConsoleChannel console{bridge, "", "", {}};
    CommandFamilies::declareConsoleCommands(console);
    return console.commandNames();
}

// Adds one report line for each name without an exact "### name" heading. The heading is compared
// after trimming, so it must be the bare name with nothing else.
std::string missingHeadings(const std::vector<std::string>& names, const char* kind)
{
    std::string missing;
    for (const std::string& name : names)
        if (!guide().commandHeadings.count(name))
            missing += std::string("\n  the ") + kind + " \"" + name + "\" has no \"### " + name + "\" heading";
    return missing;
}

}  // namespace

TEST(PageGuide, HasAHeadingForEveryCommandTheHostDispatches)
{
    // Checked first because an empty text would make every name look missing and hide the real
    // cause.
    ASSERT_FALSE(guide().text.empty()) << "docs/page-guide.md cannot be read (TILL_SOURCE_DIR set?)";
    // The three lists are joined so that a single failure reports every gap at once.
    const std::string missing = missingHeadings(consoleCommandNames(), "console command") +
                                missingHeadings(CommandFamilies::terminalCommandNames(), "JSON command") +
                                missingHeadings(CommandFamilies::terminalRiderKeys(), "JSON rider key");
    EXPECT_TRUE(missing.empty()) << "docs/page-guide.md:" << missing;
}

TEST(PageGuide, NamesEveryKeyTheHotkeyCommandBinds)
{
    std::string missing;
    // A key counts as named if it appears anywhere in the text between backticks, code examples
    // included.
    for (const std::string& name : hotkeys::allNames())
        if (guide().text.find("`" + name + "`") == std::string::npos)
            missing += " " + name;
    EXPECT_TRUE(missing.empty()) << "docs/page-guide.md does not name the hotkeys" << missing;
}

// The library guide uses the same sections, and each section links to its twin.
TEST(PageGuide, KeepsTheFamilySectionsTheLibraryGuideLinksTo)
{
    const std::vector<std::string> sections = {"How the page talks to the host",
                                               "Encoding rules",
                                               "Terminal commands",
                                               "Window and system",
                                               "Processes",
                                               "Registry",
                                               "Files",
                                               "Embedded programs and window messages",
                                               "Hotkeys and the input panel",
                                               "Printing",
                                               "Report designer and template market",
                                               "Databases",
                                               "MQTT",
                                               "Price display, scale and cash drawer",
                                               "Downloads and the relay",
                                               "Events the host calls",
                                               "Differences from the Windows host"};
    // Only the listed headings are kept, so other "## " headings may appear anywhere. The listed
    // headings must each appear exactly once and in this order.
    std::vector<std::string> found;
    for (const std::string& heading : guide().familyHeadings)
        if (std::find(sections.begin(), sections.end(), heading) != sections.end())
            found.push_back(heading);
    EXPECT_EQ(found, sections) << "docs/page-guide.md: the family sections are missing or out of order";

    // Each "Library form:" link must use its own section's anchor. A link written under "## Files"
    // must point to the anchor of "Files".
    for (const auto& [section, link] : guide().libraryLinks)
        EXPECT_EQ(link, section) << "docs/page-guide.md: the library link of section #" << section << " points to #"
                                 << link;
}

// node parses each example as a classic page script (vm.Script, what
// `node --check` does), all in one run; a failure names the block's first line.
TEST(PageGuide, EveryJavaScriptExampleParses)
{
    // findExecutable searches PATH. An empty result means node is absent, and the test then fails
    // rather than being skipped.
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    ASSERT_FALSE(node.isEmpty()) << "node is not installed (scripts/install-deps installs nodejs)";
    ASSERT_FALSE(guide().examples.empty()) << "docs/page-guide.md has no ```js examples";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // With -e, process.argv.slice(1) holds exactly the file paths appended below. vm.Script
    // compiles each example without running it, so examples that call host functions still pass.
    QStringList arguments = {QStringLiteral("-e"), QStringLiteral(R"(
const fs = require('fs'), vm = require('vm');
let failed = false;
for (const file of process.argv.slice(1)) {
  try { new vm.Script(fs.readFileSync(file, 'utf8'), { filename: file }); }
  catch (e) { failed = true; console.error('the example from line ' + file.match(/line(\d+)\.js$/)[1] + ': ' + e.message); }
}
process.exit(failed ? 1 : 0);)")};
    for (const Guide::Example& example : guide().examples) {
        // The file name carries the example's first line, which the script's /line(\d+)\.js$/
        // reads back for its message. Two examples cannot start on the same line, so names never
        // collide.
        const QString path = folder.filePath(QStringLiteral("line%1.js").arg(example.line));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The bytes are written unchanged, so the UTF-8 text reaches node as it is. `file` closes
        // when it leaves scope at the end of each iteration, before node starts.
        file.write(example.code.data(), static_cast<qint64>(example.code.size()));
        arguments << path;
    }
    QProcess check;
    check.start(node, arguments);
    // One 60000 ms limit covers all examples together, since they are checked in a single node
    // run.
    ASSERT_TRUE(check.waitForFinished(60000)) << "node did not finish";
    // node exits with 1 if any example failed to compile. Its stderr then holds one line per
    // failing example.
    EXPECT_EQ(check.exitCode(), 0) << "docs/page-guide.md: examples that do not parse:\n"
                                   << check.readAllStandardError().toStdString();
}

// The demo page's panels link to their family's section: addPanel(title, html, 'anchor').
TEST(PageGuide, HasTheSectionEveryDemoPanelLinksTo)
{
    std::set<std::string> anchors;
    for (const std::string& heading : guide().familyHeadings)
        anchors.insert(headingAnchor(heading));
    QStringList sources = {QStringLiteral("examples/demo-page/app.js")};
    const QDir features(test_support::sourcePath(QStringLiteral("examples/demo-page/features")));
    // Only the .js files directly inside features are scanned, together with app.js.
    for (const QString& name : features.entryList({QStringLiteral("*.js")}, QDir::Files))
        sources << QStringLiteral("examples/demo-page/features/") + name;
    for (const QString& source : sources) {
        const std::string text = test_support::readFile(test_support::sourcePath(source)).toStdString();
        // Every call in the file is checked. Searching again from at + 1 moves on to the next
        // call.
        for (size_t at = text.find("demo.addPanel("); at != std::string::npos;
             at = text.find("demo.addPanel(", at + 1)) {
            // The html is a template literal, which may nest others: its end is the one a section follows.
            const size_t htmlEnd = text.find("`, '", at);
            // Adding 3 skips the backtick, the comma and the space and lands on the opening quote:
            // for "`, 'files')", open is at the quote before files. An npos value is carried
            // through so the assertion below catches a call without an anchor.
            const size_t open = htmlEnd == std::string::npos ? htmlEnd : htmlEnd + 3;
            const size_t close = open == std::string::npos ? open : text.find('\'', open + 1);
            ASSERT_NE(close, std::string::npos) << source.toStdString() << ": a panel without its guide section";
            // Takes the text strictly between the two quotes, so 'files' gives files.
            const std::string anchor = text.substr(open + 1, close - open - 1);
            EXPECT_TRUE(anchors.count(anchor))
                << source.toStdString() << ": the panel links to #" << anchor << ", which docs/page-guide.md lacks";
        }
    }
}
