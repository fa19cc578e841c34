/*
 * Tests the update reader, version comparison, archive records and path resolution, each driven by
 * a table of inputs and expected results. The readText helper calls UpdateDescription::read and
 * collects the parsed content, each version number reported through the callback, and the error
 * text, so a test can check both the outcome and how far reading got. The last test builds real
 * folders and symbolic links in temporary directories and checks that UpdatePaths::resolveInside
 * never returns a path outside the base.
 */
#include "KDwnArchive.h"
#include "UpdateDescription.h"
#include "UpdatePaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One comparison row: whether the published version should count as newer than the installed one.
struct VersionCase {
    const char* published;
    const char* installed;
    bool newer;
};

TEST(UpdateVersions, PartsCompareAsNumbersAndAMissingInstalledVersionIsZero)
{
    // Parts compare as numbers, so "1.10" beats "1.9" (10 > 9) and "1.1.101" loses to "1.1.90217".
    // Missing parts count as zero, so "1.2" equals "1.2.0" and is not newer. "99999999999.1" beats
    // "1.0" even though its first part does not fit in 32 bits. An empty or unparsable installed
    // version acts as zero, so "0.0.1" is newer than "garbage".
    const VersionCase cases[] = {
        {"1.2.4", "1.2.3", true},       {"1.2.3", "1.2.3", false},
        {"1.2", "1.2.0", false},        {"1.9.9", "2.0", false},
        {"2.0", "1.9.9", true},         {"1.1.101", "1.1.90217", false},
        {"1.2", "1.1.90217", true},     {"1.10", "1.9", true},
        {"99999999999.1", "1.0", true}, {"1.0", "99999999999.1", false},
        {"1.0", "", true},              {"0.0.1", "garbage", true},
        {"", "", false},                {"1.a", "", false},
        {"abc", "1.0", false},          {"v1.2", "1.9", false},
        {"Sonaric.2.0", "1.0", true},  {"1.2.beta", "1.0", false},
    };
    // The streamed pair names the failing row, since EXPECT lets the loop carry on through later
    // rows.
    for (const VersionCase& c : cases) {
        EXPECT_EQ(UpdateDescription::isNewer(c.published, c.installed), c.newer)
            << c.published << " against " << c.installed;
    }
}

TEST(KDwnArchive, TypeNameAndValidity)
{
    // A new archive is invalid. The type name must match exactly, so "TAR.GZ" gives DAT_none. Here
    // a URL and an install folder alone are not enough: it becomes valid only once a file is
    // added. getName is the last segment of the URL.
    KDwnArchive archive;
    EXPECT_FALSE(archive.isValid());
    archive.setType(QStringLiteral("TAR.GZ"));
    EXPECT_EQ(archive.getType(), KDwnArchive::DAT_none);
    archive.setType(QStringLiteral("qtcomp"));
    EXPECT_EQ(archive.getType(), KDwnArchive::DAT_qtcomp);
    archive.setType(QStringLiteral("tar.gz"));
    EXPECT_EQ(archive.getType(), KDwnArchive::DAT_targz);
    archive.setUrl(QStringLiteral("http://h/dl/pack.tar.gz"));
    archive.setInstallDirPath(QStringLiteral("lib/"));
    EXPECT_FALSE(archive.isValid());
    archive.addFile(QStringLiteral("x/y.so"));
    EXPECT_TRUE(archive.isValid());
    EXPECT_EQ(archive.getName(), QStringLiteral("pack.tar.gz"));
}

// Everything one read produces; versionsSeen lets tests check whether reading reached the version
// entries before it failed.
struct ReadResult {
    bool ok = false;
    UpdateContent content;
    QStringList versionsSeen;
    QString error;
};

// The lambda captures r by reference, so each version number the reader reports is added to
// r.versionsSeen in the order it is reported.
ReadResult readText(const QByteArray& xml, const QString& installed)
{
    ReadResult r;
    r.ok = UpdateDescription::read(xml, installed, r.content,
                                   [&](const QString& v) { r.versionsSeen << v; }, &r.error);
    return r;
}

