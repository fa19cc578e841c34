/*
 * Checks the AppServices helpers by calling each one directly and comparing its result with fixed
 * expectations or with what Qt itself produces for the same input. Text goes to the engine as
 * newly allocated char buffers, and the tests return each one to freeKString after reading it. The
 * kQt_ functions are C-style entry points to the same services and report success as 1. AppPaths
 * keeps the program folder as global state, so the tests that set it clear it again. The docs
 * fixture sends the file, http and https schemes to UrlCatcher, so opened documents are only
 * recorded, and the moc include at the end builds UrlCatcher's slot.
 */
#include "AppPaths.h"
#include "AppServices.h"
#include "QtAppEnvironment.h"
#include "tvr_utils.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Succeeds only if the file opens and every byte is written; the one-byte default gives a
// non-empty file wherever only existence matters.
bool writeFile(const QString& path, const QByteArray& content = "x")
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Copies the engine bytes into a std::string before freeing the buffer, and turns a null result
// into "<null>" so EXPECT_EQ can print and compare it.
std::string kBytes(const QString& text)
{
    char* bytes = AppServices::QStringToKString(text);
    std::string result = bytes ? std::string(bytes) : std::string("<null>");
    AppServices::freeKString(bytes);
    return result;
}

} // namespace

TEST(AppServicesText, TextCrossesIntoTheEngineAsUtf8AndEmptyGivesNull)
{
    // A null QString and an empty one both come back as a null pointer rather than as an empty
    // buffer.
    EXPECT_EQ(AppServices::QStringToKString(QString()), nullptr);
    EXPECT_EQ(AppServices::QStringToKString(QString("")), nullptr);
    EXPECT_EQ(kBytes("Track 1"), "Track 1");
    EXPECT_EQ(kBytes(QString::fromUtf8("é")), "\xC3\xA9");
    // Characters above U+00FF are kept, not cut.
    EXPECT_EQ(kBytes(QString::fromUtf8("Cœur €")), "C\xC5\x93ur \xE2\x82\xAC");
}

TEST(AppServicesText, TextFromTheEngineIsUtf8OrElseLatin1)
{
    struct Case {
        const char* bytes;
        QString expected;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"\xC3\xA9t\xC3\xA9", QString::fromUtf8("été")},
        {"C\xC5\x93ur", QString::fromUtf8("Cœur")},
        {"\xE9t\xE9", QString::fromUtf8("été")},  // an older Latin-1 file
        {"caf\xC3", QString::fromLatin1("caf\xC3")}, // cut UTF-8 sequence: Latin-1
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppServices::KStringToQString(c.bytes), c.expected) << c.bytes;
    EXPECT_TRUE(AppServices::KStringToQString(nullptr).isNull());
}

// Uses characters beyond Latin-1 and the separators ; and | to show that converting out and back
// in changes nothing.
TEST(AppServicesText, RoundTripKeepsEveryCharacter)
{
    const QString names[] = {QString::fromUtf8("Prix €"), QString::fromUtf8("l’intro"),
                             QString::fromUtf8("日本語"), "a;b|c"};
    for (const QString& name : names) {
        char* bytes = AppServices::QStringToKString(name);
        EXPECT_EQ(AppServices::KStringToQString(bytes), name);
        AppServices::freeKString(bytes);
    }
}

// Three level units per doubling of gain: 2.0 gives 3 and 0.5 gives -3. Going back, -24 gives 2 to
// the power -24/3 = 2^-8 = 0.00390625. A gain of 0 has no finite level, so it stops at the floor
// of -24. -0.05 is half a tenth and lands on the same gain as 0.
TEST(AppServicesLevels, DecibelConversionsMoveInLevelUnitsTowardZero)
{
    EXPECT_DOUBLE_EQ(AppServices::doubleToDecibel(1.0), 0.0);
    EXPECT_DOUBLE_EQ(AppServices::doubleToDecibel(2.0), 3.0);
    EXPECT_DOUBLE_EQ(AppServices::doubleToDecibel(0.5), -3.0);
    EXPECT_DOUBLE_EQ(AppServices::doubleToDecibel(0.0), -24.0);
    EXPECT_DOUBLE_EQ(AppServices::decibelToDouble(0.0), 1.0);
    EXPECT_DOUBLE_EQ(AppServices::decibelToDouble(3.0), 2.0);
    EXPECT_DOUBLE_EQ(AppServices::decibelToDouble(-0.05), AppServices::decibelToDouble(0.0));
    EXPECT_DOUBLE_EQ(AppServices::decibelToDouble(-24.0), 0.00390625);
}

