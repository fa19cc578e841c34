// What the element models show and what they announce, as text a test compares: the rows of an
// element list, and every change a model signals.
#ifndef MODEL_CHANGE_LOG_H
#define MODEL_CHANGE_LOG_H

#include "KListModel.h"

#include <QAbstractItemModel>
#include <QStringList>

// The rows a list shows, one text per row: format, name and place.
inline QStringList listedRows(const KListModel& model)
{
    QStringList shown;
    for (int row = 0; row < model.rowCount(); ++row)
        shown << model.index(row, 0).data().toString() + " " + model.index(row, 1).data().toString()
                     + " " + model.index(row, 2).data().toString();
    return shown;
}

namespace modelchanges {
// The texts of rows first to last of a list's names column, joined by commas.
inline QString names(const QAbstractItemModel* model, int first, int last)
{
    QStringList shown;
    for (int row = first; row <= last; ++row)
        shown << model->index(row, 1).data().toString();
    return shown.join(",");
}

inline void record(QAbstractItemModel* model, QStringList* log, bool named)
{
    QObject::connect(model, &QAbstractItemModel::rowsInserted, model,
                     [=](const QModelIndex&, int first, int last) {
                         *log << (named ? "+" + names(model, first, last)
                                        : QString("+%1-%2").arg(first).arg(last));
                     });
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, model,
                     [log](const QModelIndex&, int first, int last) {
                         *log << QString("-%1-%2").arg(first).arg(last);
                     });
    QObject::connect(model, &QAbstractItemModel::rowsMoved, model, [log] { *log << "move"; });
    QObject::connect(model, &QAbstractItemModel::modelReset, model, [log] { *log << "reset"; });
    QObject::connect(model, &QAbstractItemModel::layoutChanged, model, [log] { *log << "layout"; });
    QObject::connect(model, &QAbstractItemModel::dataChanged, model,
                     [=](const QModelIndex& from, const QModelIndex& to) {
                         *log << (named ? "data " + names(model, from.row(), to.row())
                                        : QString("data"));
                     });
}
} // namespace modelchanges

// Logs every change the model announces, as "+first-last", "-first-last", "move", "reset",
// "layout" or "data".
inline void recordModelChanges(QAbstractItemModel* model, QStringList* log)
{
    modelchanges::record(model, log, false);
}

// Logs a list's changes as recordModelChanges does, but for an insertion "+" and for a data
// change "data " followed by the names of the rows it covers, read once it is made.
inline void recordNamedModelChanges(QAbstractItemModel* model, QStringList* log)
{
    modelchanges::record(model, log, true);
}

#endif
