/*
 * Presents the document's element tree through a sorting proxy held by m_names. The model draws
 * the check boxes, but only the view switches them. A left press inside a row (or up to 20 pixels
 * past it), or Space or Select with no modifier but the keypad flag, maps the row to the source
 * model and flips its check state there. Expansion changes leave the view as element names.
 */
#include "KCheckableTreeView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>

#include "KCtrlFile.h"

namespace {

// Draws the check boxes but never switches them: the view's press and its Space are the ways to
// switch, so a click cannot run two status changes.
class DisplayOnlyDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Returning false for every event keeps the default delegate from flipping a check state
    // itself, which would add a second toggle to the view's own.
    bool editorEvent(QEvent*, QAbstractItemModel*, const QStyleOptionViewItem&,
                     const QModelIndex&) override
    {
        return false;
    }
};

} // namespace

KCheckableTreeView::KCheckableTreeView(KCtrlFile* document, QWidget* parent)
    : QTreeView(parent), m_model(new KCheckableTreeModel(document, this)), m_doc(document),
      m_names(this, m_model)
{
    setItemDelegate(new DisplayOnlyDelegate(this));
    // Rows are never selected, so a press has no effect but the status switch and the base class's
    // handling.
    setSelectionMode(QAbstractItemView::NoSelection);
    connect(m_model, &QAbstractItemModel::layoutChanged, this,
            &KCheckableTreeView::modelLayoutChanged);
    connect(this, &QTreeView::expanded, this, &KCheckableTreeView::expanded_slot);
    connect(this, &QTreeView::collapsed, this, &KCheckableTreeView::collapsed_slot);
    m_names.expandAll();
    setAnimated(true);
}

void KCheckableTreeView::setKFile(KCtrlFile* document)
{
    m_doc = document;
    m_model->setKFile(document);
}

QRect KCheckableTreeView::getCheckRect(const QModelIndex& index) const
{
    // The depth belongs to the source model, so the proxy index is mapped first; a row at depth 2
    // gets the box spanning x 40 to 60.
    const int depth = m_model->depth(m_names.proxy()->mapToSource(index));
    return QRect(depth * 20, 0, 20, 20);
}

void KCheckableTreeView::collapse(const QString& name)
{
    m_names.setExpanded(name, false);
}

void KCheckableTreeView::expand(const QString& name)
{
    m_names.setExpanded(name, true);
}

void KCheckableTreeView::modelLayoutChanged()
{
    m_names.proxy()->sort(0, Qt::AscendingOrder);
}

void KCheckableTreeView::collapsed_slot(const QModelIndex& index)
{
    // Nothing is emitted while m_names reports quiet, so expansion copied from another view is not
    // announced back.
    if (!m_names.quiet())
        emit collapsed(m_names.name(index));
}

void KCheckableTreeView::expanded_slot(const QModelIndex& index)
{
    if (!m_names.quiet())
        emit expanded(m_names.name(index));
}

void KCheckableTreeView::mousePressEvent(QMouseEvent* event)
{
    // Other buttons are accepted here and never reach QTreeView, so they neither expand, collapse
    // nor switch anything.
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    // The base press runs first, so the current index and the branch arrows behave as in any tree
    // before the toggle.
    QTreeView::mousePressEvent(event);
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    if (!index.isValid())
        return;
    // The row's box and label, and a margin of 20 pixels to their right.
    const QRect rect = visualRect(index);
    if (!rect.contains(pos) && !rect.translated(20, 0).contains(pos))
        return;
    toggle(index);
}

void KCheckableTreeView::keyPressEvent(QKeyEvent* event)
{
    const bool space = event->key() == Qt::Key_Space || event->key() == Qt::Key_Select;
    // A modifier other than the keypad flag, another key, or no current row hands the event to
    // QTreeView unchanged.
    if (!space || (event->modifiers() & ~Qt::KeypadModifier) || !currentIndex().isValid()) {
        QTreeView::keyPressEvent(event);
        return;
    }
    event->accept();
    toggle(currentIndex());
}

void KCheckableTreeView::toggle(const QModelIndex& index)
{
    const QModelIndex source = m_names.proxy()->mapToSource(index);
    // Checked becomes false and any other state, partial included, becomes true; the new value
    // goes to the source model through setData.
    const bool checked = m_model->data(source, Qt::CheckStateRole).toInt() == Qt::Checked;
    m_model->setData(source, !checked, Qt::CheckStateRole);
}