TEST(AppServicesLevels, EveryDisplayedLevelMapsBackToItsOwnUnit)
{
    // Walks every tenth from -24.0 to 6.0, 301 values, and requires the displayed value to give
    // exactly the gain of its integer tenth through cBToDouble, so dividing by ten does not drift
    // onto a neighbouring unit.
    for (int units = -240; units <= 60; ++units) {
        const double shown = units / 10.0;
        EXPECT_DOUBLE_EQ(AppServices::decibelToDouble(shown), cBToDouble(units)) << shown;
    }
}

TEST(AppServicesWidgets, FontReachesEveryDescendant)
{
    QWidget top;
    auto* middle = new QWidget(&top);
    auto* layout = new QVBoxLayout(middle);
    auto* deep = new QLabel("deep");
    layout->addWidget(deep);
    auto* deeper = new QLabel("deeper", deep);
    QFont font("Tahoma", 13);
    // The font must reach a label added through a layout and a label whose parent is another
    // label, not only direct children.
    AppServices::setFontParent(&top, font);
    for (QWidget* w : {&top, middle, static_cast<QWidget*>(deep), static_cast<QWidget*>(deeper)})
        EXPECT_EQ(w->font().pointSize(), 13);
    AppServices::setFontParent(nullptr, font);
}

// An icon made from a picture draws as QIcon(path) of the same file, in every mode, at every
// size and pixel ratio, painted or as a pixmap, although its picture is read only when first
// needed; an empty path or a missing picture gives a null icon.
TEST(AppServicesWidgets, PictureIconDrawsAsTheFilesOwnIcon)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("picture.png");
    // Every third diagonal is semi-transparent (alpha 90) and the colour changes per pixel, so any
    // difference in scaling or mode rendering shows in the comparisons.
    QImage image(24, 16, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(x * 10, y * 15, 200, (x + y) % 3 ? 255 : 90));
    ASSERT_TRUE(image.save(path));
    const QIcon expected(path);
    const QIcon icon = AppServices::pictureIcon(path);
    EXPECT_FALSE(icon.isNull());
    EXPECT_EQ(icon.availableSizes(), expected.availableSizes());
    // Native size, half, double, and a square that does not match the 24 by 16 shape, each in all
    // four modes.
    for (const QSize& size : {QSize(24, 16), QSize(12, 8), QSize(48, 32), QSize(16, 16)}) {
        for (const QIcon::Mode mode :
             {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
            EXPECT_EQ(icon.actualSize(size, mode), expected.actualSize(size, mode))
                << size.width() << mode;
            EXPECT_EQ(icon.pixmap(size, mode).toImage(), expected.pixmap(size, mode).toImage())
                << size.width() << mode;
            EXPECT_EQ(icon.pixmap(size, 2.0, mode).toImage(),
                      expected.pixmap(size, 2.0, mode).toImage())
                << size.width() << mode;
        }
    }
    // Paints into a 30 by 20 rectangle offset inside a transparent canvas, so centring and scaling
    // inside paint are compared as well.
    const auto painted = [](const QIcon& drawn, QIcon::Mode mode) {
        QImage canvas(40, 30, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        drawn.paint(&painter, QRect(3, 5, 30, 20), Qt::AlignCenter, mode);
        return canvas;
    };
    for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled})
        EXPECT_EQ(painted(icon, mode), painted(expected, mode)) << mode;
    EXPECT_TRUE(AppServices::pictureIcon(QString()).isNull());
    EXPECT_TRUE(AppServices::pictureIcon(dir.filePath("missing.png")).isNull());
}

