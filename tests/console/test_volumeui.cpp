// The strip row and its channel strips on a real document: values shown and typed, limits and
// lock modes, mute and solo, meters, and strips added, moved and removed.
#include "ConsoleFixture.h"

#include "KButton.h"
#include "KMasterMix.h"
#include "KMeter.h"
#include "KRubberBand.h"
#include "KPictureCache.h"
#include "KSlider.h"
#include "KSliderMax.h"
#include "KSliderMin.h"
#include "KSliderVol.h"
#include "KSuperUI.h"
#include "KVolumeUI.h"
#include "KTextBox.h"
#include "KVolumeWdg.h"

#include <QAbstractButton>
#include <QBackingStore>
#include <QButtonGroup>
#include <QDragEnterEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <vector>

namespace {
const QString Rule = QStringLiteral("__UnusefullGrp__R");

QImage shown(QWidget& widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Records the areas painted on the widgets it watches, and how many paint events they took.
class PaintRecorder : public QObject
{
public:
    QRegion painted;
    int events = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent*>(event)->region();
            ++events;
        }
        return false;
    }
};

void type(QLineEdit* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

// The strips whose level field Tab reaches, in order, from the pan field of `first`'s strip, as
// long as the focus stays in the row.
QStringList tabbedStrips(KVolumeUI* row, const QString& first)
{
    QStringList reached;
    row->strip(first)->panEdit()->setFocus(Qt::OtherFocusReason);
    for (int press = 0; press < 20 * int(row->getListElt().size()); ++press) {
        QWidget* focused = QApplication::focusWidget();
        KVolumeWdg* strip = nullptr;
        for (QWidget* at = focused; at && !strip; at = at->parentWidget())
            strip = qobject_cast<KVolumeWdg*>(at);
        if (!strip || row->strip(strip->getElt()) != strip)
            break;
        if (focused == strip->levelEdit() && !reached.contains(strip->getElt()))
            reached << strip->getElt();
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    return reached;
}

class VolumeUI : public ConsoleTest
{
protected:
    // A rule-editing console with t1 and t2 as members.
    KVolumeUI* ruleRow()
    {
        console = std::make_unique<KSuperUI>(&doc, 184, KVirtualUI::RuleEdit);
        console->newRule_slot(Rule, QStringLiteral("d"));
        console->selectItem({"t2", "t1"});
        console->show();
        return console->row();
    }
    // A live-mix console with every track playing.
    KVolumeUI* liveRow()
    {
        doc.setEltsStatus(true, false);
        console = std::make_unique<KSuperUI>(&doc, 186, KVirtualUI::LiveMix);
        console->setLevel(1);
        console->show();
        return console->row();
    }
    std::unique_ptr<KSuperUI> console;
};
}

TEST_F(VolumeUI, LevelsShownFromOutsideGoNowhere)
{
    KVolumeUI* row = liveRow();
    ASSERT_EQ(row->getListElt(), QStringList({"t1", "t2", "t3"}));
    KVolumeWdg* strip = row->strip("t1");
    QSignalSpy levels(&doc, &KCtrlFile::levelChanged);
    const int before = doc.getElementLevel("t1");

    row->setVolume("t1", -35);
    EXPECT_EQ(strip->levelEdit()->text(), "-7.0");
    EXPECT_EQ(strip->fader()->value(), -35);
    row->setVolume("t1", 61);
    EXPECT_EQ(strip->fader()->value(), -35);
    row->setVolume("t1", before); // the same value as the fader's: still nothing sent
    EXPECT_EQ(levels.count(), 0);
    EXPECT_EQ(doc.getElementLevel("t1"), before);

    // The next user step reaches the document.
    strip->fader()->setValue(-60);
    EXPECT_EQ(doc.getElementLevel("t1"), -60);
}

TEST_F(VolumeUI, TypedLevelAndPanReachTheDocument)
{
    KVolumeUI* row = liveRow();
    KVolumeWdg* strip = row->strip("t2");
    type(strip->levelEdit(), "-7");
    EXPECT_EQ(doc.getElementLevel("t2"), -35);
    EXPECT_EQ(strip->fader()->value(), -35);
    EXPECT_EQ(strip->levelEdit()->text(), "-7.0");
    type(strip->levelEdit(), "13");
    EXPECT_EQ(doc.getElementLevel("t2"), 60);
    EXPECT_EQ(strip->levelEdit()->text(), "12.0");

    type(strip->panEdit(), "L7");
    EXPECT_EQ(strip->panSlider()->value(), -7);
    EXPECT_DOUBLE_EQ(doc.getPan("t2"), -0.07);
    strip->panSlider()->setValue(100);
    EXPECT_EQ(strip->panEdit()->text(), "R");
    EXPECT_DOUBLE_EQ(doc.getPan("t2"), 1.0);
}

TEST_F(VolumeUI, StoredPanIsShownUnchangedAndNotWrittenBack)
{
    doc.setPan("t1", 0.29);
    KVolumeUI* row = liveRow();
    EXPECT_EQ(row->strip("t1")->panEdit()->text(), "R29");
    EXPECT_EQ(row->strip("t1")->panSlider()->value(), 29);
    EXPECT_DOUBLE_EQ(doc.getPan("t1"), 0.29);
}

TEST_F(VolumeUI, MinimumHandlePushesMaximumAndLevel)
{
    KVolumeUI* row = ruleRow();
    KVolumeWdg* strip = row->strip("t1");
    strip->maxHandle()->setValue(10);
    strip->setMax();
    ASSERT_EQ(doc.getMaxEltLevel("t1"), 10);
    strip->fader()->setValue(0);
    ASSERT_EQ(doc.getElementLevel("t1"), 0);

    strip->minHandle()->setValue(20);
    strip->setMin();
    EXPECT_EQ(strip->maxHandle()->value(), 20);
    EXPECT_EQ(strip->fader()->value(), 20);
    EXPECT_EQ(doc.getMinEltLevel("t1"), 20);
    EXPECT_EQ(doc.getMaxEltLevel("t1"), 20);
    EXPECT_EQ(doc.getElementLevel("t1"), 20);
    EXPECT_TRUE(console->isModified());
}

TEST_F(VolumeUI, LockModesSetAndReleaseTheLimits)
{
    KVolumeUI* row = ruleRow();
    KVolumeWdg* strip = row->strip("t2");
    strip->fader()->setValue(-30);
    QButtonGroup* modes = strip->lockModes();
    ASSERT_NE(modes, nullptr);

    modes->button(2)->click(); // locked at the level
    EXPECT_EQ(doc.getMinEltLevel("t2"), -30);
    EXPECT_EQ(doc.getMaxEltLevel("t2"), -30);
    modes->button(1)->click(); // linked: limits released, member of the equivalence
    EXPECT_EQ(doc.getMinEltLevel("t2"), -240);
    EXPECT_EQ(doc.getMaxEltLevel("t2"), 60);
    EXPECT_TRUE(doc.isUnderEquivConst("t2", Rule));

    strip->minHandle()->setValue(-100);
    strip->setMin();
    modes->button(0)->click(); // unequal limits stay
    EXPECT_EQ(doc.getMinEltLevel("t2"), -100);
    EXPECT_EQ(doc.getMaxEltLevel("t2"), 60);
    EXPECT_FALSE(doc.isUnderEquivConst("t2", Rule));
}

// The limit handles hold the level a strip sends, whether the fader goes past them or a level is
// typed beyond them.
TEST_F(VolumeUI, LevelsBeyondTheLimitsSendTheLimit)
{
    KVolumeUI* row = ruleRow();
    KVolumeWdg* strip = row->strip("t1");
    strip->minHandle()->setValue(-100);
    strip->setMin();
    strip->maxHandle()->setValue(10);
    strip->setMax();
    const struct {
        const char* label;
        std::function<void()> touch;
        int sent;
    } cases[] = {
        {"fader to its bottom", [&] { QTest::keyClick(strip->fader(), Qt::Key_Home); }, -100},
        {"fader to its top", [&] { QTest::keyClick(strip->fader(), Qt::Key_End); }, 10},
        {"typed below", [&] { type(strip->levelEdit(), "-20"); }, -100},
        {"typed above", [&] { type(strip->levelEdit(), "5"); }, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        strip->fader()->setValue(-50);
        ASSERT_EQ(doc.getElementLevel("t1"), -50);
        c.touch();
        EXPECT_EQ(doc.getElementLevel("t1"), c.sent);
    }
}

// A level set from outside (another strip of the rule, a stored mix) pins the limits of a locked
// strip to it and leaves those of a linked or free strip where they are.
TEST_F(VolumeUI, ALevelFromOutsidePinsOnlyALockedStrip)
{
    KVolumeUI* row = ruleRow();
    KVolumeWdg* strip = row->strip("t2");
    QButtonGroup* modes = strip->lockModes();
    ASSERT_NE(modes, nullptr);
    const struct {
        int mode;
        int min, max;
    } cases[] = {{0, -240, 60}, {1, -240, 60}, {2, -50, -50}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        modes->button(0)->click();
        strip->fader()->setValue(-30);
        modes->button(c.mode)->click();
        row->setVolume("t2", -50);
        EXPECT_EQ(strip->fader()->value(), -50);
        EXPECT_EQ(strip->minHandle()->value(), c.min);
        EXPECT_EQ(strip->maxHandle()->value(), c.max);
        EXPECT_EQ(doc.getMinEltLevel("t2"), c.min);
        EXPECT_EQ(doc.getMaxEltLevel("t2"), c.max);
    }
}

TEST_F(VolumeUI, LockModeLabelsAreWholeAndClearOfTheRemoveButton)
{
    KVolumeWdg* strip = ruleRow()->strip("t2");
    const QRect remove = strip->removeButton()->geometry();
    for (QAbstractButton* radio : strip->lockModes()->buttons()) {
        const std::string text = radio->text().toStdString();
        EXPECT_TRUE(strip->rect().contains(radio->geometry())) << text;
        EXPECT_FALSE(radio->geometry().intersects(remove)) << text;
        EXPECT_GE(radio->width(), radio->sizeHint().width()) << text;
        EXPECT_GE(radio->height(), radio->fontMetrics().height()) << text;
    }
}

TEST_F(VolumeUI, MuteAndSoloExcludeEachOther)
{
    KVolumeUI* row = liveRow();
    KVolumeWdg* strip = row->strip("t3");
    strip->soloButton()->click();
    EXPECT_TRUE(doc.getEltSolo("t3"));
    strip->muteButton()->click();
    EXPECT_TRUE(doc.getEltMute("t3"));
    EXPECT_FALSE(doc.getEltSolo("t3"));
    EXPECT_TRUE(strip->muteButton()->isChecked());
    EXPECT_FALSE(strip->soloButton()->isChecked());
}

TEST_F(VolumeUI, MetersShowOnlyTheirOwnElement)
{
    KVolumeUI* row = liveRow();
    QMap<QString, QList<double>> meters;
    meters.insert("t1", {-30.7, -60.2});
    meters.insert("G1", {10, 10});
    meters.insert("nosuch", {0, 0});
    meters.insert("t2", {});
    row->setJauge(meters);
    EXPECT_EQ(row->strip("t1")->meterLeft()->value(), -30);
    EXPECT_EQ(row->strip("t1")->meterRight()->value(), -60);
    EXPECT_EQ(row->strip("t2")->meterLeft()->value(), -240);
    EXPECT_EQ(row->strip("t3")->meterLeft()->value(), -240);
}

// Another mix playing nothing empties the live row: the levels of the next tick find no strip.
TEST_F(VolumeUI, LevelsReachingARowEmptiedByAnotherMixGoNowhere)
{
    KVolumeUI* row = liveRow();
    ASSERT_EQ(row->getListElt(), QStringList({"t1", "t2", "t3"}));
    doc.setEltsStatus(false, false);
    console->setLevel(1);
    ASSERT_EQ(console->row(), row);
    ASSERT_TRUE(row->getListElt().isEmpty());
    row->setJauge({{"t1", {-30, -60}}, {"t3", {-10, -10}}});
    EXPECT_TRUE(row->getListElt().isEmpty());
}

TEST_F(VolumeUI, LiveUpdatesFollowPlayStatus)
{
    KVolumeUI* row = liveRow();
    doc.setEltStatus("t1", false, false);
    doc.setEltStatus("t3", false, false);
    QMap<QString, KVirtualUI::KStructVol> records;
    for (const char* name : {"t1", "t2", "t3"})
        records.insert(name, KVirtualUI::KStructVol());
    // t1 stops, t2 keeps playing and keeps its strip, t3 stops: every name is handled.
    row->switchWidgets(records, false, 0, -1);
    EXPECT_EQ(row->getListElt(), QStringList({"t2"}));
    doc.setEltStatus("t3", true, false);
    row->switchWidgets(records, false, 0, -1);
    EXPECT_EQ(row->getListElt(), QStringList({"t3", "t2"}));
}

TEST_F(VolumeUI, DropsAddAndMoveStripsAtTheirColumn)
{
    KVolumeUI* row = ruleRow();
    ASSERT_EQ(row->getListElt(), QStringList({"t1", "t2"}));
    QSignalSpy added(row, &KVolumeUI::addedElementWidget);
    QMap<QString, KVirtualUI::KStructVol> t3;
    t3.insert("t3", KVirtualUI::KStructVol());
    row->switchWidgets(t3, true, -1, 95); // column 1
    EXPECT_EQ(row->getListElt(), QStringList({"t1", "t3", "t2"}));
    EXPECT_EQ(added.count(), 1);
    EXPECT_TRUE(doc.isPlay("t3"));

    // A strip moves from its own column, whatever the entry point, and never past the end.
    QMap<QString, KVirtualUI::KStructVol> t1;
    t1.insert("t1", KVirtualUI::KStructVol());
    row->switchWidgets(t1, true, 500, 10 * 90);
    EXPECT_EQ(row->getListElt(), QStringList({"t3", "t2", "t1"}));
    row->switchWidgets(t1, true, 0, 0);
    EXPECT_EQ(row->getListElt(), QStringList({"t1", "t3", "t2"}));
}

TEST_F(VolumeUI, RemovingTheLastStripStopsThePlayer)
{
    KVolumeUI* row = ruleRow();
    QSignalSpy removed(row, &KVolumeUI::removedElementWidget);
    QSignalSpy stop(console.get(), &KSuperUI::mustStopPlayer);
    row->strip("t1")->removeButton()->click();
    row->strip("t2")->closeWdg();
    ASSERT_EQ(removed.count(), 2);
    EXPECT_EQ(removed.at(0).at(1).toInt(), 1);
    EXPECT_EQ(removed.at(1).at(0).toString(), "t2");
    EXPECT_EQ(removed.at(1).at(1).toInt(), 0);
    EXPECT_EQ(stop.count(), 1);
    EXPECT_EQ(row->getNbElt(), 0);
    EXPECT_FALSE(doc.isPlay("t2"));
    EXPECT_TRUE(doc.getSubElt(Rule).isEmpty());
}

TEST_F(VolumeUI, ZoomShowsAGroupsChildrenAndCloses)
{
    KVolumeUI* row = liveRow();
    row->zoom("G1");
    ASSERT_NE(row->zoomedRow(), nullptr);
    EXPECT_EQ(row->zoomedRow()->getListElt(), QStringList({"t1", "t2"}));
    row->setVolume("t2", -50);
    EXPECT_EQ(row->zoomedRow()->strip("t2")->fader()->value(), -50);
    row->zoomedRow()->strip("t1")->fader()->setValue(-20);
    EXPECT_EQ(doc.getElementLevel("t1"), -20);
    row->closeMePlease();
    EXPECT_EQ(row->zoomedRow(), nullptr);
}

TEST_F(VolumeUI, StripShowsItsBackgroundAndPanBox)
{
    KVolumeWdg* strip = liveRow()->strip("t1");
    const QImage shown = strip->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage background = KPictureCache::pixmap("Img/VolumeBG").toImage().convertToFormat(QImage::Format_RGB32);
    const QImage panBox = KPictureCache::pixmap("Img/PanoBG").toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(background.isNull());
    ASSERT_FALSE(panBox.isNull());
    // Places no child covers: the line under the name, the right edge and the bottom of the
    // strip, and the pan box's top, left and bottom edges.
    for (QPoint at : {QPoint(1, 24), QPoint(89, 200), QPoint(40, 320), QPoint(1, 27)})
        EXPECT_EQ(shown.pixel(at), background.pixel(at)) << at.x() << "," << at.y();
    for (QPoint at : {QPoint(40, 0), QPoint(0, 10), QPoint(40, 21)})
        EXPECT_EQ(shown.pixel(at + QPoint(3, 30)), panBox.pixel(at)) << at.x() << "," << at.y();
}

// A name wider than the strip shows its start and an ellipsis, standing still; the tooltip holds
// it whole.
TEST_F(VolumeUI, ALongNameEndsInAnEllipsisWithTheWholeNameInTheTooltip)
{
    const QString longName = QStringLiteral("Bass mono with a very long name");
    ASSERT_TRUE(doc.renameElt("t1", longName));
    KVolumeWdg* strip = liveRow()->strip(longName);
    ASSERT_NE(strip, nullptr);
    KTextBox* name = nullptr;
    for (KTextBox* box : strip->findChildren<KTextBox*>())
        if (box->toolTip() == longName)
            name = box;
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(name->text().startsWith("Bass")) << name->text().toStdString();
    EXPECT_TRUE(name->text().endsWith(QChar(0x2026))) << name->text().toStdString();
    EXPECT_FALSE(name->isScrolling());
    EXPECT_LE(name->fontMetrics().horizontalAdvance(name->text()), name->width());
}

// A name shows whole, standing still, when it fits the box in the strip's font or in that font's
// condensed face; a longer one shows its start and an ellipsis. The tooltip always holds it whole.
TEST_F(VolumeUI, StripNamesShowWholeWhenTheyFitTheBoxAndEndInAnEllipsisOtherwise)
{
    QFont plain(QStringLiteral("Tahoma"), 11);
    QFont condensed = plain;
    condensed.setStretch(QFont::Condensed);
    int fitOnlyCondensed = 0;
    for (const QString& wanted :
         {QStringLiteral("bass"), QStringLiteral("drums stereo"),
          QStringLiteral("choir 合唱 mono4"), QStringLiteral("合唱团"),
          QStringLiteral("合唱团女高音和女低音声部"),
          QStringLiteral("Bass mono with a very long name"), QStringLiteral("WWWWWWWWWWWWWW")}) {
        SCOPED_TRACE(wanted.toStdString());
        ASSERT_TRUE(doc.renameElt(liveRow()->strips().first()->getElt(), wanted));
        KVolumeWdg* strip = liveRow()->strip(wanted);
        ASSERT_NE(strip, nullptr);
        KTextBox* name = nullptr;
        for (KTextBox* box : strip->findChildren<KTextBox*>())
            if (box->toolTip() == wanted)
                name = box;
        ASSERT_NE(name, nullptr);
        const int room = name->width() - KTextBox::StillMargin;
        const bool fitsPlain = QFontMetrics(plain).horizontalAdvance(wanted) <= room;
        const bool fitsCondensed = QFontMetrics(condensed).horizontalAdvance(wanted) <= room;
        fitOnlyCondensed += !fitsPlain && fitsCondensed;
        if (fitsPlain || fitsCondensed) {
            EXPECT_EQ(name->text(), wanted);
        } else {
            EXPECT_TRUE(name->text().endsWith(QChar(0x2026))) << name->text().toStdString();
            EXPECT_TRUE(wanted.startsWith(name->text().chopped(1))) << name->text().toStdString();
            EXPECT_GT(name->text().size(), 1);
        }
        // In the strip's own font whenever that one is enough.
        if (fitsPlain || !fitsCondensed) {
            EXPECT_EQ(name->font(), plain);
        }
        EXPECT_LE(name->fontMetrics().horizontalAdvance(name->text()), room);
        EXPECT_FALSE(name->isScrolling());
        EXPECT_EQ(name->geometry(), QRect(2, 2, 86, 17));
    }
    // The table holds names that only the condensed face lets the box show whole.
    EXPECT_GT(fitOnlyCondensed, 0);
}

TEST_F(VolumeUI, StripMetersShowWhatMeterWidgetsShowAndRepaintOnlyChangedRows)
{
    qint64 time = 0;
    KMeter::setClock([&time] { return time; });
    KVolumeWdg* strip = liveRow()->strip("t1");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(console.get()));
    // Meters on their own, as a strip showed them before it drew its meters itself.
    KMeter left;
    KMeter right;
    for (KMeter* meter : {&left, &right}) {
        meter->setEnabled(false);
        meter->resize(13, 202);
    }
    const QRect meters(63, 57, 24, 202);
    PaintRecorder recorder;
    strip->installEventFilter(&recorder);
    strip->meterLeft()->installEventFilter(&recorder);
    strip->meterRight()->installEventFilter(&recorder);
    QApplication::processEvents();
    QImage onScreen = shown(*strip);
    // Rising, falling, held and falling peaks, silence; left and right apart.
    struct Step { qint64 ms; int left; int right; };
    const Step steps[] = {{0, -30, -60}, {10, -120, -200}, {20, -121, -200}, {30, 60, -1},
                          {40, -240, -100}, {1000, -240, -240}, {2600, -200, -150},
                          {60000, -240, -240}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.ms);
        time = step.ms;
        recorder.painted = QRegion();
        recorder.events = 0;
        strip->setJaugeLeft(step.left);
        strip->setJaugeRight(step.right);
        left.setLevel(step.left);
        right.setLevel(step.right);
        QApplication::processEvents();
        const QRegion painted = recorder.painted;
        const int events = recorder.events;
        const QImage now = shown(*strip);
        // The left meter as a widget showed it where the right one did not cover it, the right
        // one whole.
        EXPECT_EQ(now.copy(63, 57, 11, 202), shown(left).copy(0, 0, 11, 202));
        EXPECT_EQ(now.copy(74, 57, 13, 202), shown(right));
        // What the strip repainted, over what it showed before, is the strip as it now is; both
        // meters' changes came in one paint event of the strip, within the meters.
        QPainter painter(&onScreen);
        for (const QRect& rect : painted)
            painter.drawImage(rect.topLeft(), now.copy(rect));
        painter.end();
        EXPECT_EQ(onScreen, now);
        EXPECT_LE(events, 1);
        EXPECT_TRUE(meters.contains(painted.boundingRect()));
    }
    KMeter::setClock({});
}

