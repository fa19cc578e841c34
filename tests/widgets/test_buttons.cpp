// Picture buttons, scrolling labels and clickable labels, driven as a user would.
#include "KButton.h"
#include "KIsActiveFuncClass.h"
#include "KPictureCache.h"
#include "KSliderVol.h"
#include "KTextBox.h"
#include "KUrlLabel.h"
#include "WidgetTestEnv.h"

#include <QAction>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {
// Plain functions given to setActiveFunc: one refuses every click, the other allows it.
bool refuse()
{
    return false;
}
bool allow()
{
    return true;
}

// An activity object whose answer comes from a field, so each case can switch it without building
// a new object.
struct Gate : KIsActiveFuncClass {
    bool active = true;
    bool isActive() override { return active; }
};

void enter(QWidget& widget)
{
    // The local, window and screen positions are all (2, 2); the event is sent straight to the
    // widget, so no real cursor is needed.
    QEnterEvent event(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(&widget, &event);
}

void leave(QWidget& widget)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(&widget, &event);
}

QIcon picture(const char* name)
{
    return QIcon(KPictureCache::pixmap(name));
}
}

TEST(KButton, GatesDecideWhetherAClickActs)
{
    Gate gate;
    // A click acts only when the function, if any, allows it and the object is active; a null
    // function counts as allowing. So refuse with an active object, allow with an inactive one,
    // and no function with an inactive one all fail.
    const struct {
        bool (*func)();
        bool objectActive;
        bool acts;
    } cases[] = {{nullptr, true, true}, {allow, true, true}, {refuse, true, false},
                 {allow, false, false}, {nullptr, false, false}};
    for (const auto& c : cases) {
        // A fresh button per case keeps the checked state of one case from reaching the next.
        KButton button(nullptr, false);
        button.setCheckable(true);
        button.resize(40, 30);
        button.setActiveFunc(c.func);
        gate.active = c.objectActive;
        button.setActiveObject(&gate);
        QSignalSpy clicked(&button, &KButton::isClicked);
        QSignalSpy state(&button, &KButton::stateChanged);
        QTest::mouseClick(&button, Qt::LeftButton);
        EXPECT_EQ(clicked.count(), c.acts ? 1 : 0);
        EXPECT_EQ(button.isChecked(), c.acts);
        // A refused click still emits stateChanged once, with false, so listeners see the button
        // unchecked.
        if (!c.acts) {
            ASSERT_EQ(state.count(), 1);
            EXPECT_FALSE(state.at(0).at(0).toBool());
        }
    }
}

TEST(KButton, SetCheckedEmitsAndSetStateIsSilent)
{
    KButton button(nullptr, false);
    button.setCheckable(true);
    const QIcon normal = picture("Img/Folder");
    // The checked icon is the same picture scaled to 8x8, so its cache key differs from the normal
    // one and the shown icon can be told apart.
    const QIcon checked(KPictureCache::pixmap("Img/Folder", QSize(8, 8)));
    button.setIcons(normal, QIcon(), checked);
    QSignalSpy state(&button, &KButton::stateChanged);
    // setState checks the button and swaps its icon without emitting, while setChecked below emits
    // once with true.
    button.setState(true);
    EXPECT_TRUE(button.isChecked());
    EXPECT_EQ(state.count(), 0);
    EXPECT_EQ(button.icon().cacheKey(), checked.cacheKey());
    button.setState(false);
    EXPECT_EQ(button.icon().cacheKey(), normal.cacheKey());
    button.setChecked(true);
    ASSERT_EQ(state.count(), 1);
    EXPECT_TRUE(state.at(0).at(0).toBool());
}

