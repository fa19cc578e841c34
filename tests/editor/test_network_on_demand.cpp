// The editor's network library (the download dialog, the HTTP reading) and Qt Network are opened
// by the first download, not by the program loader: a main window that has downloaded nothing has
// neither in memory, and the update command chosen in the help menu opens them and reads the
// description that a real web server sends.
#include "../WebServer.h"
#include "MainWindowFixture.h"
#include "UpdateLauncher.h"
#include "../LoadedLibraries.h"

#include <QMenu>
#include <QMenuBar>
#include <QTest>


namespace {

class NetworkOnDemandTest : public MainWindowTest
{
protected:
    void TearDown() override
    {
        KPrompt::setHandler(previousPrompt);
        UpdateLauncher::setEndpoints(previousEndpoints);
        MainWindowTest::TearDown();
    }

    KPrompt::Handler previousPrompt;
    UpdateLauncher::Endpoints previousEndpoints = UpdateLauncher::endpoints();
};

TEST_F(NetworkOnDemandTest, OpenedByTheFirstUpdateCheckAndReading)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    for (const char* library : {"libAppNetwork", "libQt6Network"})
        ASSERT_FALSE(mapped(library)) << library << " was loaded before anything was downloaded";

    WebServer nginx(WebServer::Nginx);
    ASSERT_TRUE(nginx.ready()) << nginx.log().toStdString();
    ASSERT_TRUE(nginx.put("/release.update",
                          "<TOVRA_UPDATE><TOVRA_VERSION>1.0</TOVRA_VERSION><TOVRA_DESC>Notes"
                          "</TOVRA_DESC></TOVRA_UPDATE>"));
    UpdateLauncher::setEndpoints({nginx.url("/release.update"), nginx.url("/test.update"),
                                  nginx.url("/news"), "local server",
                                  "https://installer.example/full.tar.gz"});
    QStringList shown;
    previousPrompt = KPrompt::setHandler([&shown](const KPrompt::Request& request) {
        shown << request.title + " / " + request.text;
        KPrompt::Answer answer;
        answer.button = QMessageBox::Ok;
        return answer;
    });

    // The update command of the help menu, chosen as a person does.
    QMenu* help = window->menuBar()->actions().last()->menu();
    QAction* update = window->getActionManager()->getAction(35);
    help->popup(window->mapToGlobal(QPoint(0, 22)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
    QTest::mouseClick(help, Qt::LeftButton, {}, help->actionGeometry(update).center());

    // The description of this very version was downloaded and read.
    EXPECT_EQ(shown, QStringList{"Check for update / Your version is already up to date!"});
    EXPECT_TRUE(mapped("libAppNetwork"));
    EXPECT_TRUE(mapped("libQt6Network"));
}

} // namespace
