#include "DlgSingleInputUI.h"
#include "EqualisationUi.h"
#include "MainEqualsUi.h"
#include "KCheckMixTV.h"
#include "KListWidget.h"
#include "KMasterMix.h"
#include "KSliderVol.h"
#include "KSlider.h"
#include "KSuperUI.h"
#include "KVolumeUI.h"
#include "KVolumeWdg.h"
#include "MainWindowFixture.h"
#include "MixViewUI.h"
#include "ProjectFixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QToolBar>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace {
// Names every new mix `name` and answers every box with its Yes (or Ignore for a rule check).
KPrompt::Handler namePrompt(const QString& name)
{
    return [name](const KPrompt::Request& request) {
        KPrompt::Answer answer;
        if (request.kind == KPrompt::Dialog) {
            request.dialog->findChild<QLineEdit*>("lineEdit")->setText(name);
            answer.button = 1;
            return answer;
        }
        answer.button = (request.buttons & QMessageBox::Ignore) ? QMessageBox::Ignore : QMessageBox::Yes;
        return answer;
    };
}

double peak(const std::vector<float>& samples)
{
    double top = 0.0;
    for (float s : samples)
        top = std::max(top, std::fabs(double(s)));
    return top;
}

// The mix rendered by the document to a float WAV, its peak.
double renderedPeak(KCtrlFile& document, const QString& mix, const fixtures::TempDir& dir)
{
    KStreamFormat format{};
    KStreamFormat_init(&format);
    format.code = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    format.rate = 44100;
    format.channels = 2;
    const std::string path = dir.file((mix + ".wav").toStdString());
    if (!document.exportTovixToAudioFile(mix, QString::fromStdString(path), &format, nullptr))
        return -1.0;
    return peak(fixtures::readAudio(path));
}

// Clicks the check box of the element's row in the step-1 tree.
void clickTreeRow(KCheckMixTV* tree, const QString& name)
{
    QSortFilterProxyModel* proxy = tree->proxy();
    const QModelIndex source = tree->getKModel()->getIndex(name);
    const QModelIndex index = proxy->mapFromSource(source);
    ASSERT_TRUE(index.isValid()) << name.toStdString();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(index).center());
}
// Opens the project in the window, shown and active so that the commands' keys reach it.
void openShown(ZazuzoziZadiviDU* window, const QString& file)
{
    {
        PromptRecorder opening;
        ASSERT_TRUE(window->openTovraProject(file));
    }
    window->resize(1000, 800);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

// Ctrl+W, every box answered No: the titles of the boxes asked (the start dialog left out).
QStringList boxesOnClose(ZazuzoziZadiviDU* window)
{
    PromptRecorder answers(QMessageBox::No);
    QTest::keyClick(window, Qt::Key_W, Qt::ControlModifier);
    QStringList titles;
    for (const KPrompt::Request& request : answers.asked)
        if (request.kind != KPrompt::Dialog)
            titles << request.title;
    return titles;
}

// Opens the project and the stored mix "Calm" in the mix editor, as a person does: Shift+F4, a
// double click on its row, Next.
void openCalmAtStep1(ZazuzoziZadiviDU* window, const QString& file, MixViewUI** opened)
{
    ASSERT_NO_FATAL_FAILURE(openShown(window, file));
    QTest::keyClick(window, Qt::Key_F4, Qt::ShiftModifier);
    ASSERT_EQ(window->currentTab(), 3);
    MixViewUI* editor = window->getMixView();
    KListWidget* list = editor->getMixList();
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->getItem("Calm")).center());
    QTest::mouseClick(editor->findChild<QPushButton*>("nextButton"), Qt::LeftButton);
    ASSERT_EQ(editor->currentStep(), 1);
    *opened = editor;
}
} // namespace

