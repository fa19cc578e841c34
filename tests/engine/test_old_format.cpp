// Older tag-text project format: the writer's exact text and its refusals (the previous file
// kept), the streaming reader's sections and codes, the song-tag reader's copies, and the plain
// description file reader.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "AudioFixtures.h"
#include "KLevels.h"
#include "KMix.h"
#include "KSafeFile.h"
#include "KZarkOld.h"
#include "KZarkXml.h"
#include "ProjectBuilder.h"

namespace {

using fixtures::readBytes;
using fixtures::TempDir;
using fixtures::writeBytes;

// The exact text of a written project: & and < > become entities, SIZE is padded to ten characters
// (4410 gets six leading spaces), and a blank line follows VERSION.
TEST(OldFormat, WriterTextOfATrackProject)
{
    TempDir dir;
    ProjectBuilder p;
    KFile *f = p.file();
    // The third argument to createTrack comes back as the track's SIZE field in the written text.
    ASSERT_EQ(1, addTrack(f, createTrack(0, nullptr, 4410), "T <1>"));
    ASSERT_EQ(1, setPathWOC(f, "T <1>", _tvr_strcpy("/audio/t&u.wav")));
    ASSERT_EQ(1, addSong(f, "Title", "A & B"));
    const std::string path = dir.file("project.tvs");
    // Mode 0 writes the TVS_PROJECT root and includes the ungrouped track.
    ASSERT_EQ(1, TovraWriteGenDatas(f, path.c_str(), 0));
    EXPECT_EQ("<TVS_PROJECT>\n<VERSION>2.000</VERSION>\n\n<SONG><Title>A &amp; B</Title></SONG>\n"
              "<TRCK><FILE>/audio/t&amp;u.wav</FILE><NAME>T &lt;1&gt;</NAME>"
              "<SIZE>      4410</SIZE></TRCK>\n</TVS_PROJECT>",
              readBytes(path));

    // The distributable form: new ID, root TOVRA, tracks outside any group left out.
    const std::string shipped = dir.file("shipped.tvs");
    // Mode 1 writes the TOVRA root and adds an FKEY holding f->fileId. The ungrouped track is
    // dropped, so SONG is followed directly by FKEY.
    ASSERT_EQ(1, TovraWriteGenDatas(f, shipped.c_str(), 1));
    // The expected text is built from fileId, so it must be set once the shipped write returns.
    ASSERT_NE(nullptr, f->fileId);
    EXPECT_EQ(std::string("<TOVRA>\n<VERSION>2.000</VERSION>\n\n<SONG><Title>A &amp; B</Title>"
                          "</SONG>\n\n<FKEY>") +
                  f->fileId + "</FKEY>\n</TOVRA>",
              readBytes(shipped));
}

// Stored mixes as older selections, the default one as SLCT_DEF; the pieces this format has no
// form for say so and do nothing.
TEST(OldFormat, SelectionsAndThePiecesWithoutAForm)
{
    // Each saved selection lists the tracks in the current mix at save time. First holds only "A &
    // 1"; Second holds both, because the current mix keeps growing between saves. The first stored
    // mix is written as SLCT_DEF.
    TempDir dir;
    ProjectBuilder p;
    p.track("A & 1").track("B");
    KFile *f = p.file();
    ASSERT_EQ(1, addTrackInCurrentMix(f, "A & 1"));
    ASSERT_EQ(1, saveCurrentSlct(f, "First"));
    ASSERT_EQ(1, addTrackInCurrentMix(f, "B"));
    ASSERT_EQ(1, saveCurrentSlct(f, "Second"));
    const std::string path = dir.file("slct.txt");
    FILE *out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, out);
    EXPECT_EQ(1, saveDescSlct(f, out));
    // A null project returns -1 and adds nothing to the stream, as the two-line expected text
    // shows.
    EXPECT_EQ(-1, saveDescSlct(nullptr, out));
    // Stderr is captured around the three calls with no form in this format. Each returns 0 and
    // prints a warning naming its own signature.
    testing::internal::CaptureStderr();
    EXPECT_EQ(0, saveDescMixConfig(f, out));
    EXPECT_EQ(0, TovraWriteSlctCnst(f, out));
    // loadDescMixConfig is given the write stream; it still only warns and returns 0.
    EXPECT_EQ(0, loadDescMixConfig(f, out));
    const std::string err = testing::internal::GetCapturedStderr();
    std::fclose(out);
    EXPECT_EQ("<SLCT_DEF><NAME>First</NAME><S_TRACK><NAME>A &amp; 1</NAME></S_TRACK></SLCT_DEF>\n"
              "<SLCT><NAME>Second</NAME><S_TRACK><NAME>A &amp; 1</NAME></S_TRACK>"
              "<S_TRACK><NAME>B</NAME></S_TRACK></SLCT>\n",
              readBytes(path));
    // Only the saveDescMixConfig warning is matched word for word; the other two are found by
    // their signatures alone.
    EXPECT_NE(std::string::npos,
              err.find("!!! WARNING : int saveDescMixConfig (KFile* file, FILE* dFile) is not implemented."));
    EXPECT_NE(std::string::npos, err.find("int TovraWriteSlctCnst (KFile* file, FILE* dFile)"));
    EXPECT_NE(std::string::npos, err.find("int loadDescMixConfig (KFile* file, FILE* dFile)"));
}