// A live mix never shows the limit handles, yet the levels its strips send stay within the
// element's limits, which the strip holds.
TEST_F(VolumeUI, LiveStripsSendLevelsWithinTheLimits)
{
    doc.setEltMinLevel("t1", -100);
    doc.setEltMaxLevel("t1", 10);
    KVolumeWdg* strip = liveRow()->strip("t1");
    strip->fader()->setFocus();
    QTest::keyClick(strip->fader(), Qt::Key_End);
    EXPECT_EQ(doc.getElementLevel("t1"), 10);
    QTest::keyClick(strip->fader(), Qt::Key_Home);
    EXPECT_EQ(doc.getElementLevel("t1"), -100);
    type(strip->levelEdit(), "5");
    EXPECT_EQ(doc.getElementLevel("t1"), 10);
    EXPECT_EQ(strip->held().min, -100);
    EXPECT_EQ(strip->held().max, 10);
    EXPECT_EQ(strip->minHandle(), nullptr);
    EXPECT_EQ(strip->maxHandle(), nullptr);
}

// A tick repaints each strip's two meters whole, one rectangle the same on every strip, whatever
// its levels did: the window joins a hundred strips' rectangles of one band cheaply.
TEST_F(VolumeUI, AMeterTickRepaintsEachStripsMetersAsOneRectangle)
{
    qint64 time = 0;
    KMeter::setClock([&time] { return time; });
    KVolumeUI* row = liveRow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(console.get()));
    const QRect meters(63, 57, 24, 202);
    std::map<QString, PaintRecorder> recorders;
    for (const QString& name : {QStringLiteral("t1"), QStringLiteral("t2")})
        row->strip(name)->installEventFilter(&recorders[name]);
    QApplication::processEvents();
    struct Step { int t1Left; int t1Right; int t2Left; int t2Right; };
    const Step steps[] = {{-30, -60, -200, -10}, {-40, -60, -120, -12}, {60, -240, -119, 40}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.t1Left);
        time += 10;
        for (auto& [name, recorder] : recorders)
            recorder.painted = QRegion();
        QMap<QString, QList<double>> levels;
        levels.insert("t1", {double(step.t1Left), double(step.t1Right)});
        levels.insert("t2", {double(step.t2Left), double(step.t2Right)});
        console->updateSliders(levels, -240, -240);
        QApplication::processEvents();
        for (auto& [name, recorder] : recorders)
            EXPECT_EQ(recorder.painted, QRegion(meters)) << name.toStdString();
    }
    KMeter::setClock({});
}