// With 1.1.5 installed, only 1.2 and 1.3 apply. Unknown elements, a delete without a path, an
// archive with an unmatched type and a qtcomp archive without an install folder are passed over
// without failing the read.
TEST(UpdateDescriptionRead, NewerVersionsAreCollectedInOrder)
{
    const QByteArray xml = R"(<UPD>
      <version number="1.1.5"><file name="old.txt"><u>http://h/old</u><d>x/</d></file></version>
      <other/>
      <version number="1.2"><file name="a.txt"><anything>http://h/a1</anything><dir>sub/</dir></file>
        <delete path="gone.txt"/><delete/><delete path="gone.txt"/>
        <archive type="tar.gz"><install>lib/</install><file>x/y.so</file><url>http://h/p/pack.tar.gz</url>
          <file>z.so</file><url>http://h/p2/pack2.tar.gz</url></archive>
        <archive type="TAR.GZ"><install>lib/</install><file>q</file><url>http://h/q.tgz</url></archive>
        <archive type="qtcomp"><file>q</file><url>http://h/noinstall.qz</url></archive>
        <oddity/>
      </version>
      <version number="1.3"><file name="a.txt"><u>http://h/a2</u></file></version>
      <version number="1.0"/>
    </UPD>)";
    // 1.1.5 equals the installed version, so old.txt from that version is not collected.
    const ReadResult r = readText(xml, QStringLiteral("1.1.5"));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // Every version is reported in document order, including those that do not apply.
    EXPECT_EQ(r.versionsSeen, QStringList({"1.1.5", "1.2", "1.3", "1.0"}));
    // The kept tar.gz archive is also listed as an item, named after its last URL (pack2.tar.gz)
    // rather than its first.
    EXPECT_EQ(r.content.items.keys(), QStringList({"a.txt", "pack2.tar.gz"}));
    EXPECT_EQ(r.content.items["a.txt"].getUrl(), QStringLiteral("http://h/a2"));
    EXPECT_EQ(r.content.items["a.txt"].getInstallDirectory(), QString());
    // The 1.3 listing of a.txt replaced the 1.2 one, so its URL, empty folder and version all come
    // from 1.3.
    EXPECT_EQ(r.content.items["a.txt"].getVersion(), QStringLiteral("1.3"));
    EXPECT_EQ(r.content.items["pack2.tar.gz"].getInstallDirectory(), QString());
    // Duplicate delete paths are both kept; the path-less delete adds nothing.
    EXPECT_EQ(r.content.deleteList, QStringList({"gone.txt", "gone.txt"}));
    // Of the three archives, only the one whose type name matches exactly and that has an install
    // folder survives.
    ASSERT_EQ(r.content.archives.size(), 1);
    EXPECT_EQ(r.content.archives[0].getFiles(), QStringList({"x/y.so", "z.so"}));
}

TEST(UpdateDescriptionRead, WhatDecidesWhichListingOfANameIsKept)
{
    const QByteArray xml = R"(<U>
      <version number="1.3"><file name="f"><u>http://h/from13</u><d>a/</d></file></version>
      <!-- a comment between versions is skipped -->
      <version number="1.2"><file name="f"><u>http://h/from12</u><d>a/</d></file></version>
      <version number="1.3"><file name="f"><u>http://h/from13b</u><d>a/</d></file></version>
    </U>)";
    // An empty installed version counts as zero, so all three versions apply and the choice rests
    // only on how listings of "f" compete.
    const ReadResult r = readText(xml, QString());
    ASSERT_TRUE(r.ok);
    // A lower version never replaces a higher one's file; an equal one listed later does.
    EXPECT_EQ(r.content.items["f"].getUrl(), QStringLiteral("http://h/from13b"));
}

TEST(UpdateDescriptionRead, NothingNewerCollectsNothingButShowsTheLastNumber)
{
    // With 2.0 installed neither version applies, but both are still reported.
    const ReadResult r = readText(R"(<U><version number="1.0"><file name="f"><u>http://h/f</u></file>
      </version><version number="0.9"/></U>)",
                                  QStringLiteral("2.0"));
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.content.items.isEmpty());
    // The last number reported is the last in the document (0.9), not the highest.
    EXPECT_EQ(r.versionsSeen.last(), QStringLiteral("0.9"));
}