// Three refusals return -1: a project with a group in mode 0, a song key containing '<', and a
// write failing partway. After all of them "previous" is still on disk and no other file is left
// in the folder.
TEST(OldFormat, WriterRefusalsKeepThePreviousFile)
{
    TempDir dir;
    const std::string path = dir.file("project.tvs");
    writeBytes(path, "previous");
    ProjectBuilder grouped;
    grouped.track("T").group("G", {"T"});
    EXPECT_EQ(-1, TovraWriteGenDatas(grouped.file(), path.c_str(), 0));
    ProjectBuilder badKey;
    ASSERT_EQ(1, addSong(badKey.file(), "a<b", "v"));
    EXPECT_EQ(-1, TovraWriteGenDatas(badKey.file(), path.c_str(), 0));

    ProjectBuilder plain;
    plain.track("T");
    // The safe-file layer is set to fail writes past the given count; -1 turns the failure off
    // again. It is reset before the checks so later writes are not affected.
    KSafeFile_failWritesAfter(10);
    EXPECT_EQ(-1, TovraWriteGenDatas(plain.file(), path.c_str(), 0));
    KSafeFile_failWritesAfter(-1);
    EXPECT_EQ("previous", readBytes(path));
    EXPECT_EQ((std::vector<std::string>{"project.tvs"}), dir.entries());

    // A null project or path gives -2. A path whose folder does not exist gives -3.
    EXPECT_EQ(-2, TovraWriteGenDatas(nullptr, path.c_str(), 0));
    EXPECT_EQ(-2, TovraWriteGenDatas(plain.file(), nullptr, 0));
    EXPECT_EQ(-3, TovraWriteGenDatas(plain.file(), dir.file("no/such/folder/x.tvs").c_str(), 0));
}

