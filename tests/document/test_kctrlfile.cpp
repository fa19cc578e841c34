// The controlled document: which signal each operation sends, and the checkpoint and backup that
// replace the whole project.
#include <gtest/gtest.h>

#include "DocumentFixtures.h"
#include "KCtrlFile.h"
#include "KFile.h"
#include "KMixSolver.h"
#include "KPrompt.h"
#include "KSolver.h"
#include "KXml.h"
#include "KContainer.h"
#include "EngineText.h"
#include "TovraOLib.h"

#include <QFile>

#include <fstream>
#include <iterator>
#include <string>

#include <vector>

namespace {

// Opens the checkpoint seam to the tests.
class Document : public KCtrlFile
{
public:
    using KCtrlFile::copyElts;
    using KCtrlFile::hasCheckpoint;
    using KCtrlFile::resetElts;
};

// The project as its description says it, to tell an exact restore from a change.
QString description(const KObjFile& doc)
{
    // The exported description is freed on return; a failed export gives an empty string.
    std::unique_ptr<KXml> desc(doc.exportToXmlDesc(false));
    return desc ? desc->toQString() : QString();
}

// Answers the message boxes from a queue of buttons (Abort once it is empty) and keeps what was
// asked.
class Prompts
{
public:
    explicit Prompts(QList<QMessageBox::StandardButton> queued = {})
        : answers(std::move(queued))
    {
        // The handler captures this, so the Prompts object must outlive every box asked while it
        // is installed.
        m_previous = KPrompt::setHandler([this](const KPrompt::Request& request) {
            asked.push_back(request);
            KPrompt::Answer answer;
            // Buttons are used in queue order, one per box: the first box gets the first queued
            // button.
            answer.button = answers.isEmpty() ? QMessageBox::Abort : answers.takeFirst();
            return answer;
        });
    }
    // Puts the previous handler back, so no box reaches this object once it is destroyed.
    ~Prompts() { KPrompt::setHandler(m_previous); }

