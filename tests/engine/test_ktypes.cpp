// Result and load-error texts, audio format names, stream format and progress records, versions.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "KTypes.h"

namespace {
// Turns a null name into "<null>", so that EXPECT_EQ can compare a missing name as a string;
// building a std::string from a null pointer is undefined.
std::string str(const char *s)
{
    return s ? s : "<null>";
}
} // namespace

// Each listed code maps to one fixed text, and 1 is the no-error code; any code outside the list,
// such as 0 or 42, gets the same "Unknown error" text.
TEST(Codes, ResultTexts)
{
    const struct {
        int code;
        const char *text;
    } cases[] = {
        {1, "Error : No error"},
        {-101, "Error : Bad parameters"},
        {-102, "Error : Memory error"},
        {-201, "Error : Element not found"},
        {-202, "Error : Mix is corrupted"},
        {-203, "Error : Error in MixManager"},
        {-204, "Error : Error in element hash table"},
        {-205, "Error : Error in element organization"},
        {-301, "Error : Error in SDL library"},
        {-302, "Error : Audio format not supported"},
        {-303, "Error : Cannot remove bad tracks"},
        {0, "Error : Unknown error"},
        {42, "Error : Unknown error"},
    };
    for (const auto &c : cases)
        EXPECT_STREQ(getStrTvrError(c.code), c.text) << c.code;
}

// The load error is one stored code. setZarkError returns the code it is given, and getZarkError
// and getStrZarkError read it back. Positive codes 101 and 103 give warnings and negative codes
// give errors; unlisted codes on either side (7, -209) give "undefined error", while 0 has a text
// of its own.
TEST(Codes, LoadErrorTexts)
{
    const struct {
        int code;
        const char *text;
    } cases[] = {
        {0, "Unknown error."},
        {101, "Warning : Your player is old. Please update it."},
        {103, "Warning : This Zark file is old. Some parameters may be not available."},
        {-102, "ERROR : Your player is too old. You must update it."},
        {-104, "ERROR : This Zark file is too old. Canno't associate configuration."},
        {-201, "ERROR : Incorrect file."},
        {-202, "ERROR : Incorrect selection chunk."},
        {-203, "ERROR : Incorrect fmt chunk."},
        {-204, "ERROR : Incorrect song chunk."},
        {-205, "ERROR : Incorrect track chunk."},
        {-206, "ERROR : Incorrect constraint chunk."},
        {-207, "ERROR : Incorrect id chunk."},
        {-208, "ERROR : Incorrect mixlaw chunk."},
        {-301, "ERROR : Incorrect parameters."},
        {-302, "ERROR : Cannot open file."},
        {7, "ERROR : undefined error."},
        {-209, "ERROR : undefined error."},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(setZarkError(c.code), c.code);
        EXPECT_EQ(getZarkError(), c.code);
        EXPECT_STREQ(getStrZarkError(), c.text) << c.code;
    }
    // The code outlives the test, so it is put back to 0 to leave later tests the same start as a
    // fresh run.
    setZarkError(0);
}