// The window's picture after every tick is the window drawn afresh: the rows a tick leaves alone
// keep what earlier ticks drew, peak lines held, falling and gone included, at any display scale
// (run again with QT_SCALE_FACTOR set) and under a translucent drag marker.
TEST_F(VolumeUI, AfterEveryTickTheWindowShowsTheStripsAsDrawnAfresh)
{
    qint64 time = 0;
    KMeter::setClock([&time] { return time; });
    // A text cursor standing still: its blinking is no part of the comparison.
    const int flashTime = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0);
    liveRow();
    console->resize(420, 380);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(console.get()));
    QApplication::processEvents();
    QWindow* window = console->windowHandle();
    ASSERT_NE(window, nullptr);
    // What the window's backing store holds, in device pixels: the screen shows it pixel for
    // pixel, where a screen grab gives the window at its logical size.
    const QSize devicePixels = console->size() * window->devicePixelRatio();
    const auto inWindow = [&] {
        QBackingStore* store = console->backingStore();
        QPaintDevice* device = store ? store->paintDevice() : nullptr;
        if (!device || device->devType() != QInternal::Image)
            return QImage();
        const QImage& image = *static_cast<QImage*>(device);
        return image.copy(QRect(QPoint(), devicePixels));
    };
    // Every widget of the window painted again, over a store filled first with a colour none
    // paints: the window's repaint() alone repaints no opaque child.
    const auto paintedAfresh = [&] {
        static_cast<QImage*>(console->backingStore()->paintDevice())->fill(Qt::magenta);
        console->update();
        for (QWidget* widget : console->findChildren<QWidget*>())
            widget->update();
        QApplication::processEvents();
        return inWindow();
    };
    struct Step { qint64 ms; int t1Left; int t1Right; int t2Left; int t2Right; };
    const Step steps[] = {{10, -30, -60, -200, -10}, {20, -40, -60, -120, -12},
                          {30, 60, -240, -119, 40}, {40, -100, -230, -240, 39},
                          {1600, -100, -230, -240, -200}, {2200, -180, -235, -240, -220},
                          {2300, -20, -240, 0, -240}, {60000, -240, -240, -240, -240}};
    // Then level walks of their own for each meter, as real tracks' levels go.
    std::vector<Step> walk(std::begin(steps), std::end(steps));
    quint32 seed = 7;
    int levels[4] = {-200, -100, -30, -240};
    for (int tick = 0; tick < 60; ++tick) {
        Step step{40, 0, 0, 0, 0};
        int* out[4] = {&step.t1Left, &step.t1Right, &step.t2Left, &step.t2Right};
        for (int i = 0; i < 4; ++i) {
            seed = seed * 1103515245u + 12345u;
            levels[i] = std::clamp(levels[i] + int((seed >> 16) % 121) - 60, -240, 60);
            *out[i] = levels[i];
        }
        walk.push_back(step);
    }
    QMimeData data;
    data.setData(QStringLiteral("VolumeWdg"), "t1");
    for (const bool marker : {false, true}) {
        SCOPED_TRACE(marker ? "under the drag marker" : "no marker");
        if (marker) {
            // A strip dragged over the console lies under translucent markers.
            QDragEnterEvent enter(QPoint(150, 50), Qt::MoveAction, &data, Qt::LeftButton,
                                  Qt::NoModifier);
            QApplication::sendEvent(console.get(), &enter);
            ASSERT_NE(console->dropMarker(), nullptr);
            ASSERT_TRUE(console->dropMarker()->isVisible());
        }
        for (const Step& step : walk) {
            SCOPED_TRACE(step.ms);
            time += step.ms;
            QMap<QString, QList<double>> levels;
            levels.insert("t1", {double(step.t1Left), double(step.t1Right)});
            levels.insert("t2", {double(step.t2Left), double(step.t2Right)});
            console->updateSliders(levels, step.t2Left, step.t1Right);
            KMeter::advanceAll();
            QApplication::processEvents();
            const QImage afterTick = inWindow();
            ASSERT_FALSE(afterTick.isNull());
            ASSERT_EQ(afterTick.size(), devicePixels);
            const QImage drawnAfresh = paintedAfresh();
            ASSERT_EQ(afterTick.size(), drawnAfresh.size());
            QRect differing;
            for (int y = 0; y < afterTick.height(); ++y)
                for (int x = 0; x < afterTick.width(); ++x)
                    if (afterTick.pixel(x, y) != drawnAfresh.pixel(x, y))
                        differing |= QRect(x, y, 1, 1);
            ASSERT_TRUE(differing.isEmpty())
                << "at scale " << window->devicePixelRatio() << ", pixels within " << differing.x()
                << "," << differing.y() << " " << differing.width() << "x" << differing.height();
        }
    }
    QDragLeaveEvent leave;
    QApplication::sendEvent(console.get(), &leave);
    KMeter::setClock({});
    QApplication::setCursorFlashTime(flashTime);
}