// Every file the writer writes opens again: a text longer than the reader takes (499 bytes once
// escaped) is refused when writing, and the previous file stays.
TEST(OldFormat, WrittenFilesOpenAgainWhateverTheTextLength)
{
    // The limit is 499 bytes after escaping. "&" becomes "&amp;" (five bytes), so 494 t plus "&"
    // is 499 and is written, while 495 plus "&" is 500 and is refused. The 600-byte track path (1
    // + 599) is refused the same way.
    TempDir dir;
    const std::string path = dir.file("project.tvs");
    const struct {
        const char *name;
        std::string title;
        std::string trackPath;
        int result;
    } cases[] = {
        {"499-byte title", std::string(499, 't'), "/a.wav", 1},
        {"600-byte title", std::string(600, 't'), "/a.wav", -1},
        {"title of 499 bytes once escaped", std::string(494, 't') + "&", "/a.wav", 1},
        {"title of 500 bytes once escaped", std::string(495, 't') + "&", "/a.wav", -1},
        {"600-byte track path", "T", "/" + std::string(599, 'p'), -1},
    };
    for (const auto &c : cases) {
        // Each case starts from a valid empty project. A refused write leaves that file, which
        // reads back with no Title; a successful write reads back with the exact title.
        writeBytes(path, "<TVS_PROJECT>\n<VERSION>2.000</VERSION>\n\n</TVS_PROJECT>");
        ProjectBuilder p;
        KFile *f = p.file();
        ASSERT_EQ(1, addTrack(f, createTrack(0, nullptr, 10), "A"));
        ASSERT_EQ(1, setPathWOC(f, "A", _tvr_strcpy(c.trackPath.c_str())));
        ASSERT_EQ(1, addSong(f, "Title", c.title.c_str()));
        EXPECT_EQ(c.result, TovraWriteGenDatas(f, path.c_str(), 0)) << c.name;
        // Reading always succeeds with code 0, whichever of the two files is on disk.
        KFile *read = loadDPZark(path.c_str(), "TVS_PROJECT");
        EXPECT_EQ(0, getZarkError()) << c.name;
        ASSERT_NE(nullptr, read) << c.name;
        const char *title = giveSongField(read, "Title");
        EXPECT_EQ(c.result == 1 ? c.title : std::string(), title ? title : "") << c.name;
        _freeZark(read);
    }
    // After all five cases, only the project file remains; the refusals leave no side files.
    EXPECT_EQ((std::vector<std::string>{"project.tvs"}), dir.entries());
}

// An older file with root ZARK: a UTF-8 title with an escaped ampersand, a format, a channel
// count, one track, group G with subgroup H and S_MAX 2, a hidden group H, and a mix law on G.
const char *kOldText =
    "<ZARK>\n<VERSION>2.000</VERSION>\n\n"
    "<SONG><Title>Chanson &amp; \xC3\xA9t\xC3\xA9</Title><Author>Me</Author></SONG>\n"
    "<FMT><RATE>44100</RATE></FMT>"
    "<NCHANNELS>2</NCHANNELS>"
    "<TRCK><FILE>/a.wav</FILE><NAME>A</NAME><SIZE>        10</SIZE></TRCK>"
    "<CNST><NAME>G</NAME><S_CONST>GRP </S_CONST><SUB_ELT>H</SUB_ELT><S_MAX>2</S_MAX>"
    "<COLOR>3</COLOR></CNST>"
    "<CNST><NAME>H</NAME><S_CONST>GRP </S_CONST><S_VISIBLE>NO</S_VISIBLE></CNST>"
    "<MIXLAW><M_TYPE>M_UPPER</M_TYPE><M_ELT>G</M_ELT><M_UPCOEF>1.5</M_UPCOEF>"
    "<M_DEFAULT>12</M_DEFAULT><M_MIN>-100</M_MIN></MIXLAW>\n"
    "</ZARK>";

// Loading decodes entities and links H under G. G's bounds are 0 and S_MAX, because S_MIN is
// absent. M_UPPER becomes KMIXLAW_UPCOEF with its coefficient stored as a double. M_DEFAULT and
// M_MIN set the default and minimum levels.
TEST(OldFormat, ReaderBuildsTheSectionsAndNeverWritesTheFile)
{
    TempDir dir;
    const std::string path = dir.file("old.zark");
    writeBytes(path, kOldText);
    // The error is set to -1 first, so the 0 read afterwards shows that the load reset it.
    setZarkError(-1);
    KFile *f = loadDPZark(path.c_str(), "ZARK");
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(0, getZarkError());
    EXPECT_STREQ("Chanson & \xC3\xA9t\xC3\xA9", giveSongField(f, "Title"));
    EXPECT_EQ(2, f->format->channels);
    EXPECT_EQ(1, k_isFather(f, "G", "H"));
    const int *bounds = giveGrpDatas(f, "G");
    EXPECT_EQ(0, bounds[0]);
    EXPECT_EQ(2, bounds[1]);
    bounds = giveGrpDatas(f, "H"); // absent bounds: 0 and the member count
    EXPECT_EQ(0, bounds[1]);
    EXPECT_EQ(0, isVisible(f, "H"));
    KElement *g = giveElt(f, "G");
    EXPECT_EQ(KMIXLAW_UPCOEF, g->mixLawType);
    ASSERT_NE(nullptr, g->mixLawData);
    EXPECT_DOUBLE_EQ(1.5, *static_cast<double *>(g->mixLawData));
    EXPECT_EQ(12, getDefLevel(f, "G"));
    EXPECT_EQ(-100, getMinLevel(f, "G"));
    EXPECT_EQ(60, getMaxLevel(f, "G")); // absent: unchanged
    ASSERT_NE(nullptr, f->fileId); // made in memory for an older file without one
    EXPECT_EQ(128u, std::string(f->fileId).size());
    // The fileId made in memory is not written back; the file bytes are unchanged.
    EXPECT_EQ(kOldText, readBytes(path));
    _freeZark(f);
}

