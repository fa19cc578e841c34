#include "KTreeViewNames.h"

#include <QTreeView>

#include "KNameSortProxy.h"
#include "KTreeModel.h"

KTreeViewNames::KTreeViewNames(QTreeView* view, KTreeModel* model)
    : m_view(view), m_model(model), m_proxy(new KNameSortProxy<KTreeModel>(model, 0, view))
{
    m_proxy->setSortCaseSensitivity(Qt::CaseInsensitive);
    m_proxy->setDynamicSortFilter(true);
    m_proxy->setSourceModel(model);
    m_proxy->sort(0, Qt::AscendingOrder);
    view->setModel(m_proxy);
    QObject::connect(m_proxy, &QAbstractItemModel::modelAboutToBeReset, view, [this] { save(); });
    QObject::connect(m_proxy, &QAbstractItemModel::modelReset, view, [this] { restore(); });
    QObject::connect(m_proxy, &QAbstractItemModel::rowsInserted, view,
                     [this](const QModelIndex& parent, int first, int last) {
                         expandInserted(parent, first, last);
                     });
    // The proxy has taken the move in before this runs: it was connected first.
    QObject::connect(model, &QAbstractItemModel::rowsMoved, view,
                     [this](const QModelIndex&, int first, int last, const QModelIndex& into, int) {
                         expandFilledByMove(into, last - first + 1);
                     });
}

// A group whose first members were moved into it (a group made of existing groups) opens, as one
// filled with new rows does; the moved branches stay as they were shown.
void KTreeViewNames::expandFilledByMove(const QModelIndex& sourceParent, int moved)
{
    if (!sourceParent.isValid() || m_model->rowCount(sourceParent) != moved)
        return;
    const QModelIndex parent = m_proxy->mapFromSource(sourceParent);
    if (!parent.isValid())
        return;
    m_quiet = true;
    m_view->setExpanded(parent, true);
    m_quiet = false;
}

// A branch that an edit brings in (a new group, a group moved under another, a group given its
// first members) opens with every branch inside it, as a view built afresh shows it; nothing is
// announced.
void KTreeViewNames::expandInserted(const QModelIndex& parent, int first, int last)
{
    m_quiet = true;
    // A branch whose first members these are (a group just made, then filled) opens too.
    if (parent.isValid() && m_proxy->rowCount(parent) == last - first + 1)
        m_view->setExpanded(parent, true);
    QModelIndexList work;
    for (int row = first; row <= last; ++row)
        work.append(m_proxy->index(row, 0, parent));
    while (!work.isEmpty()) {
        const QModelIndex index = work.takeLast();
        const int rows = m_proxy->rowCount(index);
        if (rows == 0)
            continue;
        m_view->setExpanded(index, true);
        for (int row = 0; row < rows; ++row)
            work.append(m_proxy->index(row, 0, index));
    }
    m_quiet = false;
}

QString KTreeViewNames::name(const QModelIndex& viewIndex) const
{
    return m_model->getItem(m_proxy->mapToSource(viewIndex));
}

QStringList KTreeViewNames::names(const QModelIndexList& viewIndexes) const
{
    QStringList result;
    for (const QModelIndex& index : viewIndexes)
        result.append(name(index));
    return result;
}

QModelIndex KTreeViewNames::viewIndex(const QString& name) const
{
    return m_proxy->mapFromSource(m_model->getIndex(name));
}

bool KTreeViewNames::setExpanded(const QString& name, bool expanded)
{
    const QModelIndex index = viewIndex(name);
    if (!index.isValid() || m_view->isExpanded(index) == expanded)
        return false;
    m_quiet = true;
    m_view->setExpanded(index, expanded);
    m_quiet = false;
    return true;
}

void KTreeViewNames::expandAll()
{
    // Nothing is announced: the view's own signal, sent once per row, would reach only the
    // views' slots, which stay silent while quiet.
    m_quiet = true;
    const bool blocked = m_view->blockSignals(true);
    m_view->expandAll();
    m_view->blockSignals(blocked);
    m_quiet = false;
}

void KTreeViewNames::follow(const KTreeViewNames& other)
{
    QList<QModelIndex> work{QModelIndex()};
    while (!work.isEmpty()) {
        const QModelIndex parent = work.takeLast();
        const int rows = m_proxy->rowCount(parent);
        for (int row = 0; row < rows; ++row) {
            const QModelIndex child = m_proxy->index(row, 0, parent);
            if (!m_proxy->hasChildren(child))
                continue;
            const QString childName = name(child);
            const QModelIndex there = other.viewIndex(childName);
            if (there.isValid())
                setExpanded(childName, other.m_view->isExpanded(there));
            work.append(child);
        }
    }
}

// Each walk step keeps the view index of an open branch and its entry in m_expanded, so that a
// tree of n rows costs n lookups rather than one walk to the top per row.
void KTreeViewNames::save()
{
    if (m_model->replacingDocument()) {
        // Another project's rows follow: none of these branches is theirs.
        m_expanded.clear();
        m_saved = false;
        return;
    }
    if (m_proxy->rowCount() == 0)
        return; // an unloaded model: keep what the last loaded one showed
    m_expanded.clear();
    m_saved = true;
    std::vector<std::pair<QModelIndex, int>> work{{QModelIndex(), -1}};
    while (!work.empty()) {
        const auto [parent, entry] = work.back();
        work.pop_back();
        const int rows = m_proxy->rowCount(parent);
        for (int row = 0; row < rows; ++row) {
            const QModelIndex child = m_proxy->index(row, 0, parent);
            if (m_view->isExpanded(child)) {
                m_expanded.push_back(Branch{name(child), entry});
                work.emplace_back(child, int(m_expanded.size()) - 1);
            }
        }
    }
}

// Looks each saved branch up by name under its parent's rows, parents first: the cost is that
// of the branches kept, whatever the number of rows.
void KTreeViewNames::restore()
{
    if (m_proxy->rowCount() == 0)
        return;
    if (!m_saved) {
        expandAll();
        return;
    }
    m_quiet = true;
    // The source rows opened for each saved branch; a branch whose parent opened nothing is
    // not shown open either.
    std::vector<QModelIndexList> opened(m_expanded.size());
    for (size_t i = 0; i < m_expanded.size(); ++i) {
        const Branch& branch = m_expanded[i];
        const QModelIndexList parents = branch.parent < 0 ? QModelIndexList{QModelIndex()}
                                                          : opened[size_t(branch.parent)];
        for (const QModelIndex& parent : parents) {
            for (const QModelIndex& row : m_model->childIndexes(parent, branch.name)) {
                m_view->setExpanded(m_proxy->mapFromSource(row), true);
                opened[i].append(row);
            }
        }
    }
    m_quiet = false;
}
