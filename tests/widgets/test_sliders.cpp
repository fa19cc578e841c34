// Sliders that jump to the pointer: values, signals and the held state.
#include "KSliderTime.h"
#include "KSliderVol.h"
#include "WidgetTestEnv.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace {
// A drag with the left button held, which QTest::mouseMove cannot express.
void dragTo(QWidget& widget, QPoint point)
{
    // The event's own button is NoButton because a move triggers no button, while the held-buttons
    // mask carries LeftButton, so the slider treats the move as a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(point), widget.mapToGlobal(QPointF(point)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers the move at once, so the value and the spies can be checked on the very
    // next line.
    QApplication::sendEvent(&widget, &move);
}
}

TEST(KSliderTime, AClickMovesOnceAtReleaseAndReportsOnlyTheRelease)
{
    KSliderTime slider(Qt::Horizontal, nullptr);
    slider.setRange(0, 300);
    slider.resize(300, 20);
    QSignalSpy onPress(&slider, &KSliderTime::valueChangedOnPress);
    QSignalSpy onRelease(&slider, &KSliderTime::valueChangedOnRelease);
    QSignalSpy held(&slider, &KSliderTime::pressed);

    // The press alone leaves the value at 0 and only marks the slider as held; the jump waits for
    // the release.
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(150, 10));
    EXPECT_EQ(slider.value(), 0);
    EXPECT_TRUE(slider.isPressed());
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(150, 10));
    // 150 of a 300-pixel width is a fraction of 0.5, which maps to 150 on the 0 to 300 range; the
    // release signal carries the fraction, not the value.
    EXPECT_EQ(slider.value(), 150);
    EXPECT_EQ(onPress.count(), 0);
    ASSERT_EQ(onRelease.count(), 1);
    EXPECT_DOUBLE_EQ(onRelease.at(0).at(0).toDouble(), 0.5);
    // The spy sees one emission, false, at release: the press itself puts nothing on this signal.
    ASSERT_EQ(held.count(), 1);
    EXPECT_FALSE(held.at(0).at(0).toBool());
}

TEST(KSliderTime, DragReportsEveryStepAndTimerMovesWaitForRelease)
{
    KSliderTime slider(Qt::Horizontal, nullptr);
    slider.setRange(0, 100);
    slider.resize(200, 20);
    QSignalSpy onPress(&slider, &KSliderTime::valueChangedOnPress);
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(10, 10));
    dragTo(slider, QPoint(50, 10));
    dragTo(slider, QPoint(100, 10));
    // One report per drag step: x=50 and x=100 give two emissions, and x=100 of 200 pixels is 0.5,
    // so 50 on the 0 to 100 range.
    EXPECT_EQ(onPress.count(), 2);
    EXPECT_EQ(slider.value(), 50);
    // While the button is held, a setValue from outside, as a playback timer would make, is
    // ignored and the value stays 50.
    slider.setValue(10);
    EXPECT_EQ(slider.value(), 50);
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(100, 10));
    // After the release, the same call goes through.
    slider.setValue(10);
    EXPECT_EQ(slider.value(), 10);
}

TEST(KSliderTime, PositionsMapToValuesClampedAtTheEnds)
{
    const struct {
        Qt::Orientation orientation;
        QPoint release;
        int expected;
    } cases[] = {
        {Qt::Horizontal, QPoint(-40, 5), -50},  {Qt::Horizontal, QPoint(500, 5), 50},
        {Qt::Horizontal, QPoint(100, 5), 0},    {Qt::Horizontal, QPoint(199, 5), 49},
        {Qt::Vertical, QPoint(5, 0), 50},       {Qt::Vertical, QPoint(5, 200), -50},
        {Qt::Vertical, QPoint(5, -30), 50},     {Qt::Vertical, QPoint(5, 150), -25},
    };
    for (const auto& c : cases) {
        KSliderTime slider(c.orientation, nullptr);
        slider.setRange(-50, 50);
        slider.resize(200, 200);
        QTest::mousePress(&slider, Qt::LeftButton, {}, c.release);
        QTest::mouseRelease(&slider, Qt::LeftButton, {}, c.release);
        EXPECT_EQ(slider.value(), c.expected) << c.release.x() << "," << c.release.y();

        // The volume slider is held to the same mapping for each case.
        KSliderVol volume(c.orientation, nullptr);
        volume.setRange(-50, 50);
        volume.resize(200, 200);
        QTest::mousePress(&volume, Qt::LeftButton, {}, c.release);
        QTest::mouseRelease(&volume, Qt::LeftButton, {}, c.release);
        EXPECT_EQ(volume.value(), c.expected);
    }
}