TEST(UpdateDescriptionRead, MalformedTextAndPathsLeavingTheirFolderAreRefused)
{
    // Each entry must fail the whole read: an unclosed element, non-XML or empty text, names or
    // folders that climb out with "..", contain a slash or are absolute, backslash climbs in
    // delete paths, archive members or install folders that leave their folder, an archive URL
    // with no file name, control characters, and a name listed twice in one version, including a
    // file clashing with an archive's URL name.
    const char* const refused[] = {
        "<U><version number='2'><file name='a'><u>x</u></version></U>",
        "not xml at all",
        "",
        "<U><version number='2'><file name='../a'><u>http://h/a</u><d>x/</d></file></version></U>",
        "<U><version number='2'><file name='a/b'><u>http://h/a</u><d>x/</d></file></version></U>",
        "<U><version number='2'><file name='..'><u>http://h/a</u><d>x/</d></file></version></U>",
        "<U><version number='2'><file name='a'><u>http://h/a</u><d>../</d></file></version></U>",
        "<U><version number='2'><file name='a'><u>http://h/a</u><d>/etc/</d></file></version></U>",
        "<U><version number='2'><file name='a'><u>http://h/a</u><d>x/../../</d></file></version></U>",
        "<U><version number='2'><delete path='../../.bashrc'/></version></U>",
        "<U><version number='2'><delete path='/home/u/x'/></version></U>",
        "<U><version number='2'><delete path='a\\..\\..\\b'/></version></U>",
        "<U><version number='2'><archive type='tar.gz'><install>lib/</install><file>../../x</file>"
        "<url>http://h/p.tgz</url></archive></version></U>",
        "<U><version number='2'><archive type='tar.gz'><install>lib/</install><file>/etc/passwd</file>"
        "<url>http://h/p.tgz</url></archive></version></U>",
        "<U><version number='2'><archive type='qtcomp'><install>../</install><file>x</file>"
        "<url>http://h/p.qz</url></archive></version></U>",
        "<U><version number='2'><archive type='qtcomp'><install>a/</install><file>x</file>"
        "<url>http://h/</url></archive></version></U>",
        // Control characters in a name or a folder.
        "<U><version number='2'><file name='a&#10;b'><u>http://h/a</u><d>x/</d></file></version></U>",
        "<U><version number='2'><file name='a&#13;'><u>http://h/a</u><d>x/</d></file></version></U>",
        "<U><version number='2'><file name='a'><u>http://h/a</u><d>x&#9;y/</d></file></version></U>",
        "<U><version number='2'><archive type='tar.gz'><install>lib/</install><file>x\ny</file>"
        "<url>http://h/p.tgz</url></archive></version></U>",
        "<U><version number='2'><delete path='x&#10;'/></version></U>",
        // One version listing a file, or an archive member, twice.
        "<U><version number='2'><file name='a'><u>http://h/a1</u><d>x/</d></file>"
        "<file name='a'><u>http://h/a2</u><d>y/</d></file></version></U>",
        "<U><version number='2'><file name='p.tgz'><u>http://h/a1</u><d>x/</d></file>"
        "<archive type='tar.gz'><install>lib/</install><file>m</file><url>http://h/p.tgz</url></archive></version></U>",
        "<U><version number='2'><archive type='tar.gz'><install>lib/</install><file>m</file><file>m</file>"
        "<url>http://h/p.tgz</url></archive></version></U>",
    };
    // A refusal must leave no partial content behind and must explain itself in the error text.
    for (const char* xml : refused) {
        const ReadResult r = readText(QByteArray(xml), QStringLiteral("1"));
        EXPECT_FALSE(r.ok) << xml;
        EXPECT_FALSE(r.error.isEmpty()) << xml;
        EXPECT_TRUE(r.content.items.isEmpty() && r.content.deleteList.isEmpty()
                    && r.content.archives.isEmpty())
            << xml;
    }
    // The same entries in versions that do not apply are never looked at.
    EXPECT_TRUE(readText("<U><version number='0.5'><delete path='/etc/x'/></version></U>", "1").ok);
}

// Builds a one-file document in version 2, which applies over installed "1", so the name and
// folder are checked.
QByteArray fileEntry(const QByteArray& name, const QByteArray& folder)
{
    return "<U><version number='2'><file name='" + name + "'><u>http://h/f</u><d>" + folder
           + "</d></file></version></U>";
}