    QList<QMessageBox::StandardButton> answers;
    std::vector<KPrompt::Request> asked;

private:
    KPrompt::Handler m_previous;
};

// Every signal of the document as "name(arguments)", in order.
class SignalLog
{
public:
    explicit SignalLog(KCtrlFile& doc)
    {
        // add appends one line; list joins names with commas, so {"a","b"} becomes "a,b".
        auto add = [this](const QString& text) { lines << text; };
        auto list = [](const QStringList& names) { return names.join(","); };
        // Each connection uses m_context as its context object, so Qt drops them all when the log
        // is destroyed.
        QObject::connect(&doc, &KCtrlFile::destroyKFile, &m_context, [=] { add("destroyKFile()"); });
        QObject::connect(&doc, &KCtrlFile::reloaded, &m_context, [=] { add("reloaded()"); });
        QObject::connect(&doc, &KCtrlFile::mixChanged, &m_context, [=] { add("mixChanged()"); });
        QObject::connect(&doc, &KCtrlFile::eltStatusChanged, &m_context, [=](const QStringList& n) { add("eltStatusChanged(" + list(n) + ")"); });
        QObject::connect(&doc, &KCtrlFile::levelChanged, &m_context, [=](const QStringList& n) { add("levelChanged(" + list(n) + ")"); });
        QObject::connect(&doc, &KCtrlFile::renamedMix, &m_context, [=](const QString& a, const QString& b) {
            add("renamedMix(" + a + "," + b + ")");
        });
        QObject::connect(&doc, &KCtrlFile::renamedElement, &m_context, [=](const QString& a, const QString& b) {
            add("renamedElement(" + a + "," + b + ")");
        });
        QObject::connect(&doc, &KCtrlFile::addedGroup, &m_context, [=](const QString& n) { add("addedGroup(" + n + ")"); });
        // The kind is written as its number: the checked edits below expect 1 for an exclusion, 0
        // for an implication, 2 for an equivalence and 3 for an always-on element.
        QObject::connect(&doc, &KCtrlFile::addedConstraint, &m_context, [=](const QString& n, KObjFile::EConst kind) {
            add("addedConstraint(" + n + "," + QString::number(kind) + ")");
        });
        QObject::connect(&doc, &KCtrlFile::removedEltFromGroup, &m_context, [=](const QString& n) { add("removedEltFromGroup(" + n + ")"); });
        QObject::connect(&doc, &KCtrlFile::modifiedElement, &m_context, [=](const QString& n) { add("modifiedElement(" + n + ")"); });
        QObject::connect(&doc, &KCtrlFile::addedTrack, &m_context, [=](const QString& n) { add("addedTrack(" + n + ")"); });
        QObject::connect(&doc, &KCtrlFile::mixAdded, &m_context, [=](const QString& n) { add("mixAdded(" + n + ")"); });
        QObject::connect(&doc, &KCtrlFile::mixRemoved, &m_context, [=](const QString& n) { add("mixRemoved(" + n + ")"); });
        QObject::connect(&doc, &KCtrlFile::newDefaultMix, &m_context, [=](const QString& n) { add("newDefaultMix(" + n + ")"); });
    }
    // Returns the lines and clears them, so each check sees only the signals sent since the
    // previous one.
    QStringList take()
    {
        QStringList taken = lines;
        lines.clear();
        return taken;
    }
    QStringList lines;

private:
    // Ends every connection when the log goes, even while the document lives on.
    QObject m_context;
};

class Ctrl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both solver time limits are set for each test and set back to 0 in TearDown, so no later
        // suite inherits them.
        k_setStatusSolverTimeLimit(5000);
        k_setLevelSolverTimeLimit(5000);
        ASSERT_EQ(addTracks(doc, dir, {"a", "b"}), QStringList({"a", "b"}));
        // Calls the KObjFile base version, which does not run KCtrlFile's checked path.
        ASSERT_TRUE(doc.KObjFile::createGroup("G", {"a", "b"}, 0, -1));
        // Drops the setup's signals so every test starts from an empty log.
        log.take();
    }
    void TearDown() override
    {
        k_setStatusSolverTimeLimit(0);
        k_setLevelSolverTimeLimit(0);
    }

    fixtures::TempDir dir;
    Document doc;
    // Declared after doc, so the log and its connections are destroyed before the document.
    SignalLog log{doc};
};

} // namespace

TEST_F(Ctrl, OperationsAnnounceTheirChange)
{
    const struct {
        const char* what;
        std::function<bool()> operation;
        // The exact signals the operation must send, in order; an empty list means none.
        QStringList sent;
    } cases[] = {
        {"first save", [&] { return doc.saveCurrentMix("A"); }, {"mixAdded(A)", "newDefaultMix(A)"}},
        {"second save", [&] { return doc.saveCurrentMix("A"); }, {}},
        {"another save", [&] { return doc.saveCurrentMix("B"); }, {"mixAdded(B)"}},
        {"default", [&] { return doc.setMixAsDefault("B"); }, {"newDefaultMix(B)"}},
        {"unknown default", [&] { return !doc.setMixAsDefault("nosuch"); }, {}},
        {"current", [&] { return doc.setCurrentMix("A"); }, {"mixChanged()"}},
        {"rename mix", [&] { return doc.renameMix("A", "C"); }, {"renamedMix(A,C)"}},
        {"refused mix rename", [&] { return !doc.renameMix("C", "B"); }, {}},
        {"remove mix", [&] { return doc.removeMix("C"); }, {"mixRemoved(C)"}},
        {"rename", [&] { return doc.renameElt("G", "H"); }, {"renamedElement(G,H)"}},
        {"refused rename", [&] { return !doc.renameElt("H", "a"); }, {}},
        {"on top", [&] { return doc.setElementOnTop("a"); }, {"modifiedElement(a)"}},
        {"track", [&] { return doc.addTrack("", sineFile(dir, "c.wav", 0.1), nullptr) == "c"; },
         {"addedTrack(c)"}},
        {"no track", [&] { return doc.addTrack("", "/nonexistent.wav", nullptr).isEmpty(); }, {}},
        {"tracks",
         [&] {
             // The unreadable path is skipped: only "d" is added and announced.
             return doc.addTracks({sineFile(dir, "d.wav", 0.1), "/nonexistent.wav"})
                    == QStringList({"d"});
         },
         {"addedTrack(d)"}},
        {"all on", [&] { return !doc.setEltsStatus(true, false).isEmpty(); },
         {"eltStatusChanged(a,b,H,c,__ImportAudioGrp__,d)"}},
        {"all on again", [&] { return doc.setEltsStatus(true, false).isEmpty(); },
         {"eltStatusChanged()"}},
        {"one off", [&] { return doc.setEltStatus("a", false, false) == QStringList({"a"}); },
         {"eltStatusChanged(a)"}},
        {"same state", [&] { return doc.setEltStatus("b", true).isEmpty(); }, {}},
    };
    // Every case runs on the same document in order, so each sees what earlier cases made, such as
    // mix "C" from the rename.
    for (const auto& c : cases) {
        // Refusals are written negated, so every case expects true.
        EXPECT_TRUE(c.operation()) << c.what;
        EXPECT_EQ(log.take(), c.sent) << c.what;
    }
}

