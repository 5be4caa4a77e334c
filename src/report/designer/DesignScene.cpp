/*
 * Builds the canvas scene from the editor's template and keeps the two in step in both directions.
 * rebuild recreates every band and object item after each template change. A mouse release
 * compares item geometry with the template and sends any difference to the editor as one change.
 * Selection also flows both ways: scene picks are pushed to the editor, and the editor's selection
 * is shown on the items. The rebuilding_ flag stops each direction from echoing back while items
 * are re-selected or destroyed.
 */
#include "DesignScene.h"

#include "BandItem.h"
#include "ObjectItem.h"
#include "TemplateEditor.h"
#include "report/Report.h"

#include <QFileInfo>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace report {

namespace {
constexpr double kSceneRoomMm = 20;        // grey room around the page
constexpr double kDefaultPixelsPerMm = 4;  // with no canvas showing the scene
}  // namespace

DesignScene::DesignScene(TemplateEditor& editor, QObject* parent) : QGraphicsScene(parent), editor_(editor)
{
    connect(&editor_, &TemplateEditor::templateChanged, this, &DesignScene::rebuild);
    connect(&editor_, &TemplateEditor::selectionChanged, this, &DesignScene::showSelection);
    // The scene's own selection signal feeds the editor; pushSelection ignores it while
    // showSelection sets items.
    connect(this, &QGraphicsScene::selectionChanged, this, &DesignScene::pushSelection);
    rebuild();
}

DesignScene::~DesignScene()
{
    // Items going away unselect themselves: nothing to tell the editor.
    rebuilding_ = true;
    clear();
}

void DesignScene::rebuild()
{
    // Set before clear(), because removing selected items changes the scene selection, and
    // pushSelection must not send that empty selection to the editor.
    rebuilding_ = true;
    clear();
    bands_.clear();
    objects_.clear();
    const Report& report = editor_.report();
    const ReportTemplate& t = report.reportTemplate();
    // The painter gets the report file's folder, or an empty one for an untitled report;
    // ObjectPainter hands this folder to loadPicture for picture sources.
    painter_ = std::make_unique<ObjectPainter>(report.isUntitled() ? QString()
                                                                   : QFileInfo(report.fileName()).absolutePath());

    const PageSetup& page = t.page;
    double y = page.marginTop;
    // Bands stack from the top margin, each after its caption strip. Band i's top is marginTop
    // plus (i+1)·kCaptionMm plus the heights of the bands before it.
    for (size_t i = 0; i < t.bands.size(); ++i) {
        y += BandItem::kCaptionMm;
        auto* band = new BandItem(t.bands[i], int(i), page.contentWidth());
        band->setPos(page.marginLeft, y);
        addItem(band);
        bands_.push_back(band);
        for (size_t j = 0; j < t.bands[i].objects.size(); ++j)
            objects_.push_back(new ObjectItem(t.bands[i].objects[j], ObjectRef{int(i), int(j)}, *painter_, band));
        y += t.bands[i].height;
    }
    // A paged layout is at least one full page tall, while a continuous one is only as tall as its
    // bands plus the bottom margin. Either grows when the bands run past it.
    const double height = std::max(page.continuous ? 0.0 : page.pageHeight(), y + page.marginBottom);
    page_ = QRectF(0, 0, page.pageWidth(), height);
    content_ = QRectF(page.marginLeft, page.marginTop, page.contentWidth(),
                      height - page.marginTop - page.marginBottom);
    setSceneRect(page_.adjusted(-kSceneRoomMm, -kSceneRoomMm, kSceneRoomMm, kSceneRoomMm));
    rebuilding_ = false;
    // clear() dropped every item's selection, so the editor's selection is applied again to the
    // new items.
    showSelection();
    update();
}

QPointF DesignScene::snapped(const QPointF& mm) const
{
    // During a rebuild, positions pass through unchanged, so template coordinates are not pulled
    // onto the grid.
    if (!snapping_ || rebuilding_)
        return mm;
    // Rounds each axis to the nearest grid multiple: with a 1 mm grid, (12.4, 7.6) becomes (12,
    // 8).
    return QPointF(std::round(mm.x() / gridMm_) * gridMm_, std::round(mm.y() / gridMm_) * gridMm_);
}

int DesignScene::bandAt(const QPointF& scenePos) const
{
    for (const BandItem* band : bands_)
        if (band->sceneBoundingRect().contains(scenePos))
            return band->index();
    return -1;
}

QPointF DesignScene::bandOrigin(int band) const
{
    // An index out of range gives (0,0) instead of failing.
    return band >= 0 && band < int(bands_.size()) ? bands_[band]->scenePos() : QPointF();
}

double DesignScene::pixelsPerMm() const
{
    const auto shown = views();
    // Reads the horizontal scale of the first view's transform. DesignView sets that scale to its
    // pixels per mm. When several views show the scene, only the first counts.
    return shown.isEmpty() ? kDefaultPixelsPerMm : shown.first()->transform().m11();
}

double DesignScene::pixelsPerMmOf(const QGraphicsItem& item)
{
    // An item may sit in a plain QGraphicsScene or in none, and then the default 4 px/mm is used.
    auto* design = dynamic_cast<const DesignScene*>(item.scene());
    return design ? design->pixelsPerMm() : kDefaultPixelsPerMm;
}

