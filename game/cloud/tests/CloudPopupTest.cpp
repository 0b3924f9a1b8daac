/*
 * Drives the cloud popups with a hand-made snapshot that carries a conflict between a local and a
 * remote save, and checks what the player sees and what the parent popup is told. CloudPopupTest
 * builds the snapshot, openConflict() hands it to a frameless CountingPopup, and the tests then
 * press buttons, deliver adapter answers by hand and let frames run. The order matters in each
 * test: a popup leaves the layer during the frames after its close, so the layer is checked after
 * advance(). CloudRankTest adds the shared language table, which its helpers switch and leave
 * switched.
 */
#include "game/cloud/CloudSyncResolveConflictPopup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/platform/KTFileUtils.h"
#include "engine/text/KTLabelTTF.h"

#include "framework/core/Framework.h"
#include "framework/core/KTData.h"
#include "framework/core/Language.h"
#include "framework/core/LanguageParserOSXStrings.h"
#include "framework/core/Locale.h"
#include "framework/services/cloudstorage/CloudStorageConflictData.h"
#include "framework/services/cloudstorage/CloudStorageSnapshot.h"
#include "game/cloud/AshvaleCloudManager.h"
#include "game/cloud/tests/CloudPopupTestSupport.h"
#include "game/cloud/CloudsyncInformationBox.h"
#include "game/scenes/NotificationManager.h"
#include "game/ui/MenuButtonSpriteWithLabel.h"
#include "game/ui/NumberLabel.h"
#include "game/ui/Popup.h"

namespace ashvale {
namespace {

// A cloud popup with no frame of its own, counting what reaches it.
class CountingPopup : public CloudSyncPopup
{
public:
    // Without a frame the popup adds nothing to popupsShown(), so a conflict test counts the
    // conflict's own frame alone. With one, the cancel button is wired to onFrameCancelled() on
    // this popup.
    static CountingPopup* create(bool withFrame = false)
    {
        auto* popup = new CountingPopup();
        popup->init();
        popup->autorelease();
        if (withFrame) {
            popup->frame = Popup::createWithNode(kite::KTLabelTTF::create("cloud", "", 12.0f));
            popup->frame->addCancelButton(popup, static_cast<kite::SEL_CallFunc>(&CloudSyncPopup::onFrameCancelled));
            popup->frame->show(true);
        }
        return popup;
    }
    void onStateChanged(CloudDataAdapter*, CloudDataState) override { ++states; }
    void onDataReceiveFailed(CloudDataAdapter*) override { ++receiveFailures; }
    // The base runs first so that its own handling still happens; a test can then see both the
    // count and the cleared conflict flag.
    void onConflictResolved() override
    {
        CloudSyncPopup::onConflictResolved();
        ++resolved;
    }