TEST_F(Ctrl, ResetAnnouncesEveryElement)
{
    doc.setEltsStatus(true, true);
    log.take();
    // One signal names every element, in getAllElements order.
    doc.resetEltsStatus();
    EXPECT_EQ(log.take(), QStringList({"eltStatusChanged(" + doc.getAllElements().join(",") + ")"}));
    EXPECT_TRUE(doc.getPlayedTracks().isEmpty());
}

TEST_F(Ctrl, LevelMovesFollowEquivalences)
{
    ASSERT_TRUE(doc.addToEquivConst("a", ""));
    ASSERT_TRUE(doc.addToEquivConst("b", ""));
    doc.setEltsStatus(true, true);
    log.take();
    // Moving a to 30 moves b with it, and one signal names both.
    ASSERT_TRUE(doc.setElementLevel("a", 30, TMS_PLAYING_BUT_MOVED, false));
    EXPECT_EQ(doc.getElementLevel("a"), 30);
    EXPECT_EQ(doc.getElementLevel("b"), 30);
    EXPECT_EQ(log.take(), QStringList({"levelChanged(a,b)"}));
    // A refused move changes nothing and says nothing.
    EXPECT_FALSE(doc.setElementLevel("nosuch", 10, TMS_PLAYING_BUT_MOVED, false));
    // A level of -500 is refused like an unknown name, and a keeps 30.
    EXPECT_FALSE(doc.setElementLevel("a", -500, TMS_PLAYING_BUT_MOVED, false));
    EXPECT_EQ(doc.getElementLevel("a"), 30);
    EXPECT_TRUE(log.take().isEmpty());
}

TEST_F(Ctrl, CheckpointAndBackupReplaceTheWholeProject)
{
    // With no backup and no checkpoint, both calls fail and send nothing.
    EXPECT_FALSE(doc.RestoreBackup());
    EXPECT_FALSE(doc.resetElts());
    EXPECT_TRUE(log.take().isEmpty());

    doc.ActiveBackup();
    // copyElts takes the checkpoint that resetElts returns to.
    ASSERT_TRUE(doc.copyElts());
    ASSERT_TRUE(doc.KObjFile::removeGroup("G"));
    // Returning brings G back, uses up the checkpoint and announces a whole reload: destroyKFile,
    // then reloaded.
    ASSERT_TRUE(doc.resetElts());
    EXPECT_FALSE(doc.hasCheckpoint());
    EXPECT_TRUE(doc.isGroup("G"));
    EXPECT_EQ(log.take(), QStringList({"destroyKFile()", "reloaded()"}));

    ASSERT_TRUE(doc.renameElt("a", "z"));
    // The backup taken before the checkpoint survives resetElts; restoring it undoes the rename
    // and uses the backup up.
    ASSERT_TRUE(doc.RestoreBackup());
    EXPECT_TRUE(doc.isTrack("a"));
    EXPECT_FALSE(doc.hasBackup());
    EXPECT_EQ(log.take(), QStringList({"renamedElement(a,z)", "destroyKFile()", "reloaded()"}));
    doc.ActiveBackup();
    // ClearBackup drops the backup just taken, so there is nothing left to restore.
    doc.ClearBackup();
    EXPECT_FALSE(doc.RestoreBackup());
}

