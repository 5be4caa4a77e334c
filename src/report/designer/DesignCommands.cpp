/*
 * Turns designer actions into template edits, each made through editor_.change() with an undo text
 * and a lambda applied to the template. Indexes for new bands and objects are worked out from the
 * current template before the change and captured by value. The selection is set afterwards
 * through editor_.select(). Copy and paste move objects through the clipboard as a one-band
 * template in the file form, so pasted data is parsed like a template file.
 */
#include "DesignCommands.h"

#include "DesignNames.h"
#include "TemplateEditor.h"
#include "report/ReportError.h"
#include "report/TemplateFile.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <algorithm>

namespace report {

namespace {

// Copied objects travel as a template with one band, in the engine's own file form.
const char* const kObjectsMimeType = "application/x-tillhost-report-objects";

constexpr double kPasteOffsetMm = 2;
// Undo merge keys of arrow-key runs (the inspector's keys are 3 and up).
constexpr int kMoveStep = 1, kResizeStep = 2;

}  // namespace

DesignCommands::DesignCommands(TemplateEditor& editor, QObject* parent) : QObject(parent), editor_(editor) {}

void DesignCommands::addBand(BandKind kind)
{
    QString prefix = bandKindName(kind);
    prefix[0] = prefix[0].toUpper();  // "MasterData1", as the sample templates name bands
    const QString name = editor_.freeBandName(prefix);
    int at = 0;
    {
        const auto& bands = editor_.reportTemplate().bands;
        at = int(bands.size());
        // Inserts before the first band of higher rank, so bands stay in rank order and a new band
        // follows the others of its rank.
        for (size_t i = 0; i < bands.size(); ++i)
            if (DesignNames::bandRank(bands[i].kind) > DesignNames::bandRank(kind)) {
                at = int(i);
                break;
            }
    }
    editor_.change(tr("添加%1").arg(DesignNames::bandCaption(kind)), [=](ReportTemplate& t) {
        Band band;
        band.kind = kind;
        band.name = name;
        band.height = kind == BandKind::ReportTitle ? 20 : 8;
        t.bands.insert(t.bands.begin() + at, band);
    });
    // Selects the band just inserted, by its index, with no objects.
    editor_.select({}, at);
}

ReportObject DesignCommands::newObject(ObjectKind kind, const ReportTemplate& t, int band) const
{
    ReportObject o;
    o.kind = kind;
    o.name = editor_.freeObjectName(DesignNames::objectPrefix(kind));
    const double bandWidth = t.page.contentWidth();
    const double bandHeight = t.bands[band].height;
    // Sizes are clamped to the page's content width. A picture is 20 mm high on a 30 mm band, 8 mm
    // on an 8 mm band, and 5 mm on a 3 mm band, taller than the band itself.
    switch (kind) {
    case ObjectKind::Memo: o.width = std::min(30.0, bandWidth), o.height = 5; break;
    case ObjectKind::Line: o.width = bandWidth, o.height = 0; break;
    case ObjectKind::Rectangle: o.width = std::min(20.0, bandWidth), o.height = std::min(10.0, bandHeight); break;
    case ObjectKind::Picture:
        o.width = std::min(20.0, bandWidth), o.height = std::min(20.0, std::max(5.0, bandHeight));
        break;
    case ObjectKind::Barcode:
        o.width = std::min(40.0, bandWidth), o.height = std::min(12.0, std::max(5.0, bandHeight));
        o.text = QStringLiteral("12345678");
        break;
    default: o.width = std::min(20.0, bandWidth), o.height = 5; break;
    }
    return o;
}

void DesignCommands::insertObject(const QString& text, int band, ReportObject object)
{
    // The index the object will get, read before the change pushes it to the end.
    const int index = int(editor_.reportTemplate().bands[band].objects.size());
    editor_.change(text, [band, object](ReportTemplate& t) { t.bands[band].objects.push_back(object); });
    editor_.select({ObjectRef{band, index}});
}

void DesignCommands::addObject(ObjectKind kind)
{
    // With no bands, a master data band is added first so the object has somewhere to go.
    if (editor_.reportTemplate().bands.empty())
        addBand(BandKind::MasterData);
    const int band = editor_.targetBand();
    insertObject(tr("添加%1").arg(DesignNames::objectCaption(kind)), band,
                 newObject(kind, editor_.reportTemplate(), band));
}

void DesignCommands::addFieldMemo(int band, const QPointF& atMm, const QString& expression)
{
    const ReportTemplate& t = editor_.reportTemplate();
    if (band < 0 || band >= int(t.bands.size()))
        return;
    ReportObject memo = newObject(ObjectKind::Memo, t, band);
    memo.text = expression;
    // Keeps the memo inside the band where it fits: with 54 mm of content and a 30 mm memo, a drop
    // at x 40 lands at 24. The max with 0 keeps clamp's bounds in order when the memo is wider
    // than the band.
    memo.x = std::clamp(atMm.x(), 0.0, std::max(0.0, t.page.contentWidth() - memo.width));
    memo.y = std::clamp(atMm.y(), 0.0, std::max(0.0, t.bands[band].height - memo.height));
    insertObject(tr("添加字段"), band, memo);
}

void DesignCommands::deleteSelection()
{
    std::vector<ObjectRef> refs = editor_.selectedObjects();
    const int band = editor_.selectedBand();
    if (refs.empty() && band < 0)
        return;
    // From the last so earlier indexes stay right.
    std::sort(refs.rbegin(), refs.rend());
    // Cleared before the change so no selection is left naming erased indexes.
    editor_.select({});
    editor_.change(tr("删除"), [refs, band](ReportTemplate& t) {
        for (const ObjectRef& r : refs)
            t.bands[r.band].objects.erase(t.bands[r.band].objects.begin() + r.object);
        // The band is removed only when no objects are selected.
        if (refs.empty())
            t.bands.erase(t.bands.begin() + band);
    });
}

void DesignCommands::copy()
{
    if (editor_.selectedObjects().empty())
        return;
    ReportTemplate clip;
    clip.bands.emplace_back();
    // Objects from several bands all land in the clip's one band.
    for (const ObjectRef& r : editor_.selectedObjects())
        clip.bands.front().objects.push_back(editor_.reportTemplate().bands[r.band].objects[r.object]);
    auto* data = new QMimeData;
    data->setData(QLatin1String(kObjectsMimeType), serializeTemplate(clip));
    QApplication::clipboard()->setMimeData(data);
}

void DesignCommands::paste()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data || !data->hasFormat(QLatin1String(kObjectsMimeType)) || editor_.reportTemplate().bands.empty())
        return;
    std::vector<ReportObject> objects;
    try {
        ReportTemplate clip = parseTemplate(data->data(QLatin1String(kObjectsMimeType)));
        if (!clip.bands.empty())
            objects = clip.bands.front().objects;
    } catch (const ReportError&) {
        return;
    }
    if (objects.empty())
        return;
    const int band = editor_.targetBand();
    const int first = int(editor_.reportTemplate().bands[band].objects.size());
    // Fresh names, one after the other, so pasted memos stay addressable by name.
    ReportTemplate probe = editor_.reportTemplate();
    // Each object is moved 2 mm so it does not cover its original, and takes the lowest free
    // number of its prefix across every band: with Memo1 and Memo2 taken, two pasted memos become
    // Memo3 and Memo4.
    for (ReportObject& o : objects) {
        o.x += kPasteOffsetMm;
        o.y += kPasteOffsetMm;
        for (int n = 1;; ++n) {
            const QString name = DesignNames::objectPrefix(o.kind) + QString::number(n);
            if (!probe.findObject(name)) {
                o.name = name;
                break;
            }
        }
        // Added to the probe so the next object cannot take the same name.
        probe.bands[band].objects.push_back(o);
    }
    editor_.change(tr("粘贴"), [band, objects](ReportTemplate& t) {
        t.bands[band].objects.insert(t.bands[band].objects.end(), objects.begin(), objects.end());
    });
    std::vector<ObjectRef> pasted;
    for (size_t i = 0; i < objects.size(); ++i)
        pasted.push_back(ObjectRef{band, first + int(i)});
    editor_.select(pasted);
}