TEST_F(MainWindowTest, MixBuiltInTheEditorPlaysAndRendersAsSetAfterReopen)
{
    fixtures::TempDir dir;
    window->createFileObj();
    KCtrlFile* document = window->getTovraFile();
    // One-second tones, long enough for the render to reach its full level.
    for (const QString name : {"bass", "drums", "voice", "keys"}) {
        const std::string path = fixtures::writeAudio(dir.file((name + ".wav").toStdString()),
                                                      SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1,
                                                      fixtures::sine(44100, 44100, 440, 0.4));
        ASSERT_EQ(document->addTrack(name, QString::fromStdString(path), nullptr), name);
    }
    ASSERT_TRUE(document->createGroupWithRemovingElements("Rhythm", {"bass", "drums"}, 0, 2));
    ASSERT_TRUE(document->createGroupWithRemovingElements("Top", {"voice", "keys"}, 0, 2));
    window->initUIForOpenedProject();
    // The reference: both tracks at unity, master at unity.
    document->setEltsStatus(false, false);
    document->setEltStatus("bass", true, false);
    document->setEltStatus("voice", true, false);
    ASSERT_TRUE(document->saveCurrentMix("Reference"));

    MixViewUI* editor = window->getMixView();
    window->resize(1000, 800);
    window->show();
    window->setCurrentTab(3);
    {
        ScopedPromptHandler prompt(namePrompt("Evening"));
        EXPECT_TRUE(window->createTovix());
    }
    ASSERT_EQ(editor->getEditedMix(), "Evening");
    editor->expandAll();
    QApplication::processEvents();
    // Step 1: the tracks that play.
    clickTreeRow(editor->getKCheckableTV(), "bass");
    clickTreeRow(editor->getKCheckableTV(), "voice");
    EXPECT_EQ(document->getPlayedTracks(), QStringList({"bass", "voice"}));
    // Step 2: what the console sets, voice 60 units down and the master 30 units down.
    editor->findChild<QPushButton*>("nextButton")->click();
    ASSERT_EQ(editor->currentStep(), 1);
    KSuperUI* console = editor->getSuperUI();
    ASSERT_NE(console->row(), nullptr);
    ASSERT_NE(console->row()->strip("voice"), nullptr);
    console->row()->strip("voice")->fader()->setValue(-60);
    console->master()->fader()->setValue(-30);
    EXPECT_EQ(document->getElementLevel("voice"), -60);
    editor->findChild<QPushButton*>("nextButton")->click();
    ASSERT_EQ(editor->currentStep(), 2);
    editor->findChild<QPushButton*>("saveButton")->click();
    EXPECT_FALSE(editor->hasUnsavedChanges());
    EXPECT_FALSE(editor->isActive());

    const QString file = QString::fromStdString(dir.file("evening.tvprj"));
    ASSERT_TRUE(window->saveTovraProject(file));
    ASSERT_TRUE(window->closeProject(false));
    EXPECT_EQ(editor->getMixList()->count(), 0);
    ASSERT_TRUE(window->openTovraProject(file));
    document = window->getTovraFile();
    EXPECT_TRUE(editor->getMixList()->contains("Evening"));
    EXPECT_EQ(document->getMixLevel("Evening"), -30);
    EXPECT_EQ(document->getMixMastering("Evening"), MixViewUI::flatMastering());

    // Gains: 30 units double a level, so voice plays at 1/4 and the master at 1/2.
    const double reference = renderedPeak(*document, "Reference", dir);
    const double evening = renderedPeak(*document, "Evening", dir);
    ASSERT_GT(reference, 0.1);
    EXPECT_NEAR(evening / reference, 0.5 * (1.0 + 0.25) / 2.0, 0.01);
    window->setCurrentTab(3);
    editor->getMixList()->setAsCurrentMix("Evening");
    QApplication::processEvents();
    EXPECT_TRUE(grabToScreens(window, "editor_mix_editor"));
}

