// The layer picture of docs/architecture.md is how a newcomer learns which
// layer may include which. Each layer's line there is followed by
// "-> dep, dep," (continued on the next line after a trailing comma) naming
// what its till_layer() DEPENDS names, so the picture is held to the
// CMakeLists.txt files of src/ and cannot drift from them.

#include "support/TestSupport.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using LayerMap = std::map<std::string, std::set<std::string>>;  // layer -> the layers it names

void addArrows(std::set<std::string>& deps, const QString& list)
{
    for (const QString& dep : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (!dep.trimmed().isEmpty())
            deps.insert(dep.trimmed().toStdString());
    }
}

// The layers of the build, from every till_layer(<folder> DEPENDS ... SOURCES ...) call.
LayerMap layersOfTheBuild()
{
    static const QRegularExpression call(QStringLiteral(R"(till_layer\(\s*([a-z0-9_/]+)([^)]*)\))"));
    static const QRegularExpression depends(QStringLiteral(R"(\bDEPENDS\b(.*?)(\bSOURCES\b|$))"),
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
            const QRegularExpressionMatch named = depends.match(layer.captured(2));
            if (named.hasMatch())
                addArrows(deps, named.captured(1).simplified().replace(QLatin1Char(' '), QLatin1Char(',')));
        }
    }
    return layers;
}

// The layers of the picture under "## Layers": a line "    <folder>   what it holds"
// starts a layer; a following "-> a, b," line (after any "|" of the picture)
// names its arrows, and a trailing comma carries them on to the next line.
LayerMap layersOfThePicture(std::vector<std::string>& namedTwice)
{
    static const QRegularExpression layerLine(QStringLiteral(R"(^    ([a-z0-9_]+(?:/[a-z0-9_]+)*)(?:\s{2,}.*)?$)"));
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

}  // namespace