// Matching goes by the text after the last dot and is case sensitive ("a.WAV" gives 0). "x.y.ogg"
// is read by its last dot. An empty extension gives 0, and so does a dot that lies in a folder
// name ("dir.wav/file").
TEST(AudioFormat, TypeFromExtension)
{
    const struct {
        const char *name;
        int code;
    } cases[] = {
        {"a.wav", 0x10000},   {"a.wave", 0x10000}, {"a.aif", 0x20000},  {"a.aiff", 0x20000},
        {"a.au", 0x30000},    {"a.flac", 0x170000}, {"a.caf", 0x180000}, {"a.mp2", 0x520000},
        {"a.mp3", 0x520000},  {"a.mpeg", 0x520000}, {"x.y.ogg", 0x510000}, {"a.WAV", 0},
        {"noext", 0},         {"a.", 0},            {"a.txt", 0},        {"dir.wav/file", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(k_getAudioType(c.name), c.code) << c.name;
    // Extensions of 49 and 50 unknown characters give 0 like any unknown one, and a null name also
    // gives 0.
    EXPECT_EQ(k_getAudioType(("a." + std::string(49, 'w')).c_str()), 0);
    EXPECT_EQ(k_getAudioType(("a." + std::string(50, 'w')).c_str()), 0);
    EXPECT_EQ(k_getAudioType(nullptr), 0);
}

// The short name depends only on the high part: 0x10002 and 0x10000 both read as "WAV", and
// 0x40000 has no short name (null). The long name never comes back null; it falls back to "Unknown
// audio format". The endian name is read from the topmost part, and a code without one gets the
// default text.
TEST(AudioFormat, Names)
{
    EXPECT_EQ(str(KAudioFmt_getSmallName(0x10002)), "WAV");
    EXPECT_EQ(str(KAudioFmt_getSmallName(0x510000 + 258)), "OGG");
    EXPECT_EQ(str(KAudioFmt_getSmallName(0x40000)), "<null>");
    EXPECT_EQ(str(KAudioFmt_getMajorFmtName(0x20010002)), "WAVE");
    EXPECT_EQ(str(KAudioFmt_getMajorFmtName(0xb0000)), "Sonic Foundry's 64 bit RIFF/WAV");
    EXPECT_EQ(str(KAudioFmt_getMajorFmtName(0x190000)), "Unknown audio format");
    EXPECT_EQ(str(KAudioFmt_getEndianFmtName(0x20010002)), "Force big endian-ness");
    EXPECT_EQ(str(KAudioFmt_getEndianFmtName(0x10002)), "Default file endian-ness");
    EXPECT_EQ(str(KAudioFmt_getEndianFmtName(0x30000000)), "Force CPU endian-ness");

    // 0, the Ogg major value that k_getAudioType gives for ".ogg" and an MP3 code all count as not
    // sndfile formats; a WAV code counts as one.
    EXPECT_EQ(KAudioFmt_isSndFileFmt(0), 0);
    EXPECT_EQ(KAudioFmt_isSndFileFmt(0x510000), 0);
    EXPECT_EQ(KAudioFmt_isSndFileFmt(0x520080), 0);
    EXPECT_EQ(KAudioFmt_isSndFileFmt(0x10002), 1);
}

// The name and the bit count both come from the low part of the code. A code with no major part
// (33) still names an encoding, and -1 bits means the width is variable or unknown. Under the Ogg
// major, low parts 255 to 266 read as "Quality q" with q = low − 256, for example 258 − 256 = 2,
// each with 16 bits. Low parts outside that range, such as 267 or 2, and 258 under the WAV major
// have no name.
TEST(AudioFormat, EncodingNamesAndBits)
{
    const struct {
        int code;
        const char *name;
        int bits;
    } cases[] = {
        {0x10001, "Signed 8 bits", 8},
        {0x10002, "Signed 16 bits", 16},
        {0x20006, "32 bits float", 32},
        {0x10007, "64 bit float", 64},
        {0x10012, "IMA ADPCM", 4},
        {33, "OKI / Dialogix ADPCM", -1},
        {0x10032, "40kbs G723 ADPCM encoding", 40},
        {0x10043, "N bits Delta Width Variable Word encoding", -1},
        {0x10051, "16 bits differential PCM", 16},
        {0x10099, "<null>", -1},
        {0x510000 + 255, "Quality -1", 16},
        {0x510000 + 258, "Quality 2", 16},
        {0x510000 + 266, "Quality 10", 16},
        {0x510000 + 267, "<null>", -1},
        {0x510000 + 2, "<null>", -1},
        // An MP3 code holds its bit rate where other formats hold an encoding.
        {0x520000 + 256, "<null>", -1},
        {0x520000 + 2, "<null>", -1},
        {0x10000 + 258, "<null>", -1},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(str(KAudioFmt_getSubFmtName(c.code)), c.name) << std::hex << c.code;
        EXPECT_EQ(KAudioFmt_getNumberBits(c.code), c.bits) << std::hex << c.code;
    }
}

// A new record has code 0, bits, channels and rate at -1, and no extra record. copy returns its
// target. delete sets the caller's pointer to null, so deleting the same variable twice, or
// passing null, must do nothing.
TEST(StreamFormat, Lifecycle)
{
    KStreamFormat *format = KStreamFormat_new();
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->code, 0);
    EXPECT_EQ(format->bits, -1);
    EXPECT_EQ(format->channels, -1);
    EXPECT_EQ(format->rate, -1.0);
    EXPECT_EQ(format->extra, nullptr);

    KStreamFormat *source = KStreamFormat_new();
    *source = {0x10002, 16, 2, 44100.0, nullptr};
    EXPECT_EQ(KStreamFormat_copy(format, source), format);
    EXPECT_EQ(format->code, 0x10002);
    EXPECT_EQ(format->bits, 16);
    EXPECT_EQ(format->channels, 2);
    EXPECT_EQ(format->rate, 44100.0);
    EXPECT_EQ(format->extra, nullptr);
    KStreamFormat_delete(&source);
    EXPECT_EQ(source, nullptr);
    KStreamFormat_delete(&format);
    KStreamFormat_delete(&format);
    KStreamFormat_delete(nullptr);
}

// The extra record is owned by each format: copy and clone give the target its own deep copy, with
// the same values at a different address.
TEST(StreamFormat, ExtraRecordIsCopiedOwnedAndFreed)
{
    KStreamFormat *source = KStreamFormat_new();
    KStreamFormat *target = KStreamFormat_new();
    // Give the source an extra record through a clone of a record that has one.
    KStreamFormat *seed = KStreamFormat_new();
    // This stack copy points at a stack KStreamExtra. It is only ever a copy source and is never
    // passed to delete.
    KStreamFormat seedWithExtra = *seed;
    KStreamExtra extra = {{0, 0, 128, 0, 0}};
    seedWithExtra.extra = &extra;
    ASSERT_EQ(KStreamFormat_copy(source, &seedWithExtra), source);
    ASSERT_NE(source->extra, nullptr);
    EXPECT_NE(source->extra, &extra) << "the target owns its own extra record";

    KStreamFormat_copy(target, source);
    ASSERT_NE(target->extra, nullptr);
    EXPECT_EQ(target->extra->values[2], 128);
    EXPECT_NE(target->extra, source->extra);

    KStreamFormat *clone = KStreamFormat_clone(source);
    ASSERT_NE(clone->extra, nullptr);
    EXPECT_NE(clone->extra, source->extra);
    EXPECT_EQ(clone->extra->values[2], 128);

    // A source without an extra record leaves the target's own.
    KStreamFormat_copy(target, seed);
    // A source with no extra record leaves the target's existing extra as it was, instead of
    // clearing it.
    ASSERT_NE(target->extra, nullptr);
    EXPECT_EQ(target->extra->values[2], 128);

    // init returns the record and frees its extra record; null on either side of copy, or given to
    // clone, returns null.
    EXPECT_EQ(KStreamFormat_init(target), target);
    EXPECT_EQ(target->extra, nullptr) << "init frees the extra record (LeakSanitizer checks)";
    EXPECT_EQ(KStreamFormat_copy(nullptr, source), nullptr);
    EXPECT_EQ(KStreamFormat_copy(target, nullptr), nullptr);
    EXPECT_EQ(KStreamFormat_clone(nullptr), nullptr);

    for (KStreamFormat *f : {source, target, clone, seed})
        KStreamFormat_delete(&f);
}

// setDProg takes a fraction of the total: with a total of 10, 0.5 gives a done count of 5. It
// returns 1 when it accepts a value, and the current state when it ignores one, as it does for
// -0.1. Reaching 1.0 finishes the job, and after that no fraction moves it back.
TEST(Progress, FractionSequence)
{
    KProgress *p = KProgress_new();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(KProgress_getState(p), KPROGRESS_NEW);
    EXPECT_EQ(KProgress_getProg(p), 0.0);
    EXPECT_EQ(KProgress_getITotal(p), -1);
    EXPECT_EQ(KProgress_getMsg(p), nullptr);

    KProgress_setITotal(p, 10);
    EXPECT_EQ(KProgress_setDProg(p, 0.5), 1);
    EXPECT_EQ(KProgress_getState(p), KPROGRESS_RUNNING);
    EXPECT_EQ(KProgress_getProg(p), 0.5);
    EXPECT_EQ(KProgress_getIDone(p), 5);
    EXPECT_EQ(KProgress_setDProg(p, -0.1), KPROGRESS_RUNNING) << "ignored";
    EXPECT_EQ(KProgress_getProg(p), 0.5);
    KProgress_setDProg(p, 1.0);
    EXPECT_EQ(KProgress_getState(p), KPROGRESS_FINISHED);
    EXPECT_EQ(KProgress_getProg(p), 1.0);
    EXPECT_EQ(KProgress_getIDone(p), 10);
    EXPECT_EQ(KProgress_setDProg(p, 0.2), KPROGRESS_FINISHED) << "a finished job stays finished";
    EXPECT_EQ(KProgress_getProg(p), 1.0);
    KProgress_delete(&p);
    EXPECT_EQ(p, nullptr);
}

// With the total still unknown (-1), setIProg only sets the state to running. With a total of 4, a
// count of 1 gives 1 / 4 = 0.25, and a count equal to the total finishes. Failed and stopped
// records report progress -1.
TEST(Progress, CountSequenceAndStops)
{
    KProgress *p = KProgress_new();
    EXPECT_EQ(KProgress_setIProg(p, 3), KPROGRESS_RUNNING) << "unknown total: state only";
    EXPECT_EQ(KProgress_getState(p), KPROGRESS_RUNNING);
    EXPECT_EQ(KProgress_getIDone(p), 0);

    KProgress_setITotal(p, 4);
    EXPECT_EQ(KProgress_setIProg(p, 1), 1);
    EXPECT_EQ(KProgress_getProg(p), 0.25);
    KProgress_setIProg(p, 4);
    EXPECT_EQ(KProgress_getState(p), KPROGRESS_FINISHED);
    EXPECT_EQ(KProgress_getIDone(p), 4);

    EXPECT_EQ(KProgress_init(p), p);
    EXPECT_EQ(KProgress_getState(p), KPROGRESS_NEW);
    KProgress_setState(p, KPROGRESS_FAILED);
    EXPECT_EQ(KProgress_setDProg(p, 0.3), KPROGRESS_FAILED);
    EXPECT_EQ(KProgress_getState(p), KPROGRESS_FAILED);
    EXPECT_EQ(KProgress_getProg(p), -1.0);
    KProgress_init(p);
    KProgress_setState(p, KPROGRESS_STOPPED);
    EXPECT_EQ(KProgress_getProg(p), -1.0);
    KProgress_delete(&p);

    // A null record reads as failed with progress -1, and its setters return 0.
    EXPECT_EQ(KProgress_getState(nullptr), KPROGRESS_FAILED);
    EXPECT_EQ(KProgress_getProg(nullptr), -1.0);
    EXPECT_EQ(KProgress_setDProg(nullptr, 0.5), 0);
    EXPECT_EQ(KProgress_setIProg(nullptr, 1), 0);
    KProgress_setState(nullptr, 3);
    KProgress_delete(nullptr);
}

// A person's cancel and a job's point of no return exclude each other: whichever comes first
// decides, and the other leaves the record as it is.
TEST(Progress, CancelAndFinishOfAJobExcludeEachOther)
{
    // One starting state, with the result and resulting state of a cancel, and of a finish, each
    // tried from that same start.
    struct Case {
        int before; // the state the record is in
        int cancelled, stateAfterCancel;
        int finished, stateAfterFinish;
    };
    // A cancel succeeds from new, running and an already stopped state, and leaves finished and
    // failed alone. A finish succeeds from new, running and finished, and is refused once the job
    // is stopped or failed.
    const Case cases[] = {
        {KPROGRESS_NEW, 1, KPROGRESS_STOPPED, 1, KPROGRESS_FINISHED},
        {KPROGRESS_RUNNING, 1, KPROGRESS_STOPPED, 1, KPROGRESS_FINISHED},
        {KPROGRESS_FINISHED, 0, KPROGRESS_FINISHED, 1, KPROGRESS_FINISHED},
        {KPROGRESS_STOPPED, 1, KPROGRESS_STOPPED, 0, KPROGRESS_STOPPED},
        {KPROGRESS_FAILED, 0, KPROGRESS_FAILED, 0, KPROGRESS_FAILED},
    };
    KProgress *p = KProgress_new();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.before);
        KProgress_init(p);
        KProgress_setState(p, c.before);
        EXPECT_EQ(KProgress_cancel(p), c.cancelled);
        EXPECT_EQ(KProgress_getState(p), c.stateAfterCancel);
        KProgress_init(p);
        KProgress_setState(p, c.before);
        EXPECT_EQ(KProgress_finishJob(p), c.finished);
        EXPECT_EQ(KProgress_getState(p), c.stateAfterFinish);
        // After a finish, a cancel comes too late; after a cancel, nothing finishes.
        if (c.finished) {
            EXPECT_EQ(KProgress_cancel(p), 0);
        }
    }
    KProgress_init(p);
    ASSERT_EQ(KProgress_cancel(p), 1);
    EXPECT_EQ(KProgress_finishJob(p), 0);
    EXPECT_EQ(KProgress_getState(p), KPROGRESS_STOPPED);
    KProgress_delete(&p);
    EXPECT_EQ(KProgress_cancel(nullptr), 0);
    // With no record, nothing can be cancelled (0), and the job may always go past its point of no
    // return (1).
    EXPECT_EQ(KProgress_finishJob(nullptr), 1);
}