namespace {
// Types the text into the field as a person does, over what it held, and confirms with Return.
void typeInto(QLineEdit* field, const QString& text)
{
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

// The project of bass and voice in the group Band with the stored mix "Calm" playing both and
// "Other" playing bass, saved at path.
bool writeMixedProject(const fixtures::TempDir& dir, const QString& path)
{
    KCtrlFile document;
    for (const QString name : {"bass", "voice"})
        if (document.addTrack(name, sineTrack(dir, name + ".wav"), nullptr) != name)
            return false;
    if (!document.createGroupWithRemovingElements("Band", {"bass", "voice"}, 0, 2))
        return false;
    document.setEltsStatus(true, false);
    if (!document.saveCurrentMix("Calm"))
        return false;
    document.setEltStatus("voice", false, false);
    return document.saveCurrentMix("Other") && document.setMixAsDefault("Other") && writeProjectFile(document, path);
}
} // namespace

// A change made to a stored mix in the mix editor (a level typed, the pan moved, an equaliser
// gain typed) marks the project modified at once; Quit, Close and Open then ask to store the mix,
// as leaving the page does, before the save question, and the project opened again holds the
// change.
TEST_F(MainWindowTest, EditsOfAStoredMixAreAskedAboutOnQuitAndKept)
{
    fixtures::TempDir dir;
    const QString file = QString::fromStdString(dir.file("mixed.tvprj"));
    ASSERT_TRUE(writeMixedProject(dir, file));
    const auto typeLevel = [](MixViewUI* editor) {
        typeInto(editor->getSuperUI()->row()->strip("voice")->levelEdit(), "-3");
    };
    const auto readLevel = [](KCtrlFile* document) {
        return QVariant(document->getElementLevel("voice"));
    };
    const struct {
        const char* edit;
        int step; // 1: the console, 2: the equaliser
        std::function<void(MixViewUI*)> make;
        std::function<QVariant(KCtrlFile*)> read;
        Qt::Key leave; // with Ctrl: Quit, Close or Open
        const char* saveTitle;
    } rows[] = {
        {"level typed", 1, typeLevel, readLevel, Qt::Key_Q, "Exit"},
        {"pan moved", 1,
         [](MixViewUI* editor) {
             KSlider* pan = editor->getSuperUI()->row()->strip("voice")->panSlider();
             pan->setFocus();
             QTest::keyClick(pan, Qt::Key_PageUp);
         },
         [](KCtrlFile* document) { return QVariant(document->getPan("voice")); }, Qt::Key_Q,
         "Exit"},
        {"equaliser gain typed", 2,
         [](MixViewUI* editor) {
             typeInto(editor->getEqualizer()->bands().last()->gainField(), "3");
         },
         [](KCtrlFile* document) {
             return QVariant(document->getMixMastering("Calm").value(20000));
         },
         Qt::Key_Q, "Exit"},
        {"level typed, then Close", 1, typeLevel, readLevel, Qt::Key_W, "Close project"},
        // The chooser that follows is cancelled: the project stays open, stored and saved.
        {"level typed, then Open", 1, typeLevel, readLevel, Qt::Key_O, "Open a project"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.edit);
        ASSERT_NO_FATAL_FAILURE(openShown(window, file));
        KCtrlFile* document = window->getTovraFile();
        document->setCurrentMix("Calm");
        const QVariant before = row.read(document);
        QTest::keyClick(window, Qt::Key_F4, Qt::ShiftModifier);
        ASSERT_EQ(window->currentTab(), 3);
        MixViewUI* editor = window->getMixView();
        KListWidget* list = editor->getMixList();
        const QRect calm = list->visualItemRect(list->getItem("Calm"));
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, calm.center());
        ASSERT_EQ(editor->getEditedMix(), "Calm");
        // The list highlights the mix being edited.
        EXPECT_EQ(list->getItemText(list->currentItem()), "Calm");
        for (int i = 0; i < row.step; ++i)
            QTest::mouseClick(editor->findChild<QPushButton*>("nextButton"), Qt::LeftButton);
        ASSERT_EQ(editor->currentStep(), row.step);
        EXPECT_EQ(window->windowTitle(), "mixed - Tovra Sonaric Free");
        row.make(editor);
        const QVariant edited = row.read(document);
        ASSERT_NE(edited, before);
        EXPECT_EQ(window->windowTitle(), "mixed* - Tovra Sonaric Free");
        if (row.step == 2) {
            EXPECT_TRUE(grabToScreens(window, "editor_mix_equaliser_edited"));
        }

        // Ctrl+Q, Ctrl+W or Ctrl+O: store the mix (Yes), then save the project (Yes).
        QList<KPrompt::Request> asked;
        {
            ScopedPromptHandler answers([&](const KPrompt::Request& request) {
                if (request.kind != KPrompt::Dialog && request.kind != KPrompt::OpenFileName)
                    asked << request;
                KPrompt::Answer answer;
                answer.button = QMessageBox::Yes;
                return answer;
            });
            QTest::keyClick(window, row.leave, Qt::ControlModifier);
        }
        ASSERT_EQ(asked.size(), 2);
        EXPECT_TRUE(asked[0].text.endsWith("\"Calm\"?")) << asked[0].text.toStdString();
        EXPECT_EQ(asked[1].title, row.saveTitle);
        EXPECT_EQ(window->isVisible(), row.leave != Qt::Key_Q);

        ZazuzoziZadiviDU::deleteInstance();
        window = ZazuzoziZadiviDU::getInstance();
        {
            PromptRecorder opening;
            ASSERT_TRUE(window->openTovraProject(file));
        }
        ASSERT_TRUE(window->getTovraFile()->setCurrentMix("Calm"));
        EXPECT_EQ(row.read(window->getTovraFile()), edited);
        // The next row starts from the project as written first.
        ASSERT_TRUE(writeMixedProject(dir, file));
        ZazuzoziZadiviDU::deleteInstance();
        window = ZazuzoziZadiviDU::getInstance();
    }
}

