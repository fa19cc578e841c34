/*
 * Adds check rules between parent and child items to a standard item model, and a delegate that
 * hides check boxes. KItem::setCheckState() sets an item, asks its parent to recompute from its
 * children, and on a full check or uncheck adjusts its direct children. KItemModel installs KItem
 * as its prototype so the items it creates are KItems, can route itemChanged through those rules,
 * and checks a list of items by their text. KItemDelegate draws no check box and moves the text
 * into its place.
 */
#include "KItem.h"

#include <QHash>

KItem::KItem() : QStandardItem()
{
}

KItem::KItem(const QString& text) : QStandardItem(text)
{
}

QStandardItem* KItem::clone() const
{
    // The model clones its prototype for each item it creates, so this keeps those items KItems.
    return new KItem(*this);
}

void KItem::setCheckState(Qt::CheckState state)
{
    // Counted before the new state is set, and over direct children only.
    int checkedChildren = 0;
    for (int row = 0; row < rowCount(); ++row) {
        QStandardItem* item = child(row, 0);
        if (item && item->checkState() == Qt::Checked)
            ++checkedChildren;
    }
    const bool partialRequest = state == Qt::PartiallyChecked;
    // PartiallyChecked is never stored: it means recompute, giving Checked when any direct child
    // is checked and Unchecked otherwise.
    const Qt::CheckState newState = partialRequest
                                        ? (checkedChildren > 0 ? Qt::Checked : Qt::Unchecked)
                                        : state;
    QStandardItem::setCheckState(newState);

    // A parent that disagrees is recomputed from its children, which may climb further; the climb
    // stops at a top-level item or one that already agrees. Example: a Checked parent whose only
    // checked child is unchecked recomputes to Unchecked.
    if (auto* up = dynamic_cast<KItem*>(parent())) {
        if (up->checkState() != newState)
            up->setCheckState(Qt::PartiallyChecked);
    }
    if (partialRequest)
        return;

    // Base calls change the children without re-entering these rules, so grandchildren stay as
    // they are. Unchecking a parent unchecks all its direct children; checking one that has no
    // checked child checks its first child.
    if (checkedChildren > 0 && newState == Qt::Unchecked) {
        for (int row = 0; row < rowCount(); ++row) {
            if (QStandardItem* item = child(row, 0))
                item->QStandardItem::setCheckState(Qt::Unchecked);
        }
    } else if (checkedChildren == 0 && newState == Qt::Checked && rowCount() > 0) {
        if (QStandardItem* first = child(0, 0))
            first->QStandardItem::setCheckState(Qt::Checked);
    }
}

void KItem::uncheckAll()
{
    // Base calls are used so that no parent is recomputed while a whole tree is being cleared.
    QStandardItem::setCheckState(Qt::Unchecked);
    for (int row = 0; row < rowCount(); ++row) {
        if (auto* item = dynamic_cast<KItem*>(child(row, 0)))
            item->uncheckAll();
        else if (QStandardItem* plain = child(row, 0))
            plain->setCheckState(Qt::Unchecked);
    }
}

KItemModel::KItemModel(QObject* parent) : QStandardItemModel(parent), m_constraintsUse(false)
{
    // The model takes ownership of the prototype.
    setItemPrototype(new KItem);
    // The member starts false and is set here; with true, itemChanged stays unconnected.
    setConstraintsUse(true);
}

void KItemModel::setConstraintsUse(const bool& on)
{
    // Disconnecting first keeps at most one connection however often this is called;
    // changeItemData is connected only when on is false.
    disconnect(this, &QStandardItemModel::itemChanged, this, &KItemModel::changeItemData);
    if (!on)
        connect(this, &QStandardItemModel::itemChanged, this, &KItemModel::changeItemData);
    m_constraintsUse = on;
}

void KItemModel::changeItemData(QStandardItem* item)
{
    auto* kitem = dynamic_cast<KItem*>(item);
    if (!kitem)
        return;
    // Re-applies the item's own state so the rules above reach its parent and children after any
    // change the model reports.
    kitem->setCheckState(kitem->checkState());
    emit itemDataChanged(kitem->text(), kitem->checkState() == Qt::Checked);
}

void KItemModel::updateChecked(const QStringList& names)
{
    QStandardItem* root = invisibleRootItem();
    // Every tree is cleared first, so only the listed names end up checked, apart from what the
    // check rules add (a recomputed parent, a checked first child).
    for (int row = 0; row < root->rowCount(); ++row) {
        if (auto* item = dynamic_cast<KItem*>(root->child(row, 0)))
            item->uncheckAll();
    }
    // The first item of each text in depth-first order, as findNode would find it, indexed
    // once instead of searched once per name.
    QHash<QString, KItem*> firstByText;
    indexFirstByText(root, firstByText);
    for (const QString& name : names) {
        // A name with no item is skipped; a repeated name checks the same item again.
        if (KItem* item = firstByText.value(name))
            item->setCheckState(Qt::Checked);
    }
}

void KItemModel::indexFirstByText(QStandardItem* item, QHash<QString, KItem*>& index)
{
    // Pre-order walk: a node is indexed before its children, and contains() keeps the first item
    // found for each text.
    if (auto* kitem = dynamic_cast<KItem*>(item); kitem && !index.contains(kitem->text()))
        index.insert(kitem->text(), kitem);
    for (int row = 0; row < item->rowCount(); ++row) {
        if (QStandardItem* child = item->child(row, 0))
            indexFirstByText(child, index);
    }
}

KItemDelegate::KItemDelegate(QObject* parent) : QItemDelegate(parent)
{
}

// Left empty, so no check box is ever painted.
void KItemDelegate::drawCheck(QPainter*, const QStyleOptionViewItem&, const QRect&,
                              Qt::CheckState) const
{
}

void KItemDelegate::drawDisplay(QPainter* painter, const QStyleOptionViewItem& option,
                                const QRect& rect, const QString& text) const
{
    // The text takes the room of the check box that is not drawn.
    QItemDelegate::drawDisplay(painter, option, rect.adjusted(-20, 0, 0, 0), text);
}