// setMsg returns the copy it now holds. A replaced copy stays readable after another setMsg and
// after init, and is freed only at delete.
TEST(Progress, ReplacedMessagesStayReadableUntilDelete)
{
    KProgress *p = KProgress_new();
    const char *first = KProgress_setMsg(p, "Reading track 1");
    EXPECT_STREQ(KProgress_getMsg(p), "Reading track 1");
    const char *second = KProgress_setMsg(p, "Reading track 2");
    EXPECT_NE(first, second);
    EXPECT_STREQ(first, "Reading track 1") << "a poller may still hold the old message";
    EXPECT_STREQ(KProgress_getMsg(p), "Reading track 2");
    KProgress_init(p);
    EXPECT_EQ(KProgress_getMsg(p), nullptr);
    EXPECT_STREQ(second, "Reading track 2");
    // A null message clears the message and returns null.
    EXPECT_EQ(KProgress_setMsg(p, nullptr), nullptr);
    KProgress_delete(&p); // LeakSanitizer checks every message is freed here
}

// oLVersIsOk gives 1 for versions up to the library's 2.0, including 0.2. It gives 0 for versions
// above 2.0 but below 3.0 (2.5, 2.999999), and -1 from 3.0 on and for NaN and both infinities.
TEST(Versions, Checks)
{
    EXPECT_EQ(getZarkLibVersion(), 2.0);
    const struct {
        double version;
        int result;
    } cases[] = {
        {2.0, 1},
        {1.0, 1},
        {0.2, 1},
        {2.5, 0},
        {2.999999, 0},
        {3.0, -1},
        {10.0, -1},
        {std::numeric_limits<double>::quiet_NaN(), -1},
        {std::numeric_limits<double>::infinity(), -1},
        {-std::numeric_limits<double>::infinity(), -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(oLVersIsOk(c.version), c.result) << c.version;

    // Once the library is initialised, k_libIsInit reports 1.
    k_TovraLibIniatilization();
    EXPECT_EQ(k_libIsInit(), 1);
}