// Each malformed text maps to one code. Missing VERSION, a wrong root, a non-numeric version, or
// text that stops without the closing root gives -201; version 99 gives -102; text cut off inside
// FMT gives -203. An overlong or '&'-bearing song key gives -204, and an FKEY not matching the
// 128-character form gives -207. A group with no S_CONST, an unknown or self subgroup, or a
// duplicate name gives -206. An unknown law type or element gives -208, and a non-numeric channel
// count gives -209.
TEST(OldFormat, ReaderCodes)
{
    TempDir dir;
    const std::string fifo = dir.file("pipe");
    // A FIFO is an existing path that is not a regular file; the reader reports -302 for it, as
    // for a missing file.
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    const std::string id(128, 'k');
    const std::string head = "<TVS_PROJECT><VERSION>2.000</VERSION>";
    const std::string tail = "</TVS_PROJECT>";
    const struct {
        std::string text;
        int code;
    } cases[] = {
        {head + "<FMT>x</FMT><TRCK><NAME>T</NAME></TRCK><FKEY>" + id + "</FKEY>" + tail, 0},
        {"<TVS_PROJECT><SONG></SONG>" + tail, -201},
        {"<OTHER><VERSION>2.0</VERSION></OTHER>", -201},
        {"<TVS_PROJECT><VERSION>99</VERSION>" + tail, -102},
        {"<TVS_PROJECT><VERSION>nan</VERSION>" + tail, -201},
        {head + "<FMT>x", -203},
        {head + "<SONG><T>" + std::string(600, 'x') + "</T></SONG>" + tail, -204},
        {head + "<SONG><a&b>x</a&b></SONG>" + tail, -204},
        {head + "<FKEY>short</FKEY>" + tail, -207},
        {head + "<CNST><NAME>G</NAME></CNST>" + tail, -206},
        {head + "<CNST><NAME>G</NAME><S_CONST>GRP </S_CONST><SUB_ELT>Nobody</SUB_ELT></CNST>" + tail,
         -206},
        {head + "<CNST><NAME>G</NAME><S_CONST>GRP </S_CONST><SUB_ELT>G</SUB_ELT></CNST>" + tail, -206},
        {head + "<CNST><NAME>G</NAME><S_CONST>GRP </S_CONST></CNST>"
                "<CNST><NAME>G</NAME><S_CONST>GRP </S_CONST></CNST>" + tail,
         -206},
        {head + "<MIXLAW><M_TYPE>M_ODD</M_TYPE><M_ELT>G</M_ELT></MIXLAW>" + tail, -208},
        {head + "<MIXLAW><M_TYPE>M_EQUIV</M_TYPE><M_ELT>Nobody</M_ELT></MIXLAW>" + tail, -208},
        {head + "<NCHANNELS>x</NCHANNELS>" + tail, -209},
        {head + "<SONG></SONG>", -201},
    };
    for (const auto &c : cases) {
        const std::string path = dir.file("case.tvs");
        writeBytes(path, c.text);
        KFile *f = loadDPZark(path.c_str(), "TVS_PROJECT");
        EXPECT_EQ(c.code, getZarkError()) << c.text;
        // A project comes back only with code 0.
        EXPECT_EQ(c.code == 0, f != nullptr) << c.text;
        // _freeZark is also called with the null result of every failing case.
        _freeZark(f);
    }
    // A null path gives -301 and no project.
    EXPECT_EQ(nullptr, loadDPZark(nullptr, "ZARK"));
    EXPECT_EQ(-301, getZarkError());
    EXPECT_EQ(nullptr, loadDPZark(dir.file("missing").c_str(), "ZARK"));
    EXPECT_EQ(-302, getZarkError());
    EXPECT_EQ(nullptr, loadDPZark(fifo.c_str(), "ZARK"));
    EXPECT_EQ(-302, getZarkError());
}