    int states = 0;
    int receiveFailures = 0;
    int resolved = 0;
};

// No terminating zero is written, so the length has to travel beside the pointer: "mine" goes with
// 4 and "theirs" with 6.
char* copyOf(const std::string& text)
{
    char* bytes = new char[text.size()];
    std::memcpy(bytes, text.data(), text.size());
    return bytes;
}

// Builds the header text a save carries. Fields not named here keep what createEmpty() gives them,
// and the text can be read back with SnapshotMetaData::fromDescription(), as shownRank() does.
std::string description(const std::string& player, const std::string& device, int64_t timestamp, int64_t gold,
                        const std::string& rank = "Major")
{
    SnapshotMetaData meta = SnapshotMetaData::createEmpty();
    meta.playerName = player;
    meta.rankText = rank;
    meta.gold = gold;
    meta.deviceName = device;
    meta.timestamp = timestamp;
    return meta.toDescriptionText();
}

// Every text of the labels below `node`.
void collectTexts(kite::KTNode* node, std::vector<std::string>& texts)
{
    // Walks depth first, a label's own text before those of its children. A null node fails the
    // cast and has no children, so it adds nothing.
    if (auto* label = dynamic_cast<kite::KTLabelTTF*>(node)) {
        texts.push_back(label->getString());
    }
    kite::KTArray* children = node != nullptr ? node->getChildren() : nullptr;
    for (unsigned i = 0; children != nullptr && i < children->count(); ++i) {
        collectTexts(static_cast<kite::KTNode*>(children->objectAtIndex(i)), texts);
    }
}

std::vector<std::string> textsOf(kite::KTNode* node)
{
    std::vector<std::string> texts;
    collectTexts(node, texts);
    return texts;
}

// The whole label has to match: a sentence that is just part of a longer label does not count as
// shown.
bool shows(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// The cloud popups over a running scene, cloud saving off so that every request the adapter is
// asked for fails at once.
class CloudPopupTest : public test::CloudPopupSceneTest
{
protected:
    void SetUp() override
    {
        CloudPopupSceneTest::SetUp();
        // Made with new and never autoreleased, so the fixture holds this reference through the
        // whole test and gives it up in TearDown().
        snapshot = new qvutil::CloudStorageSnapshot(AshvaleCloudManager::MODULE_ID,
                                                    AshvaleCloudManager::FILENAME_SAVEGAME_BUNDLE, "", 0, 0);
        qvutil::CloudStorageConflictData* conflict = qvutil::CloudStorageConflictData::create("c1");
        // The cloud side is stamped 2000 against 1000 here, so by default the conflict reports the
        // cloud as the newer one. Gold and device differ as well, so a box showing the wrong side
        // would be noticed.
        const std::string mine = description("Anna", "Pad", 1000, 1200);
        const std::string theirs = description("Anna", "Desk", 2000, 2500);
        conflict->setLocalData(mine, 600, 1000, 4, copyOf("mine"));
        conflict->setRemoteData(theirs, 3725, 2000, 6, copyOf("theirs"));
        snapshot->setConflictData(conflict);
    }

    void TearDown() override
    {
        snapshot->release();
        CloudPopupSceneTest::TearDown();
    }

    // The parent hears the conflict; answers the conflict popup it opened.
    CloudSyncResolveConflictPopup* openConflict()
    {
        // A fresh parent each time starts its counters at zero, which lets a test open several
        // conflicts in a loop and expect one resolution in each round.
        parent = CountingPopup::create();
        parent->onConflictOccured(parent->getAdapter(), snapshot);
        return conflictPopup();
    }

    // Time passing in large frames: only the timers need it.
    void passTime(float seconds)
    {
        // Runs whole frames of half a second: 11.0 gives 22 frames and 10.5 gives 21. A remainder
        // is rounded up, so 0.3 still runs one frame, while a rest below 0.0001 from float
        // arithmetic adds none.
        for (; seconds > 1e-4f; seconds -= 0.5f) {
            frame(0.5);
        }
    }

    static CloudSyncResolveConflictPopup* conflictPopup()
    {
        // Takes the last match among the layer's children. A closed popup is still found until the
        // frames that remove it have run, so a null answer means it has really left the layer.
        const auto found = layerChildren<CloudSyncResolveConflictPopup>();
        return found.empty() ? nullptr : found.back();
    }

    qvutil::CloudStorageSnapshot* snapshot = nullptr;
    CountingPopup* parent = nullptr;
};

TEST(CloudDescriptionTest, NineLinesEachEndingInALineFeed)
{
    // All nine values differ, so two lines written in the wrong order would change the text and
    // fail the comparison.
    SnapshotMetaData meta = SnapshotMetaData::createEmpty();
    meta.playerName = "Anna";
    meta.rankText = "Major";
    meta.gold = 2500;
    meta.cloudVersionId = 3;
    meta.installationId = "X";
    meta.progress = 7;
    meta.timestamp = 1000;
    meta.deviceName = "Pad";
    meta.appVersion = "1.2.3";
    CloudSyncPopup popup;
    EXPECT_EQ("Anna\nMajor\n2500\n3\nX\n7\n1000\nPad\n1.2.3\n", popup.generateDescriptionText(meta));
}

TEST(CloudInformationTextTest, PlayTimeAsHoursAndMinutes)
{
    const struct {
        int32_t seconds;
        // Seconds are cut off, not rounded: 59 stays at 00:00, and 3725 is 1 hour, 2 minutes and 5
        // seconds, shown as 01:02. Hours do not wrap at a day, and two digits are a minimum:
        // 360000 is 100:00.
        const char* text;
    } cases[] = {{0, "00:00"}, {59, "00:00"}, {600, "00:10"}, {3725, "01:02"}, {39960, "11:06"}, {360000, "100:00"}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.text, CloudsyncInformationBox::formatPlaytime(c.seconds)) << c.seconds;
    }
}

TEST(CloudInformationTextTest, DateInTheLocalTimeInTheFormOfTheLanguage)
{
    const char* zone = std::getenv("TZ");
    // Copied into a string because the setenv() below may invalidate the pointer getenv()
    // returned; afterwards the pointer is merely compared with null.
    const std::string saved = zone != nullptr ? zone : "";
    setenv("TZ", "UTC", 1);
    // The C library takes up a changed TZ reliably after tzset(), so it is called both after
    // setting the zone and after putting it back.
    tzset();
    // English keeps the C locale's form (the only one sure to be installed); German and Russian
    // write day.month.year.
    const struct {
        const char* language;
        const char* epoch;
        // One billion seconds after the epoch is 9 September 2001, 01:46:40 UTC; the 40 seconds
        // are dropped. Day and month are both 9 here, so the epoch row is no help in telling their
        // order either; the separators and the year's length tell the forms apart.
        const char* billion;
    } cases[] = {
        {"en", "01/01/70 00:00", "09/09/01 01:46"},
        {"de", "01.01.1970 00:00", "09.09.2001 01:46"},
        {"ru", "01.01.1970 00:00", "09.09.2001 01:46"},
    };
    for (const auto& entry : cases) {
        qvutil::Framework::setPreferredLanguage(entry.language);
        EXPECT_EQ(entry.epoch, CloudsyncInformationBox::formatDate(0)) << entry.language;
        EXPECT_EQ(entry.billion, CloudsyncInformationBox::formatDate(1000000000)) << entry.language;
    }
    qvutil::Framework::setPreferredLanguage("");
    // A variable that was unset has to be unset again: an empty TZ means UTC to the C library,
    // whereas an unset one means the system's zone.
    if (zone != nullptr) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

TEST_F(CloudPopupTest, TwoQuickContentSwapsLeaveAtMostTwoContentNodes)
{
    CloudsyncInformationBox* box = CloudsyncInformationBox::create(
        MenuButtonSpriteWithLabel::createWithFrameAndLabel(
            "ButtonLongEdge", "ButtonLongBody", "ButtonLongEdgeSelect", "ButtonLongBodySelect", "ButtonLongEdgePressed",
            "ButtonLongBodyPressed", kite::KTLabelTTF::create("1", "", 12.0f), nullptr, nullptr,
            kite::KTSize(158.0f, 0.0f)),
        "Local");
    ASSERT_NE(nullptr, box);
    scene->addChild(box);
    // Counted before any content is shown, so what comes on top of this number is content nodes.
    const unsigned fixedChildren = box->getChildrenCount();
    box->showSyncing();
    box->showEmpty();
    box->showInformation(SnapshotMetaData::createEmpty());
    // Three contents were shown without a frame between them, yet two nodes remain: the newest and
    // the one on its way out. An earlier outgoing node has to go at once when the next swap
    // begins, or quick swaps would pile up.
    EXPECT_EQ(fixedChildren + 2, box->getChildrenCount());
    EXPECT_EQ(INFO_BOX_STATE_INFORMATION, box->getState());
    // A tenth of a second is enough for the outgoing node to be removed, leaving the information
    // content alone.
    advance(0.1f);
    EXPECT_EQ(fixedChildren + 1, box->getChildrenCount());
    EXPECT_EQ(nullptr, box->getOutgoing());

    box->disableButton();
    EXPECT_FALSE(box->getButton()->getIsEnabled());
    box->enableButton();
    EXPECT_TRUE(box->getButton()->getIsEnabled());
}

TEST_F(CloudPopupTest, AParentAndItsConflictPopupShareOneAdapterAndOneConflict)
{
    CloudSyncResolveConflictPopup* conflict = openConflict();
    ASSERT_NE(nullptr, conflict);
    EXPECT_EQ(parent->getAdapter(), conflict->getAdapter());
    EXPECT_TRUE(parent->getConflictShown());
    EXPECT_TRUE(conflict->getConflictShown());
    // Opening the conflict brings the parent exactly one state change, although two popups now
    // listen to the same adapter.
    EXPECT_EQ(1, parent->states);
    EXPECT_EQ(INFO_BOX_STATE_INFORMATION, conflict->getLocalBox()->getState());
    EXPECT_EQ(INFO_BOX_STATE_INFORMATION, conflict->getCloudBox()->getState());
    EXPECT_TRUE(conflict->getLocalButton()->getIsEnabled());
    EXPECT_TRUE(conflict->getCloudButton()->getIsEnabled());

    // The same conflict is reported again to both popups. Each already has its conflict flag set,
    // so no second frame may open.
    parent->onConflictOccured(parent->getAdapter(), snapshot);
    conflict->onConflictOccured(conflict->getAdapter(), snapshot);
    EXPECT_EQ(1, popupsShown());

    // While the conflict is open the back key does not close the parent.
    parent->onBackClicked();
    EXPECT_FALSE(parent->isClosed());
}

TEST_F(CloudPopupTest, AnUnknownCloudSideLeavesNothingToChoose)
{
    // Clearing the identifier is what makes the cloud side unknown. The local button is disabled
    // too, because without a known other side there is nothing to decide between.
    snapshot->setSnapshotIdentifier("");
    CloudSyncResolveConflictPopup* conflict = openConflict();
    ASSERT_NE(nullptr, conflict);
    EXPECT_EQ(INFO_BOX_STATE_NONE, conflict->getCloudBox()->getState());
    EXPECT_FALSE(conflict->getLocalButton()->getIsEnabled());
    EXPECT_FALSE(conflict->getCloudButton()->getIsEnabled());
}

// Each side is named, with its time, gold and rank, and the newer one is said to be newer.
TEST_F(CloudPopupTest, TheTwoSidesAreNamedAndTheNewerOneIsSaid)
{
    CloudSyncResolveConflictPopup* conflict = openConflict();
    ASSERT_NE(nullptr, conflict);
    // No string table is loaded here, so getString() answers with the key itself and the labels
    // are compared by their keys.
    const std::vector<std::string> local = textsOf(conflict->getLocalBox());
    const std::vector<std::string> cloud = textsOf(conflict->getCloudBox());
    EXPECT_TRUE(shows(local, qvutil::Language::getString("T_CLOUD_LOCAL")));
    EXPECT_TRUE(shows(local, qvutil::Language::getString("T_CLOUD_CONFLICT_KEEP_LOCAL")));
    EXPECT_TRUE(shows(local, CloudsyncInformationBox::formatDate(1000)));
    EXPECT_TRUE(shows(local, NumberLabel::groupedText(1200)));
    EXPECT_TRUE(shows(local, "Pad"));
    EXPECT_TRUE(shows(cloud, qvutil::Language::getString("T_CLOUD_CLOUD")));
    EXPECT_TRUE(shows(cloud, qvutil::Language::getString("T_CLOUD_CONFLICT_KEEP_CLOUD")));
    EXPECT_TRUE(shows(cloud, CloudsyncInformationBox::formatDate(2000)));
    EXPECT_TRUE(shows(cloud, NumberLabel::groupedText(2500)));
    EXPECT_TRUE(shows(cloud, "Major"));
    // The header is a single label made of up to three sentences joined by spaces, so the expected
    // text has to repeat those spaces exactly.
    const std::string differ = qvutil::Language::getString("T_CLOUD_CONFLICT_IN_CLOUD") + " ";
    const std::string choose = qvutil::Language::getString("T_CLOUD_CONFLICT_CHOOSE");
    EXPECT_TRUE(shows(textsOf(conflict->getPopup()->getCurrentContentNode()),
                      differ + qvutil::Language::getString("T_CLOUD_CONFLICT_CLOUD_NEWER") + " " + choose));

    // headerText() takes the local side first. Passing the one stamped 5 as local must therefore
    // name the local save as newer, the opposite of the popup above.
    SnapshotMetaData older = SnapshotMetaData::createEmpty();
    SnapshotMetaData newer = SnapshotMetaData::createEmpty();
    newer.timestamp = 5;
    EXPECT_EQ(differ + qvutil::Language::getString("T_CLOUD_CONFLICT_LOCAL_NEWER") + " " + choose,
              CloudSyncResolveConflictPopup::headerText(newer, older));
    // With equal timestamps neither side is newer: the middle sentence drops out together with its
    // space, and the one already in `differ` joins the rest.
    EXPECT_EQ(differ + choose,
              CloudSyncResolveConflictPopup::headerText(older, older));
}

// Texts longer than a language's usual (a long device name, a long button text) stay inside their
// frame and their button.
TEST_F(CloudPopupTest, LongTextsStayInsideTheirBoxesAndButtons)
{
    CloudSyncResolveConflictPopup* conflict = openConflict();
    ASSERT_NE(nullptr, conflict);
    CloudsyncInformationBox* box = conflict->getLocalBox();
    SnapshotMetaData meta = SnapshotMetaData::createEmpty();
    // W is among the widest letters, so 60 of them together with a gold value of 13 digits press
    // on the width from two rows at once.
    meta.deviceName = std::string(60, 'W');
    meta.gold = 1234567890123;
    box->showInformation(meta);
    // The content has to leave 16 units of the box's width free for the frame around it.
    const float frameWidth = box->getContentSize().width - 16.0f;
    EXPECT_LE(box->getContent()->getContentSize().width, frameWidth);

    MenuButtonSpriteWithLabel* button = conflict->createSavegameButton(std::string(40, 'W'), nullptr);
    kite::KTLabelTTF* label = button->getLabel();
    // The label's content size does not include its own scale, so the drawn width is the product.
    // This lets the button shrink a long text rather than cut it, as long as 20 units of the
    // button stay free.
    EXPECT_LE(label->getContentSize().width * label->getScale(), CloudSyncPopup::kSavegameButtonWidth - 20.0f);
}

// The answer stays in the frame until the player closes it; only then is the parent told, once.
TEST_F(CloudPopupTest, ChoosingDisablesBothButtonsAndTheAnswerStaysUntilAccepted)
{
    CloudSyncResolveConflictPopup* conflict = openConflict();
    ASSERT_NE(nullptr, conflict);
    // Gives the frame time to open before the player's click.
    advance(0.5f);
    conflict->getLocalButton()->onClicked();
    EXPECT_FALSE(conflict->getLocalButton()->getIsEnabled());
    EXPECT_FALSE(conflict->getCloudButton()->getIsEnabled());
    EXPECT_EQ(INFO_BOX_STATE_SYNCING, conflict->getCloudBox()->getState());
    // Calls the handler directly, past the disabled button: the first choice must hold even if a
    // second click still gets through.
    conflict->onRemoteClicked(nullptr);
    EXPECT_EQ(CloudSyncResolveConflictPopup::Choice::LOCAL, conflict->getChoice());

    // Kept in a local because the conflict popup is gone by the time it is used again; the adapter
    // lives on through the parent, which shares it.
    CloudDataAdapter* adapter = conflict->getAdapter();
    // Success and then a failure for the same choice: the first answer counts, and the later
    // failure must not turn a stored save into a failed one.
    conflict->onDataSent(adapter);
    conflict->onDataReceiveFailed(adapter);
    EXPECT_EQ("T_CLOUD_CONFLICT_STORED", conflict->getResultKey());
    EXPECT_EQ(0, parent->resolved);
    // Longer than the 10.5 seconds after which an unanswered choice reports a network error, so
    // this shows that an answered one no longer times out.
    passTime(11.0f);
    EXPECT_EQ("T_CLOUD_CONFLICT_STORED", conflict->getResultKey());
    EXPECT_TRUE(shows(textsOf(conflict->getPopup()->getCurrentContentNode()),
                      qvutil::Language::getString("T_CLOUD_CONFLICT_STORED")));
    // One button is left on the right side, the one that accepts the message.
    ASSERT_EQ(1u, conflict->getPopup()->getRightButtons().size());

    // The back key acts like the accept button.
    conflict->getPopup()->handleBackKey(nullptr);
    EXPECT_EQ(1, parent->resolved);
    EXPECT_FALSE(parent->getConflictShown());
    advance(1.0f);
    EXPECT_EQ(nullptr, conflictPopup());
    EXPECT_EQ(0, popupsShown());

    // The closed popup has left the adapter: a failure reaches only the parent.
    adapter->requestData();
    EXPECT_EQ(1, parent->receiveFailures);
    EXPECT_EQ(0, popupsShown());
}

// No answer in time says so; an answer that comes later still replaces the message, so that a
// choice that was stored is never shown as failed.
TEST_F(CloudPopupTest, ATimeoutSaysSoUntilALateAnswerReplacesIt)
{
    // The first round delivers a late answer after the timeout, the second closes the popup with
    // the timeout message still standing.
    for (bool answered : {true, false}) {
        SCOPED_TRACE(answered);
        CloudSyncResolveConflictPopup* conflict = openConflict();
        ASSERT_NE(nullptr, conflict);
        advance(0.5f);
        conflict->getLocalButton()->onClicked();
        // No answer is delivered during these 21 frames, so the message can come from the popup's
        // own timer alone. The frame must stay open to show it.
        passTime(10.5f);
        EXPECT_EQ("T_CLOUD_NETWORK_ERROR", conflict->getResultKey());
        EXPECT_EQ(1, popupsShown());
        if (answered) {
            conflict->onDataReceived(conflict->getAdapter(), snapshot);
            EXPECT_EQ("T_CLOUD_CONFLICT_STORED", conflict->getResultKey());
        }
        conflict->getPopup()->onCancelClicked(nullptr);
        EXPECT_EQ(1, parent->resolved);
        // A given-up choice answers nothing more.
        conflict->onDataReceived(conflict->getAdapter(), snapshot);
        advance(1.0f);
        EXPECT_EQ(nullptr, conflictPopup());
        EXPECT_EQ(0, popupsShown());
        // Closes the parent as well, so that the next round begins with an empty layer.
        parent->onCancelClicked(nullptr);
        advance(1.0f);
    }
}

TEST_F(CloudPopupTest, AFailureSaysWhatWasKeptAndClosesOnceAccepted)
{
    CloudSyncResolveConflictPopup* conflict = openConflict();
    ASSERT_NE(nullptr, conflict);
    advance(0.5f);
    conflict->getLocalButton()->onClicked();
    // One failed choice can be reported as a failed send and as a failed receive; both together
    // give one message in one frame.
    conflict->onDataSendFailed(conflict->getAdapter());
    conflict->onDataReceiveFailed(conflict->getAdapter());
    EXPECT_EQ("T_CLOUD_CONFLICT_NOT_STORED", conflict->getResultKey());
    EXPECT_EQ(1, popupsShown());
    conflict->getPopup()->onCancelClicked(nullptr);
    // A second cancel during closing must not tell the parent twice.
    conflict->getPopup()->onCancelClicked(nullptr);
    EXPECT_EQ(1, parent->resolved);
    advance(1.0f);
    EXPECT_EQ(nullptr, conflictPopup());
    EXPECT_EQ(0, popupsShown());

    // With the conflict settled the parent can be closed again, which it refuses while the
    // conflict is open.
    parent->onCancelClicked(nullptr);
    EXPECT_TRUE(parent->isClosed());
}

// The cloud's save must be put in place on this device before the cloud hears of the choice: a
// bundle that cannot be unpacked leaves the profile and the conflict as they were.
TEST_F(CloudPopupTest, KeepingACloudSaveThatCannotBeUnpackedChangesNothing)
{
    // 31 matches neither the local 1200 nor the cloud's 2500, so a profile touched by either save
    // would show.
    PlayerProfile::sharedInstance()->setGold(31);
    CloudSyncResolveConflictPopup* conflict = openConflict();
    ASSERT_NE(nullptr, conflict);
    advance(0.5f);
    conflict->getCloudButton()->onClicked();
    // Checked without running a frame: the bytes "theirs" are no bundle, and unpacking fails
    // within the click itself.
    EXPECT_EQ("T_CLOUD_ERROR_DAMAGED", conflict->getResultKey());
    EXPECT_EQ(31, PlayerProfile::sharedInstance()->getGold());
    // No request was started, so the cloud has not been told of a choice that this device could
    // not carry out.
    EXPECT_EQ(CloudDataAdapter::REQUEST_NONE, conflict->getAdapter()->getCurrentRequest());
    conflict->getPopup()->onCancelClicked(nullptr);
    // The parent is still told once the message is accepted, since otherwise it would go on
    // treating the conflict as open.
    EXPECT_EQ(1, parent->resolved);
}

TEST_F(CloudPopupTest, ACancelClosesTheFrameOnceWhicheverWayItCame)
{
    // The back key and the frame's own button take different paths into the popup, and both must
    // end with the frame and the popup gone from the layer.
    for (bool byFrameButton : {false, true}) {
        SCOPED_TRACE(byFrameButton);
        CountingPopup* popup = CountingPopup::create(true);
        advance(0.5f);
        ASSERT_EQ(1, popupsShown());
        if (byFrameButton) {
            popup->getFrame()->onCancelClicked(nullptr);
        } else {
            popup->onBackClicked();
        }
        EXPECT_TRUE(popup->isClosed());
        advance(1.0f);
        EXPECT_EQ(0, popupsShown());
        EXPECT_TRUE(layerChildren<CloudSyncPopup>().empty());
    }
}

namespace fs = std::filesystem;

// The string tables shipped in the bundle beside the test.
fs::path bundleTables()
{
    // Follows the link to the running binary, so the tables are found whatever the working
    // directory is. /proc makes this specific to Linux.
    return fs::read_symlink("/proc/self/exe").parent_path() / "resources" / "l10n";
}

// The shared table of `language` read from `folder`; no folder leaves it empty, as the other tests
// have it.
void useLanguage(const std::string& language, const fs::path& folder = bundleTables())
{
    // The parser lives no longer than this call, so the table has to be read inside setup().
    qvutil::LanguageParserOSXStrings parser;
    qvutil::Language::setup(&parser, language.empty() ? std::string() : folder.string(),
                            qvutil::Locale(language.empty() ? "en" : language, ""));
}

// Two copies in different languages on one cloud folder: each header keeps the words of the copy
// that wrote it.
class CloudRankTest : public CloudPopupTest
{
protected:
    // The language table is shared by the whole process; left in place, its words would replace
    // the keys that other tests compare with.
    void TearDown() override
    {
        useLanguage("");
        CloudPopupTest::TearDown();
    }

    // The rank text a copy in `language` writes into its header.
    static std::string rankIn(const std::string& language, int rank)
    {
        // The switch stays in force after the return. Where two languages are asked in turn, the
        // last call decides in which language everything afterwards is read.
        useLanguage(language);
        return qvutil::Language::getString("T_RANK_" + std::to_string(rank));
    }

    static std::string shownRank(const std::string& rank)
    {
        // Sends the rank through a full header text and back, then asks for its displayed form in
        // whichever language is loaded at that moment.
        return SnapshotMetaData::fromDescription("slot", 0, 0, description("Anna", "Desk", 0, 0, rank))
            .displayedRankText();
    }
};

TEST_F(CloudRankTest, TheConflictShowsTheCloudsGermanRankInThisCopysLanguage)
{
    const std::string german = rankIn("de", 0);
    for (const char* language : {"en", "ru"}) {
        SCOPED_TRACE(language);
        // Called after the German word was fetched, so the popup opened below runs in `language`.
        const std::string local = rankIn(language, 0);
        // If both languages used the same word, seeing it in the box would prove nothing.
        ASSERT_NE(german, local);
        snapshot->getConflictData()->setRemoteData(description("Anna", "Desk", 2000, 2500, german), 3725, 2000, 6,
                                                   copyOf("theirs"));
        CloudSyncResolveConflictPopup* conflict = openConflict();
        ASSERT_NE(nullptr, conflict);
        const std::vector<std::string> cloud = textsOf(conflict->getCloudBox());
        EXPECT_TRUE(shows(cloud, local));
        EXPECT_FALSE(shows(cloud, german));
        // Cancels without choosing, which closes the conflict and frees the parent to close after
        // it.
        conflict->getPopup()->onCancelClicked(nullptr);
        advance(1.0f);
        parent->onCancelClicked(nullptr);
        advance(1.0f);
        EXPECT_EQ(0, popupsShown());
    }
}

// Every rank of every shipped language reads as every other; words no language gives a rank stay
// as they came.
TEST_F(CloudRankTest, EveryShippedRankReadsLocallyAndOtherWordsStayAsTheyCame)
{
    std::vector<std::string> languages;
    for (const fs::directory_entry& file : fs::directory_iterator(bundleTables())) {
        if (file.path().extension() == ".strings") {
            languages.push_back(file.path().stem().string());
        }
    }
    // Guards against an empty or wrong folder, with which the loops below would pass without
    // checking anything.
    ASSERT_GE(languages.size(), 3u);
    int ranks = 0;
    useLanguage("en");
    // A key without a text comes back as itself, and that marks the end of the ranks. The English
    // count is then used for every language.
    while (qvutil::Language::getString("T_RANK_" + std::to_string(ranks)) != "T_RANK_" + std::to_string(ranks)) {
        ++ranks;
    }
    ASSERT_GE(ranks, 2);
    for (const std::string& writer : languages) {
        for (const std::string& reader : languages) {
            for (int rank = 0; rank < ranks; ++rank) {
                SCOPED_TRACE(writer + " to " + reader + ", rank " + std::to_string(rank));
                // The writer is asked first and the reader second, so the reader's table is the
                // one loaded when shownRank() runs. Swapped, the writer's own words would be
                // compared with the reader's.
                const std::string written = rankIn(writer, rank);
                const std::string local = rankIn(reader, rank);
                EXPECT_EQ(local, shownRank(written));
            }
        }
    }
    // One trailing space is enough to make a known word unknown: ranks are matched exactly, and
    // neither a near match nor a bare key may be translated.
    const std::string padded = rankIn("de", 0) + " ";
    useLanguage("en");
    for (const std::string& text : {std::string("Feldmarschall"), padded, std::string("T_RANK_2"), std::string("")}) {
        EXPECT_EQ(text, shownRank(text));
    }
}

// A word that one language gives one rank and another language another rank: the copy's own
// language decides. The tables are read again from another bundle.
TEST_F(CloudRankTest, AWordOfTwoRanksReadsAsThisLanguagesRank)
{
    // mkdtemp() overwrites the six X in place, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/ashvale-cloudrank-XXXXXX";
    const fs::path root = mkdtemp(pattern);
    fs::create_directories(root / "l10n");
    // Each stream is a temporary, closed and flushed at the end of its statement, so the tables
    // are complete on disk before they are read. "Beta" is rank 1 in en but rank 0 in xx.
    std::ofstream(root / "l10n" / "en.strings") << "\"T_RANK_0\" = \"Alpha\";\n\"T_RANK_1\" = \"Beta\";\n";
    std::ofstream(root / "l10n" / "xx.strings") << "\"T_RANK_0\" = \"Beta\";\n\"T_RANK_1\" = \"Gamma\";\n";
    kite::KTFileUtils* files = kite::KTFileUtils::sharedFileUtils();
    // The search paths belong to a shared object, so the old ones are kept to be put back before
    // the folder is deleted.
    const std::vector<std::string> searchPaths = files->getSearchPaths();
    files->setSearchPaths({root.string() + "/"});

    useLanguage("xx", root / "l10n");
    // In xx, "Beta" is its own rank 0 and stays; read as the English rank 1 it would have become
    // "Gamma". "Alpha" is known to en alone, as rank 0, which xx calls "Beta".
    EXPECT_EQ("Beta", shownRank("Beta"));
    EXPECT_EQ("Beta", shownRank("Alpha"));
    useLanguage("en", root / "l10n");
    // In en, "Gamma" is the other table's rank 1, hence "Beta". "Beta" itself stays; taken as the
    // rank 0 of xx it would have become "Alpha".
    EXPECT_EQ("Beta", shownRank("Gamma"));
    EXPECT_EQ("Beta", shownRank("Beta"));

    files->setSearchPaths(searchPaths);
    fs::remove_all(root);
    // Back in the bundle its own tables count again.
    const std::string german = rankIn("de", 1);
    // English is fetched last and so stays loaded for the reading below.
    const std::string english = rankIn("en", 1);
    EXPECT_EQ(english, shownRank(german));
}

} // namespace
} // namespace ashvale
