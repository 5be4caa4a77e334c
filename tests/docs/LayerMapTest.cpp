// The layer picture of docs/architecture.md is how a newcomer learns which
// layer may include which. Each layer's line there is followed by
// "-> dep, dep," (continued on the next line after a trailing comma) naming
// what its till_layer() DEPENDS names, so the picture is held to the
// CMakeLists.txt files of src/ and cannot drift from them. The picture also
// says which layers are GUI layers, the only ones whose code may use widgets,
// printing to a printer or the browser.

#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using LayerMap = std::map<std::string, std::set<std::string>>;  // layer -> the layers it names
using LayerSet = std::set<std::string>;

void addArrows(std::set<std::string>& deps, const QString& list)
{
    for (const QString& dep : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (!dep.trimmed().isEmpty())
            deps.insert(dep.trimmed().toStdString());
    }
}

// The layers of the build, from every till_layer(<folder> [GUI] DEPENDS ... SOURCES ...)
// call; those marked GUI go to guiLayers too.
LayerMap layersOfTheBuild(LayerSet* guiLayers = nullptr)
{
    static const QRegularExpression call(QStringLiteral(R"(till_layer\(\s*([a-z0-9_/]+)([^)]*)\))"));
    static const QRegularExpression depends(QStringLiteral(R"(\bDEPENDS\b(.*?)(\bSOURCES\b|$))"),
                                            QRegularExpression::DotMatchesEverythingOption);
    // GUI among the options before the lists.
    static const QRegularExpression gui(QStringLiteral(R"(^((?!\bDEPENDS\b|\bSOURCES\b).)*\bGUI\b)"),
                                        QRegularExpression::DotMatchesEverythingOption);
    LayerMap layers;
    QDirIterator lists(test_support::sourcePath(QStringLiteral("src")), {QStringLiteral("CMakeLists.txt")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (lists.hasNext()) {
        const QString text = QString::fromUtf8(test_support::readFile(lists.next()));
        auto calls = call.globalMatch(text);
        while (calls.hasNext()) {
            const QRegularExpressionMatch layer = calls.next();
            std::set<std::string>& deps = layers[layer.captured(1).toStdString()];
            if (guiLayers && gui.match(layer.captured(2)).hasMatch())
                guiLayers->insert(layer.captured(1).toStdString());
            const QRegularExpressionMatch named = depends.match(layer.captured(2));
            if (named.hasMatch())
                addArrows(deps, named.captured(1).simplified().replace(QLatin1Char(' '), QLatin1Char(',')));
        }
    }
    return layers;
}

// The layers of the picture under "## Layers": a line "    <folder>   what it holds"
// starts a layer ("(GUI) what it holds" for a GUI layer, which goes to
// guiLayers too); a following "-> a, b," line (after any "|" of the picture)
// names its arrows, and a trailing comma carries them on to the next line.
LayerMap layersOfThePicture(std::vector<std::string>& namedTwice, LayerSet* guiLayers = nullptr)
{
    static const QRegularExpression layerLine(QStringLiteral(R"(^    ([a-z0-9_]+(?:/[a-z0-9_]+)*)(?:\s{2,}(.*))?$)"));
    static const QRegularExpression picturePrefix(QStringLiteral(R"(^[\s|]*)"));
    const QString text = QString::fromUtf8(
        test_support::readFile(test_support::sourcePath(QStringLiteral("docs/architecture.md"))));
    LayerMap layers;
    bool inSection = false;
    bool continues = false;
    std::string current;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("## ")))
            inSection = line == QLatin1String("## Layers");
        if (!inSection)
            continue;
        const QRegularExpressionMatch layer = layerLine.match(line);
        if (layer.hasMatch()) {
            current = layer.captured(1).toStdString();
            if (layers.count(current))
                namedTwice.push_back(current);
            layers[current];
            if (guiLayers && layer.captured(2).startsWith(QLatin1String("(GUI)")))
                guiLayers->insert(current);
            continues = false;
            continue;
        }
        QString content = line;
        content.remove(picturePrefix);
        const bool arrow = content.startsWith(QLatin1String("->"));
        if (current.empty() || !(arrow || continues))
            continue;
        if (arrow)
            content.remove(0, 2);
        addArrows(layers[current], content);
        continues = content.trimmed().endsWith(QLatin1Char(','));
    }
    return layers;
}