// A row of `count` more tracks than the fixture's, in a console narrower than the row, every
// track playing.
class WideRow : public VolumeUI
{
protected:
    KVolumeUI* wideRow(int count, int width)
    {
        QStringList names;
        for (int i = 0; i < count; ++i)
            names << QStringLiteral("w%1").arg(i, 2, 10, QLatin1Char('0'));
        EXPECT_EQ(addTracks(doc, dir, names), names);
        doc.setEltsStatus(true, false);
        console = std::make_unique<KSuperUI>(&doc, 186, KVirtualUI::LiveMix);
        console->setLevel(0);
        console->resize(width, 420);
        console->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(console.get()));
        QApplication::processEvents();
        KVolumeUI* row = console->row();
        bar = row->findChild<QScrollArea*>()->horizontalScrollBar();
        return row;
    }
    // The column of the strip holding `widget`; -1 outside the row.
    static int columnOf(KVolumeUI* row, const QWidget* widget)
    {
        for (const QWidget* at = widget; at; at = at->parentWidget())
            if (auto* strip = qobject_cast<const KVolumeWdg*>(at))
                return int(row->strips().indexOf(const_cast<KVolumeWdg*>(strip)));
        return -1;
    }
    QScrollBar* bar = nullptr;
};

// Strips beyond the view hold what they are given until they come into view, the strip entering
// at the right edge included, and show it then.
TEST_F(WideRow, StripsOutOfViewHoldTheirValuesUntilTheyEnterTheView)
{
    KVolumeUI* row = wideRow(20, 500);
    ASSERT_TRUE(bar->isVisible());
    KVolumeWdg* last = row->strips().last();
    ASSERT_FALSE(last->isBuilt());
    const QString name = last->getElt();
    doc.setEltLevel(name, -35);
    ASSERT_EQ(doc.getElementLevel(name), -35);
    row->setVolume(name, -35);
    console->master()->muteButton()->click();
    ASSERT_TRUE(doc.getEltMute(name));
    ASSERT_FALSE(last->isBuilt());
    EXPECT_EQ(last->getVolume(), -35);
    EXPECT_TRUE(last->isEltMute());
    EXPECT_TRUE(row->isAllMute());

    // Scrolled a third of a column at a time: every strip the view shows a part of is built.
    QWidget* viewport = row->findChild<QScrollArea*>()->viewport();
    for (int left = 0; left <= bar->maximum(); left += 30) {
        bar->setValue(left);
        QApplication::processEvents();
        for (KVolumeWdg* strip : row->strips()) {
            if (QRect(strip->mapTo(viewport, QPoint()), strip->size()).intersects(viewport->rect())) {
                EXPECT_TRUE(strip->isBuilt()) << "scrolled to " << left << ": "
                                              << strip->getElt().toStdString();
            }
        }
    }
    ASSERT_TRUE(last->isBuilt());
    EXPECT_EQ(last->levelEdit()->text(), "-7.0");
    EXPECT_EQ(last->fader()->value(), -35);
    EXPECT_TRUE(last->muteButton()->isChecked());
}

