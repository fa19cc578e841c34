#include "KDragTrackList.h"

#include <QHeaderView>

#include <utility>

#include "KListModel.h"
#include "KNameSortProxy.h"

KDragTrackList::KDragTrackList(KCtrlFile* document, QWidget* parent)
    : QTableView(parent), m_model(new KTracksModel(document, this)),
      m_proxy(new KNameSortProxy<KListModel>(m_model, 1, this))
{
    m_proxy->setSortCaseSensitivity(Qt::CaseInsensitive);
    m_proxy->setDynamicSortFilter(true);
    m_proxy->setSourceModel(m_model);
    setModel(m_proxy);
    setDragEnabled(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // Every row holds one line in the same fonts: all take the height of the first, so that
    // no row's texts are measured for its height (a project of 10,000 tracks would measure
    // 30,000 texts when it opens).
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setWordWrap(false);
    setShowGrid(false);
    // Column widths and the row height follow every change of the rows, once per burst of
    // changes: fitting them reads rows, so doing it per added track made an import quadratic. A
    // reset refits the columns and the height; rows changed or inserted refit alone, and the
    // columns widen to them.
    connect(m_model, &QAbstractItemModel::layoutChanged, this, &KDragTrackList::scheduleLayout);
    connect(m_model, &QAbstractItemModel::modelReset, this, &KDragTrackList::scheduleLayout);
    connect(m_proxy, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { scheduleRows(first, last); });
    connect(m_proxy, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to) {
                scheduleRows(from.row(), to.row());
            });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &KDragTrackList::selectionChanged_slot);
    modelLayoutChanged();
}

void KDragTrackList::setKFile(KCtrlFile* document)
{
    m_model->setKFile(document);
}

void KDragTrackList::setItemBackground(bool on)
{
    m_model->setItemBackground(on);
    // Every row takes another font: all of them are fitted again.
    scheduleLayout();
}

int KDragTrackList::getEltCount() const
{
    return m_model->rowCount();
}

void KDragTrackList::scheduleLayout()
{
    m_fitAll = true;
    m_changedRows.clear();
    queueLayout();
}

void KDragTrackList::queueLayout()
{
    if (m_layoutQueued)
        return;
    m_layoutQueued = true;
    QMetaObject::invokeMethod(this, &KDragTrackList::fitQueued, Qt::QueuedConnection);
}

void KDragTrackList::scheduleRows(int first, int last)
{
    // Past a few hundred rows one pass over every row costs no more than one per row.
    constexpr int fewRows = 256;
    if (!m_fitAll) {
        if (m_changedRows.size() + (last - first + 1) > fewRows) {
            scheduleLayout();
            return;
        }
        for (int row = first; row <= last; ++row)
            m_changedRows.append(QPersistentModelIndex(m_proxy->index(row, 0)));
    }
    queueLayout();
}

void KDragTrackList::modelLayoutChanged()
{
    m_fitAll = false;
    m_changedRows.clear();
    m_proxy->sort(m_model->columnCount() > 2 ? 1 : 0, Qt::AscendingOrder);
    resizeColumnsToContents();
    if (m_proxy->rowCount() > 0)
        fitRowHeight(0);
}

void KDragTrackList::fitRowHeight(int row)
{
    // The header walks every row when its default height changes: only a new height is set.
    const int height = sizeHintForRow(row);
    if (height > 0 && height != verticalHeader()->defaultSectionSize())
        verticalHeader()->setDefaultSectionSize(height);
}

void KDragTrackList::fitQueued()
{
    m_layoutQueued = false;
    if (m_fitAll)
        modelLayoutChanged();
    else
        fitRows();
}

void KDragTrackList::fitRows()
{
    const QList<QPersistentModelIndex> rows = std::exchange(m_changedRows, {});
    const int columns = m_proxy->columnCount();
    bool heightFitted = false;
    for (const QPersistentModelIndex& index : rows) {
        if (!index.isValid())
            continue;
        // The first rows of an empty list give every row its height.
        if (!std::exchange(heightFitted, true))
            fitRowHeight(index.row());
        for (int column = 0; column < columns; ++column) {
            const int wanted = sizeHintForIndex(m_proxy->index(index.row(), column)).width();
            if (wanted > columnWidth(column))
                setColumnWidth(column, wanted);
        }
    }
}

QStringList KDragTrackList::uniqueNames(const QModelIndexList& indexes) const
{
    QStringList names;
    for (const QModelIndex& index : indexes) {
        const QString name = m_model->modelIndexToQString(m_proxy->mapToSource(index));
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    }
    return names;
}

QStringList KDragTrackList::getSelectedItems() const
{
    return uniqueNames(selectionModel()->selectedIndexes());
}

void KDragTrackList::selectionChanged_slot(const QItemSelection& selected, const QItemSelection&)
{
    emit selectionChanged(uniqueNames(selected.indexes()));
}
