// The console on a real document: what it shows at each depth, rule editing with its save
// question, levels through the mix-law solver, master mute, and drops of element names.
#include "../PollUntil.h"
#include "ConsoleFixture.h"

#include "KButton.h"
#include "KMasterMix.h"
#include "KRubberBand.h"
#include "KSlider.h"
#include "KSliderVol.h"
#include "KSuperUI.h"
#include "KVolumeUI.h"
#include "KVolumeWdg.h"
#include "KXml.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDropEvent>
#include <QMimeData>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {
const QString Rule = QStringLiteral("__UnusefullGrp__R");

// Sends a drag entering at x and a drop at x carrying that payload in that format.
bool drop(KSuperUI& console, const QString& format, const QByteArray& payload, int x)
{
    // The mime data lives on this stack frame, so both events go out with sendEvent, which
    // delivers them at once, before the function returns.
    QMimeData data;
    data.setData(format, payload);
    // Entering and dropping at the same x makes a strip drag start and end in one column, so a
    // "VolumeWdg" drop sent through here leaves the strip order as it was, as the strip-drag test
    // shows.
    QDragEnterEvent enter(QPoint(x, 50), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(&console, &enter);
    QDropEvent dropped(QPointF(x, 50), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                       Qt::NoModifier);
    QApplication::sendEvent(&console, &dropped);
    // Work the drop sets going, such as rebuilt strips and queued signals, finishes here, so
    // callers can read the row and their spies at once.
    QApplication::processEvents();
    // Only the enter's acceptance comes back; whether the drop changed anything is checked by the
    // callers on the row and the signals.
    return enter.isAccepted();
}

// The default x of 10 lies in the first column.
bool dropNames(KSuperUI& console, const QString& names, int x = 10)
{
    // Names travel as one UTF-8 string split on '|'; their order in the payload does not fix the
    // strips' order, since "t2|t1" gives t1 before t2.
    return drop(console, QStringLiteral("Tovra/eltNames"), names.toUtf8(), x);
}

using Console = ConsoleTest;

// Counts the strip rows a console makes, each polished once as it is shown.
class RowCounter : public QObject
{
public:
    int rows = 0;
    // Qt sends ChildPolished to a parent once per child, when that child is polished, so each
    // KVolumeUI made under the console counts once however often it is shown.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::ChildPolished
            && qobject_cast<KVolumeUI*>(static_cast<QChildEvent*>(event)->child()))
            ++rows;
        // Returning false lets every event go on to the console, so counting never changes what it
        // does.
        return false;
    }
};
}

TEST_F(Console, ShowsThePlayingElementsOfADepth)
{
    // Every element plays before the console is built, so each depth has something to show.
    doc.setEltsStatus(true, false);
    KSuperUI console(&doc, 186, KVirtualUI::LiveMix);
    EXPECT_EQ(console.row()->getListElt(), QStringList({"G1", "G2"}));
    console.setLevel(1);
    EXPECT_EQ(console.row()->getListElt(), QStringList({"t1", "t2", "t3"}));
    // A depth with no elements shows the tracks of every shallower depth.
    console.setLevel(5);
    EXPECT_EQ(console.row()->getListElt(), QStringList({"t1", "t2", "t3"}));
    // Stopping t2 takes its strip away once the depth is shown again.
    doc.setEltStatus("t2", false, false);
    console.setLevel(1);
    EXPECT_EQ(console.row()->getListElt(), QStringList({"t1", "t3"}));

    // Depth stays within the tree whatever the buttons' slots are asked.
    console.moveUp();
    EXPECT_EQ(console.depth(), 0);
    // From depth 0, three steps down stop at depth 1, the deepest one holding elements here.
    console.moveDown();
    console.moveDown();
    console.moveDown();
    EXPECT_EQ(console.depth(), 1);
    console.resetUI();
    EXPECT_EQ(console.depth(), 1);
}