// A row of many more strips than its view opens showing only the strips in view and its two
// ends: the others are neither shown nor painted until scrolling brings them into view, and
// every strip keeps its own column all along.
TEST_F(WideRow, ARowOpensShowingOnlyTheStripsInViewAndItsEnds)
{
    KVolumeUI* row = wideRow(60, 500);
    ASSERT_GE(row->getNbElt(), 60);
    QWidget* viewport = row->findChild<QScrollArea*>()->viewport();
    for (const int left : {0, bar->maximum() / 2, bar->maximum()}) {
        SCOPED_TRACE(left);
        bar->setValue(left);
        QApplication::processEvents();
        const QList<KVolumeWdg*>& strips = row->strips();
        int shown = 0;
        for (int column = 0; column < strips.size(); ++column) {
            KVolumeWdg* strip = strips[column];
            EXPECT_EQ(strip->geometry(),
                      QRect(column * KVolumeUI::ColumnWidth, 0, KVolumeUI::ColumnWidth,
                            KVolumeUI::RowHeight))
                << strip->getElt().toStdString();
            const bool inView =
                QRect(strip->mapTo(viewport, QPoint()), strip->size()).intersects(viewport->rect());
            if (inView) {
                EXPECT_TRUE(strip->isVisible()) << strip->getElt().toStdString();
            }
            shown += strip->isVisible() ? 1 : 0;
        }
        EXPECT_TRUE(strips.first()->isVisible());
        EXPECT_TRUE(strips.last()->isVisible());
        // As opened: the view's columns, one more on each side, and the two ends.
        if (left == 0) {
            EXPECT_LE(shown, viewport->width() / KVolumeUI::ColumnWidth + 4);
        }
    }
}

