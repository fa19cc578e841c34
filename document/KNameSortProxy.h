// The sort proxy of the element views that list names: the tree of groups and the track list.
#ifndef KNAMESORTPROXY_H
#define KNAMESORTPROXY_H

#include <QSortFilterProxyModel>

// Sorts the rows by the names the model holds: the same order as comparing their DisplayRole
// texts, without a QVariant, two string copies and a case folding per comparison (the model
// keeps each row's folded name; a project of 10,000 tracks makes some 260,000 comparisons when
// it opens). `Model` gives a row's name, nameAt(index), and its folded name, sortKey(index),
// both kept with the row. Rows of another column than the names', another role and a
// locale-aware order are compared as the proxy compares them.
template <class Model> class KNameSortProxy : public QSortFilterProxyModel
{
public:
    KNameSortProxy(Model* model, int nameColumn, QObject* parent)
        : QSortFilterProxyModel(parent), m_model(model), m_nameColumn(nameColumn)
    {
    }

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override
    {
        if (left.column() != m_nameColumn || right.column() != m_nameColumn
            || sortRole() != Qt::DisplayRole || isSortLocaleAware())
            return QSortFilterProxyModel::lessThan(left, right);
        if (sortCaseSensitivity() == Qt::CaseSensitive)
            return m_model->nameAt(left) < m_model->nameAt(right);
        return m_model->sortKey(left) < m_model->sortKey(right);
    }

private:
    Model* m_model;
    int m_nameColumn;
};

#endif
