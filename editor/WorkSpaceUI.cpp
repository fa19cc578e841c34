/*
 * Lays out the tab strip in grid row 0 and the pages in row 1, each page wrapped in its own scroll
 * area, made the first time the page is placed. All the scroll areas share that one grid cell, and
 * only visibility decides which one shows, so viewWidget hides every other frame and page. pages
 * and frames are kept the same length so that one index names both. paintEvent keeps the dark
 * background label sized to the widget and draws the frame around the page area.
 */
#include "WorkSpaceUI.h"

#include "TabViewUI.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>

namespace {
// The strip's height: the background starts below it.
constexpr int StripHeight = 66;
} // namespace

WorkSpaceUI::WorkSpaceUI(QWidget* parent)
    : QWidget(parent), tabs(new TabViewUI(this)), background(new QLabel(this)),
      grid(new QGridLayout(this))
{
    background->setStyleSheet("background:#202020");
    // The background sits 66 px down, behind every other child; paintEvent sets its size.
    background->move(1, StripHeight);
    background->lower();
    grid->setObjectName("gridLayout");
    grid->setSpacing(0);
    grid->setContentsMargins(1, 1, 1, 1);
    grid->addWidget(tabs, 0, 0);
    grid->setRowStretch(0, 0);
    grid->setRowStretch(1, 1);
}

void WorkSpaceUI::place(int i)
{
    QScrollArea* frame = frames[i];
    if (!frame) {
        // Made when its page first shows: a start shows the first page only.
        frame = new QScrollArea(this);
        frame->setObjectName(QString("pageFrame_%1").arg(i));
        frame->setFrameShape(QFrame::NoFrame);
        frame->setWidgetResizable(true);
        // The page's own background shows, not the scroll area's.
        frame->setStyleSheet("QScrollArea#" + frame->objectName()
                             + " { background: transparent; }");
        frame->viewport()->setAutoFillBackground(false);
        frame->hide();
        frames[i] = frame;
    }
    // A frame that already holds this page is left as it is, so each page is placed once.
    if (frame->widget() == pages[i])
        return;
    frame->setWidget(pages[i]);
    // Every frame goes into the same cell, row 1 across all columns.
    grid->addWidget(frame, 1, 0, 1, -1);
}

void WorkSpaceUI::addCentralWidget(QWidget* page)
{
    pages << page;
    // A null frame keeps the two lists indexed alike until the page is first placed.
    frames << nullptr;
    if (pages.size() == 1) {
        place(0);
        frames[0]->setVisible(true);
        page->setVisible(true);
    } else {
        page->hide();
    }
}

void WorkSpaceUI::replacePage(int i, QWidget* page)
{
    if (i < 0 || i >= pages.size() || pages[i] == page)
        return;
    QWidget* former = pages[i];
    QScrollArea* frame = frames[i];
    pages[i] = page;
    if (frame && frame->widget() == former) {
        // The page is taken out first, because setWidget would otherwise destroy it itself before
        // the delete below.
        frame->takeWidget();
        frame->setWidget(page);
        page->setVisible(former->isVisible());
    } else {
        page->hide();
    }
    delete former;
}

void WorkSpaceUI::viewWidget(int i)
{
    // Placed before it is shown: placing a page gives it a new parent, which hides it.
    if (i >= 0 && i < pages.size())
        place(i);
    // An index out of range, such as -1, hides every page and frame.
    for (int j = 0; j < pages.size(); ++j) {
        if (frames[j])
            frames[j]->setVisible(j == i);
        pages[j]->setVisible(j == i);
    }
}

void WorkSpaceUI::setCurrentTab(int i)
{
    tabs->setCurrentIndex(i);
}

int WorkSpaceUI::currentTab() const
{
    return tabs->currentIndex();
}

void WorkSpaceUI::paintEvent(QPaintEvent*)
{
    const int w = width();
    const int h = height();
    // For 800 by 600 the background covers 798 by 534 from (1, 66). The top 36 px get an invisible
    // outline, and the area below gets a white frame.
    background->resize(w - 2, h - StripHeight);
    QPainter painter(this);
    painter.setPen(QColor(255, 255, 255, 0));
    painter.drawRect(0, 0, w - 1, 36);
    painter.setPen(QColor(255, 255, 255));
    painter.drawRect(0, 36, w - 1, h - 37);
}