// A reset of the row sends every strip's element back to 0 dB, free, unmuted, over the whole
// range, and builds no strip for it: strips out of view show the reset once they come into it.
TEST_F(WideRow, AResetBuildsOnlyTheStripsInView)
{
    KVolumeUI* row = wideRow(20, 500);
    KVolumeWdg* last = row->strips().last();
    const QString name = last->getElt();
    doc.setEltLevel(name, -35);
    doc.setEltMinLevel(name, -100);
    doc.setEltMaxLevel(name, 10);
    row->setVolume(name, -35);
    console->master()->muteButton()->click();
    QList<KVolumeWdg*> unbuilt;
    for (KVolumeWdg* strip : row->strips())
        if (!strip->isBuilt())
            unbuilt << strip;
    ASSERT_TRUE(unbuilt.contains(last));

    row->resetKVolUI();
    for (KVolumeWdg* strip : std::as_const(unbuilt))
        EXPECT_FALSE(strip->isBuilt()) << strip->getElt().toStdString();
    for (KVolumeWdg* strip : row->strips()) {
        SCOPED_TRACE(strip->getElt().toStdString());
        EXPECT_EQ(doc.getElementLevel(strip->getElt()), 0);
        EXPECT_FALSE(doc.getEltMute(strip->getElt()));
    }
    EXPECT_EQ(doc.getMinEltLevel(name), -240);
    EXPECT_EQ(doc.getMaxEltLevel(name), 60);
    EXPECT_EQ(row->strips().first()->levelEdit()->text(), "0.0");

    bar->setValue(bar->maximum());
    QApplication::processEvents();
    ASSERT_TRUE(last->isBuilt());
    EXPECT_EQ(last->levelEdit()->text(), "0.0");
    EXPECT_FALSE(last->muteButton()->isChecked());
}