TEST(KSliderTime, AnEmptySliderGoesToItsMinimum)
{
    KSliderTime slider(Qt::Horizontal, nullptr);
    slider.setRange(5, 9);
    slider.setValue(7);
    // A zero-size slider has no length to divide, so the fraction is 0 and the value drops to the
    // minimum 5 rather than staying at 7.
    slider.resize(0, 0);
    EXPECT_DOUBLE_EQ(KSliderTime::fractionAt(slider, QPointF(3, 3)), 0.0);
    EXPECT_DOUBLE_EQ(KSliderTime::moveToPointer(slider, QPointF(3, 3)), 0.0);
    EXPECT_EQ(slider.value(), 5);
}

TEST(KSliderTime, ALostReleaseDoesNotFreezeTheSlider)
{
    const struct {
        const char* how;
        std::function<void(KSliderTime&)> lose;
    } cases[] = {
        {"hidden mid-drag", [](KSliderTime& s) { s.hide(); s.show(); }},
        {"grab taken away",
         [](KSliderTime& s) {
             // An UngrabMouse sent by hand stands for the system taking the grab away without a
             // release.
             QEvent ungrab(QEvent::UngrabMouse);
             QApplication::sendEvent(&s, &ungrab);
         }},
    };
    for (const auto& c : cases) {
        KSliderTime slider(Qt::Horizontal, nullptr);
        slider.resize(100, 20);
        slider.show();
        QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(10, 10));
        ASSERT_TRUE(slider.isPressed());
        c.lose(slider);
        EXPECT_FALSE(slider.isPressed()) << c.how;
        // Once the held state has cleared, outside setValue calls work again.
        slider.setValue(42);
        EXPECT_EQ(slider.value(), 42) << c.how;
    }
}

TEST(KSliderVol, FlagsFollowHoverAndDrag)
{
    KSliderVol slider(Qt::Vertical, nullptr);
    slider.setRange(0, 100);
    slider.resize(20, 100);
    // Local, scene and global positions are all given, so the slider sees an entry inside its
    // rect.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&slider, &enter);
    EXPECT_TRUE(slider.isHovered());
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(10, 50));
    // The press neither moves the value nor sets the moved flag; only a drag does.
    EXPECT_FALSE(slider.isMoved());
    EXPECT_EQ(slider.value(), 0);
    dragTo(slider, QPoint(10, 25));
    EXPECT_TRUE(slider.isMoved());
    // y=25 on a 100-pixel vertical slider leaves 0.75 of the height above the bottom, so 75.
    EXPECT_EQ(slider.value(), 75);
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(slider.value(), 90);
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(10, 50));
    // A new press clears the moved flag left by the previous drag.
    EXPECT_FALSE(slider.isMoved());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&slider, &leave);
    EXPECT_FALSE(slider.isHovered());
}

// The fader draws as a plain slider of the same style, with a focus frame only while Tab's focus
// is on it.
TEST(KSliderVol, DrawsAFocusFrameOnlyWhileFocused)
{
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    // Created ahead of the fader, the line edit comes before it in the default tab order;
    // insertWidget at 0 also puts it first in the row.
    auto* before = new QLineEdit(&window);
    auto* fader = new KSliderVol(Qt::Vertical, &window);
    auto* plain = new QSlider(Qt::Vertical, &window);
    for (QSlider* slider : {static_cast<QSlider*>(fader), plain}) {
        slider->setRange(-240, 60);
        slider->setValue(0);
        slider->setFixedSize(24, 120);
        layout->addWidget(slider);
    }
    layout->insertWidget(0, before);
    window.show();
    window.activateWindow();
    // Keyboard focus needs the window to be active, so the Tab test below would fail without this
    // wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    before->setFocus();
    ASSERT_TRUE(before->hasFocus());
    // While unfocused, the fader's pixels must match a plain slider with the same range, value and
    // size.
    EXPECT_EQ(fader->grab().toImage(), plain->grab().toImage());
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(fader->hasFocus());
    grabScreen(window, "kit_fader_focused");
    EXPECT_NE(fader->grab().toImage(), plain->grab().toImage());
}

TEST(KSliderTime, Screen)
{
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* time = new KSliderTime(Qt::Horizontal, &window);
    time->setRange(0, 300);
    time->setValue(120);
    time->setMinimumWidth(200);
    auto* volume = new KSliderVol(Qt::Vertical, &window);
    volume->setRange(-240, 60);
    volume->setValue(0);
    volume->setFixedHeight(120);
    layout->addWidget(time);
    layout->addWidget(volume);
    grabScreen(window, "kit_sliders");
    EXPECT_TRUE(pictureCheck::showsWhole(window, {time, volume}));
    // The layout has to honour the minimum width and the fixed height, and the values set before
    // layout must survive it.
    EXPECT_GE(time->width(), 200);
    EXPECT_EQ(volume->height(), 120);
    EXPECT_EQ(time->value(), 120);
    EXPECT_EQ(volume->value(), 0);
}