TEST(KButton, OneShotButtonUnchecksAndIgnoresTheNextHoverUntilFadedOut)
{
    KButton button(nullptr, false);
    // Named mixButton, this checkable button is expected to end a click unchecked, with the next
    // hover suppressed.
    button.setObjectName("mixButton");
    button.setCheckable(true);
    button.resize(40, 30);
    QSignalSpy clicked(&button, &KButton::isClicked);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_FALSE(button.isChecked());
    EXPECT_TRUE(button.isHoverSuppressed());
    EXPECT_TRUE(button.isNotHovered());

    // The next enter only clears the flags: the fade does not restart forward.
    enter(button);
    // One enter event clears both the suppression and the not-hovered flag.
    EXPECT_FALSE(button.isHoverSuppressed());
    EXPECT_FALSE(button.isNotHovered());

    // A plain button fades in on enter and its caption turns dark unless a gate refuses.
    KButton plain(nullptr, false);
    // With the refusing gate an enter leaves the button not hovered; once it allows, enter marks
    // it hovered and leave undoes that.
    plain.setActiveFunc(refuse);
    enter(plain);
    EXPECT_TRUE(plain.isNotHovered());
    plain.setActiveFunc(allow);
    enter(plain);
    EXPECT_FALSE(plain.isNotHovered());
    leave(plain);
    EXPECT_TRUE(plain.isNotHovered());
}

TEST(KButton, PulseRisesAndFallsOverTwentyTicks)
{
    KButton button(nullptr, true);
    std::vector<double> values;
    for (int i = 0; i < 21; ++i) {
        // Values are read after each of 21 ticks: 0 after the first, 1 after the eleventh, 0 again
        // after the twenty-first, and 0.5 after the sixth and the sixteenth.
        button.loop();
        values.push_back(button.blinkValue());
    }
    EXPECT_DOUBLE_EQ(values[0], 0.0);
    EXPECT_DOUBLE_EQ(values[10], 1.0);
    EXPECT_NEAR(values[5], 0.5, 1e-9);
    EXPECT_NEAR(values[15], 0.5, 1e-9);
    EXPECT_DOUBLE_EQ(values[20], 0.0);
}

TEST(KButton, PulseTimerRunsOnlyWhileCheckedAnimatedAndShown)
{
    KButton animated(nullptr, true);
    animated.setCheckable(true);
    KButton still(nullptr, false);
    still.setCheckable(true);
    animated.show();
    still.show();
    // Shown but unchecked, neither button blinks yet.
    EXPECT_FALSE(animated.isBlinking());
    EXPECT_FALSE(still.isBlinking());

    const struct {
        const char* step;
        std::function<void()> act;
        bool animatedBlinks;
    } steps[] = {
        {"checked by setChecked", [&] { animated.setChecked(true); still.setChecked(true); }, true},
        {"hidden", [&] { animated.hide(); }, false},
        {"shown again", [&] { animated.show(); }, true},
        {"unchecked by a click", [&] { QTest::mouseClick(&animated, Qt::LeftButton); }, false},
        {"checked by setState", [&] { animated.setState(true); }, true},
        {"unchecked by setState", [&] { animated.setState(false); }, false},
    };
    // The steps run in order and each depends on the one before; the click unchecks the animated
    // button only because it was shown again while checked.
    for (const auto& s : steps) {
        s.act();
        EXPECT_EQ(animated.isBlinking(), s.animatedBlinks) << s.step;
        // The button built without animation does not blink even when checked, until setActiveAnim
        // is called below.
        EXPECT_FALSE(still.isBlinking()) << s.step;
    }
    still.setActiveAnim();
    EXPECT_TRUE(still.isBlinking());
}

TEST(KButton, ActionTriggersOnAcceptedClickOnly)
{
    KButton button(nullptr, false);
    button.resize(40, 30);
    QAction action(nullptr);
    QSignalSpy triggered(&action, &QAction::triggered);
    button.setAction(&action);
    // Passing nullptr does not detach the earlier action: the next click still triggers it, and
    // only removeAction stops it.
    button.setAction(nullptr);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(triggered.count(), 1);
    button.removeAction(&action);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(triggered.count(), 1);
}

