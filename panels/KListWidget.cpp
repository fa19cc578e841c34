/*
 * Shows the list of mixes, sorted by shown text with one selection at a time. A default mix is
 * marked with a suffix and the current mix is shown in bold. Names and the default flag live in
 * item roles, and every lookup goes through getItem, which prefers stored names to shown text. A
 * right-click records the row's name in menuTarget; the chosen menu action then hands that name,
 * once, to a method or signal through takeTarget.
 */
#include "KListWidget.h"

#include "AppServices.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

namespace {
// Each row keeps its mix name and its default flag apart from the text it shows, so that a
// name that happens to end with the marker is never mistaken for the default mix.
const int NameRole = Qt::UserRole;
const int DefaultRole = Qt::UserRole + 1;
} // namespace

KListWidget::KListWidget(QWidget* parent) : QListWidget(parent), marker(tr(" (Tovix par defaut)"))
{
    setSortingEnabled(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void KListWidget::setRow(QListWidgetItem* item, const QString& name, bool isDefault)
{
    item->setData(NameRole, name);
    item->setData(DefaultRole, isDefault);
    item->setText(isDefault ? name + marker : name);
}

bool KListWidget::isDefaultRow(QListWidgetItem* item) const
{
    return item && item->data(DefaultRole).toBool();
}

void KListWidget::setBold(QListWidgetItem* item, bool bold)
{
    QFont font = item->font();
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    item->setFont(font);
}

void KListWidget::addMixes(const QStringList& names)
{
    for (const QString& name : names) {
        auto* item = new QListWidgetItem;
        setRow(item, name, false);
        addItem(item);
    }
}

QString KListWidget::getItemText(QListWidgetItem* item) const
{
    // Reads the stored name, not the shown text, so the default marker never leaks into it; a null
    // item gives an empty string.
    return item ? item->data(NameRole).toString() : QString();
}

void KListWidget::setItemText(QListWidgetItem* item, const QString& name)
{
    if (item)
        setRow(item, name, isDefaultRow(item));
}

QListWidgetItem* KListWidget::getItem(const QString& name) const
{
    // Rows whose stored name matches win. Only when none does are shown texts tried, so the
    // default row can also be found by its text with the marker. Two or more matches at the level
    // used give null rather than a guess.
    QList<QListWidgetItem*> byName;
    QList<QListWidgetItem*> byText;
    for (int row = 0; row < count(); ++row) {
        QListWidgetItem* entry = item(row);
        if (getItemText(entry) == name)
            byName << entry;
        else if (entry->text() == name)
            byText << entry;
    }
    if (!byName.isEmpty())
        return byName.size() == 1 ? byName.first() : nullptr;
    return byText.size() == 1 ? byText.first() : nullptr;
}

QString KListWidget::getDefaultMix() const
{
    QString found;
    int defaults = 0;
    for (int row = 0; row < count(); ++row)
        if (isDefaultRow(item(row))) {
            found = getItemText(item(row));
            ++defaults;
        }
    // Zero or several default rows both give an empty name.
    return defaults == 1 ? found : QString();
}

void KListWidget::removeMix(const QString& name)
{
    QListWidgetItem* entry = getItem(name);
    if (!entry)
        return;
    // A removed mix is no longer the current one: nothing may save into it again.
    if (getItemText(entry) == currentMix)
        currentMix.clear();
    delete takeItem(row(entry));
}

void KListWidget::renameMix(const QString& oldName, const QString& newName)
{
    QListWidgetItem* entry = getItem(oldName);
    if (!entry)
        return;
    const bool wasCurrent = getItemText(entry) == currentMix;
    setItemText(entry, newName);
    if (wasCurrent)
        currentMix = newName;
}

void KListWidget::setAsDefault(const QString& name)
{
    QListWidgetItem* entry = getItem(name);
    if (!entry || isDefaultRow(entry))
        return;
    // Every previous default loses its flag and marker first, so exactly one row carries the flag
    // afterwards.
    for (int row = 0; row < count(); ++row)
        if (isDefaultRow(item(row)))
            setRow(item(row), getItemText(item(row)), false);
    setRow(entry, getItemText(entry), true);
}

void KListWidget::setAsCurrentMix(const QString& name)
{
    // Unbolds the previous current row first, even when the new name is not found.
    if (QListWidgetItem* current = getItem(currentMix))
        setBold(current, false);
    QListWidgetItem* entry = name.isEmpty() ? nullptr : getItem(name);
    // An empty or unknown name, such as a double-click on empty space, emits an empty selection
    // and leaves currentMix as it was.
    if (!entry) {
        emit itemSelected(QString());
        return;
    }
    currentMix = getItemText(entry);
    setBold(entry, true);
    // The highlighted row follows: it is the mix being edited, not the one clicked before.
    setCurrentItem(entry);
    emit itemSelected(currentMix);
}

void KListWidget::reset()
{
    // Clearing resets the model, which calls this view's reset again: that call is the view's.
    if (clearing) {
        QListWidget::reset();
        return;
    }
    // Without the flag, the nested call would clear again and recurse without end.
    clearing = true;
    clear();
    clearing = false;
    currentMix.clear();
    menuTarget.clear();
}

void KListWidget::takeTarget(void (KListWidget::*request)(const QString&))
{
    // menuTarget is emptied before the call, so a second trigger of the same menu does nothing.
    if (menuTarget.isEmpty())
        return;
    const QString target = menuTarget;
    menuTarget.clear();
    (this->*request)(target);
}

void KListWidget::createActionTriggered()
{
    takeTarget(&KListWidget::setAsCurrentMix);
}

void KListWidget::selectActionTriggered()
{
    emit itemCreated();
}

void KListWidget::deleteActionTriggered()
{
    // itemDeleted is a signal; Qt signals are ordinary member functions, so takeTarget can emit it
    // through a member pointer.
    takeTarget(&KListWidget::itemDeleted);
}

void KListWidget::setAsDefActionTriggered()
{
    takeTarget(&KListWidget::itemSetAsDefault);
}

void KListWidget::modifyActionTriggered()
{
    takeTarget(&KListWidget::itemModified);
}

void KListWidget::mouseReleaseEvent(QMouseEvent* event)
{
    // The base runs first, so the click's selection has happened before a menu appears.
    QListWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::RightButton)
        return;
    const QPoint global = event->globalPosition().toPoint();
    QListWidgetItem* entry = itemAt(event->position().toPoint());
    if (!entry) {
        // Each right-click deletes the previous menu of its kind and builds a fresh one, so at
        // most one of each exists at a time.
        delete emptyMenu;
        emptyMenu = new QMenu(this);
        emptyMenu->setObjectName("emptyMenu");
        emptyMenu->addAction(AppServices::pictureIcon(":/Img/AddAudio"), tr("Créer un Tovix"), this,
                             &KListWidget::selectActionTriggered);
        emptyMenu->popup(global);
        return;
    }
    // The name is captured now; the actions use it, not whatever row is selected when one of them
    // is chosen.
    menuTarget = getItemText(entry);
    const QString quoted = " \"" + menuTarget + '"';
    delete rowMenu;
    rowMenu = new QMenu(this);
    rowMenu->setObjectName("rowMenu");
    rowMenu->addAction(tr("Sélectionner") + quoted, this, &KListWidget::createActionTriggered);
    rowMenu->addAction(tr("Modifier ") + quoted, this, &KListWidget::modifyActionTriggered);
    rowMenu->addAction(tr("Définir ") + quoted + ' ' + tr("par défaut"), this,
                       &KListWidget::setAsDefActionTriggered);
    rowMenu->addAction(tr("Effacer") + quoted, this, &KListWidget::deleteActionTriggered);
    rowMenu->popup(global);
}

void KListWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    setAsCurrentMix(getItemText(itemAt(event->position().toPoint())));
}

void KListWidget::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Return and Enter also reach the base handler after the request.
        emit itemCreated();
        break;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        // The request names the selected mix.
        if (!selectedItems().isEmpty())
            emit itemDeleted(getItemText(selectedItems().first()));
        // Returns without calling the base handler, so these keys do nothing else.
        return;
    default:
        break;
    }
    QListWidget::keyPressEvent(event);
}
