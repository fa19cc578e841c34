/*
 * A framed label that takes drops of element names. Every drag is accepted while it is over the
 * label. On drop, the payload under the elements MIME type is split into names and sent out
 * through dropOnRoot. A drop without that payload is ignored.
 */
#include "KDropArea.h"

#include "KTreeModel.h"

#include <QDragEnterEvent>
#include <QMimeData>

KDropArea::KDropArea(QWidget* parent) : QLabel(parent)
{
    // The Window colour gets zero alpha and the text is black in every colour group, so the label
    // looks the same whether active, inactive or disabled.
    QPalette pal = palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Window, QColor(255, 255, 255, 0));
        pal.setColor(group, QPalette::WindowText, QColor(0, 0, 0));
    }
    setPalette(pal);
    setAutoFillBackground(true);
    setMinimumSize(20, 20);
    setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
    setAlignment(Qt::AlignCenter);
    setAcceptDrops(true);
}

void KDropArea::dragEnterEvent(QDragEnterEvent* event)
{
    // Accepting on enter and on move, whatever the data, means the drop decides. Data of another
    // type only fails in dropEvent.
    event->acceptProposedAction();
}

void KDropArea::dragMoveEvent(QDragMoveEvent* event)
{
    event->acceptProposedAction();
}

void KDropArea::dragLeaveEvent(QDragLeaveEvent* event)
{
    event->accept();
}

void KDropArea::dropEvent(QDropEvent* event)
{
    const QString text = QString::fromUtf8(event->mimeData()->data(KModels::EltsDragDropMimeType));
    // Either no elements payload or an empty one: the drop is refused and nothing is emitted.
    if (text.isEmpty()) {
        event->ignore();
        return;
    }
    // Empty parts are kept, so "a" + separator + separator + "b" gives three names, the middle one
    // empty.
    const QStringList names = text.split(KModels::EltNameSep, Qt::KeepEmptyParts,
                                         Qt::CaseSensitive);
    emit dropOnRoot(names);
    event->acceptProposedAction();
}