// Tab walks the strips' controls column by column, left to right, and Backtab walks them back,
// after the row was scrolled to its end and back, strips never shown included, and from the
// last strip before the row was ever scrolled.
TEST_F(WideRow, TabWalksEveryStripInColumnOrderAfterScrollingBothWays)
{
    KVolumeUI* row = wideRow(30, 700);
    ASSERT_TRUE(bar->isVisible());
    console->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(console.get()));
    const int count = int(row->strips().size());
    ASSERT_GE(count, 30);

    // The columns whose level field Tab or Backtab reaches, in the order reached.
    const auto walk = [&](QWidget* from, Qt::Key key) {
        QList<int> levelFields;
        from->setFocus(Qt::OtherFocusReason);
        int previous = columnOf(row, from);
        for (int press = 0; press < 20 * count; ++press) {
            QWidget* focused = QApplication::focusWidget();
            if (!focused)
                break;
            const int column = columnOf(row, focused);
            if (column < 0)
                break;
            EXPECT_TRUE(key == Qt::Key_Tab ? column >= previous : column <= previous)
                << column << " after " << previous;
            previous = column;
            if (focused == row->strips().at(column)->levelEdit())
                levelFields << column;
            QTest::keyClick(focused, key);
        }
        return levelFields;
    };
    QList<int> columns;
    for (int column = count - 1; column >= 0; --column)
        columns << column;

    // Backtab from the last strip's first control, the row never scrolled: it goes on to the
    // strip before, which was never in view, and on to the first.
    KVolumeWdg* last = row->strips().last();
    last->build();
    ASSERT_FALSE(row->strips().at(count - 2)->isBuilt());
    EXPECT_EQ(walk(last->panEdit(), Qt::Key_Backtab), columns.mid(1));

    bar->setValue(bar->maximum());
    QApplication::processEvents();
    bar->setValue(0);
    QApplication::processEvents();
    std::reverse(columns.begin(), columns.end());
    EXPECT_EQ(walk(row->strips().first()->panEdit(), Qt::Key_Tab), columns);
    std::reverse(columns.begin(), columns.end());
    EXPECT_EQ(walk(row->strips().last()->soloButton(), Qt::Key_Backtab), columns);
}

