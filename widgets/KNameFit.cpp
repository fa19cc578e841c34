/*
 * Keeps a combo box at a width of a given number of characters and copies each item's text into
 * its tooltip role. This covers existing items, rows inserted later and texts changed later; the
 * box's own tooltip follows the current text.
 */
#include "KNameFit.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QWidget>

void KNameFit::fitCombo(QComboBox* combo, int chars)
{
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(chars);
    const auto tipItems = [combo](int first, int last) {
        for (int row = first; row <= last; ++row)
            combo->setItemData(row, combo->itemText(row), Qt::ToolTipRole);
    };
    // With no items this calls tipItems(0, -1), and the loop does not run.
    tipItems(0, combo->count() - 1);
    QObject::connect(
        combo->model(), &QAbstractItemModel::rowsInserted, combo,
        [tipItems](const QModelIndex&, int first, int last) { tipItems(first, last); });
    // An item's text is set after its row is inserted: tooltips follow text changes too.
    QObject::connect(
        combo->model(), &QAbstractItemModel::dataChanged, combo,
        [combo](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
            // An empty roles list means any role may have changed, so it is handled like a display
            // change.
            if (!roles.isEmpty() && !roles.contains(Qt::DisplayRole))
                return;
            for (int row = from.row(); row <= to.row(); ++row)
                if (combo->itemData(row, Qt::ToolTipRole).toString() != combo->itemText(row))
                    combo->setItemData(row, combo->itemText(row), Qt::ToolTipRole);
        });
    combo->setToolTip(combo->currentText());
    QObject::connect(combo, &QComboBox::currentTextChanged, combo, &QComboBox::setToolTip);
}
