// Project description: round trips of every field in the ordinary and the clean form, the exact
// text of a small project, the load codes, refused descriptions that leave the caller's project
// as it was, second-pass links, the audio clean-up and locale independence.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <clocale>
#include <cstring>
#include <string>
#include <vector>

#include "AudioFixtures.h"
#include "KEqual.h"
#include "KLevels.h"
#include "KMix.h"
#include "KZarkXml.h"
#include "ProjectBuilder.h"

namespace {

// Text form of a tree; empty when there is none.
std::string treeText(XmlObject *tree)
{
    // The tree is deleted here once it has been written out, so each caller hands its tree over
    // and must not use it afterwards; a null tree, which the writers give when they refuse a
    // project, comes back as an empty string.
    if (!tree)
        return {};
    char *text = XmlToString2(nullptr, tree);
    DeleteRecXmlObject(tree);
    // The text is copied into the std::string before it is freed on the next line, and a null text
    // from the writer also becomes an empty string.
    std::string out = text ? text : "";
    tvr_free(text);
    return out;
}

// With clean set this writes the clean form, which the tests below show replaces the project's
// file ID as a side effect, so two clean writes of one project never give the same bytes.
std::string describe(KFile *file, int clean = 0)
{
    return treeText(exportXmlDesc(file, clean));
}

std::string desc(const std::string &body)
{
    // Wraps a body in the root and the version line, so each case supplies only the children that
    // follow VERSION; "2.000000" is the version exactly as the writer prints it.
    return "<TOVRA-2.0><VERSION>2.000000</VERSION>" + body + "</TOVRA-2.0>";
}

const char *kChoir = "Ch\xC5\x93ur \xE2\x82\xAC 1"; // "Chœur € 1" in UTF-8

// A project holding every field the description carries.
struct RichProject {
    // Declared before the project, so the language destroys the project first and the temporary
    // directory holding its audio file last.
    fixtures::TempDir dir;
    ProjectBuilder p{"Rich"};
    // Full path of the written WAV file, compared with the path the reloaded project keeps for
    // "Keys".
    std::string wav;

