// The element views: names out of selections, expansion followed between two trees without
// echo, colour-square clicks, check toggling by the left button only, drops between views, and
// grabs of each view in the editor's theme.
#include "ElementTestEnv.h"

#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTest>

#include <algorithm>
#include <memory>

#include "KCheckableTreeView.h"
#include "KDragDropTreeView.h"
#include "KDragTrackList.h"
#include "KListModel.h"
#include "KTheme.h"

namespace {

// The editor's dark skin: bright text while playing, dim otherwise, rows lighter by depth.
SItemSkinOptions darkSkin()
{
    // Only these skin fields are filled: color3 and anything else keep whatever SItemSkinOptions
    // starts with. color6 is a fixed colour rather than a theme lookup.
    SItemSkinOptions skin;
    skin.color0 = KTheme::color(KTheme::Text);
    skin.color1 = KTheme::color(KTheme::DimText);
    skin.color2 = KTheme::color(KTheme::Panel);
    skin.color4 = KTheme::color(KTheme::Text);
    skin.color5 = KTheme::color(KTheme::Raised);
    skin.color6 = QColor(9, 10, 12);
    skin.text = "Ma musique";
    return skin;
}

// Each test gets a fresh document and temporary directory. SetUp fills the document with six
// tracks and nests them into groups before any view is built, so every view starts from the same
// tree.
class ElementViews : public ::testing::Test
{
protected:
    // Grouping order matters: "Band" takes "Drums" as a member, so "Drums" must already exist.
    // Each ASSERT stops the test at once if a grouping is refused, rather than letting later
    // checks run on the wrong tree.
    void SetUp() override
    {
        addTracks(doc, dir, {"kick", "snare", "hat", "bass", "pad", "lead"});
        ASSERT_TRUE(doc.group("Drums", {"kick", "snare", "hat"}));
        ASSERT_TRUE(doc.group("Keys", {"pad", "lead"}));
        ASSERT_TRUE(doc.group("Band", {"Drums"}));
        doc.setEltColor("Band", QColor(214, 110, 60), true);
        doc.setEltColor("Keys", QColor(70, 140, 210), true);
    }
    // The centre of the name's row in a tree view.
    template <typename View> QPoint rowCentre(View& view, const QString& name)
    {
        // The name is looked up in the source model, then mapped through the view's proxy, because
        // the view lays out proxy rows. The visual rectangle comes from that proxy index.
        const QModelIndex index = view.proxy()->mapFromSource(view.getKModel()->getIndex(name));
        return view.visualRect(index).center();
    }
    template <typename View> QRect rowRect(View& view, const QString& name)
    {
        return view.visualRect(view.proxy()->mapFromSource(view.getKModel()->getIndex(name)));
    }

