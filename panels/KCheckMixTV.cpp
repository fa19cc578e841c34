/*
 * A checkable tree view whose right-click menu marks every track of the document as selected or
 * unselected, or opens a web search through the application's document opener.
 */
#include "KCheckMixTV.h"

#include "AppServices.h"
#include "KCtrlFile.h"

#include <QMenu>
#include <QMouseEvent>
#include <QUrl>
#include <QUrlQuery>

KCheckMixTV::KCheckMixTV(KCtrlFile* file, QWidget* parent)
    : KCheckableTreeView(file, parent), document(file)
{
    menu = new QMenu(this);
    menu->addAction(tr("Sélectionner toutes les pistes"), this, &KCheckMixTV::selectAll);
    menu->addAction(tr("Désélectionner toutes les pistes"), this, &KCheckMixTV::unselectAll);
    menu->addAction(tr("Commander une pizza"), this, &KCheckMixTV::commandPizza);
}

void KCheckMixTV::setKCtrlFile(KCtrlFile* file)
{
    // document is kept next to the base's copy so the menu actions can reach the document's own
    // methods; both are updated together.
    document = file;
    setKFile(file);
}

void KCheckMixTV::selectAll()
{
    if (document)
        document->setEltsStatus(true, false);
}

void KCheckMixTV::unselectAll()
{
    if (document)
        document->setEltsStatus(false, false);
}

QUrl KCheckMixTV::pizzaAddress()
{
    // A fixed search site: only the query words come from the translation.
    QUrl address("https://www.tovra-media.example/pizza");
    QUrlQuery query;
    // The query words are translated here and then percent-encoded by toString(QUrl::FullyEncoded)
    // in commandPizza.
    query.addQueryItem("query", tr("pizzeria"));
    address.setQuery(query);
    return address;
}

void KCheckMixTV::commandPizza()
{
    AppServices::openDoc(pizzaAddress().toString(QUrl::FullyEncoded), false);
}

void KCheckMixTV::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        menu->popup(event->globalPosition().toPoint());
        return;
    }
    KCheckableTreeView::mouseReleaseEvent(event);
}

void KCheckMixTV::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Accepted without calling the base, so double-clicks never reach the tree's own handling.
    event->accept();
}