// Shapes that would make the document model slow or large are refused before it is built;
// a quadratic parse of the deep case would not end within the test's time-out. Names are shown in
// the window and paths walked up to their nearest existing folder: both are bounded far below the
// platform's limits, as their entries are read.
TEST(UpdateDescriptionRead, DeepWideAndLongDescriptionsAreRefusedByTheirBound)
{
    // The levels sit inside U and version, so total depth is levels + 2: MaxDepth - 2 levels reach
    // exactly MaxDepth and pass, while MaxDepth - 1 go one over.
    const auto nested = [](int levels) {
        return "<U><version number='2'>" + QByteArray("<a>").repeated(levels)
               + QByteArray("</a>").repeated(levels) + "</version></U>";
    };
    // Version bounds: "1." plus 30 digits is 32 characters and passes, 31 digits make 33 and fail,
    // and spaces around the number are not counted. Name bounds are in UTF-8 bytes: 127 "é" make
    // 254 bytes and pass, 200 make 400 and fail.
    const struct {
        const char* what;
        QByteArray xml;
        const char* cause;   // nullptr: accepted
        bool read = false;   // refused while reading the entries, not before
    } cases[] = {
        {"a million levels", nested(1000000), "nested more than 16 levels"},
        {"one level too deep", nested(UpdateDescription::MaxDepth - 1), "nested more than 16 levels"},
        {"as deep as allowed", nested(UpdateDescription::MaxDepth - 2), nullptr},
        {"very many elements", "<U>" + QByteArray("<b/>").repeated(200000) + "</U>", "more than 100000 elements"},
        {"a million-digit version", "<U><version number='1" + QByteArray(1000000, '0') + "'/></U>",
         "version number longer than 32"},
        {"a version as long as allowed", "<U><version number='1." + QByteArray(30, '1') + "'/></U>", nullptr},
        // Surrounding spaces are not part of the version, as in the editor's check.
        {"a version after 40 spaces", "<U><version number='" + QByteArray(40, ' ') + "1." + QByteArray(30, '1') + " '/></U>",
         nullptr},
        {"a version one character too long after 40 spaces",
         "<U><version number='" + QByteArray(40, ' ') + "1." + QByteArray(31, '1') + "'/></U>", "version number longer than 32"},
        {"a 60,000-character install folder", fileEntry("f", QByteArray(60000, 'd') + "/"),
         "install folder longer than 1024", true},
        {"a 200,000-character file name", fileEntry(QByteArray(200000, 'n'), "x/"), "file name longer than 255", true},
        {"a file name as long as allowed", fileEntry(QByteArray(255, 'n'), "x/"), nullptr},
        // The file system counts bytes: 200 two-byte characters are 400 bytes.
        {"200 accented characters", fileEntry(QString(200, QChar(0xe9)).toUtf8(), "x/"), "file name longer than 255 bytes",
         true},
        {"127 accented characters", fileEntry(QString(127, QChar(0xe9)).toUtf8(), "x/"), nullptr},
        {"a long delete path", "<U><version number='2'><delete path='" + QByteArray(1025, 'p') + "'/></version></U>",
         "delete path longer than 1024", true},
        {"a long archive member", "<U><version number='2'><archive type='tar.gz'><install>lib/</install><file>"
         + QByteArray(300, 'm') + "</file><url>http://h/p.tgz</url></archive></version></U>", "file name longer than 255", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ReadResult r = readText(c.xml, QStringLiteral("1"));
        // A case is accepted exactly when it names no cause.
        EXPECT_EQ(r.ok, c.cause == nullptr);
        if (c.cause) {
            // The error text must contain the cause phrase, which shows which bound was hit.
            EXPECT_TRUE(r.error.contains(QLatin1String(c.cause))) << r.error.toStdString();
            // Shapes refused before the document model is built report no versions, while bounds
            // checked per entry fail after at least one version was reported.
            EXPECT_EQ(r.versionsSeen.isEmpty(), !c.read);
        }
    }
}

TEST(UpdatePaths, ResolveStaysInsideAndRefusesLinks)
{
    // A temporary base folder holds the paths under test. "out" links to a second temporary
    // folder, and "sub/loop" links back to "sub", so both a link that escapes and one that stays
    // inside are covered.
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // Cleaning the base lets the expected results be built as base + "/" + the relative path.
    const QString base = QDir::cleanPath(root.path());
    QDir(base).mkpath(QStringLiteral("sub/deeper"));
    QTemporaryDir outside;
    QFile::link(outside.path(), base + "/out");
    QFile::link(base + "/sub", base + "/sub/loop");
    struct Case {
        const char* relative;
        const char* expected; // relative to base; nullptr: refused
    } const cases[] = {
        {"a.txt", "a.txt"},
        {"sub/deeper/a.txt", "sub/deeper/a.txt"},
        {"sub//./a.txt", "sub/a.txt"},
        {"new/folder/a", "new/folder/a"},
        {"", nullptr},
        {".", nullptr},
        {"../a", nullptr},
        {"sub/../../a", nullptr},
        {"/etc/passwd", nullptr},
        {"out/a.txt", nullptr},
        {"out", nullptr},
        {"sub/loop/a", nullptr},
    };
    // Results must come back cleaned ("sub//./a.txt" gives sub/a.txt), and folders that do not
    // exist yet are allowed. An empty path and "." are refused because they name the base itself,
    // and any link in the path is refused even when it leads back inside.
    for (const Case& c : cases) {
        const QString got = UpdatePaths::resolveInside(base, QString::fromUtf8(c.relative));
        if (c.expected) {
            EXPECT_EQ(got, base + "/" + c.expected) << c.relative;
        } else {
            // Refusal is an empty string; the streamed result shows what was returned instead.
            EXPECT_TRUE(got.isEmpty()) << c.relative << " gave " << got.toStdString();
        }
    }
}

} // namespace