// GetMediaInfoFromPath returns the song tags as alternating key and value copies in file order,
// with values decoded. Two tags give a count of 4, and freeMediaInfo needs that count to release
// them.
TEST(OldFormat, SongTagsComeBackAsCopies)
{
    TempDir dir;
    const std::string path = dir.file("old.zark");
    writeBytes(path, kOldText);
    int count = 0;
    char **infos = GetMediaInfoFromPath(path.c_str(), &count);
    ASSERT_EQ(4, count);
    ASSERT_NE(nullptr, infos);
    EXPECT_STREQ("Title", infos[0]);
    EXPECT_STREQ("Chanson & \xC3\xA9t\xC3\xA9", infos[1]);
    EXPECT_STREQ("Author", infos[2]);
    EXPECT_STREQ("Me", infos[3]);
    freeMediaInfo(infos, count);

    // loadMediaInfo accepts an XML declaration and the TOVRA root (1). Root PROJECT gives -52, no
    // SONG section gives -53, and an unclosed tag inside SONG gives -1.
    const struct {
        std::string text;
        int code;
    } cases[] = {
        {"<?xml version=\"1.0\"?><TOVRA><VERSION>2</VERSION><SONG><k>v</k></SONG></TOVRA>", 1},
        {"<PROJECT><SONG></SONG></PROJECT>", -52},
        {"<ZARK><VERSION>2</VERSION></ZARK>", -53},
        {"<ZARK><SONG><k>v</SONG></ZARK>", -1},
    };
    for (const auto &c : cases) {
        writeBytes(path, c.text);
        ProjectBuilder p;
        EXPECT_EQ(c.code, loadMediaInfo(p.file(), path.c_str())) << c.text;
    }
    ProjectBuilder p;
    // A missing file gives -51 from loadMediaInfo. GetMediaInfoFromPath returns null and sets
    // count to -1.
    EXPECT_EQ(-51, loadMediaInfo(p.file(), dir.file("missing").c_str()));
    EXPECT_EQ(nullptr, GetMediaInfoFromPath(dir.file("missing").c_str(), &count));
    EXPECT_EQ(-1, count);
}

// A description exported and serialized from a grouped project loads back through loadDTovraFile.
// The result is named after the path and keeps G as T's parent.
TEST(OldFormat, PlainDescriptionFile)
{
    TempDir dir;
    ProjectBuilder source;
    source.track("T").group("G", {"T"});
    XmlObject *tree = exportXmlDesc(source.file(), 0);
    char *text = XmlToString2(nullptr, tree);
    // The tree is deleted once serialized. The text is released with tvr_free after it is written
    // out.
    DeleteRecXmlObject(tree);
    const std::string path = dir.file("desc.xml");
    writeBytes(path, text);
    tvr_free(text);

    KFile *f = loadDTovraFile(path.c_str());
    ASSERT_NE(nullptr, f);
    EXPECT_STREQ(path.c_str(), f->name);
    EXPECT_EQ(1, k_isFather(f, "G", "T"));
    _freeZark(f);

    // A TOVRA-2.0 root with an empty TRCK, a missing file, a directory and a null path each return
    // null.
    writeBytes(path, "<TOVRA-2.0><VERSION>2.0</VERSION><TRCK></TRCK></TOVRA-2.0>");
    EXPECT_EQ(nullptr, loadDTovraFile(path.c_str()));
    EXPECT_EQ(nullptr, loadDTovraFile(dir.file("missing").c_str()));
    EXPECT_EQ(nullptr, loadDTovraFile(dir.path().string().c_str()));
    EXPECT_EQ(nullptr, loadDTovraFile(nullptr));
}

} // namespace