// A new mix begins at step 1 with its own row highlighted and the selection-constraints box in
// the step's cell, whichever step the mix left open was at; "Export your Tovix" opens the Export
// page with the mix chosen.
TEST_F(MainWindowTest, NewMixShowsItselfAndItsStepAndExportsFromTheExportPage)
{
    fixtures::TempDir dir;
    const QString file = QString::fromStdString(dir.file("mixed.tvprj"));
    ASSERT_TRUE(writeMixedProject(dir, file));
    MixViewUI* editor = nullptr;
    ASSERT_NO_FATAL_FAILURE(openCalmAtStep1(window, file, &editor));
    KListWidget* list = editor->getMixList();
    {
        ScopedPromptHandler prompt(namePrompt("Night"));
        // The tool bar's create button, first on the bar above the list.
        auto* bar = editor->findChild<QToolBar*>();
        ASSERT_NE(bar, nullptr);
        QTest::mouseClick(bar->widgetForAction(bar->actions().first()), Qt::LeftButton);
    }
    ASSERT_EQ(editor->getEditedMix(), "Night");
    EXPECT_EQ(editor->currentStep(), 0);
    EXPECT_EQ(list->getItemText(list->currentItem()), "Night");
    auto* constraints = editor->findChild<QCheckBox*>("constraintsBox");
    auto* rules = editor->findChild<QCheckBox*>("rulesBox");
    EXPECT_TRUE(constraints->isVisible());
    EXPECT_FALSE(rules->isVisible());
    // The step-1 box (its source text; this test runs without the panels' catalogue).
    EXPECT_EQ(constraints->text(), "Activer les contraintes de sélection");
    EXPECT_TRUE(grabToScreens(window, "editor_new_mix_step1"));

    // Steps 2 and 3, then the Export button.
    QTest::mouseClick(editor->findChild<QPushButton*>("nextButton"), Qt::LeftButton);
    QTest::mouseClick(editor->findChild<QPushButton*>("nextButton"), Qt::LeftButton);
    ASSERT_EQ(editor->currentStep(), 2);
    PromptRecorder answers(QMessageBox::No);
    QTest::mouseClick(editor->findChild<QPushButton*>("exportButton"), Qt::LeftButton);
    EXPECT_EQ(window->currentTab(), 4);
    for (const KPrompt::Request& request : answers.asked)
        EXPECT_NE(request.kind, KPrompt::Information) << request.text.toStdString();
}

// A mix stored with its Save button and the project saved with Ctrl+S leave nothing pending:
// Ctrl+W closes the project without a question.
TEST_F(MainWindowTest, StoredMixAndSavedProjectLeaveNothingToAskOnClose)
{
    fixtures::TempDir dir;
    const QString file = QString::fromStdString(dir.file("mixed.tvprj"));
    ASSERT_TRUE(writeMixedProject(dir, file));
    MixViewUI* editor = nullptr;
    ASSERT_NO_FATAL_FAILURE(openCalmAtStep1(window, file, &editor));
    QTest::mouseClick(editor->findChild<QPushButton*>("nextButton"), Qt::LeftButton);
    ASSERT_EQ(editor->currentStep(), 2);
    typeInto(editor->getEqualizer()->bands().last()->gainField(), "3");
    {
        PromptRecorder none;
        QTest::mouseClick(editor->findChild<QPushButton*>("saveButton"), Qt::LeftButton);
        QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(none.asked.isEmpty());
    }
    EXPECT_EQ(window->windowTitle(), "mixed - Tovra Sonaric Free");
    const QStringList asked = boxesOnClose(window);
    EXPECT_TRUE(asked.isEmpty()) << asked.join(" | ").toStdString();
    EXPECT_EQ(window->getTovraFile(), nullptr);
}