    // Members are destroyed in reverse order, so the document goes before the directory its tracks
    // were added from.
    fixtures::TempDir dir;
    Document doc;
};

// first and second follow each other both ways, while third only follows first. The spies check
// that a tree made to follow does not announce the change itself, which would bounce it back and
// loop.
TEST_F(ElementViews, TwoTreesFollowEachOthersExpansionWithoutEcho)
{
    KDragDropTreeView first(&doc);
    KDragDropTreeView second(&doc);
    KCheckableTreeView third(&doc);
    // Only the two linked drag-and-drop trees get a size; third is never resized.
    for (auto* view : {static_cast<QTreeView*>(&first), static_cast<QTreeView*>(&second)})
        view->resize(300, 300);
    // qOverload picks the QString overloads: the name-carrying expanded/collapsed signals over
    // QTreeView's QModelIndex ones, and the name-taking expand/collapse slots.
    auto link = [](auto& a, auto& b) {
        using A = std::remove_reference_t<decltype(a)>;
        using B = std::remove_reference_t<decltype(b)>;
        QObject::connect(&a, qOverload<QString>(&A::expanded), &b, qOverload<const QString&>(&B::expand));
        QObject::connect(&a, qOverload<QString>(&A::collapsed), &b, qOverload<const QString&>(&B::collapse));
    };
    link(first, second);
    link(second, first);
    link(first, third);
    QSignalSpy firstExpanded(&first, qOverload<QString>(&KDragDropTreeView::expanded));
    QSignalSpy secondExpanded(&second, qOverload<QString>(&KDragDropTreeView::expanded));
    QSignalSpy firstCollapsed(&first, qOverload<QString>(&KDragDropTreeView::collapsed));
    QSignalSpy secondCollapsed(&second, qOverload<QString>(&KDragDropTreeView::collapsed));
    const QModelIndex keys1 = first.proxy()->mapFromSource(first.getKModel()->getIndex("Keys"));
    const QModelIndex keys2 = second.proxy()->mapFromSource(second.getKModel()->getIndex("Keys"));
    const QModelIndex keys3 = third.proxy()->mapFromSource(third.getKModel()->getIndex("Keys"));
    // Precondition for everything below: groups start expanded in a new view.
    ASSERT_TRUE(first.isExpanded(keys1) && second.isExpanded(keys2)) << "trees open expanded";

    // The index-based collapse is expected to announce "collapsed" once from first, to close Keys
    // in second and third, and to bring no echo back from second.
    first.collapse(keys1); // as the user's click on the branch does
    EXPECT_FALSE(second.isExpanded(keys2));
    EXPECT_FALSE(third.isExpanded(keys3));
    EXPECT_EQ(firstCollapsed.count(), 1);
    EXPECT_EQ(secondCollapsed.count(), 0);
    // The reverse direction: second announces, first follows silently. Third is linked only from
    // first, so second's expansion never reaches it.
    second.expand(keys2);
    EXPECT_TRUE(first.isExpanded(keys1));
    EXPECT_EQ(secondExpanded.count(), 1);
    EXPECT_EQ(firstExpanded.count(), 0);
    // The signal carries the group's name, not an index.
    EXPECT_EQ(secondExpanded.takeFirst().at(0).toString(), "Keys");

    // Requests that change nothing leave the next user expansion announced.
    first.expand(QString("Keys"));
    // Expanding an already open group and an unknown name must emit nothing, and must leave
    // nothing pending that would swallow the next real change. Trace: the collapse adds the second
    // "collapsed" (1 to 2) and the expand gives the first "expanded" (0 to 1).
    first.expand(QString("nobody"));
    first.collapse(keys1);
    first.expand(keys1);
    EXPECT_EQ(firstExpanded.count(), 1);
    EXPECT_EQ(firstCollapsed.count(), 2);
}

// The expected state: Band was reopened, Drums was never touched, and Keys was closed by index.
// All three must come through the refused grouping unchanged.
TEST_F(ElementViews, ExpansionSurvivesARestoredProject)
{
    KDragDropTreeView view(&doc);
    view.collapse(QString("Band"));
    view.collapse(view.proxy()->mapFromSource(view.getKModel()->getIndex("Keys")));
    view.expand(view.proxy()->mapFromSource(view.getKModel()->getIndex("Band")));
    // This grouping, with its third argument true, is expected to be refused.
    EXPECT_FALSE(doc.group("Refused", {"bass"}, true));
    auto expanded = [&](const QString& name) {
        return view.isExpanded(view.proxy()->mapFromSource(view.getKModel()->getIndex(name)));
    };
    EXPECT_TRUE(expanded("Band"));
    EXPECT_TRUE(expanded("Drums"));
    EXPECT_FALSE(expanded("Keys"));
}

// Both trees show each level in the order of a case-insensitive comparison of the names, ties
// in the project's order, whatever the script: letters folding onto others, a letter whose
// folding is longer than itself, letters beyond the first plane. Renamed rows move.
TEST_F(ElementViews, TreesOrderNamesAsACaseInsensitiveComparison)
{
    const QStringList names{"b", "B", "ä", "A", "ß", "st", "SS", "ςb", "σa",
                            "ǅ", "dz", "K", "k", "İ", "i", "ı", "ꭰ",
                            "ア", "Ꭰ", QString::fromUtf8("𐐀b"),
                            QString::fromUtf8("𐐨a"), "é", "E", "z"};
    // Each name becomes an empty top-level group. Streaming the name into the failure message
    // shows which one the document rejected.
    for (const QString& name : names)
        ASSERT_TRUE(doc.group(name, {})) << name.toStdString();
    KDragDropTreeView tree(&doc);
    KCheckableTreeView checkable(&doc);
    // The names as the model holds them, sorted the way the views' proxies compare texts.
    auto expected = [](const QAbstractItemModel& model) {
        QStringList order;
        for (int row = 0; row < model.rowCount(); ++row)
            order << model.index(row, 0).data().toString();
        // stable_sort keeps the model's order for names that compare equal ignoring case, such as
        // "b" and "B", so ties are checked against the project's order.
        std::stable_sort(order.begin(), order.end(), [](const QString& a, const QString& b) {
            return QString::compare(a, b, Qt::CaseInsensitive) < 0;
        });
        return order.join(",");
    };
    // Only top-level rows are read; the groups here are empty, so there is nothing deeper to show.
    auto shown = [](const QAbstractItemModel& proxy) {
        QStringList order;
        for (int row = 0; row < proxy.rowCount(); ++row)
            order << proxy.index(row, 0).data().toString();
        return order.join(",");
    };
    EXPECT_EQ(shown(*tree.proxy()), expected(*tree.getKModel()));
    // The checkable view's own model() is the proxy it displays, compared against its source
    // model.
    EXPECT_EQ(shown(*checkable.model()), expected(*checkable.getKModel()));

    // The rename changes the name from the start of the order to one after the Greek letters, so
    // the proxies must re-sort, not just repaint the row.
    ASSERT_TRUE(doc.renameElt("A", "Σc"));
    EXPECT_EQ(shown(*tree.proxy()), expected(*tree.getKModel()));
    EXPECT_EQ(shown(*checkable.model()), expected(*checkable.getKModel()));
}

// The track list sorts its rows by name as a case-insensitive comparison of the names does,
// with all rows one line high at the first row's height, and keeps that order after a rename.
TEST_F(ElementViews, TrackListOrdersNamesAsACaseInsensitiveComparison)
{
    const QStringList names{"b",
                            "B",
                            "ä",
                            "A",
                            "ß",
                            "st",
                            "SS",
                            "ςb",
                            "σa",
                            "ǅ",
                            "dz",
                            "K",
                            "İ",
                            "i",
                            "ı",
                            "ꭰ",
                            "ア",
                            "Ꭰ",
                            QString::fromUtf8("𐐀b"),
                            QString::fromUtf8("𐐨a"),
                            "é",
                            "E",
                            "z"};
    // Every name must be accepted as a track, otherwise the expected order would hold fewer names
    // than the list.
    ASSERT_EQ(addTracks(doc, dir, names).size(), names.size());
    KDragTrackList list(&doc);
    list.resize(300, 900);
    // Lets queued work from the list's construction and resize finish before rows and heights are
    // read.
    QCoreApplication::processEvents();
    auto expected = [&list] {
        QStringList order;
        for (int row = 0; row < list.getKModel()->rowCount(); ++row)
            order << list.getKModel()->index(row, 1).data().toString();
        std::stable_sort(order.begin(), order.end(), [](const QString& a, const QString& b) {
            return QString::compare(a, b, Qt::CaseInsensitive) < 0;
        });
        return order.join(",");
    };
    auto shown = [&list] {
        QStringList order;
        for (int row = 0; row < list.proxy()->rowCount(); ++row)
            order << list.proxy()->index(row, 1).data().toString();
        return order.join(",");
    };
    EXPECT_EQ(shown(), expected());
    ASSERT_TRUE(doc.renameElt("A", "Σc"));
    EXPECT_EQ(shown(), expected());
    // The first row sets the reference height. It must fit at least one line of the list's font,
    // and every later row must match it exactly.
    const int height = list.rowHeight(0);
    EXPECT_GE(height, list.fontMetrics().height());
    for (int row = 1; row < list.proxy()->rowCount(); ++row)
        EXPECT_EQ(list.rowHeight(row), height) << row;
    grabScreen(list, "element_views_track_list_order");
}

TEST_F(ElementViews, SelectionsAreAnnouncedAsNames)
{
    KDragDropTreeView tree(&doc);
    tree.resize(300, 300);
    tree.show();
    QSignalSpy treeSelection(&tree, qOverload<QStringList>(&KDragDropTreeView::selectionChanged));
    // Drums sits inside Band, and both open expanded, so "snare" has a visible row to click.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, rowCentre(tree, "snare"));
    ASSERT_EQ(treeSelection.count(), 1);
    EXPECT_EQ(treeSelection.takeFirst().at(0).toStringList(), QStringList({"snare"}));
    EXPECT_EQ(tree.getSelectedItem(), "snare");
    // Even with Control held, the announced list is expected to be just "pad", not "snare" and
    // "pad".
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::ControlModifier, rowCentre(tree, "pad"));
    EXPECT_EQ(treeSelection.takeFirst().at(0).toStringList(), QStringList({"pad"}));

