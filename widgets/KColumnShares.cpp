/*
 * Sets each listed column to the given width divided by its divisor, never narrower than its
 * header's size hint; for example, width 600 with divisors {2, 4} gives 300 and 150.
 */
#include "KColumnShares.h"

#include <QHeaderView>
#include <QTableView>

#include <algorithm>

void KColumnShares::apply(QTableView* table, int width, std::initializer_list<int> divisors)
{
    int column = 0;
    for (int divisor : divisors) {
        table->setColumnWidth(
            column, std::max(width / divisor, table->horizontalHeader()->sectionSizeHint(column)));
        ++column;
    }
}