TEST_F(Console, LiveMixFollowsPlayStatusAndReportsChanges)
{
    doc.setEltsStatus(true, false);
    KSuperUI console(&doc, 186, KVirtualUI::LiveMix);
    console.setLevel(1);
    // The changedMix spy below is made after this call, so its count covers only what happens from
    // here on.
    console.activeExternConnections(true);
    QSignalSpy changed(&console, &KSuperUI::changedMix);
    // Stopping t3 in the document takes its strip away without any setLevel call.
    doc.setEltStatus("t3", false, false);
    EXPECT_EQ(console.row()->getListElt(), QStringList({"t1", "t2"}));
    console.row()->strip("t1")->fader()->setValue(-40);
    EXPECT_EQ(doc.getElementLevel("t1"), -40);
    // The pan slider runs in hundredths of full pan: -20 gives -0.2.
    console.row()->strip("t1")->panSlider()->setValue(-20);
    EXPECT_DOUBLE_EQ(doc.getPan("t1"), -0.2);
    // One changedMix for each user move; t3's stop sent none.
    EXPECT_EQ(changed.count(), 2);
    // Live mix never accepts a drag.
    EXPECT_FALSE(dropNames(console, "t3"));
    EXPECT_FALSE(console.isModified());
}

TEST_F(Console, AnotherMixKeepsTheStripsOfElementsStillShown)
{
    doc.setEltsStatus(true, false);
    KSuperUI console(&doc, 186, KVirtualUI::LiveMix);
    console.setLevel(1);
    console.activeExternConnections(true);
    KVolumeWdg* t1 = console.row()->strip("t1");
    KVolumeWdg* t3 = console.row()->strip("t3");
    QSignalSpy changed(&console, &KSuperUI::changedMix);

    // Another mix: t1 at another level, pan and mute, t2 silent.
    doc.KObjFile::setEltLevel("t1", -55);
    doc.KObjFile::setPan("t1", 0.5);
    doc.setEltMute("t1", true);
    doc.KObjFile::setEltStatus("t2", false, false);
    console.setLevel(1);
    EXPECT_EQ(console.row()->getListElt(), QStringList({"t1", "t3"}));
    // Same pointers: strips of elements still shown are kept, not made anew.
    EXPECT_EQ(console.row()->strip("t1"), t1);
    EXPECT_EQ(console.row()->strip("t3"), t3);
    EXPECT_EQ(t1->fader()->value(), -55);
    // A pan of 0.5 shows as 50 on the slider.
    EXPECT_EQ(t1->panSlider()->value(), 50);
    EXPECT_TRUE(t1->isEltMute());
    // Showing the mix changed nothing in it.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(doc.getElementLevel("t1"), -55);

    // t2 back: its strip is built in its place, and a kept strip still drives the document.
    doc.KObjFile::setEltStatus("t2", true, false);
    console.setLevel(1);
    EXPECT_EQ(console.row()->getListElt(), QStringList({"t1", "t2", "t3"}));
    EXPECT_EQ(console.row()->strip("t1"), t1);
    t1->fader()->setValue(-30);
    EXPECT_EQ(doc.getElementLevel("t1"), -30);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(Console, RefusedMoveSpringsBackAndSaysNothing)
{
    // t1 and t2 keep equal levels, and t2 is locked at 0: t1 cannot move.
    ASSERT_TRUE(doc.addToEquivConst("t1", ""));
    ASSERT_TRUE(doc.addToEquivConst("t2", ""));
    doc.setEltsStatus(true, false);
    // With minimum and maximum both at 0, t2 is pinned, and the equal-level rule leaves t1 nowhere
    // to go.
    doc.setEltMinLevel("t2", 0);
    doc.setEltMaxLevel("t2", 0);
    KSuperUI console(&doc, 186, KVirtualUI::LiveMix);
    // Levels now go through the mix-law solver, which refuses the move.
    console.setRulesMix(true);
    console.setLevel(1);
    console.activeExternConnections(true);
    QSignalSpy changed(&console, &KSuperUI::changedMix);
    QSignalSpy levels(&doc, &KCtrlFile::levelChanged);
    KVolumeWdg* strip = console.row()->strip("t1");
    // The fader asks for -60 and is set back to 0, and no signal fires.
    strip->fader()->setValue(-60);
    EXPECT_EQ(doc.getElementLevel("t1"), 0);
    EXPECT_EQ(strip->fader()->value(), 0);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(levels.count(), 0);
}

// Opening a rule plays its members in one run of the engine; the project must end as it did with
// one switch per member in turn: a silent member, then a group's first member when the group was
// silent at its turn.
TEST_F(Console, OpeningARulePlaysItsMembersAsOneSwitchPerMemberDid)
{
    struct Case {
        const char* what;
        QStringList members;
        QStringList playingBefore;
    };
    const Case cases[] = {
        {"groups and tracks", {"G1", "t2", "G2"}, {}},
        {"a track before its group", {"t3", "G2", "t1"}, {}},
        {"a second member before its group", {"t2", "G1"}, {}},
        {"a group inside a group, then members of the inner one", {"G3", "t2", "t1"}, {}},
        {"what played before the opening is stopped first", {"G1", "t3"}, {"t2", "t3"}},
    };
    // Each route gets the same project built afresh in its own document; G3 holds G1, so groups
    // nest two deep.
    auto build = [](KCtrlFile& doc, const fixtures::TempDir& dir, const Case& c) {
        ASSERT_EQ(addTracks(doc, dir, {"t1", "t2", "t3"}).size(), 3);
        ASSERT_TRUE(doc.KObjFile::createGroup("G1", {"t1", "t2"}, 0, -1));
        ASSERT_TRUE(doc.KObjFile::createGroup("G2", {"t3"}, 0, -1));
        ASSERT_TRUE(doc.KObjFile::createGroup("G3", {"G1"}, 0, -1));
        ASSERT_EQ(doc.createRuleGroup(Rule, c.members, QStringLiteral("r")), Rule);
        // Elements playing before the rule opens are started after the rule is made.
        for (const QString& name : c.playingBefore)
            doc.setEltStatus(name, true, false);
    };
    // A project's state is its playing names on one line, then its XML description.
    auto state = [](const KCtrlFile& doc) {
        QStringList playing;
        for (const QString& name : doc.getAllElements())
            if (doc.isPlay(name))
                playing << name;
        std::unique_ptr<KXml> description(doc.exportToXmlDesc(false));
        // The file key is drawn anew for every project.
        const QString text = description ? description->exportToStream() : QString();
        static const QRegularExpression fileKey(QStringLiteral("<FKEY>[^<]*</FKEY>"));
        // Removing the file key leaves only what the two routes should agree on.
        return playing.join(u' ') + u'\n' + QString(text).remove(fileKey);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fixtures::TempDir dir;
        KCtrlFile byConsole;
        build(byConsole, dir, c);
        {
            KSuperUI console(&byConsole, 184, KVirtualUI::RuleEdit);
            console.switchRule_slot(Rule);
            // One strip for each member, nested groups included.
            ASSERT_EQ(console.row()->getListElt().size(), c.members.size());
        }
        KCtrlFile oneByOne;
        build(oneByOne, dir, c);
        // Everything stops first, as the console does before it plays a rule's members.
        oneByOne.resetEltsStatus();
        for (const QString& name : oneByOne.getSubElt(Rule)) {
            // A member started by an earlier one, such as a group's first member, is not switched
            // again.
            if (oneByOne.isPlay(name))
                continue;
            oneByOne.setEltStatus(name, true, false);
            if (oneByOne.isGroup(name))
                oneByOne.setEltStatus(oneByOne.getSubElt(name).value(0), true, false);
        }
        EXPECT_EQ(state(byConsole), state(oneByOne));
    }
}

TEST_F(Console, RefusedRuleMoveSpringsBackAndKeepsTheRuleUnchanged)
{
    KSuperUI console(&doc, 184, KVirtualUI::RuleEdit);
    console.activeExternConnections(true);
    // A rule with no description; the drop and save that follow give it t1 and t2 as members and a
    // saved state.
    console.newRule_slot(Rule, QString());
    dropNames(console, "t1|t2");
    console.saveRule_slot();
    // t1 and t2 keep their proportion, and t2 cannot move.
    ASSERT_TRUE(doc.addToEquivConst("t1", Rule));
    ASSERT_TRUE(doc.addToEquivConst("t2", Rule));
    doc.setEltMinLevel("t2", 0);
    doc.setEltMaxLevel("t2", 0);
    QSignalSpy levels(&doc, &KCtrlFile::levelChanged);
    KVolumeWdg* strip = console.row()->strip("t1");
    const int before = doc.getElementLevel("t1");
    // A move 60 below the saved level, which the solver must refuse.
    strip->fader()->setValue(before - 60);
    EXPECT_EQ(doc.getElementLevel("t1"), before);
    EXPECT_EQ(strip->fader()->value(), before);
    EXPECT_EQ(levels.count(), 0);
    // A refused move leaves nothing to save.
    EXPECT_FALSE(console.isModified());
}

TEST_F(Console, RuleEditingFromDropToSave)
{
    KSuperUI console(&doc, 184, KVirtualUI::RuleEdit);
    console.activeExternConnections(true);
    console.show();
    // No rule yet: the dropped names go out to become one; no strip changes.
    const QStringList before = console.row()->getListElt();
    QSignalSpy withoutRule(&console, &KSuperUI::dropWithoutRule);
    // The drag is accepted even with no rule open; the names go out in dropWithoutRule instead of
    // becoming strips.
    EXPECT_TRUE(dropNames(console, "t1|t2"));
    ASSERT_EQ(withoutRule.count(), 1);
    EXPECT_EQ(withoutRule.at(0).at(0).toStringList(), QStringList({"t1", "t2"}));
    EXPECT_EQ(console.row()->getListElt(), before);

    console.newRule_slot(Rule, QStringLiteral("d"));
    EXPECT_EQ(console.currentRule(), Rule);
    // The payload's order is reversed, yet the strips and members come out as t1, t2.
    dropNames(console, "t2|t1");
    EXPECT_EQ(console.row()->getListElt(), QStringList({"t1", "t2"}));
    EXPECT_EQ(doc.getSubElt(Rule), QStringList({"t1", "t2"}));
    EXPECT_TRUE(console.isModified());

    // Switching to the current rule asks nothing.
    console.switchRule_slot(Rule);
    // The fixture records every prompt the console raises; none here.
    EXPECT_TRUE(asked.empty());

    console.row()->strip("t1")->fader()->setValue(-50);
    EXPECT_EQ(doc.getElementLevel("t1"), -50);
    // Saving stores each member's current level as its default level: -50 for t1, and t2's level
    // as it stands.
    console.saveRule_slot();
    EXPECT_FALSE(console.isModified());
    EXPECT_EQ(doc.getDefEltLevel("t1"), -50);
    EXPECT_EQ(doc.getDefEltLevel("t2"), doc.getElementLevel("t2"));
}

TEST_F(Console, UnsavedChangesAreAskedAboutAndDiscardedOnNo)
{
    KSuperUI console(&doc, 184, KVirtualUI::RuleEdit);
    console.activeExternConnections(true);
    console.newRule_slot(Rule, QString());
    dropNames(console, "t1");
    // The save gives a baseline, so the fader move that follows is the only unsaved change.
    console.saveRule_slot();
    const int kept = doc.getElementLevel("t1");
    console.row()->strip("t1")->fader()->setValue(kept - 30);
    ASSERT_EQ(doc.getElementLevel("t1"), kept - 30);

    QSignalSpy listUpdate(&console, &KSuperUI::needsRuleListUpdate);
    // The single prompt expected is answered No.
    answers = {QMessageBox::No};
    // Switching to another rule with unsaved changes asks first.
    console.switchRule_slot(QStringLiteral("__UnusefullGrp__Other"));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, KPrompt::Warning);
    EXPECT_EQ(asked[0].title, "Enregistrement des modifications");
    EXPECT_EQ(asked[0].text, "Voulez-vous enregistrer les modifications ?");
    EXPECT_EQ(asked[0].buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(asked[0].defaultButton, QMessageBox::No);
    EXPECT_EQ(listUpdate.count(), 1);
    // Answering No puts t1 back at its saved level.
    EXPECT_EQ(doc.getElementLevel("t1"), kept);
}

TEST_F(Console, ATrackOrGroupNameIsNeverEditedAsARule)
{
    KSuperUI console(&doc, 184, KVirtualUI::RuleEdit);
    QSignalSpy stop(&console, &KSuperUI::mustStopPlayer);
    // Names of an existing group and track are refused as rules: no rule is opened, the player is
    // not stopped, and G1 keeps its members.
    console.newRule_slot(QStringLiteral("G1"), QString());
    console.newRule_slot(QStringLiteral("t1"), QString());
    EXPECT_TRUE(console.currentRule().isEmpty());
    EXPECT_EQ(stop.count(), 0);
    EXPECT_EQ(doc.getSubElt("G1"), QStringList({"t1", "t2"}));
}

TEST_F(Console, LinkedMembersMoveTogetherWithOneSolvePerStep)
{
    KSuperUI console(&doc, 184, KVirtualUI::RuleEdit);
    console.activeExternConnections(true);
    console.newRule_slot(Rule, QString());
    dropNames(console, "t1|t2");
    KVolumeUI* row = console.row();
    // Button 1 is the linked mode; both members join the rule's equivalence before the save.
    row->strip("t1")->lockModes()->button(1)->click();
    row->strip("t2")->lockModes()->button(1)->click();
    console.saveRule_slot();

    QSignalSpy levels(&doc, &KCtrlFile::levelChanged);
    // One fader step gives one solve: a single levelChanged, listing t2 as well as t1.
    row->strip("t1")->fader()->setValue(-30);
    ASSERT_EQ(levels.count(), 1);
    EXPECT_TRUE(levels.at(0).at(0).toStringList().contains("t2"));
    EXPECT_EQ(row->strip("t2")->fader()->value(), doc.getElementLevel("t2"));
    // The linked member follows to the same level, and its own fader shows it.
    EXPECT_EQ(doc.getElementLevel("t2"), -30);
    row->strip("t1")->fader()->setValue(-20);
    EXPECT_EQ(levels.count(), 2);
}

TEST_F(Console, MasterMuteFollowsTheStrips)
{
    doc.setEltsStatus(true, false);
    KSuperUI console(&doc, 186, KVirtualUI::LiveMix);
    console.setLevel(1);
    // The master sits at -10, the value mutedState reports when every strip is muted.
    console.master()->fader()->setValue(-10);
    QSignalSpy muted(&console, &KSuperUI::mutedState);
    // The master lights only once the last strip is muted.
    for (const char* name : {"t1", "t2", "t3"}) {
        console.row()->strip(name)->muteButton()->click();
        EXPECT_EQ(console.master()->muteButton()->isChecked(), QString(name) == "t3") << name;
    }
    ASSERT_EQ(muted.count(), 1);
    EXPECT_DOUBLE_EQ(muted.at(0).at(0).toDouble(), -10.0);
    console.row()->strip("t2")->muteButton()->click();
    EXPECT_FALSE(console.master()->muteButton()->isChecked());
    // When the row stops being all muted, mutedState sends -1.
    EXPECT_DOUBLE_EQ(muted.last().at(0).toDouble(), -1.0);

    // The master's mute mutes every element of the row.
    console.master()->muteButton()->click();
    EXPECT_TRUE(doc.getEltMute("t1") && doc.getEltMute("t2") && doc.getEltMute("t3"));
    EXPECT_TRUE(console.row()->isAllMute());
    console.row()->strip("t3")->soloButton()->click();
    console.master()->clearButton()->click();
    // The clear does not act within the click; the poll waits up to 60 s for t1 to be unmuted.
    ASSERT_TRUE(waitUntil([&] { return !doc.getEltMute("t1"); }, 60000));
    // Clearing drops the solo too.
    EXPECT_FALSE(doc.getEltSolo("t3"));
    EXPECT_FALSE(console.master()->muteButton()->isChecked());
    EXPECT_DOUBLE_EQ(muted.last().at(0).toDouble(), -1.0);
}

TEST_F(Console, JunkDropsChangeNothing)
{
    KSuperUI console(&doc, 184, KVirtualUI::RuleEdit);
    console.activeExternConnections(true);
    console.newRule_slot(Rule, QString());
    QSignalSpy selected(&console, &KSuperUI::needsSelectItem);
    // Empty and separator-only payloads, unknown names, a name with a NUL byte inside, bytes that
    // are not valid UTF-8, the rule's own name and a megabyte of one letter.
    const QByteArray junk[] = {"", "|", "||||", "nosuch", "__UnvisibleGrp__", "__EquivConst__ROOT",
                               "_cstt_auto_", QByteArray("t\0" "1", 3), "\xff\xfe|", Rule.toUtf8(),
                               QByteArray(1 << 20, 'x')};
    for (const QByteArray& payload : junk) {
        drop(console, QStringLiteral("Tovra/eltNames"), payload, 10);
        // Each payload goes in both formats: element names and strip moves.
        drop(console, QStringLiteral("VolumeWdg"), payload, 10);
    }
    EXPECT_EQ(selected.count(), 0);
    EXPECT_EQ(console.row()->getNbElt(), 0);
    // Duplicates and empty parts are dropped, the rest kept.
    dropNames(console, "t1||t1|nosuch|t2|");
    ASSERT_EQ(selected.count(), 1);
    // needsSelectItem fires once, with the cleaned list.
    EXPECT_EQ(selected.at(0).at(0).toStringList(), QStringList({"t1", "t2"}));
    EXPECT_EQ(console.row()->getListElt(), QStringList({"t1", "t2"}));
}

TEST_F(Console, StripDragShowsSourceAndTargetAndLeavesNothingBehind)
{
    KSuperUI console(&doc, 184, KVirtualUI::RuleEdit);
    console.activeExternConnections(true);
    console.newRule_slot(Rule, QString());
    dropNames(console, "t1|t2|t3");
    ASSERT_EQ(console.row()->getListElt(), QStringList({"t1", "t2", "t3"}));

    QMimeData data;
    data.setData(QStringLiteral("VolumeWdg"), "t1");
    QDragEnterEvent enter(QPoint(10, 50), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    // Only the enter is sent, so the markers stay up to be inspected.
    QApplication::sendEvent(&console, &enter);
    ASSERT_NE(console.sourceMarker(), nullptr);
    // Dragging t1 from x 10, both markers cover the first column, 90 by 325 pixels.
    EXPECT_EQ(console.sourceMarker()->painted(), QRect(0, 0, 90, 325));
    EXPECT_EQ(console.dropMarker()->painted(), QRect(0, 0, 90, 325));
    // The drop marker is a half-transparent red.
    EXPECT_EQ(console.dropMarker()->color(), QColor(204, 0, 0, 128));
    // Leaving the console hides the drop marker.
    QDragLeaveEvent leave;
    QApplication::sendEvent(&console, &leave);
    EXPECT_FALSE(console.dropMarker()->isVisible());

    // The next drag starts afresh: t3 dragged from column 2 to the front.
    drop(console, QStringLiteral("VolumeWdg"), "t3", 200);
    EXPECT_EQ(console.row()->getListElt(), QStringList({"t1", "t2", "t3"}));
    QMimeData moved;
    moved.setData(QStringLiteral("VolumeWdg"), "t3");
    QDragEnterEvent enter3(QPoint(200, 50), Qt::CopyAction | Qt::MoveAction, &moved,
                           Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&console, &enter3);
    // Entered at x 200 and dropped at x 5, t3 moves from its column to the front.
    QDropEvent dropped(QPointF(5, 50), Qt::CopyAction | Qt::MoveAction, &moved, Qt::LeftButton,
                       Qt::NoModifier);
    QApplication::sendEvent(&console, &dropped);
    QApplication::processEvents();
    EXPECT_EQ(console.row()->getListElt(), QStringList({"t3", "t1", "t2"}));
}

TEST_F(Console, LooksLikeAMixingConsole)
{
    doc.setEltsStatus(true, false);
    doc.setPan("t1", -0.4);
    doc.setEltMute("t3", true);
    KSuperUI console(&doc, 186, KVirtualUI::LiveMix);
    console.setLevel(1);
    // setVolume only shows -60 on the strip; the document level is not checked here.
    console.row()->setVolume("t2", -60);
    QMap<QString, QList<double>> meters;
    meters.insert("t1", {-20, -35});
    meters.insert("t2", {-90, -80});
    meters.insert("t3", {-240, -240});
    // Meter levels for each strip, then two values for the master.
    console.updateSliders(meters, -15, -25);
    console.resize(103 + 3 * 90 + 10, 360);
    // The screenshot is saved under this name.
    grabScreen(console, QStringLiteral("console_live_mix"));
    // Three strips beside the master, all in sight at this width.
    EXPECT_TRUE(pictureCheck::showsWhole(console, {console.master(), console.row()->strip("t1"),
                                              console.row()->strip("t2"), console.row()->strip("t3")}));
    EXPECT_EQ(console.row()->strip("t2")->fader()->value(), -60);
    EXPECT_TRUE(console.row()->strip("t3")->muteButton()->isChecked());

    KSuperUI rules(&doc, 184, KVirtualUI::RuleEdit);
    rules.activeExternConnections(true);
    rules.newRule_slot(Rule, QString());
    dropNames(rules, "t1|t2");
    // The rule console is as wide as three columns though it shows two strips.
    rules.resize(103 + 3 * 90, 360);
    grabScreen(rules, QStringLiteral("console_rule_edit"));
    EXPECT_TRUE(pictureCheck::showsWhole(rules, {rules.row()->strip("t1"), rules.row()->strip("t2")}));
}

// A move between groups comes as several signals of the document: the console rebuilds its row
// once, after the last, and shows the project's top as it ends.
TEST_F(Console, AMoveBetweenGroupsRebuildsTheRowOnce)
{
    doc.setEltsStatus(true, false);
    KSuperUI console(&doc, 186, KVirtualUI::LiveMix);
    console.activeExternConnections(true);
    console.setLevel(1);
    console.show();
    // The first row is built before the counter is installed, so it is not counted.
    QApplication::processEvents();
    ASSERT_EQ(console.row()->getListElt(), QStringList({"t1", "t2", "t3"}));
    RowCounter counter;
    console.installEventFilter(&counter);
    int announced = 0;
    // These two connections count the document signals the move sends; at least two shows it came
    // in pieces.
    QObject::connect(&doc, &KCtrlFile::modifiedElement, &console, [&announced] { ++announced; });
    QObject::connect(&doc, &KCtrlFile::removedEltFromGroup, &console,
                     [&announced] { ++announced; });
    ASSERT_TRUE(doc.moveEltToGroup("t3", "G1"));
    QApplication::processEvents();
    ASSERT_GE(announced, 2);
    // Several document signals, one new row.
    EXPECT_EQ(counter.rows, 1);
    EXPECT_EQ(doc.getSubElt("G1"), QStringList({"t1", "t2", "t3"}));
    // After the move the console shows depth 0, the groups.
    EXPECT_EQ(console.row()->getListElt(), QStringList({"G1", "G2"}));
    console.removeEventFilter(&counter);
}
