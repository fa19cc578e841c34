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

// Logs every change the model announces, as "+first-last", "-first-last", "move", "reset",
// "layout" or "data".
inline void recordModelChanges(QAbstractItemModel* model, QStringList* log)
{
    QObject::connect(model, &QAbstractItemModel::rowsInserted, model,
                     [log](const QModelIndex&, int first, int last) {
                         *log << QString("+%1-%2").arg(first).arg(last);
                     });
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, model,
                     [log](const QModelIndex&, int first, int last) {
                         *log << QString("-%1-%2").arg(first).arg(last);
                     });
    QObject::connect(model, &QAbstractItemModel::rowsMoved, model, [log] { *log << "move"; });
    QObject::connect(model, &QAbstractItemModel::modelReset, model, [log] { *log << "reset"; });
    QObject::connect(model, &QAbstractItemModel::layoutChanged, model, [log] { *log << "layout"; });
    QObject::connect(model, &QAbstractItemModel::dataChanged, model, [log] { *log << "data"; });
}

#endif