    KDragTrackList list(&doc);
    list.resize(400, 300);
    list.show();
    // Only the six tracks count as elements of the list; the groups Drums, Keys and Band do not.
    EXPECT_EQ(list.getEltCount(), 6);
    QSignalSpy listSelection(&list, qOverload<QStringList>(&KDragTrackList::selectionChanged));
    // The list is sorted, so kick's row is found by scanning the proxy's name column rather than
    // assumed.
    int kickRow = -1;
    for (int row = 0; row < list.proxy()->rowCount(); ++row)
        if (list.proxy()->index(row, 1).data().toString() == "kick")
            kickRow = row;
    ASSERT_GE(kickRow, 0);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                      list.visualRect(list.proxy()->index(kickRow, 1)).center());
    ASSERT_EQ(listSelection.count(), 1);
    EXPECT_EQ(listSelection.takeFirst().at(0).toStringList(), QStringList({"kick"}));
    EXPECT_EQ(list.getSelectedItems(), QStringList({"kick"}));
    // Case-insensitive order of the six tracks is bass, hat, kick, lead, pad, snare, so "bass" is
    // row 0.
    EXPECT_EQ(list.proxy()->index(0, 1).data().toString(), "bass") << "sorted by name";
    list.clearSel();
    EXPECT_TRUE(list.getSelectedItems().isEmpty());
}