void expectEveryArrowIn(const LayerMap& from, const LayerMap& in, const char* fromName, const char* inName)
{
    for (const auto& [layer, deps] : from) {
        const auto other = in.find(layer);
        if (other == in.end()) {
            ADD_FAILURE() << "layer " << layer << " is in " << fromName << " but not in " << inName;
            continue;
        }
        for (const std::string& dep : deps) {
            if (!other->second.count(dep))
                ADD_FAILURE() << layer << " -> " << dep << " is in " << fromName << " but not in " << inName;
        }
    }
}

TEST(LayerMapTest, PictureNamesEveryLayerAndEachOfItsDependsAndNothingElse)
{
    std::vector<std::string> namedTwice;
    const LayerMap picture = layersOfThePicture(namedTwice);
    const LayerMap build = layersOfTheBuild();
    ASSERT_FALSE(build.empty());
    for (const std::string& layer : namedTwice)
        ADD_FAILURE() << "layer " << layer << " has two lines in docs/architecture.md";
    expectEveryArrowIn(build, picture, "src/**/CMakeLists.txt", "docs/architecture.md");
    expectEveryArrowIn(picture, build, "docs/architecture.md", "src/**/CMakeLists.txt");
}

TEST(LayerMapTest, PictureMarksEveryGuiLayerOfTheBuildAndNoOther)
{
    std::vector<std::string> namedTwice;
    LayerSet pictureGui, buildGui;
    layersOfThePicture(namedTwice, &pictureGui);
    layersOfTheBuild(&buildGui);
    ASSERT_FALSE(buildGui.empty());
    EXPECT_EQ(pictureGui, buildGui);
}

// The Qt headers only a GUI layer may include: those of the widgets, printer
// and browser modules that no module every layer has also holds.
LayerSet guiOnlyQtHeaders(const QDir& qtHeaders)
{
    LayerSet guiHeaders, sharedHeaders;
    for (const char* module : {"QtWidgets", "QtPrintSupport", "QtWebEngineCore", "QtWebEngineWidgets"})
        for (const QString& name : QDir(qtHeaders.filePath(QLatin1String(module))).entryList(QDir::Files))
            guiHeaders.insert(name.toStdString());
    for (const char* module : {"QtCore", "QtGui", "QtNetwork", "QtSerialPort"})
        for (const QString& name : QDir(qtHeaders.filePath(QLatin1String(module))).entryList(QDir::Files))
            sharedHeaders.insert(name.toStdString());
    for (const std::string& name : sharedHeaders)
        guiHeaders.erase(name);
    return guiHeaders;
}

bool isGuiHeader(const QString& included, const LayerSet& guiHeaders)
{
    static const QRegularExpression guiModule(
        QStringLiteral(R"(^(QtWidgets|QtPrintSupport|QtWebEngineCore|QtWebEngineWidgets)(/|$))"));
    return guiModule.match(included).hasMatch() || guiHeaders.count(included.toStdString());
}

// The build keeps the widgets' include folders from a layer that is no GUI
// layer, but the Qt root every layer sees still reaches "QtWidgets/QWidget".
TEST(LayerMapTest, OnlyGuiLayersIncludeWidgetsPrinterOrBrowserHeaders)
{
    static const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s*<([^>]+)>)"),
                                            QRegularExpression::MultilineOption);
    const LayerSet guiHeaders = guiOnlyQtHeaders(QDir(QLibraryInfo::path(QLibraryInfo::HeadersPath)));
    ASSERT_TRUE(guiHeaders.count("QWidget") && guiHeaders.count("QPrinter") && !guiHeaders.count("QImage"));
    LayerSet guiLayers;
    const LayerMap layers = layersOfTheBuild(&guiLayers);
    for (const auto& entry : layers) {
        const std::string& layer = entry.first;
        if (guiLayers.count(layer))
            continue;
        const QDir folder(test_support::sourcePath(QStringLiteral("src/") + QString::fromStdString(layer)));
        for (const QString& file : folder.entryList({QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files)) {
            const QString text = QString::fromUtf8(test_support::readFile(folder.filePath(file)));
            auto includes = include.globalMatch(text);
            while (includes.hasNext()) {
                const QString included = includes.next().captured(1);
                if (isGuiHeader(included, guiHeaders))
                    ADD_FAILURE() << layer << "/" << file.toStdString() << " includes <" << included.toStdString()
                                  << "> but " << layer << " is no GUI layer";
            }
        }
    }
}

}  // namespace