// The list entries are joined with blanks to rebuild the path: {dir/my, song.tvprj} gives dir/my
// song.tvprj when that file exists.
TEST(AppServicesFiles, SearchFileInListRebuildsAPathSplitAtBlanks)
{
    QTemporaryDir dir;
    const QString withBlank = dir.filePath("my song.tvprj");
    ASSERT_TRUE(writeFile(withBlank));
    const QString first = dir.filePath("my");
    EXPECT_EQ(AppServices::searchFileInList({first, "song.tvprj"}), withBlank);
    EXPECT_EQ(AppServices::searchFileInList({withBlank}), withBlank);
    EXPECT_TRUE(AppServices::searchFileInList({first, "other"}).isNull());
    EXPECT_TRUE(AppServices::searchFileInList({}).isNull());
    // A folder is not a regular file.
    EXPECT_TRUE(AppServices::searchFileInList({dir.path()}).isNull());
    // A file named by a shorter join does not hide the whole path.
    ASSERT_TRUE(writeFile(first));
    EXPECT_EQ(AppServices::searchFileInList({first, "song.tvprj"}), withBlank);
    EXPECT_EQ(AppServices::searchFileInList({first, "other"}), first);
}

TEST(AppServicesFiles, AddExtIfNec)
{
    struct Case {
        QString name, ext, expected;
        bool null;
    };
    // Extensions are matched case-sensitively, so a.TVPRJ still gets .tvprj added. An empty
    // extension returns the name unchanged, and an empty name gives a null string.
    const Case cases[] = {
        {"a", ".tvprj", "a.tvprj", false},
        {"a.tvprj", ".tvprj", "a.tvprj", false},
        {"a.TVPRJ", ".tvprj", "a.TVPRJ.tvprj", false},
        {"a", "", "a", false},
        {"", "", "", true},
    };
    for (const Case& c : cases) {
        const QString result = AppServices::addExtIfNec(c.name, c.ext);
        EXPECT_EQ(result, c.expected) << c.name.toStdString();
        EXPECT_EQ(result.isNull(), c.null) << c.name.toStdString();
    }
}

// Removes every file, hidden ones included, but keeps each folder. A missing or null path gives
// false, and a path that names a single file removes that file and gives true.
TEST(AppServicesFiles, RemoveDirEmptiesFoldersAndKeepsThem)
{
    QTemporaryDir dir;
    const QString root = dir.filePath("update");
    ASSERT_TRUE(QDir().mkpath(root + "/sub/subsub"));
    ASSERT_TRUE(writeFile(root + "/f"));
    ASSERT_TRUE(writeFile(root + "/sub/g"));
    ASSERT_TRUE(writeFile(root + "/sub/subsub/.hidden"));
    EXPECT_TRUE(AppServices::removeDir(root));
    EXPECT_FALSE(QFile::exists(root + "/f"));
    EXPECT_FALSE(QFile::exists(root + "/sub/g"));
    EXPECT_FALSE(QFile::exists(root + "/sub/subsub/.hidden"));
    EXPECT_TRUE(QDir(root + "/sub/subsub").exists());

    EXPECT_FALSE(AppServices::removeDir(dir.filePath("missing")));
    EXPECT_FALSE(AppServices::removeDir(QString()));
    ASSERT_TRUE(writeFile(dir.filePath("single")));
    EXPECT_TRUE(AppServices::removeDir(dir.filePath("single")));
    EXPECT_FALSE(QFile::exists(dir.filePath("single")));
}