TEST(KTextBox, ScrollsOnlyWhenTheTextIsWiderThanTheBoxLessThree)
{
    // This box only lends its font metrics; the box under test is built below.
    KTextBox probe(100, "", nullptr);
    const QFontMetrics metrics = probe.fontMetrics();
    // Find texts whose widths straddle the threshold, measured with the label's own font.
    QString fits, overflows;
    // The loop keeps the last run of i's at most 97 pixels wide, the width of 100 less 3, and the
    // first run wider than that, so the two straddle the threshold.
    for (QString text = "i"; text.size() < 200; text += "i") {
        const int width = metrics.horizontalAdvance(text);
        if (width <= 97)
            fits = text;
        else if (overflows.isEmpty())
            overflows = text;
    }
    KTextBox box(100, fits, nullptr);
    box.show();
    EXPECT_FALSE(box.isScrolling());
    EXPECT_FALSE(box.isTimerRunning());
    QSignalSpy changed(&box, &KTextBox::textChanged);
    // Overflowing text starts the scroll and its timer, puts the whole text in the tooltip, emits
    // textChanged once and leaves the width at 100.
    box.setText(overflows);
    EXPECT_TRUE(box.isScrolling());
    EXPECT_TRUE(box.isTimerRunning());
    EXPECT_EQ(box.toolTip(), overflows);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(box.width(), 100);

    // Hiding stops the timer and showing restarts it, since the text still overflows.
    box.hide();
    EXPECT_FALSE(box.isTimerRunning());
    box.show();
    EXPECT_TRUE(box.isTimerRunning());
}

TEST(KTextBox, TravelsBetweenThreePixelsBeforeAndPastTheText)
{
    const QString text = "Une piste au nom beaucoup trop long pour la boite";
    KTextBox box(60, text, nullptr);
    const int textWidth = box.fontMetrics().horizontalAdvance(text);
    int low = 0, high = 0;
    // Four times the text's width in ticks is taken as enough travel for the offset to reach both
    // ends.
    for (int i = 0; i < 4 * textWidth; ++i) {
        box.timeout_slot();
        low = std::min(low, box.offset());
        high = std::max(high, box.offset());
    }
    EXPECT_EQ(low, -4);
    // For a text 250 pixels wide in the 60-pixel box, the highest offset would be 250 + 4 - 60 =
    // 194.
    EXPECT_EQ(high, textWidth + 4 - 60);

    // A smaller font mid-scroll re-measures: the travel stays bounded by the new width.
    QFont tiny = box.font();
    tiny.setPointSize(4);
    box.setFont(tiny);
    const int tinyWidth = box.fontMetrics().horizontalAdvance(text);
    for (int i = 0; i < 4 * textWidth; ++i) {
        box.timeout_slot();
        // max(-3, ...) covers a tiny text narrower than the box: at 40 pixels wide, 40 + 4 - 60
        // gives -16, so the bound becomes -3.
        EXPECT_LE(box.offset(), std::max(-3, tinyWidth + 4 - 60));
    }
}

TEST(KUrlLabel, PressEmitsTheSendText)
{
    const struct {
        const char* send;
        bool null;
    } cases[] = {{nullptr, true}, {"https://example.invalid/aide", false}};
    for (const auto& c : cases) {
        KUrlLabel label = c.null ? KUrlLabel("Aide", nullptr) : KUrlLabel("Aide", c.send, nullptr);
        label.resize(60, 20);
        QSignalSpy withText(&label, qOverload<const QString&>(&KUrlLabel::labelClicked));
        QSignalSpy bare(&label, qOverload<>(&KUrlLabel::labelClicked));
        QTest::mousePress(&label, Qt::LeftButton);
        ASSERT_EQ(withText.count(), 1);
        EXPECT_EQ(bare.count(), 1);
        EXPECT_EQ(withText.at(0).at(0).toString().isNull(), c.null);
        if (!c.null) {
            EXPECT_EQ(withText.at(0).at(0).toString(), QString(c.send));
        }
    }
}

