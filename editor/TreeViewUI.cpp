/*
 * Shows a tree of unique element names with check boxes and lets the user regroup them by
 * dragging. Every method works on names, not indexes, and an empty name stands for the top level.
 * A drop reads the dragged names from the element MIME data and asks the open project, through
 * moveInProject, to move each one. The tree item moves only when the project agrees, and the names
 * actually moved are reported through itemsMoved.
 */
#include "TreeViewUI.h"

#include "KCtrlFile.h"
#include "KTreeModel.h"
#include "ZazuzoziZadiviDU.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QStandardItemModel>

namespace {
// The model drags the selected names as the editor's element names.
class NameItemModel : public QStandardItemModel
{
public:
    using QStandardItemModel::QStandardItemModel;

    // Only this format is offered, so a drag out of the tree carries element names and nothing
    // else, in the same format the drop handlers accept.
    QStringList mimeTypes() const override { return {KModels::EltsDragDropMimeType}; }
    QMimeData* mimeData(const QModelIndexList& indexes) const override
    {
        // Each cell of a selection yields an index, and a name met twice is written once. For rows
        // a and b the payload is a, the separator, b, encoded as UTF-8.
        QStringList names;
        for (const QModelIndex& index : indexes)
            if (index.isValid() && !names.contains(index.data().toString()))
                names << index.data().toString();
        auto* data = new QMimeData;
        data->setData(KModels::EltsDragDropMimeType, names.join(KModels::EltNameSep).toUtf8());
        return data;
    }
};
} // namespace