TEST_F(ElementViews, ColourSquareOfAGroupRowAsksForAColour)
{
    KDragDropTreeView tree(&doc);
    tree.setKFile(&doc);
    tree.setColorSelection(true);
    tree.resize(300, 300);
    tree.show();
    QSignalSpy icons(&tree, &KDragDropTreeView::iconClicked);
    QSignalSpy selection(&tree, qOverload<QStringList>(&KDragDropTreeView::selectionChanged));
    const QRect keys = rowRect(tree, "Keys");
    // The square is taken as wide as the row is high, at the row's left edge. For example, a row
    // 20 high starting at x 30 is pressed at (40, centre y).
    const QPoint square(keys.left() + keys.height() / 2, keys.center().y());
    // Press and release are sent separately, the same sequence a click makes. The expectations
    // below require one iconClicked for the pair.
    QTest::mousePress(tree.viewport(), Qt::LeftButton, {}, square);
    QTest::mouseRelease(tree.viewport(), Qt::LeftButton, {}, square);
    ASSERT_EQ(icons.count(), 1);
    EXPECT_EQ(icons.at(0).at(0).toString(), "Keys");
    // The second argument is the press point in global coordinates, where a colour picker can be
    // opened.
    EXPECT_EQ(icons.at(0).at(1).toPoint(), tree.viewport()->mapToGlobal(square));
    EXPECT_EQ(selection.count(), 0);
    EXPECT_TRUE(tree.selectionModel()->selectedIndexes().isEmpty());

    const QRect pad = rowRect(tree, "pad");
    // "pad" is a track, not a group, so a press near its left edge selects the row instead of
    // asking for a colour.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, QPoint(pad.left() + 3, pad.center().y()));
    EXPECT_EQ(icons.count(), 1);
    ASSERT_EQ(selection.count(), 1);
    EXPECT_EQ(selection.at(0).at(0).toStringList(), QStringList({"pad"}));
    // Without colour selection the square is an ordinary press.
    tree.setColorSelection(false);
    const QRect plainKeys = rowRect(tree, "Keys");
    // A press at the same spot on "Keys" now selects it, and iconClicked stays at 1.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, QPoint(plainKeys.left() + 3, plainKeys.center().y()));
    EXPECT_EQ(icons.count(), 1);
    EXPECT_EQ(tree.getSelectedItem(), "Keys");
}

// From the keyboard: the arrows reach a row and Space switches its element, once per press.
TEST_F(ElementViews, CheckableTreeSwitchesTheCurrentRowWithSpace)
{
    KCheckableTreeView view(&doc);
    view.resize(300, 300);
    view.show();
    view.activateWindow();
    // Key events only reach a view in the active window, so the test waits for activation before
    // pressing keys.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_Home);
    // Down is pressed until "pad" is current, capped at 20 presses so a missing row ends in the
    // ASSERT rather than an endless loop.
    for (int row = 0; row < 20 && view.currentIndex().data().toString() != "pad"; ++row)
        QTest::keyClick(&view, Qt::Key_Down);
    ASSERT_EQ(view.currentIndex().data().toString(), "pad");
    QSignalSpy statuses(&doc, &KCtrlFile::eltStatusChanged);
    // "pad" starts silent. The first Space must turn it on and the second off, each with exactly
    // one status signal, since the spy is cleared per press.
    for (bool plays : {true, false}) {
        statuses.clear();
        QTest::keyClick(&view, Qt::Key_Space);
        EXPECT_EQ(statuses.count(), 1);
        EXPECT_EQ(doc.elementPlays("pad"), plays);
    }
}