// Links to a folder, to a file, back to the root, and to nothing are each removed as links, and
// nothing they point to is touched.
TEST(AppServicesFiles, RemoveDirNeverFollowsALinkOutOfTheFolder)
{
    QTemporaryDir dir;
    const QString outside = dir.filePath("outside");
    const QString root = dir.filePath("update");
    ASSERT_TRUE(QDir().mkpath(outside + "/keep"));
    ASSERT_TRUE(writeFile(outside + "/precious"));
    ASSERT_TRUE(writeFile(outside + "/keep/also"));
    ASSERT_TRUE(QDir().mkpath(root + "/sub"));
    ASSERT_TRUE(writeFile(root + "/sub/g"));
    ASSERT_TRUE(QFile::link(outside, root + "/linkToOutside"));
    ASSERT_TRUE(QFile::link(outside + "/precious", root + "/linkToFile"));
    ASSERT_TRUE(QFile::link(root, root + "/sub/loop"));
    ASSERT_TRUE(QFile::link(dir.filePath("nowhere"), root + "/broken"));

    EXPECT_TRUE(AppServices::removeDir(root));
    EXPECT_TRUE(QFile::exists(outside + "/precious"));
    EXPECT_TRUE(QFile::exists(outside + "/keep/also"));
    EXPECT_FALSE(QFileInfo(root + "/linkToOutside").isSymLink());
    EXPECT_FALSE(QFileInfo(root + "/linkToFile").isSymLink());
    EXPECT_FALSE(QFileInfo(root + "/sub/loop").isSymLink());
    EXPECT_FALSE(QFileInfo(root + "/broken").isSymLink());
    EXPECT_FALSE(QFile::exists(root + "/sub/g"));

    // A link given as the path itself is removed as a link.
    ASSERT_TRUE(QFile::link(outside, dir.filePath("topLink")));
    EXPECT_TRUE(AppServices::removeDir(dir.filePath("topLink")));
    EXPECT_TRUE(QFile::exists(outside + "/precious"));
}

// Process folders under /proc cannot be emptied, so removeDir must report false both for the
// folder and for one of its entries.
TEST(AppServicesFiles, RemoveDirStopsAtAnEntryItCannotRemove)
{
    // The kernel's process folders: entries that nobody, root included, may remove.
    const QString kernelFolder = "/proc/self/fdinfo";
    ASSERT_FALSE(QDir(kernelFolder).isEmpty());
    EXPECT_FALSE(AppServices::removeDir(kernelFolder));
    EXPECT_FALSE(AppServices::removeDir(kernelFolder + "/0"));

    // A folder its owner made read-only keeps its file from anyone but root.
    if (geteuid() == 0)
        return;
    QTemporaryDir dir;
    const QString root = dir.filePath("update");
    ASSERT_TRUE(QDir().mkpath(root + "/locked"));
    ASSERT_TRUE(writeFile(root + "/locked/f"));
    // Read and search without write on locked keeps f from being unlinked, so removeDir fails.
    // Write access is restored afterwards so QTemporaryDir can delete the tree.
    QFile::setPermissions(root + "/locked", QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_FALSE(AppServices::removeDir(root));
    QFile::setPermissions(root + "/locked", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Receives the URLs the desktop services would open.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // setUrlHandler names this slot by the string "open", so it must stay a slot with exactly this
    // name and signature.
    void open(const QUrl& url) { urls << url; }
};

class AppServicesDocs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* scheme : {"file", "http", "https"})
            QDesktopServices::setUrlHandler(scheme, &catcher, "open");
    }
    void TearDown() override
    {
        for (const char* scheme : {"file", "http", "https"})
            QDesktopServices::unsetUrlHandler(scheme);
        // Clears the program folder so that later tests fall back to the application's own folder.
        AppPaths::setProgramDir(QString());
    }
    UrlCatcher catcher;
};

TEST_F(AppServicesDocs, OpenDocOpensRelativeFilesAndUrls)
{
    AppPaths::setProgramDir("/opt/tovra/bin");
    // With true, the relative path is joined to the program folder without being normalised, as
    // the expected URL still containing .. shows. With false, the text is opened as a URL
    // unchanged.
    EXPECT_TRUE(AppServices::openDoc("../documentation/index.html", true));
    EXPECT_TRUE(AppServices::openDoc("http://example.invalid/help?page=1", false));
    ASSERT_EQ(catcher.urls.size(), 2);
    EXPECT_EQ(catcher.urls[0], QUrl::fromLocalFile("/opt/tovra/bin/../documentation/index.html"));
    EXPECT_EQ(catcher.urls[1].toString(), "http://example.invalid/help?page=1");

    EXPECT_EQ(kQt_openDoc("https://example.invalid/x"), 1);
    EXPECT_EQ(catcher.urls.last().toString(), "https://example.invalid/x");
}