// A link of the keyboard: Tab reaches it, Space, Return and Enter press it, the arrows go to the
// next or previous link, and the focus is drawn.
TEST(KUrlLabel, KeysPressItAndTheArrowsMoveBetweenLinks)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* first = new KUrlLabel("Projet Tovra", "new", &window);
    auto* second = new KUrlLabel("Ouvrir...", "open", &window);
    layout->addWidget(first);
    layout->addWidget(second);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_TRUE(first->focusPolicy() & Qt::TabFocus);
    first->setFocus();
    // The second link is grabbed while it lacks focus, to be compared once the Down arrow has
    // moved focus to it.
    const QImage unfocusedSecond = second->grab().toImage();
    QSignalSpy pressed(first, qOverload<const QString&>(&KUrlLabel::labelClicked));
    // Of the four keys only Space, Return and Enter press the link, hence three presses.
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter, Qt::Key_A})
        QTest::keyClick(first, key);
    ASSERT_EQ(pressed.count(), 3);
    EXPECT_EQ(pressed.at(0).at(0).toString(), "new");
    QTest::keyClick(first, Qt::Key_Down);
    EXPECT_TRUE(second->hasFocus());
    EXPECT_NE(second->grab().toImage(), unfocusedSecond) << "the focus is not drawn";
    QTest::keyClick(second, Qt::Key_Up);
    EXPECT_TRUE(first->hasFocus());
    // Tab moves the focus without pressing anything, so the count stays at 3.
    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_TRUE(second->hasFocus());
    EXPECT_EQ(pressed.count(), 3);
}

// The controls Tab reaches on a console draw the focus: a picture button (mute, solo), a plain
// themed button, and a fader, whose picture style draws none of its own.
TEST(KButton, PictureButtonsPlainButtonsAndFadersDrawTheFocus)
{
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* picked = new KButton(&window, false);
    picked->setIcons(picture("Img/Folder"), QIcon(), QIcon());
    picked->setFixedSize(28, 28);
    auto* plain = new KButton(&window, false);
    plain->setText("Mute");
    plain->setFixedSize(64, 28);
    auto* fader = new KSliderVol(Qt::Vertical, &window);
    fader->setFixedSize(24, 120);
    // The plain QPushButton holds the focus first, so each control below gains it from elsewhere.
    auto* rest = new QPushButton("Ok", &window);
    for (QWidget* control : std::initializer_list<QWidget*>{picked, plain, fader, rest})
        layout->addWidget(control);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    rest->setFocus();
    for (QWidget* control : std::initializer_list<QWidget*>{picked, plain, fader}) {
        SCOPED_TRACE(control->metaObject()->className());
        EXPECT_TRUE(control->focusPolicy() & Qt::TabFocus);
        const QImage before = control->grab().toImage();
        control->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(control->hasFocus());
        // The picture taken after focus must differ from the one taken before it.
        EXPECT_NE(control->grab().toImage(), before) << "the focus is not drawn";
    }
}

TEST(KButton, Screen)
{
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* off = new KButton(&window, true);
    off->setText("Mute");
    off->setFixedSize(64, 28);
    auto* on = new KButton(&window, true);
    on->setText("Solo");
    on->setFixedSize(64, 28);
    on->setCheckable(true);
    on->setChecked(true);
    // The checked button goes into the row first, then the unchecked one, then the column of text
    // boxes, then the link.
    layout->addWidget(on);
    auto* boxes = new QVBoxLayout;
    auto* shortName = new KTextBox(80, "Basse", &window);
    auto* longName = new KTextBox(80, "Guitare rythmique et choeurs", &window);
    boxes->addWidget(shortName);
    boxes->addWidget(longName);
    layout->addWidget(off);
    layout->addLayout(boxes);
    auto* link = new KUrlLabel("Ouvrir un projet", "open", &window);
    layout->addWidget(link);
    grabScreen(window, "kit_buttons_labels");
    // The short name fits its 80-pixel box while the long one overflows it, so only the long one
    // is expected to scroll.
    EXPECT_TRUE(pictureCheck::showsWhole(window, {on, off, shortName, longName, link}, {longName}));
    EXPECT_FALSE(shortName->isScrolling());
    EXPECT_TRUE(longName->isScrolling()); // the name too long for its box runs through it
}