TreeViewUI::TreeViewUI(QWidget* parent) : QTreeView(parent), model_(new NameItemModel(this))
{
    setModel(model_);
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    // Names are the lookup key of every method, so in-place renaming is turned off.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

QStandardItem* TreeViewUI::find(const QString& name) const
{
    // An empty name matches nothing, so callers can let empty mean the top level and test for it
    // before calling.
    if (name.isEmpty())
        return nullptr;
    const QList<QStandardItem*> found = model_->findItems(name,
                                                          Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

bool TreeViewUI::addItem(const QString& name, const QString& parent)
{
    QStandardItem* holder = parent.isEmpty() ? model_->invisibleRootItem() : find(parent);
    // An unknown parent gives a null holder and the add is refused. A name that contains() already
    // reports is refused too, which keeps find's first match the only one.
    if (name.isEmpty() || contains(name) || !holder)
        return false;
    auto* entry = new QStandardItem(name);
    entry->setCheckable(true);
    entry->setEditable(false);
    entry->setDropEnabled(true);
    holder->appendRow(entry);
    // Opens the branch the new row went into so it shows at once; for the top level the invalid
    // index expands nothing.
    expand(entry->parent() ? entry->parent()->index() : QModelIndex());
    return true;
}

bool TreeViewUI::moveItem(const QString& name, const QString& parent)
{
    QStandardItem* entry = find(name);
    QStandardItem* holder = parent.isEmpty() ? model_->invisibleRootItem() : find(parent);
    if (!entry || !holder)
        return false;
    // Walks up from the new parent. Meeting the moved item means the parent lies inside its own
    // subtree, so the move is refused: moving A under its child B reaches A from B.
    for (QStandardItem* above = holder; above; above = above->parent())
        if (above == entry)
            return false;
    QStandardItem* former = entry->parent() ? entry->parent() : model_->invisibleRootItem();
    // Already under that parent: reported as done, and the order is left as it is.
    if (former == holder)
        return true;
    // takeRow detaches the item with its children still attached, so the whole subtree moves and
    // lands last under the new parent.
    const QList<QStandardItem*> row = former->takeRow(entry->row());
    holder->appendRow(row);
    return true;
}

bool TreeViewUI::removeItem(const QString& name)
{
    QStandardItem* entry = find(name);
    if (!entry)
        return false;
    QStandardItem* former = entry->parent() ? entry->parent() : model_->invisibleRootItem();
    // removeRow deletes the item together with its whole subtree.
    former->removeRow(entry->row());
    return true;
}

void TreeViewUI::clearItems()
{
    model_->clear();
}

QString TreeViewUI::parentOf(const QString& name) const
{
    const QStandardItem* entry = find(name);
    // A top-level item has no parent item, so it answers an empty name, the same value that means
    // the top level elsewhere. An unknown name also answers empty.
    return entry && entry->parent() ? entry->parent()->text() : QString();
}

QStringList TreeViewUI::childrenOf(const QString& name) const
{
    // An empty name lists the top-level items; an unknown name gives an empty list.
    const QStandardItem* holder = name.isEmpty() ? model_->invisibleRootItem() : find(name);
    QStringList names;
    for (int row = 0; holder && row < holder->rowCount(); ++row)
        names << holder->child(row)->text();
    return names;
}

QStringList TreeViewUI::checkedItems() const
{
    QStringList names;
    // Breadth-first, so each level's checked names come before those of the next level.
    QList<const QStandardItem*> pending{model_->invisibleRootItem()};
    while (!pending.isEmpty()) {
        const QStandardItem* holder = pending.takeFirst();
        for (int row = 0; row < holder->rowCount(); ++row) {
            const QStandardItem* entry = holder->child(row);
            if (entry->checkState() == Qt::Checked)
                names << entry->text();
            pending << entry;
        }
    }
    return names;
}

QString TreeViewUI::dropTarget(const QPoint& position) const
{
    const QModelIndex index = indexAt(position);
    // A drop on blank space gives an empty target, which means the top level.
    return index.isValid() ? index.data().toString() : QString();
}

void TreeViewUI::dragEnterEvent(QDragEnterEvent* event)
{
    // Drags in any other format are ignored, so no drop indicator shows for them.
    if (event->mimeData()->hasFormat(KModels::EltsDragDropMimeType))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TreeViewUI::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasFormat(KModels::EltsDragDropMimeType))
        event->acceptProposedAction();
    else
        event->ignore();
}

bool TreeViewUI::moveInProject(const QString& name, const QString& from, const QString& to)
{
    // With no main window or no open project file, the move concerns the tree alone and is
    // allowed.
    if (!ZazuzoziZadiviDU::hasInstance() || !ZazuzoziZadiviDU::getInstance()->getTovraFile())
        return true;
    ZazuzoziZadiviDU* window = ZazuzoziZadiviDU::getInstance();
    // Moving to the top level takes the element out of its former group, and one already at the
    // top level has nothing to leave. Any other target adds it to that group.
    if (to.isEmpty())
        return from.isEmpty() || window->removeEltFromGroup(name, from);
    return window->addEltInGroup(name, to);
}

void TreeViewUI::dropEvent(QDropEvent* event)
{
    if (!event->mimeData()->hasFormat(KModels::EltsDragDropMimeType)) {
        event->ignore();
        return;
    }
    const QString group = dropTarget(event->position().toPoint());
    QStringList moved;
    for (const QString& name : KModels::namesFromMimeData(event->mimeData())) {
        // Unknown names, a drop on itself or into its own subtree move nothing.
        QStandardItem* entry = find(name);
        // Each name is judged on its own, so one refused name does not stop the others.
        if (!entry || name == group)
            continue;
        bool inside = false;
        // find of an empty group gives null, so a drop on the top level skips this ancestor walk.
        for (QStandardItem* above = find(group); above; above = above->parent())
            inside = inside || above == entry;
        if (inside)
            continue;
        const QString from = parentOf(name);
        // The project is asked before the tree changes, so a refusal leaves both the project and
        // the tree as they were.
        if (from == group || !moveInProject(name, from, group))
            continue;
        moveItem(name, group);
        moved << name;
    }
    // The tree moved the items itself: the view's own move must not remove them again.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    if (!moved.isEmpty())
        emit itemsMoved(moved, group);
}
