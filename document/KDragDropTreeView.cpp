/*
 * Shows the document's elements as a tree, through the sort proxy held by m_names over a
 * KTreeModel, and turns Qt's index-based signals into signals that carry element names. Drops are
 * reported by the model: a drop on the root is passed on, and a finished drop is shown by opening
 * the groups that received it and selecting the dropped rows. Expansion signals are held back
 * while m_names is quiet. In colour mode, a press on the square at the left of a group row emits
 * iconClicked instead of reaching the tree view.
 */
#include "KDragDropTreeView.h"

#include <QMouseEvent>
#include <QSortFilterProxyModel>

#include <algorithm>

#include "KCtrlFile.h"

// m_model is declared before m_names, so m_names is built over the model that was passed in or
// created here; m_doc stays null until setKFile.
KDragDropTreeView::KDragDropTreeView(KCtrlFile* document, QWidget* parent, KTreeModel* model)
    : QTreeView(parent), m_model(model ? model : new KTreeModel(document, this)),
      m_names(this, m_model)
{
    m_names.expandAll();
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDropIndicatorShown(true);
    setAcceptDrops(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(m_model, &KTreeModel::dropOnRoot, this, &KDragDropTreeView::dropOnRoot);
    // Queued: the view shows the drop once the model's own refresh has reached it.
    connect(m_model, &KTreeModel::dropped, this, &KDragDropTreeView::showDropped,
            Qt::QueuedConnection);
    connect(m_model, &QAbstractItemModel::layoutChanged, this,
            &KDragDropTreeView::modelLayoutChanged);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &KDragDropTreeView::selectionChanged_slot);
    connect(this, &QTreeView::expanded, this, &KDragDropTreeView::expanded_slot);
    connect(this, &QTreeView::collapsed, this, &KDragDropTreeView::collapsed_slot);
}

void KDragDropTreeView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                    const QList<int>& roles)
{
    // Colours and check marks changed over many rows at once (a rule of thousands of elements
    // switched on or off) repaint the rows in view, once: the tree view would measure and place
    // every row of the range, in view or not, though these roles change no row's size.
    constexpr int ManyRows = 64;
    // An empty role list means any role may have changed, so it gets the full handling. For
    // example, a foreground change over rows 0 to 100 spans 100 > 64 and only repaints the
    // viewport.
    const bool sizeKept = !roles.isEmpty()
                          && std::all_of(roles.cbegin(), roles.cend(), [](int role) {
                                 return role == Qt::ForegroundRole || role == Qt::CheckStateRole;
                             });
    if (sizeKept && topLeft.isValid() && bottomRight.row() - topLeft.row() > ManyRows) {
        viewport()->update();
        return;
    }
    QTreeView::dataChanged(topLeft, bottomRight, roles);
}

void KDragDropTreeView::setKFile(KCtrlFile* document)
{
    m_doc = document;
    m_model->setKFile(document);
}

void KDragDropTreeView::setColorSelection(bool on)
{
    m_colorSelection = on;
    m_model->setColorSelection(on);
}

QString KDragDropTreeView::getSelectedItem() const
{
    const QModelIndex current = selectionModel()->currentIndex();
    return current.isValid() ? m_names.name(current) : QString();
}

void KDragDropTreeView::collapse(const QString& name)
{
    m_names.setExpanded(name, false);
}

void KDragDropTreeView::expand(const QString& name)
{
    m_names.setExpanded(name, true);
}

void KDragDropTreeView::modelLayoutChanged()
{
    // Each layout change sorts again, so names stay in ascending order after rows move.
    m_names.proxy()->sort(0, Qt::AscendingOrder);
}

void KDragDropTreeView::selectionChanged_slot(const QItemSelection& selected, const QItemSelection&)
{
    emit selectionChanged(m_names.names(selected.indexes()));
}

void KDragDropTreeView::collapsed_slot(const QModelIndex& index)
{
    // Expansions that m_names makes while quiet, such as when following another view, are not
    // announced.
    if (!m_names.quiet())
        emit collapsed(m_names.name(index));
}

void KDragDropTreeView::expanded_slot(const QModelIndex& index)
{
    if (!m_names.quiet())
        emit expanded(m_names.name(index));
}

void KDragDropTreeView::mousePressEvent(QMouseEvent* event)
{
    // While m_doc is null every press goes to the tree view, so colour clicks need setKFile first.
    if (event->button() == Qt::LeftButton && m_colorSelection && m_doc) {
        const QPoint pos = event->position().toPoint();
        const QModelIndex index = indexAt(pos);
        const QRect rect = visualRect(index);
        // The square is as wide as the row is tall. On a 20-pixel row starting at x = 0, a press
        // at x = 15 hits it and a press at x = 25 does not.
        const QRect square(rect.left(), rect.top(), rect.height(), rect.height());
        if (index.isValid() && square.contains(pos) && m_doc->isGroup(m_names.name(index))) {
            emit iconClicked(m_names.name(index), event->globalPosition().toPoint());
            event->accept();
            return;
        }
    }
    QTreeView::mousePressEvent(event);
}

void KDragDropTreeView::showDropped(const QStringList& names)
{
    KCtrlFile* document = m_model->document();
    QItemSelection dropped;
    for (const QString& name : names) {
        // A top-level element has no parent name, so no group is opened for it.
        const QString group = document ? document->getParent(name) : QString();
        if (!group.isEmpty())
            m_names.setExpanded(group, true);
        const QModelIndex row = m_names.proxy()->mapFromSource(m_model->getIndex(name));
        // A name with no row in the proxy is skipped rather than selected.
        if (row.isValid())
            dropped.select(row, row);
    }
    if (dropped.isEmpty())
        return;
    selectionModel()->select(dropped,
                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // NoUpdate moves the current row to the first dropped row without undoing the selection just
    // made.
    selectionModel()->setCurrentIndex(dropped.indexes().first(), QItemSelectionModel::NoUpdate);
    scrollTo(dropped.indexes().first());
}