void DesignCommands::matchFirstSelected(const QString& text,
                                        const std::function<void(ReportObject&, const ReportObject&)>& fit)
{
    const std::vector<ObjectRef> refs = editor_.selectedObjects();
    if (refs.size() < 2)
        return;
    editor_.change(text, [refs, fit](ReportTemplate& t) {
        // A copy, taken before the loop changes the first object along with the rest.
        const ReportObject reference = t.bands[refs.front().band].objects[refs.front().object];
        for (const ObjectRef& r : refs)
            fit(t.bands[r.band].objects[r.object], reference);
    });
}

void DesignCommands::align(Alignment how)
{
    matchFirstSelected(tr("对齐"), [how](ReportObject& o, const ReportObject& reference) {
        switch (how) {
        case Alignment::Left: o.x = reference.x; break;
        // Right edges meet: a reference at x 10 with width 30 and an object 20 wide give x 20, and
        // centring the same pair gives x 15.
        case Alignment::Right: o.x = reference.x + reference.width - o.width; break;
        case Alignment::Top: o.y = reference.y; break;
        case Alignment::Bottom: o.y = reference.y + reference.height - o.height; break;
        case Alignment::HorizontalCentre: o.x = reference.x + (reference.width - o.width) / 2; break;
        case Alignment::VerticalCentre: o.y = reference.y + (reference.height - o.height) / 2; break;
        }
    });
}

void DesignCommands::sameSize(Sizing how)
{
    matchFirstSelected(tr("相同大小"), [how](ReportObject& o, const ReportObject& reference) {
        // Sizing::Width copies only the width, Sizing::Height only the height, and any other value
        // copies both.
        if (how != Sizing::Height)
            o.width = reference.width;
        if (how != Sizing::Width)
            o.height = reference.height;
    });
}

void DesignCommands::nudge(double dxMm, double dyMm, bool resize)
{
    const std::vector<ObjectRef> refs = editor_.selectedObjects();
    if (refs.empty())
        return;
    // A run of presses is one step to undo.
    editor_.change(
        resize ? tr("改变大小") : tr("移动"),
        [refs, dxMm, dyMm, resize](ReportTemplate& t) {
            for (const ObjectRef& r : refs) {
                ReportObject& o = t.bands[r.band].objects[r.object];
                // Resize runs and move runs use different merge keys, kResizeStep and kMoveStep,
                // so they stay separate undo steps.
                if (resize) {
                    // Widths and heights are floored at 0.5 mm, except a line's height, which is
                    // not floored.
                    o.width = std::max(0.5, o.width + dxMm);
                    o.height = o.kind == ObjectKind::Line ? o.height + dyMm : std::max(0.5, o.height + dyMm);
                } else {
                    o.x += dxMm;
                    o.y += dyMm;
                }
            }
        },
        resize ? kResizeStep : kMoveStep);
}

}  // namespace report