TEST_F(ElementViews, CheckableTreeSwitchesOncePerLeftPressAndIgnoresOtherButtons)
{
    KCheckableTreeView view(&doc);
    view.resize(300, 300);
    view.show();
    QSignalSpy statuses(&doc, &KCtrlFile::eltStatusChanged);
    const QRect pad = rowRect(view, "pad");
    // Right and middle clicks on the row must neither emit a status change nor switch the element.
    for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        QTest::mouseClick(view.viewport(), button, {}, pad.center());
        EXPECT_EQ(statuses.count(), 0);
        EXPECT_FALSE(doc.elementPlays("pad"));
    }
    // Left presses anywhere on the row switch it: on the label, on the check box near the left
    // edge, and further along the label. The expected state alternates true, false, true from the
    // silent start.
    const struct {
        const char* where;
        QPoint at;
        bool plays;
    } presses[] = {
        {"label", pad.center(), true},
        {"check box", QPoint(pad.left() + 8, pad.center().y()), false},
        {"label again", QPoint(pad.left() + 40, pad.center().y()), true},
    };
    for (const auto& p : presses) {
        statuses.clear();
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, p.at);
        EXPECT_EQ(statuses.count(), 1) << p.where;
        EXPECT_EQ(doc.elementPlays("pad"), p.plays) << p.where;
        // The proxy's check state must follow the document after each press.
        EXPECT_EQ(view.proxy()->mapFromSource(view.getKModel()->getIndex("pad"))
                      .data(Qt::CheckStateRole).toInt(),
                  p.plays ? Qt::Checked : Qt::Unchecked)
            << p.where;
    }
    EXPECT_EQ(view.getCheckRect(view.proxy()->mapFromSource(view.getKModel()->getIndex("kick"))),
              QRect(60, 0, 20, 20));
}

TEST_F(ElementViews, TrackNamesDraggedFromTheListDropIntoATreeGroup)
{
    KDragTrackList list(&doc);
    KDragDropTreeView tree(&doc);
    // "fx" is added after both views exist, so they must pick up new tracks themselves.
    addTracks(doc, dir, {"fx"});
    list.selectAll();
    QModelIndexList fxCells;
    for (const QModelIndex& index : list.selectionModel()->selectedIndexes())
        if (list.getKModel()->modelIndexToQString(list.proxy()->mapToSource(index)) == "fx")
            fxCells << index;
    // selectAll covers every column, so the fx row contributes one cell in each of the list's
    // three columns.
    ASSERT_EQ(fxCells.size(), 3);
    std::unique_ptr<QMimeData> data(list.proxy()->mimeData(fxCells));
    // A view drops on an item with neither row nor column.
    EXPECT_EQ(data->data(KModels::EltsDragDropMimeType), QByteArray("fx"));
    const QModelIndex keys = tree.proxy()->mapFromSource(tree.getKModel()->getIndex("Keys"));
    // Dropping on the Keys index with row and column -1 places fx inside Keys.
    EXPECT_TRUE(tree.proxy()->dropMimeData(data.get(), Qt::CopyAction, -1, -1, keys));
    // Keys' children come back sorted: fx, lead, pad.
    EXPECT_EQ(rows(*tree.proxy(), tree.proxy()->mapFromSource(tree.getKModel()->getIndex("Keys"))),
              "fx,lead,pad");
    // Back out to the top level: the empty area of the tree.
    std::unique_ptr<QMimeData> back(tree.proxy()->mimeData(
        {tree.proxy()->mapFromSource(tree.getKModel()->getIndex("fx"))}));
    // An invalid parent index stands for the tree's empty area, the top level.
    EXPECT_TRUE(tree.proxy()->dropMimeData(back.get(), Qt::CopyAction, -1, -1, QModelIndex()));
    EXPECT_EQ(rows(*tree.proxy()), "Band(Drums(hat,kick,snare)),fx,Keys(lead,pad)");
}