    RichProject()
    {
        KFile *f = p.file();
        // The 4410 here is the sample count that the reloaded "Keys" track reports as its length;
        // the file name holds a non-ASCII character so the path itself goes through the writer's
        // escaping.
        wav = fixtures::writeAudio(dir.file("\xC3\xA9lan.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100,
                                   1, fixtures::sine(4410, 44100, 440, 0.5));
        // Bitstream tracks take streams 0, 1 and 2 in the order they are added; the loader refuses
        // a stream number that skips or repeats one, as the refused cases further down show. Here
        // date 100 and length 44100 are read back on the first track.
        EXPECT_EQ(1, addBitstreamTrack(f, kChoir, 100, nullptr, 44100, 0));
        // A name holding "&", "<" and ">" checks that names are escaped when written and come back
        // unchanged when read.
        EXPECT_EQ(1, addBitstreamTrack(f, "Bass & <Drums>", 0, nullptr, 22050, 1));
        EXPECT_GT(addFilteredTrackWithFilePath(f, "Keys", 0, nullptr, -1, _tvr_strcpy(wav.c_str()),
                                               nullptr),
                  0);
        EXPECT_EQ(1, addBitstreamTrack(f, "Solo", 0, nullptr, 1000, 2));
        // Group bounds 1 and 2 are read back as the two entries of giveGrpDatas.
        p.group("Verse", {kChoir, "Bass & <Drums>"}, 1, 2);
        // The implication has "Keys" as its member and the bass track as its implying element; the
        // loader must link that element by name, whatever its place in the text.
        p.rule(KCONST_IMPLY, "If bass", {"Keys"}, "Bass & <Drums>");
        p.rule(KCONST_EQUIV, "Same", {"Keys", "Solo"});
        p.rule(KCONST_GROUP, "Either", {kChoir, "Solo"});
        // A group with no members: the ordinary form writes it and the clean form drops it.
        p.group("Empty");

        KStreamFormat own{};
        // The format is initialised first so that every field not set below stays unset and is
        // left out of the written SFORMAT.
        KStreamFormat_init(&own);
        own.channels = 2;
        own.rate = 48000.0;
        own.bits = 24;
        EXPECT_EQ(1, addTrackFormat(f, "Solo", &own));
        // Axes away from zero, so the position is written; a position that rounds to zero at six
        // decimals is not written at all.
        giveTrack(f, "Solo")->position->x = 1.5;
        giveTrack(f, "Solo")->position->z = -2.25;
        setEltComment(f, kChoir, "lead <voice> & \"more\"");
        setEltComment(f, "Verse", "A\xC3\xA9 comment");
        // A colour with the top bit set becomes a negative int, which checks that the sign
        // survives writing and reading.
        KElement_setColor(p.elt(kChoir), static_cast<int>(0xFF336699u));
        KElement_setColor(p.elt("Verse"), 0x00AA00);
        KElement_setPan(p.elt("Bass & <Drums>"), -0.25);
        KElement_setPan(p.elt("Verse"), 0.5);
        // These bounds differ from the defaults a new track writes (-240 and 60), and "Verse" gets
        // a still wider range of -300 to 100.
        EXPECT_EQ(1, setMinMaxLevel(f, kChoir, -120, 30));
        EXPECT_EQ(1, setDefaultLevel(f, kChoir, -15));
        EXPECT_EQ(1, setMinMaxLevel(f, "Verse", -300, 100));
        EXPECT_EQ(1, setDefaultLevel(f, "Verse", 12));
        // Hidden here; the reloaded project reports "Solo" as not visible.
        hideElt(f, "Solo");
        EXPECT_EQ(1, addSong(f, "Title", "Chanson \xC3\xA0 <trois> & temps"));
        EXPECT_EQ(1, addSong(f, "Author", kChoir));
        EXPECT_EQ(1, k_setMasterLvl(f, 0.75));
        EXPECT_EQ(1, k_setMasterPan(f, -0.5));

        // Added with flag 0, the first mix is not the default; it holds two tracks and levels for
        // a track and a group.
        KMix *first = KMix_create("First mix");
        EXPECT_EQ(1, KMix_addTrack(first, giveTrack(f, kChoir)));
        EXPECT_EQ(1, KMix_addTrack(first, giveTrack(f, "Keys")));
        EXPECT_EQ(1, KMix_addLevelToElt(first, "Keys", 0.5));
        EXPECT_EQ(1, KMix_addLevelToElt(first, "Verse", 1.25));
        first->masterGain = 0.9;
        first->masterPan = 0.2;
        EXPECT_EQ(1, addSlct(f, first, 0));
        KMix *second = KMix_create("Mix \xE2\x82\xAC");
        EXPECT_EQ(1, KMix_addTrack(second, giveTrack(f, "Bass & <Drums>")));
        const double freqs[] = {100.0, 1000.0, 8000.0};
        const double ampls[] = {1.5, 0.5, 1.0};
        // Three frequency and amplitude pairs; the reload expects three points, with amplitude 1.5
        // at index 0.
        _KEqualization *curve = KEqual_initAmplitudes(freqs, ampls, 3);
        EXPECT_EQ(1, KMix_setMastering(second, curve));
        // The curve is deleted before the project is written, yet the reloaded default mix still
        // has three points, so the mix keeps a mastering of its own.
        KEqual_delete(&curve);
        // KSLCT_AS_DEFAULT makes this second mix the one MixManager_getDefaultMix returns after
        // the reload.
        EXPECT_EQ(1, addSlct(f, second, KSLCT_AS_DEFAULT));
    }
};

TEST(DescriptionXml, RoundTripKeepsEveryFieldAndTheBytes)
{
    RichProject rich;
    KFile *f = rich.p.file();
    // Tree writer's text; the same project written again after loading must give the same bytes.
    const std::string first = describe(f);
    ASSERT_FALSE(first.empty());

    // The loader keeps the caller's project name and takes the file ID from the text.
    ProjectBuilder loaded("Other name");
    ASSERT_EQ(1, LoadFromXmlDesc(loaded.file(), first.c_str()));
    KFile *g = loaded.file();
    EXPECT_EQ(first, describe(g));
    EXPECT_STREQ("Other name", g->name);
    EXPECT_STREQ(f->fileId, g->fileId);

    // Elements come back in creation order: the four tracks first, then groups and rules in the
    // order the constructor made them.
    EXPECT_EQ((std::vector<std::string>{kChoir, "Bass & <Drums>", "Keys", "Solo", "Verse",
                                        "If bass", "Same", "Either", "Empty"}),
              takeNames(allEltsNames(g, nullptr), getEltNbr(g)));
    EXPECT_EQ((std::vector<std::string>{kChoir, "Bass & <Drums>"}),
              takeNames(subEltName(g, "Verse", nullptr), subEltNbr(g, "Verse")));
    const int *bounds = giveGrpDatas(g, "Verse");
    ASSERT_NE(nullptr, bounds);
    EXPECT_EQ(1, bounds[0]);
    EXPECT_EQ(2, bounds[1]);
    EXPECT_EQ(KCONST_IMPLY, giveConst(g, "If bass")->kind);
    EXPECT_STREQ("Bass & <Drums>", getImplying(g, "If bass"));
    // Pointer equality: the implication points to the implying element's own name string, not a
    // copy of it.
    EXPECT_EQ(giveElt(g, "Bass & <Drums>")->name, getImplying(g, "If bass")); // the element's own
    EXPECT_EQ(KCONST_EQUIV, giveConst(g, "Same")->kind);
    // "Either" was made without any hide call, yet it reads back as not visible.
    EXPECT_EQ(0, isVisible(g, "Either"));
    EXPECT_EQ(0, isVisible(g, "Solo"));
    EXPECT_EQ(1, isVisible(g, "Verse"));

    EXPECT_STREQ("lead <voice> & \"more\"", getEltComment(g, kChoir));
    EXPECT_STREQ("A\xC3\xA9 comment", getEltComment(g, "Verse"));
    EXPECT_EQ(static_cast<int>(0xFF336699u), KElement_getColor(giveElt(g, kChoir)));
    EXPECT_DOUBLE_EQ(-0.25, KElement_getPan(giveElt(g, "Bass & <Drums>")));
    EXPECT_EQ(-120, getMinLevel(g, kChoir));
    EXPECT_EQ(30, getMaxLevel(g, kChoir));
    EXPECT_EQ(-15, getDefLevel(g, kChoir));
    EXPECT_EQ(-15, getLevel(g, kChoir)); // the current level starts at the default
    EXPECT_EQ(-300, getMinLevel(g, "Verse"));
    EXPECT_EQ(12, getDefLevel(g, "Verse"));

    EXPECT_EQ(0, giveTrack(g, kChoir)->stream);
    EXPECT_EQ(100, giveTrack(g, kChoir)->date);
    EXPECT_EQ(44100u, giveTrack(g, kChoir)->length);
    EXPECT_STREQ(rich.wav.c_str(), getTrackFilePath(g, "Keys"));
    // Read from the audio file: the 4410 samples that were written.
    EXPECT_EQ(4410u, giveTrack(g, "Keys")->length);
    const KStreamFormat *own = giveTrack(g, "Solo")->format;
    ASSERT_NE(nullptr, own);
    EXPECT_EQ(2, own->channels);
    EXPECT_DOUBLE_EQ(48000.0, own->rate);
    EXPECT_EQ(24, own->bits);
    EXPECT_DOUBLE_EQ(1.5, giveTrack(g, "Solo")->position->x);
    EXPECT_DOUBLE_EQ(-2.25, giveTrack(g, "Solo")->position->z);

    EXPECT_STREQ("Chanson \xC3\xA0 <trois> & temps", giveSongField(g, "Title"));
    EXPECT_STREQ(kChoir, giveSongField(g, "Author"));
    EXPECT_DOUBLE_EQ(0.75, k_getMasterLvl(g));
    EXPECT_DOUBLE_EQ(-0.5, k_getMasterPan(g));

    ASSERT_EQ(2, getNbSlct(g));
    KMix *mix = findThisSlct(g, "First mix");
    ASSERT_NE(nullptr, mix);
    EXPECT_EQ(2, mix->trackCount);
    EXPECT_EQ(1, KMix_isInMix(mix, kChoir));
    EXPECT_DOUBLE_EQ(0.5, KMix_getLevel(mix, "Keys"));
    EXPECT_DOUBLE_EQ(1.25, KMix_getLevel(mix, "Verse"));
    EXPECT_DOUBLE_EQ(0.9, mix->masterGain);
    EXPECT_DOUBLE_EQ(0.2, mix->masterPan);
    // The mix added with KSLCT_AS_DEFAULT, not the first one added.
    KMix *def = MixManager_getDefaultMix(g->mixes);
    ASSERT_NE(nullptr, def);
    EXPECT_STREQ("Mix \xE2\x82\xAC", def->name);
    ASSERT_NE(nullptr, def->mastering);
    EXPECT_EQ(3, KEqual_getNbFreq(def->mastering));
    EXPECT_DOUBLE_EQ(1.5, KEqual_getAmplAt(def->mastering, 0));
    // The default mix was applied: its track plays.
    EXPECT_EQ(1, isPlaying(g, "Bass & <Drums>"));
}

TEST(DescriptionXml, CleanFormDropsEmptyGroupsAndTakesANewId)
{
    RichProject rich;
    KFile *f = rich.p.file();
    const std::string ordinary = describe(f);
    // Copied before the clean export, which replaces the project's ID.
    const std::string oldId = f->fileId;
    // The ordinary form still writes the empty group that the clean form leaves out.
    EXPECT_NE(std::string::npos, ordinary.find("<NAME>Empty</NAME>"));

    char *text = exportToCleanXmlDesc(f);
    ASSERT_NE(nullptr, text);
    const std::string clean = text;
    tvr_free(text);
    EXPECT_EQ(std::string::npos, clean.find("<NAME>Empty</NAME>"));
    EXPECT_NE(oldId, f->fileId); // the new ID replaces the project's
    // The clean text carries the new ID, the one now held by the project.
    EXPECT_NE(std::string::npos, clean.find(std::string("<FKEY>") + f->fileId + "</FKEY>"));

    // The clean text read back and written in the ordinary form gives the same bytes.
    ProjectBuilder loaded;
    ASSERT_EQ(1, LoadFromXmlDesc(loaded.file(), clean.c_str()));
    // The clean text has no empty group left to drop and its ID is taken on load, so an ordinary
    // write of the loaded project gives the clean bytes.
    EXPECT_EQ(clean, describe(loaded.file()));
    EXPECT_EQ(nullptr, exportToCleanXmlDesc(nullptr));
}

TEST(DescriptionXml, CleanFormKeepsWhatOtherElementsNeed)
{
    ProjectBuilder p;
    // "Inner" is an empty group placed inside "Outer" by the link.
    p.track("T").group("Outer", {"T"}).group("Inner").link("Outer", {"Inner"});
    // The implication uses "Inner" as its implying element, which keeps "Inner" in the clean form.
    p.rule(KCONST_IMPLY, "Rule", {"T"}, "Inner");
    // "Inner" has no members but an implication depends on it; the parent's member list drops
    // nothing that the text does not define.
    const std::string clean = describe(p.file(), 1);
    ProjectBuilder loaded;
    ASSERT_EQ(1, LoadFromXmlDesc(loaded.file(), clean.c_str())) << clean;
    EXPECT_NE(nullptr, giveElt(loaded.file(), "Inner"));

    ProjectBuilder q;
    q.track("T").group("Outer", {"T"}).group("Inner").link("Outer", {"Inner"});
    // Without the rule, "Inner" is dropped from the text and from Outer's member list; the
    // successful reload shows no member left pointing at it, which the loader would otherwise
    // refuse.
    const std::string dropped = describe(q.file(), 1);
    EXPECT_EQ(std::string::npos, dropped.find("Inner"));
    ProjectBuilder reloaded;
    ASSERT_EQ(1, LoadFromXmlDesc(reloaded.file(), dropped.c_str())) << dropped;
}

TEST(DescriptionXml, ExactTextOfASmallProject)
{
    ProjectBuilder p;
    KFile *f = p.file();
    // A track of length 4410 with no stream, which the text shows as SIZE 4410 and no STREAM
    // child.
    ASSERT_EQ(1, addTrack(f, createTrack(0, nullptr, 4410), "T"));
    ASSERT_EQ(1, setPathWOC(f, "T", _tvr_strcpy("/audio/t.wav")));
    const std::string text = describe(f);
    ASSERT_NE(nullptr, f->fileId);
    // The defaults a new project writes: master level 1, pan 0, an empty SONG and a format with
    // only MRATE set; the track gets levels -240, 60 and 0, is visible, has colour -1 and, at the
    // origin, no POSITION.
    EXPECT_EQ(std::string("<TOVRA-2.0><VERSION>2.000000</VERSION><FKEY>") + f->fileId +
                  "</FKEY><SFORMAT><MRATE>44100.000000</MRATE></SFORMAT>"
                  "<MASTERLEVEL>1.000000</MASTERLEVEL><PANO>0.000000</PANO><SONG></SONG>"
                  "<TRCK><NAME>T</NAME><SIZE>4410</SIZE><DATE>0</DATE><FILE>/audio/t.wav</FILE>"
                  "<LEVELS><LMIX>-240</LMIX><LMAX>60</LMAX><LDEF>0</LDEF></LEVELS>"
                  "<S_VISIBLE>YES</S_VISIBLE><COLOR>-1</COLOR><PANO>0.000000</PANO></TRCK>"
                  "</TOVRA-2.0>",
              text);

    // With every field unset nothing goes inside SFORMAT, while the project above writes its
    // MRATE.
    KStreamFormat unset{};
    KStreamFormat_init(&unset);
    EXPECT_EQ("<SFORMAT></SFORMAT>", treeText(exportXmlSFormat(&unset)));
}

// The text writer appends to the caller's text into a buffer it grows as it goes: whatever
// the text before it and wherever the description's end falls against the buffer's, it writes
// the tree writer's bytes, none lost or left over at a boundary.
TEST(DescriptionXml, TextWriterGivesTheTreeWritersBytesAtEveryBufferLength)
{
    ProjectBuilder p;
    KFile *f = p.file();
    ASSERT_EQ(1, addTrack(f, createTrack(0, nullptr, 4410), "T"));
    ASSERT_EQ(1, setPathWOC(f, "T", _tvr_strcpy("/audio/t.wav")));
    // The writer appends to the text already there; a non-empty prefix shows that it neither
    // overwrites nor drops that text.
    for (const std::string before : {"", "<?xml?>"}) {
        // The buffer first holds about 1,300 bytes: the song text takes the description past it
        // one byte at a time, and then past the grown buffer's end.
        for (size_t length = 0; length < 6000; length += length < 2000 ? 1 : 7) {
            // Even lengths fill the title with '&', which XML escaping must lengthen, and odd ones
            // with 'x', so the written size moves by different steps across the buffer's end.
            ASSERT_EQ(1, addSong(f, "Title", std::string(length, length % 2 ? 'x' : '&').c_str()));
            std::string text = before;
            ASSERT_TRUE(appendXmlDescText(f, 0, &text)) << length;
            const std::string expected = before + describe(f);
            if (text != expected) {
                // Finds the first differing byte to report; the return stops at the first bad
                // length so one fault does not flood the output.
                size_t at = 0;
                while (at < text.size() && at < expected.size() && text[at] == expected[at])
                    ++at;
                ADD_FAILURE() << "song text of " << length << " bytes after \"" << before
                              << "\": differs from the tree writer's at byte " << at << " of "
                              << expected.size();
                return;
            }
        }
    }
}

// The text writer, which saves the project, writes the tree writer's bytes for every field, in
// the ordinary form and in the clean one (which takes an ID of its own each time and drops an
// empty group from the members of the group holding it).
TEST(DescriptionXml, TextWriterGivesTheTreeWritersBytesForEveryField)
{
    RichProject rich;
    KFile *f = rich.p.file();
    // Putting the empty group in Verse's members makes the clean form drop it from that member
    // list as well.
    ASSERT_EQ(1, addSubElt(f, "Verse", "Empty"));
    std::string text;
    ASSERT_TRUE(appendXmlDescText(f, 0, &text));
    EXPECT_EQ(describe(f), text);

    const std::string oldId = f->fileId;
    std::string clean;
    ASSERT_TRUE(appendXmlDescText(f, 1, &clean));
    // The clean write gave the project a new ID, so the ID is read again after it.
    const std::string cleanId = f->fileId;
    EXPECT_NE(oldId, cleanId);
    EXPECT_EQ(std::string::npos, clean.find("Empty"));
    // The tree writer's clean form takes yet another ID; the test swaps it for the text writer's
    // before comparing the two.
    std::string tree = describe(f, 1);
    const size_t id = tree.find(f->fileId);
    ASSERT_NE(std::string::npos, id);
    tree.replace(id, std::strlen(f->fileId), cleanId);
    EXPECT_EQ(tree, clean);
}

// A position whose axes all write as zero ("-0.000000" too) is written as none by either writer;
// a position one unit of the written precision away from the origin is written.
TEST(DescriptionXml, PositionBelowTheWrittenPrecisionIsWrittenAsNone)
{
    // Six decimals are written: 1e-9 writes as 0.000000 and -4e-7 as -0.000000, so neither is
    // written, while -1e-6 gives -0.000001 and 2e-6 gives 0.000002, so both are.
    const struct {
        double x, y, z;
        bool written;
    } cases[] = {{1e-9, 0.0, 0.0, false},
                 {-1e-9, 0.0, 0.0, false},
                 {0.0, -4e-7, -0.0, false},
                 {0.0, 0.0, -1e-6, true},
                 {2e-6, 0.0, 0.0, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + " " + std::to_string(c.y) + " " + std::to_string(c.z));
        ProjectBuilder p;
        p.track("T");
        KPoint *position = giveTrack(p.file(), "T")->position;
        ASSERT_NE(nullptr, position);
        position->x = c.x;
        position->y = c.y;
        position->z = c.z;
        std::string text;
        ASSERT_TRUE(appendXmlDescText(p.file(), 0, &text));
        EXPECT_EQ(c.written, text.find("<POSITION>") != std::string::npos) << text;
        EXPECT_EQ(describe(p.file()), text);
    }
}

TEST(DescriptionXml, WriterRefusesWhatItCannotWrite)
{
    ProjectBuilder p;
    p.track("T");
    ASSERT_EQ(1, createElt(p.file(), KCONST_ALL, "All", nullptr));
    // One element the writer has no form for makes the whole export null, not only that element.
    EXPECT_EQ(nullptr, exportXmlDesc(p.file(), 0)); // kind 12 has no form

    ProjectBuilder q;
    // A song key holding '<' cannot be a tag name, so the whole description is refused.
    ASSERT_EQ(1, addSong(q.file(), "bad<key", "v"));
    EXPECT_EQ(nullptr, exportXmlDesc(q.file(), 0));
    EXPECT_EQ(nullptr, exportXmlDesc(nullptr, 0));
}

// Numbers are written and read with a "." whatever the locale.
TEST(DescriptionXml, FrenchLocaleWritesAndReadsTheSameBytes)
{
    RichProject rich;
    const std::string english = describe(rich.p.file());
    // Copied into a std::string because the pointer setlocale returns may be overwritten by the
    // next setlocale call.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no French locale";
    const std::string french = describe(rich.p.file());
    ProjectBuilder loaded;
    // The load and the second write run under the French locale; the result is held so the locale
    // is put back before any ASSERT could return early and leave it set.
    const int result = LoadFromXmlDesc(loaded.file(), english.c_str());
    const std::string again = describe(loaded.file());
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(english, french);
    ASSERT_EQ(1, result);
    EXPECT_EQ(english, again);
    EXPECT_DOUBLE_EQ(-0.5, k_getMasterPan(loaded.file()));
}

TEST(DescriptionXml, LoadCodes)
{
    // A track whose STREAM is not a number, so reading it fails at that child.
    const std::string bad = "<TRCK><NAME>B</NAME><STREAM>x</STREAM></TRCK>";
    const struct {
        std::string text;
        int code;
    } cases[] = {
        {"<TOVRA-2.0>" + bad + "<VERSION>2.0</VERSION></TOVRA-2.0>", -1000},
        {"<TOVRA-2.0><VERSION>2.0</VERSION><SONG></SONG>" + bad + "</TOVRA-2.0>", -1002},
        {"<TOVRA-2.0><SONG></SONG></TOVRA-2.0>", KDESC_ERR_VERSION},
        {"<TOVRA-2.0><VERSION>0.2</VERSION></TOVRA-2.0>", KDESC_ERR_VERSION},
        {"<TOVRA-2.0><VERSION>nan</VERSION></TOVRA-2.0>", KDESC_ERR_VERSION},
        {"<TOVRA-2.0><VERSION>99</VERSION></TOVRA-2.0>", KDESC_ERR_VERSION},
        {"<PROJECT><VERSION>2.0</VERSION></PROJECT>", KDESC_ERR_UNREADABLE},
        {"<TOVRA-2.0><VERSION>2.0</VERSION>", KDESC_ERR_UNREADABLE},
        {"no tags at all", KDESC_ERR_UNREADABLE},
        {"<ZARK><VERSION>2.0</VERSION><UNKNOWN>x</UNKNOWN></ZARK>", 1},
        {"<TOVRA><VERSION>1.0</VERSION></TOVRA>", 1},
    };
    for (const auto &c : cases) {
        ProjectBuilder p;
        EXPECT_EQ(c.code, LoadFromXmlDesc(p.file(), c.text.c_str())) << c.text;
        // Every code tried has a message, the success code 1 included.
        EXPECT_NE(nullptr, getStrXmlDescError(c.code));
    }
    EXPECT_STRNE(getStrXmlDescError(-9), getStrXmlDescError(-123));
}

// An older description gives channels but no codec: its streams are Ogg Vorbis, 16 bits,
// 44100 Hz, and a save writes the whole format back.
TEST(DescriptionXml, ChannelsWithoutACodecReadAsVorbis)
{
    const struct {
        std::string body;
        int code, channels, bits;
        double rate;
    } cases[] = {
        {"<SFORMAT><MCHANNELS>2</MCHANNELS></SFORMAT>", KAUDIOFMT_VORBIS, 2, 16, 44100.0},
        {"<NCHANNELS>1</NCHANNELS>", KAUDIOFMT_VORBIS, 1, 16, 44100.0},
        {"<SFORMAT><MCHANNELS>2</MCHANNELS><MRATE>22050</MRATE><MBITS>8</MBITS></SFORMAT>",
         KAUDIOFMT_VORBIS, 2, 16, 44100.0},
        // a codec, or no channels: as read
        {"<SFORMAT><MFORMAT>65538</MFORMAT><MCHANNELS>2</MCHANNELS></SFORMAT>", 65538, 2, -1, -1.0},
        {"<SFORMAT><MRATE>48000</MRATE></SFORMAT>", 0, -1, -1, 48000.0},
    };
    for (const auto &c : cases) {
        ProjectBuilder p;
        // The desc wrapper supplies the version, so only the format children vary.
        ASSERT_EQ(1, LoadFromXmlDesc(p.file(), desc(c.body).c_str())) << c.body;
        const KStreamFormat *f = p.file()->format;
        EXPECT_EQ(c.code, f->code) << c.body;
        EXPECT_EQ(c.channels, f->channels) << c.body;
        EXPECT_EQ(c.bits, f->bits) << c.body;
        // A field the text does not give reads as -1, or 0 for the codec, and a given rate or bit
        // depth is replaced by 44100 and 16 when channels come without a codec.
        EXPECT_EQ(c.rate, f->rate) << c.body;
    }
    ProjectBuilder p;
    ASSERT_EQ(1, LoadFromXmlDesc(p.file(), desc("<NCHANNELS>2</NCHANNELS>").c_str()));
    EXPECT_NE(std::string::npos,
              describe(p.file()).find("<SFORMAT><MFORMAT>5308416</MFORMAT><MCHANNELS>2</MCHANNELS>"
                                      "<MRATE>44100.000000</MRATE><MBITS>16</MBITS></SFORMAT>"));
}

// An older selection whose tracks the project does not hold still opens: the mix is made and the
// unknown names are dropped.
TEST(DescriptionXml, OlderSelectionOfUnknownTracksLoadsWithoutThem)
{
    ProjectBuilder p;
    const std::string text =
        desc("<TRCK><NAME>T</NAME><STREAM>0</STREAM></TRCK>"
             "<SLCT><NAME>Gone</NAME><S_TRACK>X</S_TRACK><S_TRACK><NAME>Y</NAME></S_TRACK></SLCT>"
             "<SLCT_DEF><NAME>Part</NAME><S_TRACK>X</S_TRACK><S_TRACK>T</S_TRACK></SLCT_DEF>");
    ASSERT_EQ(1, LoadFromXmlDesc(p.file(), text.c_str()));
    KMix *gone = findThisSlct(p.file(), "Gone");
    ASSERT_NE(nullptr, gone);
    EXPECT_EQ(0, gone->trackCount);
    EXPECT_EQ(nullptr, gone->tracks);
    KMix *part = findThisSlct(p.file(), "Part");
    ASSERT_NE(nullptr, part);
    EXPECT_EQ(1, part->trackCount);
    EXPECT_EQ(1, KMix_isInMix(part, "T"));
    EXPECT_EQ(0, KMix_isInMix(part, "X"));
}

// A stored mix whose track list was replaced keeps levels of tracks it no longer lists. Those are
// written as S_ELT, so reading back gives the same list and the same levels: written as S_TRACK
// they would list the dropped track again and lose nothing but the list.
TEST(DescriptionXml, MixListAndLevelsSurviveAReplacedTrackList)
{
    ProjectBuilder p;
    p.track("A").track("B").track("C");
    KFile *f = p.file();
    ASSERT_EQ(1, addTrackInCurrentMix(f, "A"));
    ASSERT_EQ(1, addTrackInCurrentMix(f, "B"));
    // M is saved with A and B and gets a level for each.
    ASSERT_EQ(1, saveCurrentSlct(f, "M"));
    KMix *m = findThisSlct(f, "M");
    ASSERT_EQ(1, KMix_addLevelToElt(m, "A", 0.5));
    ASSERT_EQ(1, KMix_addLevelToElt(m, "B", 0.25));
    ASSERT_EQ(1, removeTrackFromCurrentMix(f, "B"));
    ASSERT_EQ(1, addTrackInCurrentMix(f, "C"));
    // Saving over M replaces its track list with A and C while the level for B stays in the mix.
    ASSERT_EQ(1, k_saveCurrentSlctToMix(f, "M"));

    const std::string text = describe(f);
    ProjectBuilder loaded;
    ASSERT_EQ(1, LoadFromXmlDesc(loaded.file(), text.c_str()));
    KMix *back = findThisSlct(loaded.file(), "M");
    ASSERT_NE(nullptr, back);
    EXPECT_EQ(2, back->trackCount);
    EXPECT_EQ(1, KMix_isInMix(back, "A"));
    EXPECT_EQ(0, KMix_isInMix(back, "B"));
    EXPECT_EQ(1, KMix_isInMix(back, "C"));
    EXPECT_DOUBLE_EQ(0.5, KMix_getLevel(back, "A"));
    EXPECT_DOUBLE_EQ(0.25, KMix_getLevel(back, "B"));
    // Writing B's level as S_ELT rather than S_TRACK lets the reload rebuild exactly this text.
    EXPECT_EQ(text, describe(loaded.file()));
}

// A refused load says in words which element failed and which name it carries; a success
// clears the reason.
TEST(DescriptionXml, RefusalReasonNamesTheElementAndTheName)
{
    const std::string track = "<TRCK><NAME>Bass</NAME><STREAM>0</STREAM></TRCK>";
    const struct {
        std::string text;
        std::vector<std::string> words;
    } cases[] = {
        {desc(track + track), {"element 2 (TRCK)", "\"Bass\"", "used twice"}},
        {desc("<TRCK><NAME>Bass</NAME><STREAM>0</STREAM><COLOR>red</COLOR></TRCK>"),
         {"element 1 (TRCK)", "\"Bass\"", "COLOR"}},
        {desc(track + "<CNST><NAME>G</NAME><SUB_ELT>Nobody</SUB_ELT><S_CONST>GRP </S_CONST></CNST>"),
         {"\"Nobody\"", "\"G\""}},
        {desc(track + "<TOVIX><NAME>M</NAME><PANO>x</PANO></TOVIX>"), {"element 2 (TOVIX)"}},
        {desc("<TRCK><NAME>T</NAME><STREAM>3</STREAM></TRCK>"), {"element 1 (TRCK)", "stream number 3"}},
        {"<TOVRA-2.0><VERSION>0.1</VERSION></TOVRA-2.0>", {"VERSION"}},
        {"<TOVRA-2.0></TOVRA-2.0> trailing", {"well-formed"}},
    };
    for (const auto &c : cases) {
        ProjectBuilder p;
        EXPECT_LT(LoadFromXmlDesc(p.file(), c.text.c_str()), 0) << c.text;
        const std::string reason = getXmlDescErrorReason();
        for (const std::string &word : c.words)
            EXPECT_NE(std::string::npos, reason.find(word)) << reason << " / " << word;
    }
    ProjectBuilder p;
    ASSERT_EQ(1, LoadFromXmlDesc(p.file(), desc(track).c_str()));
    // A successful load leaves an empty reason, not the previous failure's text.
    EXPECT_STREQ("", getXmlDescErrorReason());
}

// Every refused description leaves the caller's project exactly as it was.
TEST(DescriptionXml, BadDescriptionsAreRefusedAndChangeNothing)
{
    const std::string track = "<TRCK><NAME>T</NAME><STREAM>0</STREAM></TRCK>";
    const std::string tracks2 = track + "<TRCK><NAME>U</NAME><STREAM>1</STREAM></TRCK>";
    // Refused: missing, empty or repeated names across tracks and rules, unnamed or repeated
    // mixes, a group holding itself or a cycle, members and implying elements that name nothing,
    // the ALL kind, a negative group bound, and stream numbers that do not run from 0 without a
    // gap or repeat.
    const std::string cases[] = {
        // names
        track + track,
        track + "<CNST><NAME>T</NAME><S_CONST>GRP </S_CONST></CNST>",
        "<TRCK><STREAM>0</STREAM></TRCK>",
        "<TRCK><NAME></NAME></TRCK>",
        "<CNST><S_CONST>GRP </S_CONST></CNST>",
        track + "<TOVIX><NAME>M</NAME></TOVIX><TOVIX><NAME>M</NAME></TOVIX>",
        "<TOVIX><DEFAULT>YES</DEFAULT></TOVIX>",
        // graph shape and references
        "<CNST><NAME>G</NAME><SUB_ELT>G</SUB_ELT><S_CONST>GRP </S_CONST></CNST>",
        "<CNST><NAME>A</NAME><SUB_ELT>B</SUB_ELT><S_CONST>GRP </S_CONST></CNST>"
        "<CNST><NAME>B</NAME><SUB_ELT>A</SUB_ELT><S_CONST>GRP </S_CONST></CNST>",
        track + "<CNST><NAME>G</NAME><SUB_ELT>Nobody</SUB_ELT><S_CONST>GRP </S_CONST></CNST>",
        track + "<CNST><NAME>R</NAME><SUB_ELT>T</SUB_ELT><S_CONST>IMPL</S_CONST>"
                "<S_IMPLY>Nobody</S_IMPLY></CNST>",
        track + "<CNST><NAME>G</NAME><S_CONST>ALL</S_CONST></CNST>",
        track + "<CNST><NAME>G</NAME><S_CONST>GRP </S_CONST><S_MIN>-5</S_MIN></CNST>",
        // stream numbers
        "<TRCK><NAME>T</NAME><STREAM>1</STREAM></TRCK>",
        "<TRCK><NAME>T</NAME><STREAM>-1</STREAM></TRCK>",
        "<TRCK><NAME>T</NAME><STREAM>0</STREAM></TRCK><TRCK><NAME>U</NAME><STREAM>0</STREAM></TRCK>",
        "<TRCK><NAME>T</NAME><STREAM>1000000000000</STREAM></TRCK>",
        // (the ignored track is removed: one track is left for stream 1)
        "<TRCK><NAME>T</NAME><FILE>::ignore_audio::</FILE></TRCK>"
        "<TRCK><NAME>U</NAME><STREAM>1</STREAM></TRCK>",
        // numbers that are not numbers, or not finite, or out of range
        "<PANO>abc</PANO>",
        "<PANO>nan</PANO>",
        "<MASTERLEVEL>inf</MASTERLEVEL>",
        "<MASTERLEVEL>1,5</MASTERLEVEL>",
        "<MASTERLEVEL></MASTERLEVEL>",
        "<TRCK><NAME>T</NAME><STREAM>0</STREAM><PANO>0x</PANO></TRCK>",
        "<TRCK><NAME>T</NAME><STREAM>0</STREAM><SIZE>-5</SIZE></TRCK>",
        "<TRCK><NAME>T</NAME><STREAM>0</STREAM><SIZE>99999999999</SIZE></TRCK>",
        "<TRCK><NAME>T</NAME><STREAM>0</STREAM><LEVELS><LDEF>1000000</LDEF></LEVELS></TRCK>",
        "<TRCK><NAME>T</NAME><STREAM>0</STREAM><LEVELS><LMIX>x</LMIX></LEVELS></TRCK>",
        "<TRCK><NAME>T</NAME><STREAM>0</STREAM><COLOR>red</COLOR></TRCK>",
        "<SFORMAT><MRATE>0.5</MRATE></SFORMAT>",
        "<SFORMAT><MCHANNELS>1000</MCHANNELS></SFORMAT>",
        "<SFORMAT><MRATE>1e308</MRATE></SFORMAT>",
        "<NCHANNELS>two</NCHANNELS>",
        tracks2 + "<TOVIX><NAME>M</NAME><S_TRACK><NAME>T</NAME><LEVEL>nan</LEVEL></S_TRACK></TOVIX>",
        tracks2 + "<TOVIX><NAME>M</NAME><MASTERLEVEL>-</MASTERLEVEL></TOVIX>",
        // counts larger than what follows
        track + "<TOVIX><NAME>M</NAME><EQUAL><NBFREQ>5</NBFREQ><INTERPOL>2</INTERPOL>"
                "<FREQ>100 200</FREQ><AMPL>1 1</AMPL></EQUAL></TOVIX>",
        track + "<TOVIX><NAME>M</NAME><EQUAL><NBFREQ>536870912</NBFREQ><FREQ>1</FREQ>"
                "<AMPL>1</AMPL></EQUAL></TOVIX>",
        // other malformed children
        "<FKEY></FKEY>",
        "<SONG><A><B>x</B></A></SONG>",
        "<SLCT><NAME>S</NAME></SLCT>",
    };
    // Each body is loaded over a project that already holds a track, a group and a song field, so
    // any half-applied load would show up in its text.
    for (const std::string &body : cases) {
        ProjectBuilder p("Mine");
        p.track("Keep").group("Kept", {"Keep"});
        ASSERT_EQ(1, addSong(p.file(), "Key", "Value"));
        const std::string before = describe(p.file());
        const int code = LoadFromXmlDesc(p.file(), desc(body).c_str());
        EXPECT_LT(code, 0) << body;
        // Refusals cover numbers that do not parse fully, are not finite or are out of range
        // ("1,5" too), EQUAL counts larger than the values listed, an empty FKEY, a nested SONG
        // and a selection with no tracks.
        EXPECT_EQ(before, describe(p.file())) << body;
        EXPECT_STREQ("Mine", p.file()->name);
    }
}

// The loader keeps its pending links to itself: no element name can collide with them.
TEST(DescriptionXml, NamesLikeTheLoadersOwnAreOrdinaryNames)
{
    ProjectBuilder p;
    p.track("tmp_G").track("tmpMX").group("G", {"tmp_G"}).group("tmp_X", {"tmpMX"});
    const std::string text = describe(p.file());
    ProjectBuilder loaded;
    ASSERT_EQ(1, LoadFromXmlDesc(loaded.file(), text.c_str()));
    EXPECT_EQ(text, describe(loaded.file()));
    // Each group keeps its own member after the round trip, even though the names resemble one
    // another.
    EXPECT_EQ(1, k_isFather(loaded.file(), "G", "tmp_G"));
    EXPECT_EQ(1, k_isFather(loaded.file(), "tmp_X", "tmpMX"));
}

TEST(DescriptionXml, SecondPassLinksAndReaderDefaults)
{
    // A member and an implying element that stand later in the text; bounds absent; a pan and
    // master levels out of range; a negative mix master level; a mix entry at silence; an older
    // selection.
    const std::string text = desc(
        "<PANO>3</PANO><MASTERLEVEL>40</MASTERLEVEL>"
        "<TOVIX><NAME>M</NAME><S_TRACK><NAME>A</NAME><LEVEL>0.5</LEVEL></S_TRACK>"
        "<S_TRACK><NAME>Gone</NAME><LEVEL>1</LEVEL></S_TRACK><MASTERLEVEL>-2</MASTERLEVEL></TOVIX>"
        "<TOVIX><NAME>Hush</NAME><S_TRACK><NAME>B</NAME><LEVEL>0.000000</LEVEL></S_TRACK>"
        "<MASTERLEVEL>100</MASTERLEVEL></TOVIX>"
        "<SLCT_DEF><NAME>Old</NAME><S_TRACK>B</S_TRACK></SLCT_DEF>"
        "<CNST><NAME>R</NAME><SUB_ELT>C</SUB_ELT><S_CONST>IMPL</S_CONST><S_IMPLY>A</S_IMPLY>"
        "<S_VISIBLE>no</S_VISIBLE></CNST>"
        "<CNST><NAME>G</NAME><SUB_ELT>A</SUB_ELT><SUB_ELT>B</SUB_ELT><SUB_ELT>C</SUB_ELT>"
        "<S_CONST>GRP </S_CONST></CNST>"
        "<TRCK><NAME>A</NAME><STREAM>0</STREAM></TRCK><TRCK><NAME>B</NAME><STREAM>1</STREAM></TRCK>"
        "<TRCK><NAME>C</NAME><STREAM>2</STREAM></TRCK>");
    ProjectBuilder p;
    ASSERT_EQ(1, LoadFromXmlDesc(p.file(), text.c_str()));
    KFile *f = p.file();
    // The pan of 3 is clamped to 1 and the master level of 40 to KMASTER_GAIN_MAX.
    EXPECT_DOUBLE_EQ(1.0, k_getMasterPan(f));
    EXPECT_DOUBLE_EQ(KMASTER_GAIN_MAX, k_getMasterLvl(f));
    const int *bounds = giveGrpDatas(f, "G");
    // Bounds left out of the text read as 0 and 0.
    EXPECT_EQ(0, bounds[0]);
    EXPECT_EQ(0, bounds[1]);
    EXPECT_EQ(3, subEltNbr(f, "G"));
    EXPECT_STREQ("A", getImplying(f, "R"));
    // A lowercase "no" still reads as hidden.
    EXPECT_EQ(0, isVisible(f, "R"));
    KMix *mix = findThisSlct(f, "M");
    ASSERT_NE(nullptr, mix);
    // The negative mix master level is clamped to 0, and the 100 in "Hush" to KMASTER_GAIN_MAX.
    EXPECT_DOUBLE_EQ(0.0, mix->masterGain);
    EXPECT_EQ(1, mix->trackCount); // "Gone" names nothing and is dropped
    KMix *hush = findThisSlct(f, "Hush");
    ASSERT_NE(nullptr, hush);
    EXPECT_EQ(1, hush->trackCount);
    // An entry at level zero stays in the mix with its level instead of being dropped.
    EXPECT_DOUBLE_EQ(0.0, KMix_getLevel(hush, "B"));
    EXPECT_DOUBLE_EQ(KMASTER_GAIN_MAX, hush->masterGain);
    // The older SLCT_DEF is the default, even though the TOVIX mixes come before it.
    EXPECT_STREQ("Old", MixManager_getDefaultMix(f->mixes)->name);

    // Written again and read back, it stays the same.
    const std::string first = describe(f);
    ProjectBuilder again;
    ASSERT_EQ(1, LoadFromXmlDesc(again.file(), first.c_str()));
    EXPECT_EQ(first, describe(again.file()));
}

// Implications waiting for their implying elements are made in passes over the list: one waiting
// for a rule made earlier in the list comes in the same pass, one waiting for a rule made later in
// the next pass.
TEST(DescriptionXml, WaitingImplicationsAreMadePassByPass)
{
    std::string rules;
    // P waits for Q, Q and S for R, and R for the track T, which stands after every rule in the
    // text.
    for (const auto &[name, implying] : {std::pair{"P", "Q"}, {"Q", "R"}, {"S", "R"}, {"R", "T"}})
        rules += std::string("<CNST><NAME>") + name + "</NAME><S_CONST>IMPL</S_CONST><S_IMPLY>" +
                 implying + "</S_IMPLY></CNST>";
    const std::string text = desc(rules + "<TRCK><NAME>T</NAME><STREAM>0</STREAM></TRCK>");
    ProjectBuilder p;
    ASSERT_EQ(1, LoadFromXmlDesc(p.file(), text.c_str()));
    std::string made;
    for (KElement *e = p.file()->firstCreated; e; e = e->nextCreated)
        made += e->name;
    // Trace: T is made first; the first pass makes only R; the second makes Q and then S, whose R
    // already exists; P stood before Q in the list, so it waits for the third pass.
    EXPECT_EQ("TRQSP", made);
}

TEST(DescriptionXml, RenamedImplyingElementIsWrittenUnderItsNewName)
{
    ProjectBuilder p;
    p.track("X").track("Y").rule(KCONST_IMPLY, "R", {"Y"}, "X");
    // The implication points to the element's own name, so the new name is what gets written.
    ASSERT_EQ(1, changeEltName(p.file(), "X", "Z"));
    const std::string text = describe(p.file());
    EXPECT_NE(std::string::npos, text.find("<S_IMPLY>Z</S_IMPLY>"));
    ProjectBuilder loaded;
    ASSERT_EQ(1, LoadFromXmlDesc(loaded.file(), text.c_str()));
    EXPECT_STREQ("Z", getImplying(loaded.file(), "R"));
}

TEST(DescriptionXml, IgnoredAudioRemovesTheTrackAndItsPointlessRules)
{
    // T is given the ignore marker instead of a stream, so the remaining tracks take streams 0 and
    // 1.
    const std::string text = desc(
        "<TRCK><NAME>T</NAME><FILE>::ignore_audio::</FILE></TRCK>"
        "<TRCK><NAME>U</NAME><STREAM>0</STREAM></TRCK>"
        "<TRCK><NAME>V</NAME><STREAM>1</STREAM></TRCK>"
        "<CNST><NAME>X</NAME><SUB_ELT>T</SUB_ELT><SUB_ELT>U</SUB_ELT><S_CONST>GRP </S_CONST>"
        "<S_MIN>0</S_MIN><S_MAX>1</S_MAX><S_VISIBLE>NO</S_VISIBLE></CNST>"
        "<CNST><NAME>I</NAME><SUB_ELT>V</SUB_ELT><S_CONST>IMPL</S_CONST><S_IMPLY>T</S_IMPLY>"
        "<S_VISIBLE>NO</S_VISIBLE></CNST>"
        "<CNST><NAME>Band</NAME><SUB_ELT>T</SUB_ELT><SUB_ELT>U</SUB_ELT><S_CONST>GRP </S_CONST>"
        "<S_MIN>0</S_MIN><S_MAX>2</S_MAX></CNST>");
    ProjectBuilder p;
    ASSERT_EQ(1, LoadFromXmlDesc(p.file(), text.c_str()));
    EXPECT_EQ((std::vector<std::string>{"U", "V", "Band"}),
              takeNames(allEltsNames(p.file(), nullptr), getEltNbr(p.file())));
    // Band loses T and keeps only U.
    EXPECT_EQ(1, subEltNbr(p.file(), "Band"));

    // Deleting a rule renames the last "Const_<n>" rule: both pointless rules still go.
    const std::string renamed = desc(
        "<TRCK><NAME>T</NAME><FILE>::ignore_audio::</FILE></TRCK>"
        "<TRCK><NAME>U</NAME><STREAM>0</STREAM></TRCK>"
        "<CNST><NAME>Const_0</NAME><SUB_ELT>T</SUB_ELT><SUB_ELT>U</SUB_ELT><S_CONST>GRP </S_CONST>"
        "<S_MAX>1</S_MAX><S_VISIBLE>NO</S_VISIBLE></CNST>"
        "<CNST><NAME>Const_1</NAME><SUB_ELT>U</SUB_ELT><S_CONST>GRP </S_CONST><S_MAX>1</S_MAX></CNST>"
        "<CNST><NAME>Const_2</NAME><SUB_ELT>T</SUB_ELT><SUB_ELT>U</SUB_ELT><S_CONST>GRP </S_CONST>"
        "<S_MAX>1</S_MAX><S_VISIBLE>NO</S_VISIBLE></CNST>");
    ProjectBuilder q;
    ASSERT_EQ(1, LoadFromXmlDesc(q.file(), renamed.c_str()));
    // U plus one rule; the two hidden groups are removed even though removing one renames the
    // other.
    ASSERT_EQ(2, getEltNbr(q.file()));
    EXPECT_EQ(1, constraintsNbr(q.file()));
    // Index 1 follows U; the rule is fetched by position because its name may have changed.
    const char *group = k_getNthElement(q.file(), 1);
    ASSERT_NE(nullptr, group);
    EXPECT_EQ(1, isVisible(q.file(), group)); // the visible group is the one kept
}

TEST(DescriptionXml, FileTracksMustBeRegularAudioFiles)
{
    fixtures::TempDir dir;
    const std::string fifo = dir.file("pipe.wav");
    // A named pipe with owner-only permissions: a path that exists but is not a regular file.
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    for (const std::string &path : {fifo, dir.path().string(), dir.file("missing.wav")}) {
        ProjectBuilder p;
        const std::string text = desc("<TRCK><NAME>T</NAME><FILE>" + path + "</FILE></TRCK>");
        // The TRCK is the second child after VERSION, hence KDESC_ERR_CHILD - 1; the refused load
        // leaves no element behind.
        EXPECT_EQ(KDESC_ERR_CHILD - 1, LoadFromXmlDesc(p.file(), text.c_str())) << path;
        EXPECT_EQ(0, getEltNbr(p.file()));
    }
}

TEST(DescriptionXml, LoadingReplacesTheProjectContents)
{
    ProjectBuilder source;
    source.track("New");
    const std::string text = describe(source.file());
    ProjectBuilder p("Kept name");
    p.track("Old").group("Group", {"Old"});
    // The load removes the old track and group, keeps the caller's project name and brings in only
    // what the text holds.
    ASSERT_EQ(1, LoadFromXmlDesc(p.file(), text.c_str()));
    EXPECT_EQ((std::vector<std::string>{"New"}),
              takeNames(allEltsNames(p.file(), nullptr), getEltNbr(p.file())));
    EXPECT_STREQ("Kept name", p.file()->name);
}

TEST(DescriptionXml, SingleMixElementsForTheMixFile)
{
    RichProject rich;
    KFile *f = rich.p.file();
    // An unknown mix name gives no node.
    EXPECT_EQ(nullptr, exportXmlSlcts(f, "No such mix"));
    XmlObject *node = exportXmlSlcts(f, "First mix");
    ASSERT_NE(nullptr, node);
    // Set to -1 first, so the 0 read back shows ExtractXmlMix wrote the flag.
    int isDefault = -1;
    KMix *mix = ExtractXmlMix(f, node, &isDefault);
    // The node is deleted before the mix is checked, so the extracted mix owns its own data.
    DeleteRecXmlObject(node);
    ASSERT_NE(nullptr, mix);
    EXPECT_EQ(0, isDefault);
    EXPECT_STREQ("First mix", mix->name);
    EXPECT_EQ(2, mix->trackCount);
    EXPECT_DOUBLE_EQ(1.25, KMix_getLevel(mix, "Verse"));
    // The caller owns the mix ExtractXmlMix returns and deletes it here.
    KMix_delete(&mix);
}

} // namespace