TEST_F(Ctrl, LoadsAnnounceOnlyWhatHappened)
{
    std::unique_ptr<KXml> desc(doc.exportToXmlDesc(false));
    ASSERT_TRUE(TovraOLib::writeStreamInFile(desc->toQString(), QString::fromStdString(dir.file("p"))));
    // A missing file fails before anything changes: G stays and no signal is sent.
    EXPECT_FALSE(doc.loadTovraFile(QString::fromStdString(dir.file("missing"))));
    EXPECT_TRUE(doc.isGroup("G"));
    EXPECT_TRUE(log.take().isEmpty());

    Document other;
    SignalLog otherLog(other);
    // Loaded from the description object, the fresh document announces only reloaded.
    ASSERT_TRUE(other.loadFromXmlObj(desc.get()));
    EXPECT_EQ(otherLog.take(), QStringList({"reloaded()"}));
    EXPECT_TRUE(other.isGroup("G"));

    {
        KCtrlFile opened;
        SignalLog openedLog(opened);
        // Loading from the file announces destroyKFile before reloaded and keeps the track names.
        ASSERT_TRUE(opened.loadTovraFile(QString::fromStdString(dir.file("p"))));
        EXPECT_EQ(openedLog.take(), QStringList({"destroyKFile()", "reloaded()"}));
        EXPECT_EQ(opened.getTrackNames(), QStringList({"a", "b"}));
    }
}

// --- The checked road ---------------------------------------------------------------------------