TEST_F(AppServicesDocs, OpenPdfOpensOnlyExistingPdfFiles)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath("my manual's (v2).pdf");
    const QString other = dir.filePath("manual.PDF");
    ASSERT_TRUE(writeFile(pdf));
    ASSERT_TRUE(writeFile(other));
    EXPECT_TRUE(AppServices::openPdf(pdf));
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0].toLocalFile(), pdf);
    EXPECT_FALSE(AppServices::openPdf(other));
    EXPECT_FALSE(AppServices::openPdf(dir.filePath("missing.pdf")));
    EXPECT_EQ(catcher.urls.size(), 1);
}

TEST(AppServicesPaths, BundleFoldersSitBesideTheProgramFolder)
{
    // Each bundle folder is the parent of the program folder plus its own name and a trailing
    // slash. A null program folder falls back to applicationDirPath.
    AppPaths::setProgramDir("/opt/tovra/bin");
    EXPECT_EQ(AppPaths::resourcesDir(), "/opt/tovra/Resources/");
    EXPECT_EQ(AppPaths::frameworksDir(), "/opt/tovra/Frameworks/");
    EXPECT_EQ(AppPaths::documentationDir(), "/opt/tovra/documentation/");
    AppPaths::setProgramDir(QString());
    EXPECT_EQ(AppPaths::programDir(), QCoreApplication::applicationDirPath());
}

TEST(AppServicesFiles, GetBaseName)
{
    struct Case {
        QString path, base, expected;
    };
    // The base is matched without regard to letter case or slash direction. When it is found, the
    // result is the last part of the path; otherwise the result is a null string.
    const Case cases[] = {
        {"/Users/me/Music/song.wav", "users/ME", "song.wav"},
        {"C:\\Data\\Tovra\\a.tvprj", "c:/data/tov", "a.tvprj"},
        {"http://server.invalid/updates/v2/file.zip", "SERVER/updates", "file.zip"},
        {"http://server.invalid/updates/v2/file.zip", "updates/v2", QString()},
        {"/a/b", "x", QString()},
        {"/single", "", QString()},
        {"/a/b", "a/b/c", QString()},
    };
    for (const Case& c : cases) {
        const QString result = AppServices::getBaseName(c.path, c.base);
        EXPECT_EQ(result, c.expected) << c.path.toStdString();
        EXPECT_EQ(result.isNull(), c.expected.isNull()) << c.path.toStdString();
    }
}

TEST(AppServicesVersion, DateToIntAndGetVersion)
{
    struct Case {
        const char* date;
        int expected;
    };
    // The year's last digit times 10000, plus the month times 100, plus the day: Feb 17 2009 gives
    // 9·10000 + 2·100 + 17 = 90217, and Mar 14 2010 gives 0 + 300 + 14 = 314. An empty date or one
    // without a day gives 0.
    const Case cases[] = {
        {"Feb 17 2009", 90217}, {"Feb  7 2009", 90207}, {"Mar 14 2010", 314},
        {"Dec 31 2019", 91231}, {"Foo 1 2009", 901},    {"sept 9 2008", 80909},
        {"", 0},                {"Feb 2009", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppServices::dateToInt(c.date), c.expected) << c.date;
    EXPECT_EQ(AppServices::getVersion("1.1", "Feb 17 2009"), "1.1.90217");

    // The C entry point returns a buffer of the same text, which must be returned to freeKString.
    char* version = kQt_getVersion("1.1", "Feb 17 2009");
    ASSERT_NE(version, nullptr);
    EXPECT_STREQ(version, "1.1.90217");
    AppServices::freeKString(version);
}

TEST(AppServicesLog, LoggingWritesNothingAndSucceeds)
{
    EXPECT_TRUE(AppServices::log("x", true));
    EXPECT_TRUE(AppServices::log(QStringList{"a", "b"}));
    AppServices::closelog();
}

TEST(AppServicesPlain, InitKeepsAnExistingApplication)
{
    QCoreApplication* before = QCoreApplication::instance();
    // The test environment's application already exists, so init and close both report 1 and leave
    // that same instance in place.
    EXPECT_EQ(kQt_initAppServices(), 1);
    EXPECT_EQ(QCoreApplication::instance(), before);
    EXPECT_EQ(kQt_closeAppServices(), 1);
    EXPECT_EQ(QCoreApplication::instance(), before);
}

#include "test_appservices.moc"