// A track dragged from the library onto a closed group: the group opens on it, the track is
// selected, and the library says at once where the track now is.
TEST_F(ElementViews, DropOnAClosedGroupOpensItAndTheLibraryFollows)
{
    KDragTrackList list(&doc);
    KDragDropTreeView tree(&doc);
    tree.resize(300, 400);
    tree.show();
    // The tree must be exposed, so that the expansion and selection checked after the drop happen
    // on a shown view.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    tree.collapse("Keys");
    const QModelIndex keysRow = tree.proxy()->mapFromSource(tree.getKModel()->getIndex("Keys"));
    ASSERT_FALSE(tree.isExpanded(keysRow));
    // Reads the place column (2) of the source model for the track's row. A name not in the list
    // gives "not listed".
    auto place = [&](const QString& name) {
        KListModel* model = list.getKModel();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, 1).data().toString() == name)
                return model->index(row, 2).data().toString();
        return QString("not listed");
    };
    // Precondition: bass is not already shown inside Keys, so the later check proves the drop
    // changed it.
    ASSERT_NE(place("bass"), QString::fromUtf8("(dans \"Keys\")"));
    // The spy is on the source model, where the place text lives; proxy signals would not be seen
    // here.
    QSignalSpy placeShown(list.getKModel(), &QAbstractItemModel::dataChanged);

    QModelIndexList bassCells;
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < list.proxy()->rowCount(); ++row)
            if (list.getKModel()->modelIndexToQString(list.proxy()->mapToSource(list.proxy()->index(row, column))) == "bass")
                bassCells << list.proxy()->index(row, column);
    // The payload is built from every cell of bass's row, as a drag of the whole row would carry.
    std::unique_ptr<QMimeData> data(list.proxy()->mimeData(bassCells));
    // A view drops on an item with neither row nor column.
    EXPECT_TRUE(tree.proxy()->dropMimeData(data.get(), Qt::CopyAction, -1, -1, keysRow));
    // Lets any queued reactions to the drop run before the group, selection and place text are
    // checked.
    QCoreApplication::processEvents();

    EXPECT_EQ(doc.getParent("bass"), "Keys");
    EXPECT_TRUE(tree.isExpanded(tree.proxy()->mapFromSource(tree.getKModel()->getIndex("Keys"))));
    EXPECT_EQ(tree.getSelectedItem(), "bass");
    EXPECT_EQ(place("bass"), QString::fromUtf8("(dans \"Keys\")"));
    // The views are told to show the new place: the library's row is repainted.
    int bassRow = -1;
    for (int row = 0; row < list.getKModel()->rowCount(); ++row)
        if (list.getKModel()->index(row, 1).data().toString() == "bass")
            bassRow = row;
    bool told = false;
    // A change counts if its range spans bass's row and column 2. For example, a change from
    // (bassRow, 0) to (bassRow, 2) counts, but one covering only columns 0 to 1 does not.
    for (const QList<QVariant>& change : placeShown) {
        const auto from = change[0].value<QModelIndex>(), to = change[1].value<QModelIndex>();
        told = told || (from.row() <= bassRow && to.row() >= bassRow && from.column() <= 2 && to.column() >= 2);
    }
    EXPECT_TRUE(told);
}

TEST_F(ElementViews, ViewsInTheDarkTheme)
{
    // Each call must return something non-empty. Kick and pad are made to play before the grabs,
    // so the pictures show playing and silent rows side by side.
    ASSERT_FALSE(doc.setEltStatus("kick", true, true).isEmpty());
    ASSERT_FALSE(doc.setEltStatus("pad", true, true).isEmpty());
    KDragDropTreeView tree(&doc);
    tree.setKFile(&doc);
    tree.setSkinOptions(darkSkin());
    tree.setColorSelection(true);
    tree.resize(260, 240);
    // Snare is selected through the selection model, without a click, so the grab shows a selected
    // row.
    tree.selectionModel()->select(
        tree.proxy()->mapFromSource(tree.getKModel()->getIndex("snare")),
        QItemSelectionModel::Select);
    grabScreen(tree, "element_tree");

    KCheckableTreeView checkable(&doc);
    checkable.setSkinOptions(darkSkin());
    checkable.resize(260, 240);
    grabScreen(checkable, "element_checkable_tree");

    KDragTrackList list(&doc);
    list.resize(320, 200);
    grabScreen(list, "element_track_list");
    // The same list is grabbed again with item backgrounds turned on, for comparison with the
    // plain grab.
    list.setItemBackground(true);
    grabScreen(list, "element_track_list_colours");
}

} // namespace