QPointF DesignScene::snappedFor(const QGraphicsItem& item, const QPointF& mm)
{
    auto* design = dynamic_cast<const DesignScene*>(item.scene());
    return design ? design->snapped(mm) : mm;
}

void DesignScene::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsScene::mouseReleaseEvent(event);
    // Runs after the base class has finished the drag or resize, so the items already hold their
    // final geometry.
    commitGeometry();
}

void DesignScene::commitGeometry()
{
    const ReportTemplate& t = editor_.reportTemplate();
    // Band heights come first. Only the first band whose item height differs from the template is
    // committed, and the method returns, so objects changed in the same release are left
    // uncommitted.
    for (const BandItem* band : bands_)
        if (band->height() != t.bands[band->index()].height) {
            const int index = band->index();
            const double height = band->height();
            editor_.change(tr("改变栏高"),
                           [index, height](ReportTemplate& edited) { edited.bands[index].height = height; });
            return;
        }
    // Every changed object goes into one list and one change, so a drag of several objects is
    // undone in a single step.
    std::vector<std::pair<ObjectRef, QRectF>> moved;
    for (const ObjectItem* item : objects_) {
        const ReportObject& o = t.bands[item->ref().band].objects[item->ref().object];
        const QRectF now = item->geometry();
        if (now != QRectF(o.x, o.y, o.width, o.height))
            moved.emplace_back(item->ref(), now);
    }
    if (moved.empty())
        return;
    // It is called a resize only when exactly one object changed and its size differs; anything
    // else is called a move.
    const bool resized = moved.size() == 1 &&
                         moved[0].second.size() !=
                             QSizeF(t.bands[moved[0].first.band].objects[moved[0].first.object].width,
                                    t.bands[moved[0].first.band].objects[moved[0].first.object].height);
    // The lambda holds its own copy of moved and finds objects by ObjectRef, not through item
    // pointers.
    editor_.change(resized ? tr("改变大小") : tr("移动"), [moved](ReportTemplate& edited) {
        for (const auto& [ref, rect] : moved) {
            ReportObject& o = edited.bands[ref.band].objects[ref.object];
            o.x = rect.x(), o.y = rect.y(), o.width = rect.width(), o.height = rect.height();
        }
    });
}

void DesignScene::pushSelection()
{
    if (rebuilding_)
        return;
    // Keep the order things were picked in: the first stays the reference.
    std::vector<ObjectRef> picked;
    // Editor order first, limited to items still selected. Then come objects newly selected in the
    // scene. For example, with [A, B] picked, adding C and dropping A gives [B, C].
    for (const ObjectRef& ref : editor_.selectedObjects())
        for (const ObjectItem* item : objects_)
            if (item->ref() == ref && item->isSelected())
                picked.push_back(ref);
    // If several band items are selected, the last one in selectedItems wins; -1 means none.
    int band = -1;
    for (QGraphicsItem* item : selectedItems()) {
        if (auto* object = qgraphicsitem_cast<ObjectItem*>(item)) {
            if (std::find(picked.begin(), picked.end(), object->ref()) == picked.end())
                picked.push_back(object->ref());
        } else if (auto* bandItem = qgraphicsitem_cast<BandItem*>(item)) {
            band = bandItem->index();
        }
    }
    editor_.select(picked, band);
}

void DesignScene::showSelection()
{
    // Saved and restored rather than set false afterwards, so a call made while the flag is
    // already set leaves it set.
    const bool wasRebuilding = rebuilding_;
    rebuilding_ = true;
    const auto& picked = editor_.selectedObjects();
    for (ObjectItem* item : objects_)
        item->setSelected(std::find(picked.begin(), picked.end(), item->ref()) != picked.end());
    for (BandItem* band : bands_)
        band->setSelected(picked.empty() && band->index() == editor_.selectedBand());
    rebuilding_ = wasRebuilding;
}

void DesignScene::drawBackground(QPainter* painter, const QRectF& rect)
{
    painter->fillRect(rect, QColor(0x9a, 0xa0, 0xa8));
    painter->fillRect(page_, Qt::white);
    painter->setPen(QPen(QColor(0xc8, 0xc8, 0xd8), 0, Qt::DashLine));
    painter->drawRect(content_);
    // Grid dots when they are at least five pixels apart.
    const double pixelsPerMm = painter->worldTransform().m11();
    if (gridMm_ * pixelsPerMm < 5)
        return;
    const QRectF visible = rect.intersected(content_);
    painter->setPen(QPen(QColor(0xc0, 0xc4, 0xcc), 0));
    // The first dot column at or right of the visible area, counted from the content corner:
    // content left 10, grid 1 and visible left 12.3 give x0 = 10 + ceil(2.3) = 13.
    const double x0 = content_.left() + std::ceil((visible.left() - content_.left()) / gridMm_) * gridMm_;
    const double y0 = content_.top() + std::ceil((visible.top() - content_.top()) / gridMm_) * gridMm_;
    for (double x = x0; x <= visible.right(); x += gridMm_)
        for (double y = y0; y <= visible.bottom(); y += gridMm_)
            painter->drawPoint(QPointF(x, y));
}

}  // namespace report
