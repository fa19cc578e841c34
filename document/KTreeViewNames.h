// What both element tree views share: names read from view indexes through the sort proxy,
// expansion by name that does not announce itself again, and the expanded branches kept by name
// across a model reset. GUI thread only.
#ifndef KTREEVIEWNAMES_H
#define KTREEVIEWNAMES_H

#include <QModelIndex>
#include <QString>
#include <QStringList>

#include <vector>

class QTreeView;
class QSortFilterProxyModel;
class KTreeModel;

class KTreeViewNames
{
public:
    // Makes the proxy (a child of the view, case-insensitive, sorted on every change) and keeps
    // the expanded branches across resets of the model; a reset onto another document opens
    // every branch, as a new view does.
    KTreeViewNames(QTreeView* view, KTreeModel* model);

    KTreeModel* model() const { return m_model; }
    QSortFilterProxyModel* proxy() const { return m_proxy; }
    QString name(const QModelIndex& viewIndex) const;
    QStringList names(const QModelIndexList& viewIndexes) const;
    QModelIndex viewIndex(const QString& name) const;
    // Opens or closes the branch on another view's request; false when nothing changed.
    bool setExpanded(const QString& name, bool expanded);
    // True while the view's branches change on request, when nothing is to be announced.
    bool quiet() const { return m_quiet; }
    void expandAll();
    // Opens and closes the branches as the other view shows the same elements, quietly.
    void follow(const KTreeViewNames& other);

private:
    void save();
    void restore();
    void expandInserted(const QModelIndex& parent, int first, int last);
    void expandFilledByMove(const QModelIndex& sourceParent, int moved);

    QTreeView* m_view;
    KTreeModel* m_model;
    QSortFilterProxyModel* m_proxy;
    // An open branch as save() found it: its name and the entry of its parent branch (-1 at
    // the top level). Parents come before their children.
    struct Branch {
        QString name;
        int parent = -1;
    };

    bool m_quiet = false;
    bool m_saved = false;
    std::vector<Branch> m_expanded;
};

#endif