namespace {

// What the rule check finds after any edit of the table: every grouped track can play, track x
// is kept silent by its group X {0,0} (some cannot), or x is also always on, which no state
// satisfies (none can).
enum class Rules { Sound, SomeSilent, Contradictory };

class Checked : public ::testing::Test
{
protected:
    // The five 0.1-second files are written once per suite and shared by every test through
    // s_paths; the directory goes after the last test.
    static void SetUpTestSuite()
    {
        s_dir = new fixtures::TempDir;
        for (const char* name : {"a", "b", "c", "d", "x"})
            s_paths << sineFile(*s_dir, QString(name) + ".wav", 0.1);
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    void SetUp() override
    {
        k_setStatusSolverTimeLimit(5000);
        k_setLevelSolverTimeLimit(5000);
    }
    void TearDown() override
    {
        k_setStatusSolverTimeLimit(0);
        k_setLevelSolverTimeLimit(0);
    }

    // Tracks a, b, c in G, d in H, an exclusion over a and b, track x as the rules say; built with
    // the unchecked operations.
    static std::unique_ptr<Document> project(Rules rules, QString* exclusion = nullptr)
    {
        // A fresh document per call, so one case's edits never reach the next.
        auto doc = std::make_unique<Document>();
        const QStringList names = {"a", "b", "c", "d", "x"};
        for (int i = 0; i < names.size(); ++i)
            EXPECT_EQ(doc->addTrack(names[i], s_paths[i], nullptr), names[i]);
        EXPECT_TRUE(doc->KObjFile::createGroup("G", {"a", "b", "c"}, 0, -1));
        EXPECT_TRUE(doc->KObjFile::createGroup("H", {"d"}, 0, -1));
        // The document names the exclusion; the name is handed out so "remove rule" can remove it.
        const QString rule = doc->KObjFile::createExclu({"a", "b"}, "");
        EXPECT_FALSE(rule.isEmpty());
        if (exclusion)
            *exclusion = rule;
        if (rules != Rules::Sound) {
            // X's bounds of 0 and 0 keep x silent.
            EXPECT_TRUE(doc->KObjFile::createGroup("X", {"x"}, 0, 0));
        }
        if (rules == Rules::Contradictory) {
            // Forcing x on against X leaves no state that satisfies the rules.
            EXPECT_TRUE(doc->KObjFile::setEltNotMute("x", true));
        }
        return doc;
    }

    static fixtures::TempDir* s_dir;
    static QStringList s_paths;
};

fixtures::TempDir* Checked::s_dir = nullptr;
QStringList Checked::s_paths;

int ruleCheck(KObjFile& doc)
{
    // Answers 0, 1 or 2 for the three kinds of project, as the next test checks.
    return checkConstraintsWF(doc.getKFile(), notOrphanCanPlay, notOrphanTracksNbr(doc.getKFile()));
}

} // namespace

TEST_F(Checked, FixturesGiveEachAnswerOfTheRuleCheck)
{
    EXPECT_EQ(ruleCheck(*project(Rules::Sound)), 0);
    EXPECT_EQ(ruleCheck(*project(Rules::SomeSilent)), 1);
    EXPECT_EQ(ruleCheck(*project(Rules::Contradictory)), 2);
}

// Every checked edit, accepted, kept after a warning, aborted after a warning and refused: the
// boxes asked, the result, the signals and whether the project is exactly as before.
TEST_F(Checked, EveryEditAcceptsAsksOrRefusesAndRestoresExactly)
{
    using Act = KCtrlFile::EActCnst;
    struct Edit {
        const char* what;
        Act act;
        // Runs the edit; the rule's name, "ok", or empty on failure.
        std::function<QString(Document&, const QString& exclusion)> run;
        // Signals of an accepted edit; %1 stands for the run's result.
        QStringList sent;
    };
    // Turns a bool into "ok" or empty, so edits returning a rule name and edits returning success
    // share one type.
    auto ok = [](bool done) { return done ? QStringLiteral("ok") : QString(); };
    const Edit edits[] = {
        {"group", KCtrlFile::ActCreateGroup,
         [&](Document& d, const QString&) { return ok(d.createGroup("N", {"a", "b"}, 0, -1)); },
         {"addedGroup(N)", "modifiedElement(a)", "modifiedElement(b)"}},
        {"group taking members", KCtrlFile::ActCreateGroup,
         [&](Document& d, const QString&) {
             return ok(d.createGroupWithRemovingElements("N", {"c"}, 0, -1));
         },
         // The member and the group it left.
         {"addedGroup(N)", "modifiedElement(c)", "modifiedElement(G)"}},
        {"exclusion", KCtrlFile::ActCreateExclu,
         [](Document& d, const QString&) { return d.createExclu({"b", "c"}, "why"); },
         {"addedConstraint(%1,1)"}},
        {"implication", KCtrlFile::ActCreateImply,
         [](Document& d, const QString&) { return d.createImply("a", {"c"}, ""); },
         {"addedConstraint(%1,0)"}},
        {"equivalence", KCtrlFile::ActCreateEquiv,
         [](Document& d, const QString&) { return d.createEquiv("Q", {"a", "c"}, ""); },
         {"addedConstraint(Q,2)"}},
        {"bounds", KCtrlFile::ActModifyGroup,
         [&](Document& d, const QString&) { return ok(d.setGroupMinMaxPlay("G", 0, 2)); },
         {"modifiedElement(G)"}},
        {"add", KCtrlFile::ActModifyGroup,
         [&](Document& d, const QString&) { return ok(d.addEltInGroup("G", "d")); },
         {"modifiedElement(d)"}},
        {"remove group", KCtrlFile::ActRemoveGroup,
         [&](Document& d, const QString&) { return ok(d.removeGroup("H")); }, {}},
        {"remove rule", KCtrlFile::ActRemoveConstraint,
         [&](Document& d, const QString& rule) { return ok(d.removeConstraint(rule)); }, {}},
        {"remove element", KCtrlFile::ActRemoveElement,
         [&](Document& d, const QString&) { return ok(d.removeElement("c")); },
         {"modifiedElement(G)", "reloaded()"}},
        {"take out", KCtrlFile::ActRemoveEltFromGroup,
         [&](Document& d, const QString&) { return ok(d.removeEltFromGroup("G", "a")); },
         {"modifiedElement(G)", "removedEltFromGroup(a)"}},
        {"always on", KCtrlFile::ActCreateNotMute,
         [&](Document& d, const QString&) { return ok(d.setEltNotMute("d", true)); },
         {"addedConstraint(__NotMute__d,3)"}},
    };
    const struct {
        const char* what;
        Rules rules;
        // Buttons queued for the boxes, in order.
        QList<QMessageBox::StandardButton> answers;
        KPrompt::Kind box; // Dialog: no box
        bool kept;
    } outcomes[] = {
        {"accepted", Rules::Sound, {}, KPrompt::Dialog, true},
        {"ignored", Rules::SomeSilent, {QMessageBox::Ignore}, KPrompt::Warning, true},
        {"aborted", Rules::SomeSilent, {QMessageBox::Abort}, KPrompt::Warning, false},
        {"refused", Rules::Contradictory, {QMessageBox::Ok}, KPrompt::Critical, false},
    };
    // Twelve edits under four outcomes make 48 runs, each on its own fresh project.
    for (const Edit& edit : edits) {
        for (const auto& outcome : outcomes) {
            SCOPED_TRACE(std::string(edit.what) + ", " + outcome.what);
            QString rule;
            // rule receives the name of the a-b exclusion, which only "remove rule" uses.
            auto doc = project(outcome.rules, &rule);
            SignalLog log(*doc);
            const QString before = description(*doc);
            // Installed after the project is built, so only boxes the edit asks are recorded.
            Prompts prompts(outcome.answers);

            const QString result = edit.run(*doc, rule);

            // An edit is kept exactly when run returns a non-empty result.
            EXPECT_EQ(!result.isEmpty(), outcome.kept);
            if (outcome.box == KPrompt::Dialog) {
                EXPECT_TRUE(prompts.asked.empty());
            } else {
                ASSERT_EQ(prompts.asked.size(), 1u);
                const KPrompt::Request& box = prompts.asked[0];
                EXPECT_EQ(box.kind, outcome.box);
                EXPECT_EQ(box.title, KCtrlFile::getMsgTitle(edit.act));
                if (outcome.box == KPrompt::Warning) {
                    EXPECT_EQ(box.text, KCtrlFile::getWarningMsg(edit.act));
                    // A warning offers Ignore or Abort with Abort as default; an error offers only
                    // Ok.
                    EXPECT_EQ(box.buttons, QMessageBox::Ignore | QMessageBox::Abort);
                    EXPECT_EQ(box.defaultButton, QMessageBox::Abort);
                } else {
                    EXPECT_EQ(box.text, KCtrlFile::getErrorMsg(edit.act));
                    EXPECT_EQ(box.buttons, QMessageBox::Ok);
                }
            }
            if (outcome.kept) {
                QStringList sent;
                for (const QString& line : edit.sent)
                    sent << QString(line).replace("%1", result);
                EXPECT_EQ(log.take(), sent);
                EXPECT_NE(description(*doc), before);
            } else {
                // An edit not kept brings back the checkpoint: a whole reload, the same
                // description and no checkpoint left over.
                EXPECT_EQ(log.take(), QStringList({"destroyKFile()", "reloaded()"}));
                EXPECT_EQ(description(*doc), before);
                EXPECT_FALSE(doc->hasCheckpoint());
            }
        }
    }
}

TEST(CheckedTexts, FrenchSourcesOfEachEdit)
{
    using C = KCtrlFile;
    const struct {
        C::EActCnst act;
        // Expected texts for each act; acts without texts answer empty strings for all three, as
        // ActCreateEquiv and value 11 do.
        QString title, warning, error;
    } cases[] = {
        {C::ActCreateGroup, "Création d'un groupe",
         "La création de ce groupe implique que certaines pistes ne pourront être écoutées à la "
         "lecture du fichier Tovra.",
         "Impossible de créer le groupe : des contraintes déjà existantes sont contradictoires avec "
         "ce nouveau groupe !"},
        {C::ActCreateImply, "Création d'une implication",
         "La création de cette contrainte implique que certaines pistes ne pourront être écoutées à "
         "la lecture du fichier Tovra.",
         "Impossible de créer la contrainte : des contraintes déjà existantes sont contradictoires "
         "avec cette nouvelle contrainte !"},
        {C::ActCreateEquiv, "", "", ""},
        {C::ActRemoveEltFromGroup, "Suppresion d'un élément",
         "Malgré la suppression de cet element, certaines pistes ne pourront être écoutées à la "
         "lecture du fichier Tovra.",
         "Impossible de supprimer cette élément : des contraintes sont contradictoires"},
        {C::ActLoadProject, "Chargement d'un fichier Projet Tovra",
         "L'organisation des contraintes du fichier projet implique que certaines pistes ne "
         "pourront être écoutées à la lecture du fichier Tovra.",
         "Impossible de charger ce fichier projet : des contraintes sont contradictoires"},
        {C::ActCreateNotMute, "Création d'un élément toujours allumé",
         "La création de cette contrainte imlique que\ncertaines pistes ne pourront jamais être "
         "écoutées",
         "Impossible de créer cette contrainte :\nAucune piste ne peut être allumée en respectant "
         "les contraintes."},
        {C::EActCnst(11), "", "", ""},
    };
    for (const auto& c : cases) {
        // The act prints as its number on failure.
        EXPECT_EQ(C::getMsgTitle(c.act), c.title) << c.act;
        EXPECT_EQ(C::getWarningMsg(c.act), c.warning) << c.act;
        EXPECT_EQ(C::getErrorMsg(c.act), c.error) << c.act;
    }
}

// An edit that fails part-way leaves nothing of itself: the checkpoint comes back without a box.
TEST_F(Checked, AFailedEditLeavesNothingHalfDone)
{
    const struct {
        const char* what;
        std::function<bool(Document&)> run;
    } cases[] = {
        {"group with an unknown member", [](Document& d) { return d.createGroup("N", {"a", "nosuch"}, 0, -1); }},
        {"exclusion with an unknown member", [](Document& d) { return !d.createExclu({"c", "nosuch"}, "").isEmpty(); }},
        {"add of an unknown element", [](Document& d) { return d.addEltInGroup("G", "nosuch"); }},
        {"add making a cycle", [](Document& d) { return d.addEltInGroup("G", "G"); }},
        {"remove of an unknown element", [](Document& d) { return d.removeElement("nosuch"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The rules are sound, so any failure comes from the edit itself.
        auto doc = project(Rules::Sound);
        SignalLog log(*doc);
        const QString before = description(*doc);
        Prompts prompts;
        EXPECT_FALSE(c.run(*doc));
        EXPECT_TRUE(prompts.asked.empty());
        EXPECT_EQ(description(*doc), before);
        // The partial work is undone by a whole reload, with no box asked.
        EXPECT_EQ(log.take(), QStringList({"destroyKFile()", "reloaded()"}));
    }
}

// Adding to a group that lets no member play first opens it to one; both steps may be asked
// about, and whichever is refused, the project comes back as the user left it.
TEST_F(Checked, AddingToAClosedGroupIsOneEdit)
{
    const struct {
        const char* what;
        // The first button answers the opening, the second the adding.
        QList<QMessageBox::StandardButton> answers;
        int boxes;
        bool added;
        QStringList sent;
    } cases[] = {
        {"opening aborted", {QMessageBox::Abort}, 1, false, {"destroyKFile()", "reloaded()"}},
        // The opening is told only with the edit it belongs to: refused, the project reloads.
        {"adding aborted", {QMessageBox::Ignore, QMessageBox::Abort}, 2, false,
         {"destroyKFile()", "reloaded()"}},
        {"both kept", {QMessageBox::Ignore, QMessageBox::Ignore}, 2, true,
         {"modifiedElement(Z)", "modifiedElement(a)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto doc = project(Rules::SomeSilent);
        // Z, made with the unchecked base call, has no members and lets none play.
        ASSERT_TRUE(doc->KObjFile::createGroup("Z", {}, 0, 0));
        SignalLog log(*doc);
        const QString before = description(*doc);
        Prompts prompts(c.answers);
        EXPECT_EQ(doc->addEltInGroup("Z", "a"), c.added);
        EXPECT_EQ(int(prompts.asked.size()), c.boxes);
        EXPECT_EQ(log.take(), c.sent);
        // After a reload the document still holds a project.
        ASSERT_NE(doc->getKFile(), nullptr);
        if (c.added) {
            // Opening lifted Z's maximum to 1 so that a can play.
            EXPECT_EQ(doc->getGroupMaxPlay("Z"), 1);
            EXPECT_TRUE(doc->getSubElt("Z").contains("a"));
        } else {
            EXPECT_EQ(description(*doc), before);
        }
    }
}

// The rule check is a question: an accepted edit keeps what plays.
TEST_F(Checked, AnAcceptedEditKeepsWhatPlays)
{
    auto doc = project(Rules::Sound);
    doc->setEltStatus("a", true, true);
    doc->setEltStatus("c", true, true);
    const QStringList playing = doc->getPlayedTracks();
    ASSERT_FALSE(playing.isEmpty());
    Prompts prompts;
    // An exclusion of c and d is accepted without a box, and the tracks playing stay the same.
    EXPECT_FALSE(doc->createExclu({"c", "d"}, "").isEmpty());
    EXPECT_EQ(doc->getPlayedTracks(), playing);
}

// Rules that really contradict the edit, without any track kept silent beforehand.
TEST_F(Checked, TheEditItselfDecides)
{
    const struct {
        const char* what;
        std::function<bool(Document&)> run;
        KPrompt::Kind box;
        QString title, text;
    } cases[] = {
        {"exclusion with an always-on track",
         [](Document& d) {
             // d is made always on with the unchecked call, so only the exclusion goes through the
             // check.
             return d.KObjFile::setEltNotMute("d", true) && !d.createExclu({"d", "c"}, "").isEmpty();
         },
         KPrompt::Warning, "Création d'une exclusion",
         "La création de cette contrainte implique que certaines pistes ne pourront être écoutées "
         "à la lecture du fichier Tovra."},
        {"group of two over an exclusion",
         [](Document& d) { return d.createGroup("N", {"a", "b"}, 2, 2); }, KPrompt::Critical,
         "Création d'un groupe",
         "Impossible de créer le groupe : des contraintes déjà existantes sont contradictoires avec "
         "ce nouveau groupe !"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto doc = project(Rules::Sound);
        Prompts prompts({QMessageBox::Abort});
        // Both edits fail: the warning is answered with Abort, and the group with bounds 2 and 2
        // over a and b, which the fixture's exclusion covers, gets an error box offering only Ok.
        EXPECT_FALSE(c.run(*doc));
        ASSERT_EQ(prompts.asked.size(), 1u);
        EXPECT_EQ(prompts.asked[0].kind, c.box);
        EXPECT_EQ(prompts.asked[0].title, c.title);
        EXPECT_EQ(prompts.asked[0].text, c.text);
    }
}

// A project saved as the editor saves it keeps, byte for byte, the description it was loaded
// from: the numbers, names and order the engine writes never change under a faster writer.
TEST(SavedText, AProjectSavesTheBytesItWasLoadedFrom)
{
    // Read in binary, so the bytes compared are the file's own, with no line-end conversion.
    std::ifstream in(TOVRA_TEST_DATA_DIR "/../engine/data/stopped-project-256.xml",
                     std::ios::binary);
    ASSERT_TRUE(in.good());
    // istreambuf_iterator copies the whole file, whitespace included.
    const std::string fixture((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    KXml description(QString::fromStdString(fixture));
    KCtrlFile document;
    ASSERT_TRUE(document.loadFromXmlObj(&description));

    fixtures::TempDir dir;
    const QString path = QString::fromStdString(dir.file("saved.tvprj"));
    // SONARIC_PROJECT becomes the root tag that wraps the saved description.
    ASSERT_TRUE(document.saveProjectFile("SONARIC_PROJECT", path));

    // The description text is read back out of the saved file, and its buffer goes back through
    // EngineText::release.
    char* saved = extractXmlDescFromOgg(QFile::encodeName(path).constData());
    ASSERT_NE(saved, nullptr);
    // The text is copied before its buffer is released.
    const std::string text(saved);
    EngineText::release(saved);
    // The saved text must equal the fixture byte for byte, inside the root tag.
    EXPECT_EQ(text, "<SONARIC_PROJECT>" + fixture + "</SONARIC_PROJECT>");
}
