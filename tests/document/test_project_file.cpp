// The project file as the editor saves it: the text written straight from the project gives the
// bytes that the description tree gave, written through the Qt string, for every kind of project.
#include <gtest/gtest.h>

#include <QFile>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "AppServices.h"
#include "DocumentFixtures.h"
#include "KCtrlFile.h"
#include "KFile.h"
#include "KXml.h"
#include "KZarkXml.h"
#include "TovraOLib.h"

namespace {

const char* const kRoot = "SONARIC_PROJECT";

// The save through the description tree: the root holding exportToXmlDesc's tree, its text made
// a Qt string and written by writeStreamInFile.
bool saveThroughTree(const KObjFile& document, const QString& path)
{
    KXml root(kRoot, QString());
    std::unique_ptr<KXml> description(document.exportToXmlDesc(false));
    return description && root.addSubObject(description.get())
           && TovraOLib::writeStreamInFile(root.exportToStream(), path);
}

std::string fileBytes(const QString& path)
{
    std::ifstream in(QFile::encodeName(path).constData(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string escaped(const std::string& text)
{
    std::string out;
    for (const char c : text)
        out += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : std::string(1, c);
    return out;
}

// A description with every kind of element, rule and mix entry, a mastering curve, song tags and
// formats; `odd` (already escaped as a description text) goes into names, comments, a song tag
// and a mix name.
std::string richDescription(const std::string& odd)
{
    static const fixtures::TempDir audioDir;
    static const std::string audio = sineFile(audioDir, "keys & <co>.wav", 0.1).toStdString();
    const std::string levels = "<LEVELS><LMIX>-240</LMIX><LMAX>60</LMAX><LDEF>-30</LDEF></LEVELS>";
    auto track = [&](const std::string& name, const std::string& body) {
        return "<TRCK><NAME>" + name + "</NAME>" + body + levels
               + "<S_VISIBLE>YES</S_VISIBLE><COLOR>-1</COLOR><PANO>0.000000</PANO></TRCK>";
    };
    auto rule = [&](const std::string& name, const std::string& body, const char* visible) {
        return "<CNST><NAME>" + name + "</NAME>" + body + levels + "<S_VISIBLE>" + visible
               + "</S_VISIBLE><COLOR>255</COLOR><PANO>-0.300000</PANO></CNST>";
    };
    return "<TOVRA-2.0><VERSION>2.000000</VERSION><FKEY>k&amp;y&lt;1&gt;</FKEY>"
           "<SFORMAT><MFORMAT>65538</MFORMAT><MCHANNELS>2</MCHANNELS><MRATE>48000.5</MRATE>"
           "<MBITS>24</MBITS></SFORMAT><MASTERLEVEL>0.5</MASTERLEVEL><PANO>-0.25</PANO>"
           "<SONG><TITLE>"
           + odd
           + "</TITLE><AUTHOR>a &amp; b</AUTHOR></SONG>"
             "<TOVIX><DEFAULT>YES</DEFAULT><NAME>Mix "
           + odd
           + "</NAME>"
             "<S_TRACK><NAME>Bass "
           + odd
           + "</NAME><LEVEL>0.7</LEVEL></S_TRACK>"
             "<S_TRACK><NAME>Keys</NAME></S_TRACK>"
             "<S_ELT><NAME>Band</NAME><LEVEL>0.333333333</LEVEL></S_ELT>"
             "<EQUAL><NBFREQ>3</NBFREQ><INTERPOL>1</INTERPOL><FREQ>100 1000 10000</FREQ>"
             "<AMPL>1 0.5 2</AMPL></EQUAL><MASTERLEVEL>0.9</MASTERLEVEL><PANO>0.1</PANO></TOVIX>"
             "<TOVIX><DEFAULT>NO</DEFAULT><NAME>Second</NAME>"
             "<S_TRACK><NAME>Drums</NAME><LEVEL>1e-7</LEVEL></S_TRACK></TOVIX>"
           + track("Bass " + odd,
                   "<COMMENT>" + odd
                       + "</COMMENT><SIZE>4294967295</SIZE><DATE>-5</DATE>"
                         "<STREAM>0</STREAM><SFORMAT><MCHANNELS>1</MCHANNELS></SFORMAT>"
                         "<POSITION><POS_X>1.5</POS_X><POS_Y>0</POS_Y><POS_Z>-2</POS_Z></POSITION>")
           + track("Drums", "<SIZE>10</SIZE><DATE>7</DATE><STREAM>1</STREAM>")
           + track("Keys", "<SIZE>10</SIZE><DATE>0</DATE><FILE>" + escaped(audio) + "</FILE>")
           + track("Solo", "<SIZE>0</SIZE><DATE>0</DATE><STREAM>2</STREAM>")
           + rule("Band",
                  "<COMMENT>" + odd + "</COMMENT><SUB_ELT>Bass " + odd
                      + "</SUB_ELT><SUB_ELT>Drums</SUB_ELT><S_CONST>GRP </S_CONST><S_MIN>1</S_MIN>"
                        "<S_MAX>2</S_MAX>",
                  "YES")
           + rule("Excl " + odd,
                  "<SUB_ELT>Keys</SUB_ELT><SUB_ELT>Solo</SUB_ELT><S_CONST>GRP "
                  "</S_CONST><S_MIN>0</S_MIN><S_MAX>1</S_MAX>",
                  "NO")
           + rule("Follows",
                  "<SUB_ELT>Drums</SUB_ELT><S_CONST>IMPL</S_CONST><S_IMPLY>Keys</S_IMPLY>", "NO")
           + rule("Same", "<SUB_ELT>Keys</SUB_ELT><SUB_ELT>Band</SUB_ELT><S_CONST>EQUIV</S_CONST>",
                  "YES")
           + rule("Empty", "<S_CONST>GRP </S_CONST><S_MIN>0</S_MIN><S_MAX>0</S_MAX>", "YES")
           + "</TOVRA-2.0>";
}

std::string fixtureText(const char* name)
{
    std::ifstream in(std::string(TOVRA_TEST_DATA_DIR "/../engine/data/") + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A document as the editor builds one: tracks in groups, exclusions, implications, a stored mix.
void buildThroughDocument(KCtrlFile& document)
{
    QStringList names;
    for (int t = 0; t < 40; ++t) {
        names << QString("Piste %1 é").arg(t);
        addBitstreamTrack(document.getKFile(), names.last().toUtf8().constData(), t * 10, nullptr,
                          44100, t);
    }
    for (int g = 0; g < 8; ++g)
        document.KObjFile::createGroup(QString("Groupe %1").arg(g), names.mid(g * 5, 5), 0, -1);
    for (int r = 0; r < 10; ++r) {
        document.KObjFile::createExclu({names[r], names[r + 1]}, "Prise & <notes>");
        document.KObjFile::createImply(names[r], {names[r + 2]}, QString());
    }
    for (const QString& name : names)
        document.addTrackInCurMix(name);
    document.setMixLevel("", -12);
    document.saveCurrentMix("Mix «1»");
}

struct ProjectCase
{
    const char* what;
    std::string description; // loaded into the document when not empty
    bool throughDocument;    // built with the document's edits instead
};

} // namespace

// Each project is saved twice, once by each writer, to files compared byte for byte: the saved
// text must not change with the writer, neither in its structure, its numbers, its escapes nor in
// the encoding of texts that are not UTF-8 (older Latin-1 names turn the whole file into Latin-1
// read as UTF-8).
TEST(ProjectFile, SavesTheBytesOfTheDescriptionTree)
{
    const std::vector<ProjectCase> cases = {
        {"a new empty project", "", false},
        {"plain names", richDescription("plain"), false},
        {"escaped characters", richDescription("a &amp; b &lt;c&gt; \"q\" 'p' &#38;"), false},
        {"UTF-8 names", richDescription("\xC3\xA9t\xC3\xA9 \xE6\xBC\xA2 \xF0\x9F\x8E\xB5"), false},
        {"Latin-1 names", richDescription("caf\xE9 \xFF\xA0"), false},
        {"Latin-1 beside UTF-8", richDescription("\xC3\xA9 caf\xE9"), false},
        {"a noncharacter and a byte-order mark", richDescription("\xEF\xBF\xBE \xEF\xBB\xBF"),
         false},
        {"an overlong form", richDescription("\xC0\xAF"), false},
        {"an encoded surrogate", richDescription("\xED\xA0\x80"), false},
        {"past U+10FFFF", richDescription("\xF4\x90\x80\x80"), false},
        {"a cut sequence", richDescription("x\xE6\xBC"), false},
        {"the stopped project of 256 tracks", fixtureText("stopped-project-256.xml"), false},
        {"a project made through the document", "", true},
    };
    fixtures::TempDir dir;
    for (const ProjectCase& c : cases) {
        SCOPED_TRACE(c.what);
        KCtrlFile document;
        if (c.throughDocument)
            buildThroughDocument(document);
        if (!c.description.empty()) {
            ASSERT_EQ(1, LoadFromXmlDesc(document.getKFile(), c.description.c_str()))
                << getXmlDescErrorReason();
        }
        // The new writer first: a project without a file ID gets one as before.
        const QString direct = QString::fromStdString(dir.file("direct.tvprj"));
        const QString tree = QString::fromStdString(dir.file("tree.tvprj"));
        ASSERT_TRUE(document.saveProjectFile(kRoot, direct));
        ASSERT_TRUE(saveThroughTree(document, tree));
        const std::string expected = fileBytes(tree);
        ASSERT_FALSE(expected.empty());
        EXPECT_TRUE(fileBytes(direct) == expected) << "the files differ";
    }
}

// A project the engine cannot describe is refused by both writers, and the file already there is
// left as it was.
TEST(ProjectFile, ARefusedDescriptionKeepsThePreviousFile)
{
    fixtures::TempDir dir;
    const QString path = QString::fromStdString(dir.file("kept.tvprj"));
    KCtrlFile saved;
    buildThroughDocument(saved);
    ASSERT_TRUE(saved.saveProjectFile(kRoot, path));
    const std::string before = fileBytes(path);

    KCtrlFile refused;
    buildThroughDocument(refused);
    ASSERT_EQ(1, createElt(refused.getKFile(), KCONST_ALL, "All", nullptr)); // a kind with no form
    EXPECT_FALSE(saveThroughTree(refused, path));
    EXPECT_FALSE(refused.saveProjectFile(kRoot, path));
    EXPECT_FALSE(refused.saveProjectFile(kRoot, QString()));
    EXPECT_TRUE(fileBytes(path) == before);
}

// The engine's bytes become the file's bytes as KStringToQString and toUtf8 made them.
TEST(ProjectFile, EngineTextBecomesTheUtf8OfItsString)
{
    const std::vector<std::string> texts = {
        "",
        "<a>plain</a>",
        "\xC3\xA9t\xC3\xA9 \xF0\x9F\x8E\xB5",
        "caf\xE9",
        "\xEF\xBB\xBF<a>",
        "<a>\xEF\xBB\xBF\xEF\xBF\xBF\xEF\xBF\xBE</a>",
        "\xC0\xAF",
        "\xE0\x80\xAF",
        "\xED\xA0\x80\xED\xB0\x80",
        "\xF4\x8F\xBF\xBF",
        "\xF4\x90\x80\x80",
        "\xF8\x88\x80\x80\x80",
        "end \xE6\xBC",
        "\x80 lone",
        "\xFE\xFF",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        std::string converted = text;
        AppServices::engineTextToUtf8(converted);
        EXPECT_EQ(converted, AppServices::KStringToQString(text.c_str()).toUtf8().toStdString());
    }
}