// A stored mix opened in the mix editor and left unchanged: leaving the page puts the project's
// stored statuses back, which is no edit, so the project keeps its saved title and Close asks
// nothing.
TEST_F(MainWindowTest, LeavingAnUneditedStoredMixLeavesTheProjectSaved)
{
    fixtures::TempDir dir;
    const QString file = QString::fromStdString(dir.file("mixed.tvprj"));
    ASSERT_TRUE(writeMixedProject(dir, file));
    MixViewUI* editor = nullptr;
    ASSERT_NO_FATAL_FAILURE(openCalmAtStep1(window, file, &editor));
    ASSERT_EQ(window->windowTitle(), "mixed - Tovra Sonaric Free");
    QTest::keyClick(window, Qt::Key_F1, Qt::ShiftModifier);
    ASSERT_NE(window->currentTab(), 3);
    EXPECT_EQ(window->windowTitle(), "mixed - Tovra Sonaric Free");
    const QStringList asked = boxesOnClose(window);
    EXPECT_TRUE(asked.isEmpty()) << asked.join(" | ").toStdString();
    EXPECT_EQ(window->getTovraFile(), nullptr);
}

// A new mix ticked in step 1 and the project saved with Ctrl+S: the mix's tick is still only in
// the editor. Quit asks to store the mix; Yes stores it and then asks about the project, whose
// Yes writes the file with the tick.
TEST_F(MainWindowTest, ANewMixStoredOnQuitAfterAProjectSaveReachesTheFile)
{
    fixtures::TempDir dir;
    const QString file = QString::fromStdString(dir.file("mixed.tvprj"));
    ASSERT_TRUE(writeMixedProject(dir, file));
    ASSERT_NO_FATAL_FAILURE(openShown(window, file));
    QTest::keyClick(window, Qt::Key_F4, Qt::ShiftModifier);
    ASSERT_EQ(window->currentTab(), 3);
    MixViewUI* editor = window->getMixView();
    {
        ScopedPromptHandler prompt(namePrompt("Dusk"));
        auto* bar = editor->findChild<QToolBar*>();
        QTest::mouseClick(bar->widgetForAction(bar->actions().first()), Qt::LeftButton);
    }
    ASSERT_EQ(editor->getEditedMix(), "Dusk");
    ASSERT_NO_FATAL_FAILURE(clickTreeRow(editor->getKCheckableTV(), "bass"));
    ASSERT_EQ(window->getTovraFile()->getPlayedTracks(), QStringList{"bass"});
    EXPECT_EQ(window->windowTitle(), "mixed* - Tovra Sonaric Free");
    {
        PromptRecorder none;
        QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(none.asked.isEmpty());
    }
    EXPECT_EQ(window->windowTitle(), "mixed - Tovra Sonaric Free");

    QStringList asked;
    {
        ScopedPromptHandler answers([&](const KPrompt::Request& request) {
            asked << request.title + ": " + request.text;
            KPrompt::Answer answer;
            answer.button = QMessageBox::Yes;
            return answer;
        });
        QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
    }
    // The mix's question, then the project's.
    ASSERT_EQ(asked.size(), 2) << asked.join(" | ").toStdString();
    EXPECT_TRUE(asked[0].endsWith("\"Dusk\"?")) << asked[0].toStdString();
    EXPECT_TRUE(asked[1].startsWith("Exit: ")) << asked[1].toStdString();
    EXPECT_FALSE(window->isVisible());

    ZazuzoziZadiviDU::deleteInstance();
    window = ZazuzoziZadiviDU::getInstance();
    {
        PromptRecorder opening;
        ASSERT_TRUE(window->openTovraProject(file));
    }
    ASSERT_TRUE(window->getTovraFile()->setCurrentMix("Dusk"));
    EXPECT_EQ(window->getTovraFile()->getPlayedTracks(), QStringList{"bass"});
}