// A strip coming into view shows the levels of the last tick at once, without waiting for the
// next, scrolled to by steps or at once; the strips it leaves keep their meters.
TEST_F(WideRow, AStripEnteringTheViewShowsTheLastTicksLevelsAtOnce)
{
    KVolumeUI* row = wideRow(40, 500);
    ASSERT_TRUE(bar->isVisible());
    QMap<QString, QList<double>> levels;
    for (int column = 0; column < row->getNbElt(); ++column)
        levels.insert(row->strips().at(column)->getElt(), {-200.0 + column, -100.0 - column});
    console->updateSliders(levels, -240, -240);
    QApplication::processEvents();
    const auto expectLevels = [&](int column) {
        KVolumeWdg* strip = row->strips().at(column);
        SCOPED_TRACE(strip->getElt().toStdString());
        EXPECT_EQ(strip->meterLeft()->value(), -200 + column);
        EXPECT_EQ(strip->meterRight()->value(), -100 - column);
    };
    for (const int target : {bar->maximum() / 2, bar->maximum(), 0}) {
        bar->setValue(target);
        QApplication::processEvents();
        QWidget* viewport = row->findChild<QScrollArea*>()->viewport();
        for (int column = 0; column < row->getNbElt(); ++column) {
            KVolumeWdg* strip = row->strips().at(column);
            if (QRect(strip->mapTo(viewport, QPoint()), strip->size()).intersects(viewport->rect()))
                expectLevels(column);
        }
    }
    // Scrolled a step at a time to the end: each strip shows its levels as it enters.
    while (bar->value() < bar->maximum()) {
        bar->setValue(bar->value() + bar->singleStep());
        QApplication::processEvents();
    }
    expectLevels(row->getNbElt() - 1);
}

// Tab reaches the strips' controls in column order after strips are dropped between others and
// moved, dropped strips included.
TEST_F(VolumeUI, TabFollowsTheColumnsAfterStripsAreDroppedInAndMoved)
{
    ASSERT_EQ(addTracks(doc, dir, {"v0", "v1"}), QStringList({"v0", "v1"}));
    KVolumeUI* row = ruleRow();
    console->resize(900, 420);
    console->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(console.get()));
    ASSERT_EQ(row->getListElt(), QStringList({"t1", "t2"}));
    // As the console connects its drops once it follows the document.
    QObject::connect(console.get(), &KSuperUI::needsSelectItem, console.get(),
                     &KSuperUI::selectItem);
    // Dragged onto the console as the element tree and a strip drag them.
    const auto drop = [&](const char* format, const QString& names, int fromX, int toX) {
        QMimeData data;
        data.setData(QString::fromLatin1(format), names.toUtf8());
        QDragEnterEvent enter(QPoint(fromX, 50), Qt::MoveAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(console.get(), &enter);
        QDropEvent dropped(QPointF(toX, 50), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(console.get(), &dropped);
        QApplication::processEvents();
    };
    // The console reads a drop's column from its own left edge.
    const int column = KVolumeUI::ColumnWidth;
    drop("Tovra/eltNames", "v0|v1", column + 10, column + 10);
    ASSERT_EQ(row->getListElt(), QStringList({"t1", "v0", "v1", "t2"}));
    drop("VolumeWdg", "t2", 3 * column + 10, 10);
    const QStringList order = row->getListElt();
    ASSERT_EQ(order, QStringList({"t2", "t1", "v0", "v1"}));

    EXPECT_EQ(tabbedStrips(row, order.first()), order);
}

// Another mix of the live console brings back a strip between two kept ones: Tab still walks
// the strips in their columns' order.
TEST_F(VolumeUI, TabFollowsTheColumnsAfterAnotherMixBringsAStripBack)
{
    KVolumeUI* row = liveRow();
    console->resize(900, 420);
    console->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(console.get()));
    doc.KObjFile::setEltStatus("t2", false, false);
    console->setLevel(1);
    ASSERT_EQ(console->row(), row);
    ASSERT_EQ(row->getListElt(), QStringList({"t1", "t3"}));
    doc.KObjFile::setEltStatus("t2", true, false);
    console->setLevel(1);
    ASSERT_EQ(row->getListElt(), QStringList({"t1", "t2", "t3"}));
    EXPECT_EQ(tabbedStrips(row, "t1"), QStringList({"t1", "t2", "t3"}));
}

// Strips dropped onto a scrolled row land at the drop's columns in name order, laid out at once,
// and the row stays where it was scrolled while the last new strip is in view.
TEST_F(VolumeUI, ADropKeepsTheScrollAndPlacesStripsInOrder)
{
    QStringList names;
    for (int i = 0; i < 16; ++i)
        names << QStringLiteral("u%1").arg(i, 2, 10, QLatin1Char('0'));
    ASSERT_EQ(addTracks(doc, dir, names), names);
    KVolumeUI* row = ruleRow();
    console->resize(900, 400);
    QMap<QString, KVirtualUI::KStructVol> first;
    for (const QString& name : names.mid(0, 14))
        first.insert(name, KVirtualUI::KStructVol());
    row->switchWidgets(first, true, -1, 0);
    QApplication::processEvents();
    QScrollBar* bar = row->findChild<QScrollArea*>()->horizontalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    bar->setValue(270);
    QMap<QString, KVirtualUI::KStructVol> dropped;
    dropped.insert("u15", KVirtualUI::KStructVol());
    dropped.insert("u14", KVirtualUI::KStructVol());
    row->switchWidgets(dropped, true, -1, 95); // column (270 + 95) / 90 = 4
    EXPECT_EQ(bar->value(), 270);
    const QStringList order = row->getListElt();
    ASSERT_EQ(order.size(), 18);
    EXPECT_EQ(order.mid(4, 2), QStringList({"u14", "u15"}));
    for (int column = 0; column < order.size(); ++column)
        EXPECT_EQ(row->strip(order[column])->geometry(),
                  QRect(column * KVolumeUI::ColumnWidth, 0, KVolumeUI::ColumnWidth,
                        KVolumeUI::RowHeight))
            << order[column].toStdString();
}
