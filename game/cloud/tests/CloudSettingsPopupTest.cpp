/*
 * Drives the cloud settings popup and the first-start cloud offer through the real manager,
 * adapter and file backend, using a cloud folder in the temporary data folder. Tests open a popup,
 * click or tap its buttons, run frames, then read box states, button states, page tags, the shared
 * profile and the files on disk. Two clocks matter: one helper advances the scene together with
 * the framework's queues, the other advances the scene alone so that cloud answers stay pending.
 * The profile, cloud manager, chosen folder and language are shared by the whole process, so tests
 * and loop rounds put them into a known state themselves. Closed popups free themselves, so a
 * popup pointer is good only until the frames after its close.
 */
#include "game/cloud/CloudSyncSettingsPopup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "engine/base/KTDirector.h"
#include "engine/base/KTKeypadDispatcher.h"
#include "engine/render/KTSprite.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/core/KTData.h"
#include "framework/core/Language.h"
#include "framework/core/LanguageParserOSXStrings.h"
#include "framework/core/Platform.h"
#include "framework/services/cloudstorage/platform/CloudStorageBackendCloudKit.h"
#include "framework/services/cloudstorage/tests/CloudStorageTestSupport.h"
#include "engine/text/KTTextFieldTTF.h"
#include "game/cloud/CloudSyncResolveConflictPopup.h"
#include "game/cloud/CloudsyncInformationBox.h"
#include "game/cloud/InitialCloudsyncPopup.h"
#include "game/cloud/SavegameBundle.h"
#include "game/cloud/tests/CloudPopupTestSupport.h"
#include "game/scenes/NotificationManager.h"
#include "game/ui/FolderPopup.h"
#include "game/ui/MenuButtonSprite.h"
#include "game/ui/MenuButtonSpriteWithLabel.h"

namespace ashvale {
namespace {

namespace fs = std::filesystem;
using Backend = qvplatform::CloudStorageBackendCloudKit;

// The result is 2 for equal versions, 1 when the save is newer, 4 when the save is older and 8
// when the two are not ranked. The first differing piece decides: 1.3.0 against 1.2.10 stops at 3
// over 2 and gives 1, whatever follows. Pieces count as numbers, so 1.2.10 is newer than 1.2.9,
// which a plain text comparison would reverse.
TEST(CloudVersionCheckTest, DottedVersionsComparePieceByPiece)
{
    // The rows giving 8 either differ in their count of pieces or have just two pieces on both
    // sides. A leading zero still makes a difference: 01.2.3 ranks as older than 1.2.3 instead of
    // equal. The eleven-digit piece is beyond 32 bits and must still rank above 1.
    const struct {
        const char* save;
        const char* app;
        int result;
    } cases[] = {
        {"1.2.3", "1.2.3", 2},       {"1.3.0", "1.2.9", 1},      {"1.2.9", "1.3.0", 4},     {"1.2.10", "1.2.9", 1},
        {"1.3.0", "1.2.10", 1},      {"1.12.10", "1.2.9", 1},    {"1.2.9", "1.12.10", 4},   {"1.2", "1.2.3", 8},
        {"1.2", "1.20", 8},          {"1.2.3.4", "1.2.3", 8},    {"1.2.3.4", "1.2.3.5", 4}, {"1.2.3.5", "1.2.3.4", 1},
        {"01.2.3", "1.2.3", 4},      {"99999999999.0.0", "1.0.0", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.result, CloudSyncSettingsPopup::checkVersion(c.save, c.app)) << c.save << " against " << c.app;
    }
}

// Reads in binary so that the bytes compare exactly, without newline translation. A file that
// cannot be opened gives an empty string, not an error.
std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Depth-first search for the first text that is not empty. A label answers for itself and its own
// children are not searched; if its text is empty, the caller moves on to the next sibling. A null
// node or a tree without text gives an empty string.
std::string labelText(kite::KTNode* node)
{
    if (auto* label = dynamic_cast<kite::KTLabelTTF*>(node)) {
        return label->getString();
    }
    // A node may have no child array at all, hence the null test here and again in the loop
    // condition.
    kite::KTArray* children = node != nullptr ? node->getChildren() : nullptr;
    for (unsigned i = 0; children != nullptr && i < children->count(); ++i) {
        const std::string text = labelText(static_cast<kite::KTNode*>(children->objectAtIndex(i)));
        if (!text.empty()) {
            return text;
        }
    }
    return "";
}

// The tables the game ships, of `language`; an empty one leaves the keys as the texts, as the
// other tests have them.
void useShippedTexts(const std::string& language)
{
    qvutil::LanguageParserOSXStrings parser;
    // The tables are looked up beside the running executable, through the Linux process link, so
    // the test does not depend on the directory it is started from.
    const fs::path tables = fs::read_symlink("/proc/self/exe").parent_path() / "resources" / "l10n";
    // This replaces the language for the whole process. A test that loads shipped texts therefore
    // ends with an empty language, which sets up English without a table folder and brings the
    // keys back for the tests after it.
    qvutil::Language::setup(&parser, language.empty() ? std::string() : tables.string(),
                            qvutil::Locale(language.empty() ? "en" : language, ""));
}

// The cloud popups over a cloud folder in the temporary data folder; frames run on the manual
// clock, each followed by the framework's queues, so that the folder answers.
class CloudFolderPopupTest : public test::CloudPopupSceneTest
{
protected:
    // Static and inherited, so the framework is started before the first test of each suite built
    // on this fixture, not before each test.
    static void SetUpTestSuite() { qvutil::Framework::startup(); }

    void SetUp() override
    {
        // The base goes first: the temporary root and the sprite frames used below belong to its
        // scene.
        CloudPopupSceneTest::SetUp();
        addFrame("IconConfirm", 28, 28);
        cloud = fs::path(root) / "cloud";
        // The folder is set before the manager is purged, so no manager made under the previous
        // setting survives into this test.
        qvinternal::Platform::setConfigurationKey(Backend::kFolderSetting, cloud.string());
        qvutil::CloudStorageManager::purgeInstance();
    }

    void TearDown() override
    {
        CloudPopupSceneTest::TearDown();
        // Purged once the scene is gone; the frame after it then works off what is still queued,
        // so nothing of this test runs in the next. The folder setting is cleared last, while no
        // manager is left from this test.
        qvutil::CloudStorageManager::purgeInstance();
        qvtest::runFrame();
        qvinternal::Platform::setConfigurationKey(Backend::kFolderSetting, "");
    }

    // Runs scene and framework in lockstep at 60 frames a second, so the default 0.5 seconds is 30
    // rounds and 0.3 seconds is 18.
    void step(float seconds = 0.5f)
    {
        // Taking 1/60 away repeatedly leaves a tiny rounding rest. The 1e-4 limit swallows it;
        // comparing with zero could add a 31st frame to half a second.
        for (; seconds > 1e-4f; seconds -= 1.0f / 60) {
            frame();
            qvtest::runFrame();
        }
    }

    // The scene alone: whatever the cloud folder answers stays queued.
    void runScene(float seconds)
    {
        // The frame count is cut to a whole number: 0.1 seconds is 6 frames and 61 seconds is
        // 3660. Scene timers such as the receive timeout do advance here.
        for (int i = int(seconds * 60.0f); i > 0; --i) {
            frame();
        }
    }

    static void switchCloudOn()
    {
        // Enabling the connection is separate from the profile's own cloud save flag. The
        // framework frame after it works off what the switch has queued, without moving the scene
        // clock.
        AshvaleCloudManager::sharedInstance()->setCloudStorageEnabled(true);
        qvtest::runFrame();
    }

    // This device's saves go to the cloud as they are now, with the given gold.
    void storeInCloud(int gold)
    {
        switchCloudOn();
        PlayerProfile::sharedInstance()->setGold(gold);
        // The profile is written to disk with the new gold before the savegames are packed. Local
        // file, memory and cloud therefore agree when this helper returns; tests that need a
        // difference change the profile afterwards.
        ASSERT_TRUE(PlayerProfile::sharedInstance()->save());
        std::shared_ptr<CloudDataAdapter> adapter =
            AshvaleCloudManager::sharedInstance()->createDataAdapter(AshvaleCloudManager::FILENAME_SAVEGAME_BUNDLE);
        SnapshotMetaData meta = SnapshotMetaData::fromLocal();
        meta.description = meta.toDescriptionText();
        qvutil::KTData* bundle = SavegameBundle::packAllSavegames(meta.description);
        // The packed bundle comes with a reference that belongs to this function, so it is
        // released once the adapter has been given it. The adapter is kept in a local variable
        // through the frames that carry the upload.
        adapter->sendData(bundle, meta);
        bundle->release();
        step();
        // Proves the upload really reached the folder. A failed assertion here leaves only this
        // helper, not the test that called it.
        ASSERT_TRUE(fs::exists(cloud / (AshvaleCloudManager::FILENAME_SAVEGAME_BUNDLE + ".snapshot")));
    }

    // A missing popup reads as an empty text, so comparing with an expected message fails cleanly
    // instead of dereferencing null.
    static std::string errorText(Popup* popup)
    {
        return popup != nullptr ? labelText(popup->getCurrentContentNode()) : "";
    }

    // Half the content size is a point in the node's own space, for example (50, 20) for a button
    // of 100 by 40, and is then converted to the world coordinates that touches use. Call it while
    // the frame is still open, because the button moves as the frame shrinks.
    static kite::KTPoint centreOf(kite::KTNode* node)
    {
        const kite::KTSize size = node->getContentSize();
        return node->convertToWorldSpace(kite::KTPoint(size.width / 2.0f, size.height / 2.0f));
    }

    // A tap at `point` on every frame until the closing frame has left the screen.
    void tapWhileTheFrameCloses(const kite::KTPoint& point)
    {
        // At most 60 frames, one second, so a frame that never closes cannot hang the test; the
        // expectation after the loop reports that case. Beginning and ending the touch at one
        // point makes each round a complete tap.
        for (int frames = 0; frames < 60 && popupsShown() > 0; ++frames) {
            frame();
            touch(test::Phase::Began, 1, point.x, point.y);
            touch(test::Phase::Ended, 1, point.x, point.y);
        }
        EXPECT_EQ(0, popupsShown());
    }

    // The cloud folder every test starts with. It is only a path here; nothing in the fixture
    // creates the directory.
    fs::path cloud;
};

TEST_F(CloudFolderPopupTest, SettingsWaitForTheCloudThenUploadAndShowBothSidesAlike)
{
    switchCloudOn();
    // Opened before any framework frame has run, so the cloud has not answered: the local side is
    // already filled in while the cloud side waits and neither direction can be chosen.
    CloudSyncSettingsPopup* popup = CloudSyncSettingsPopup::create();
    ASSERT_NE(nullptr, popup);
    EXPECT_EQ(INFO_BOX_STATE_SYNCING, popup->getCloudBox()->getState());
    EXPECT_EQ(INFO_BOX_STATE_INFORMATION, popup->getLocalBox()->getState());
    EXPECT_FALSE(popup->getUploadButton()->getIsEnabled());
    EXPECT_FALSE(popup->getDownloadButton()->getIsEnabled());
    EXPECT_EQ(CloudSyncSettingsPopup::kTagCancelButton, popup->getCancelButton()->getTag());

    // An empty cloud: upload only.
    step();
    // With no save in the cloud there is nothing to download, so only the upload button wakes up.
    EXPECT_EQ(INFO_BOX_STATE_EMPTY, popup->getCloudBox()->getState());
    EXPECT_TRUE(popup->getUploadButton()->getIsEnabled());
    EXPECT_FALSE(popup->getDownloadButton()->getIsEnabled());

    popup->getUploadButton()->onClicked();
    // The click alone must put the box back to waiting and lock both buttons, before any frame
    // runs, so that a second transfer cannot be started on top of the first.
    EXPECT_EQ(INFO_BOX_STATE_SYNCING, popup->getCloudBox()->getState());
    EXPECT_FALSE(popup->getUploadButton()->getIsEnabled());
    EXPECT_FALSE(popup->getDownloadButton()->getIsEnabled());
    step();
    EXPECT_TRUE(fs::exists(cloud / (AshvaleCloudManager::FILENAME_SAVEGAME_BUNDLE + ".snapshot")));
    EXPECT_EQ(INFO_BOX_STATE_INFORMATION, popup->getCloudBox()->getState());
    EXPECT_EQ(INFO_BOX_STATE_INFORMATION, popup->getLocalBox()->getState());
    EXPECT_TRUE(popup->getUploadButton()->getIsEnabled());
    EXPECT_TRUE(popup->getDownloadButton()->getIsEnabled());
    EXPECT_EQ(1, popupsShown());

    popup->getFrame()->onCancelClicked(nullptr);
    // Read straight after the close, before the next frame, because the popup may be gone once
    // frames run.
    EXPECT_TRUE(popup->isClosed());
    step(1.0f);
    EXPECT_EQ(0, popupsShown());
}

// Two copies of the game share a cloud only through a folder both of them use: the player types
// it in, the game checks that it can be written and keeps it in "framework.plist".
TEST_F(CloudFolderPopupTest, TheFolderButtonKeepsAWritableFolderAndReadsTheCloudFromIt)
{
    storeInCloud(77);
    const fs::path shared = fs::path(root) / "synced" / "ashvale";
    CloudSyncSettingsPopup* settings = CloudSyncSettingsPopup::create();
    ASSERT_NE(nullptr, settings);
    step();
    EXPECT_EQ(INFO_BOX_STATE_INFORMATION, settings->getCloudBox()->getState());

    // Types a path into the topmost folder popup, confirms it and returns that popup, so the
    // caller can compare it with the one it knows. No frame runs in here. A missing popup is
    // reported with ADD_FAILURE because the fatal assertions need a function returning void.
    auto choose = [&](const std::string& typed) {
        auto* chooser = dynamic_cast<FolderPopup*>(NotificationManager::sharedInstance()->getTopPopup());
        if (chooser == nullptr) {
            ADD_FAILURE() << "no folder popup";
            return chooser;
        }
        chooser->getTextField()->setString(typed.c_str());
        chooser->getConfirmButton()->onClicked();
        return chooser;
    };
    settings->getFolderButton()->onClicked();
    step();
    auto* chooser = dynamic_cast<FolderPopup*>(NotificationManager::sharedInstance()->getTopPopup());
    ASSERT_NE(nullptr, chooser);
    EXPECT_EQ(cloud.string(), chooser->getTextField()->getString());

    // Under a plain file, or not a full path: refused, said so, and the popup stays.
    std::ofstream(fs::path(root) / "plain") << "x";
    // The first path can never become a directory because its parent is a regular file; the second
    // is not absolute. After each refusal the folder in use must still be the old one, not the
    // typed one.
    for (const std::string& refused : {(fs::path(root) / "plain" / "cloud").string(), std::string("relative/cloud")}) {
        ASSERT_EQ(chooser, choose(refused));
        step();
        EXPECT_EQ(qvutil::Language::getString("T_CLOUD_FOLDER_NOT_WRITABLE"), chooser->getStatusLabel()->getString());
        EXPECT_EQ(chooser, NotificationManager::sharedInstance()->getTopPopup()) << refused;
        EXPECT_EQ(cloud.string(), AshvaleCloudManager::getCloudFolder()) << refused;
    }

    // A folder that is not there yet is made; the cloud read from it is empty.
    choose("  " + shared.string() + " ");
    // The typed path has spaces around it and two levels that do not exist yet. The checks below
    // expect it trimmed, created and in use.
    step(1.0f);
    // Only the pointer value is compared; the folder popup may already be freed, so it must not be
    // dereferenced from here on.
    EXPECT_NE(chooser, NotificationManager::sharedInstance()->getTopPopup());
    EXPECT_TRUE(fs::is_directory(shared));
    EXPECT_EQ(shared.string(), AshvaleCloudManager::getCloudFolder());
    EXPECT_EQ(INFO_BOX_STATE_EMPTY, settings->getCloudBox()->getState());
    EXPECT_TRUE(settings->getUploadButton()->getIsEnabled());

    // Back to the first folder: its save shows again.
    settings->getFolderButton()->onClicked();
    // The save stored at the start never left the first folder. Seeing it again shows that
    // changing folders rereads the cloud and neither moves nor clears what the old folder holds.
    step();
    choose(cloud.string());
    step(1.0f);
    EXPECT_EQ(INFO_BOX_STATE_INFORMATION, settings->getCloudBox()->getState());
    EXPECT_TRUE(settings->getDownloadButton()->getIsEnabled());
}

TEST_F(CloudFolderPopupTest, ACloudSaveCanBeDownloadedUnlessANewerVersionWroteIt)
{
    storeInCloud(777);
    // Changed in memory after the upload, so that the local 5 and the cloud's 777 can be told
    // apart; reading 777 later can only come from the download.
    PlayerProfile::sharedInstance()->setGold(5);
    CloudSyncSettingsPopup* popup = CloudSyncSettingsPopup::create();
    ASSERT_NE(nullptr, popup);
    step();
    ASSERT_EQ(INFO_BOX_STATE_INFORMATION, popup->getCloudBox()->getState());
    EXPECT_TRUE(popup->getDownloadButton()->getIsEnabled());
    popup->getDownloadButton()->onClicked();
    step();
    EXPECT_EQ(777, PlayerProfile::sharedInstance()->getGold());
    EXPECT_EQ(INFO_BOX_STATE_INFORMATION, popup->getLocalBox()->getState());
    EXPECT_TRUE(popup->getDownloadButton()->getIsEnabled());

    // Metadata while the cloud box shows a save changes nothing; a newer writer is not offered.
    SnapshotMetaData newer = SnapshotMetaData::fromLocal();
    // The snapshot id names the savegame bundle, and the version 999.0.0 plays a writer newer than
    // this game.
    newer.snapshotId = AshvaleCloudManager::FILENAME_SAVEGAME_BUNDLE;
    newer.appVersion = "999.0.0";
    // The cloud box already shows a save, so this call must be ignored and the count stays at the
    // settings popup alone.
    popup->onMetaDataReceived(popup->getAdapter(), newer);
    EXPECT_EQ(1, popupsShown());
    // Puts the popup back by hand into the state of a running fetch: box waiting, both buttons
    // locked. The same metadata now counts, opens a second popup and fills the box, but must leave
    // both buttons locked.
    popup->getCloudBox()->showSyncing();
    popup->getCloudBox()->disableButton();
    popup->getLocalBox()->disableButton();
    popup->onMetaDataReceived(popup->getAdapter(), newer);
    EXPECT_EQ(2, popupsShown());
    EXPECT_EQ(INFO_BOX_STATE_INFORMATION, popup->getCloudBox()->getState());
    EXPECT_FALSE(popup->getDownloadButton()->getIsEnabled());
    EXPECT_FALSE(popup->getUploadButton()->getIsEnabled());
}

TEST_F(CloudFolderPopupTest, AFailedUploadOpensOneErrorAndAcceptingItFetchesAgain)
{
    switchCloudOn();
    CloudSyncSettingsPopup* popup = CloudSyncSettingsPopup::create();
    ASSERT_NE(nullptr, popup);
    step();
    popup->getUploadButton()->onClicked();
    // One failed upload is reported several times over: through the adapter, then directly as a
    // send failure and as a receive failure. Two popups in total means the settings and a single
    // error, and the text stays that of the sync error although a receive failure came last.
    popup->getAdapter()->failAnySyncRequests();
    popup->onDataSendFailed(popup->getAdapter());
    popup->onDataReceiveFailed(popup->getAdapter());
    step();
    EXPECT_EQ(2, popupsShown());
    Popup* error = popup->getFailPopup();
    ASSERT_NE(nullptr, error);
    EXPECT_EQ(qvutil::Language::getString("T_CLOUD_ERROR_SYNC"), errorText(error));

    // Accepting the error clears the popup's pointer to it and starts a fetch within the same
    // call, so the state is checked before any frame runs. After the frames the box is empty,
    // because the failed upload left no save behind.
    error->onCancelClicked(nullptr);
    EXPECT_EQ(nullptr, popup->getFailPopup());
    EXPECT_TRUE(popup->getUploadButton()->getIsEnabled());
    EXPECT_EQ(CloudDataState::STATE_FETCHING, popup->getAdapter()->getState());
    step(1.0f);
    EXPECT_EQ(1, popupsShown());
    EXPECT_EQ(INFO_BOX_STATE_EMPTY, popup->getCloudBox()->getState());

    // A failed download names the download.
    popup->onDataReceiveFailed(popup->getAdapter());
    EXPECT_EQ(qvutil::Language::getString("T_CLOUD_ERROR_DOWNLOAD"), errorText(popup->getFailPopup()));
}

TEST_F(CloudFolderPopupTest, AnErrorPopupOutlivingItsSettingsPopupCallsNothingFreed)
{
    switchCloudOn();
    CloudSyncSettingsPopup* popup = CloudSyncSettingsPopup::create();
    ASSERT_NE(nullptr, popup);
    step();
    popup->onDataSendFailed(popup->getAdapter());
    // Fetched before the settings popup is closed, since the settings popup must not be touched
    // once frames have run. The error has a frame of its own and stays open.
    Popup* error = popup->getFailPopup();
    ASSERT_NE(nullptr, error);
    popup->onCancelClicked(nullptr);
    step(1.0f);
    // Accepting an error normally makes the settings fetch again. With the settings gone, the
    // click must only close the error.
    error->onCancelClicked(nullptr);
    step(1.0f);
    EXPECT_EQ(0, popupsShown());
    EXPECT_TRUE(layerChildren<CloudSyncPopup>().empty());
}

// Back pressed twice: the first cancels the frame and the settings popup frees itself; the second
// comes while the frame is still closing and must not call the freed popup again.
TEST_F(CloudFolderPopupTest, ASecondBackWhileTheFrameClosesCallsNothingFreed)
{
    switchCloudOn();
    CloudSyncSettingsPopup* popup = CloudSyncSettingsPopup::create();
    ASSERT_NE(nullptr, popup);
    step();
    // An upload is left under way on purpose, so that its answer arrives after the popup has been
    // freed.
    popup->getUploadButton()->onClicked();
    kite::KTKeypadDispatcher* keys = kite::KTDirector::sharedDirector()->getKeypadDispatcher();
    keys->dispatchKeypadMSG(kite::kTypeBackClicked);
    EXPECT_TRUE(popup->isClosed());
    popup = nullptr;
    // Six scene frames without the framework's queues: enough to free the popup, too few for the
    // frame to finish closing, and the upload's answer is still held back. The later step delivers
    // that answer to a popup that no longer exists.
    runScene(0.1f);
    ASSERT_TRUE(layerChildren<CloudSyncPopup>().empty());
    ASSERT_EQ(1, popupsShown()) << "the frame is still closing";
    keys->dispatchKeypadMSG(kite::kTypeBackClicked);
    step(1.0f);
    EXPECT_EQ(0, popupsShown());
}

// Closed, a cloud popup is gone at once while its frame shrinks away: a player's tap on one of the
// frame's buttons meanwhile (a quick tap on the menu's button under it) reached the freed popup,
// also once its side buttons came back a moment after the close.
TEST_F(CloudFolderPopupTest, TapsOnTheButtonsOfAClosingFrameReachNothingFreed)
{
    switchCloudOn();
    // Nine rounds for three languages and three buttons: round 5 gives 5 / 3 = 1, "de", and 5 % 3
    // = 2, the folder button. The shipped texts are loaded before the popup is created, so it is
    // laid out with that round's texts.
    for (int which = 0; which < 9; ++which) {
        const char* language = (const char*[]){"en", "de", "ru"}[which / 3];
        SCOPED_TRACE(std::string(language) + " button " + std::to_string(which % 3));
        useShippedTexts(language);
        CloudSyncSettingsPopup* popup = CloudSyncSettingsPopup::create();
        ASSERT_NE(nullptr, popup);
        step(1.0f);
        MenuButton* buttons[] = {popup->getUploadButton(), popup->getDownloadButton(), popup->getFolderButton()};
        // Measured once the popup has opened fully and before the back key, because the tap must
        // hit where the player last saw the button.
        const kite::KTPoint middle = centreOf(buttons[which % 3]);
        popup->getFrame()->handleBackKey(nullptr);
        ASSERT_TRUE(popup->isClosed());
        tapWhileTheFrameCloses(middle);
        EXPECT_TRUE(layerChildren<CloudSyncPopup>().empty());
        EXPECT_EQ(nullptr, NotificationManager::sharedInstance()->getTopPopup()) << "no folder question opened";
    }
    useShippedTexts("");
}

// The folder question holds the popup that asked it: closed and let go meanwhile, that popup is
// told of the chosen folder still alive, and does nothing with it.
TEST_F(CloudFolderPopupTest, TheFolderQuestionOutlivingItsPopupCallsNothingFreed)
{
    switchCloudOn();
    CloudSyncSettingsPopup* popup = CloudSyncSettingsPopup::create();
    ASSERT_NE(nullptr, popup);
    step();
    popup->getFolderButton()->onClicked();
    step();
    auto* chooser = dynamic_cast<FolderPopup*>(NotificationManager::sharedInstance()->getTopPopup());
    ASSERT_NE(nullptr, chooser);
    // Closing removes the popup from its layer, but the folder question still holds a reference.
    // The empty layer below therefore means closed, not yet destroyed.
    popup->onCancelClicked(nullptr);
    popup = nullptr;
    step();
    ASSERT_TRUE(layerChildren<CloudSyncPopup>().empty());
    chooser->getTextField()->setString((fs::path(root) / "elsewhere").string().c_str());
    chooser->getConfirmButton()->onClicked();
    step(1.0f);
    // The choice takes effect even though the popup that asked is closed; only that popup's
    // reaction to it is dropped.
    EXPECT_EQ((fs::path(root) / "elsewhere").string(), AshvaleCloudManager::getCloudFolder());
    EXPECT_EQ(0, popupsShown());
}

TEST_F(CloudFolderPopupTest, AConflictSilencesTheSettingsUntilItIsResolved)
{
    switchCloudOn();
    CloudSyncSettingsPopup* popup = CloudSyncSettingsPopup::create();
    ASSERT_NE(nullptr, popup);
    step();
    auto* snapshot = new qvutil::CloudStorageSnapshot(AshvaleCloudManager::MODULE_ID,
                                                      AshvaleCloudManager::FILENAME_SAVEGAME_BUNDLE, "", 0, 0);
    qvutil::CloudStorageConflictData* conflict = qvutil::CloudStorageConflictData::create("c1");
    SnapshotMetaData meta = SnapshotMetaData::fromLocal();
    // The lengths count the bytes of each array, 4 for "mine" and 6 for "theirs", without a
    // terminating zero. The buffers are handed over to the conflict data and not freed here. Both
    // sides carry the same description, so only data and figures differ.
    conflict->setLocalData(meta.toDescriptionText(), 600, 1000, 4, new char[4]{'m', 'i', 'n', 'e'});
    conflict->setRemoteData(meta.toDescriptionText(), 700, 2000, 6, new char[6]{'t', 'h', 'e', 'i', 'r', 's'});
    snapshot->setConflictData(conflict);

    popup->onConflictOccured(popup->getAdapter(), snapshot);
    // The test gives up its own reference right after the call, so whatever the conflict popup
    // needs later has to be held by the popups themselves.
    snapshot->release();
    ASSERT_TRUE(popup->getConflictShown());
    // Locked so that the settings cannot be closed underneath the open conflict popup.
    EXPECT_FALSE(popup->getCancelButton()->getIsEnabled());
    const auto conflicts = layerChildren<CloudSyncResolveConflictPopup>();
    ASSERT_EQ(1u, conflicts.size());

    // The settings hear nothing of the adapter while the conflict popup is open.
    popup->getAdapter()->requestData();
    // A request is made and failed at once. Were the settings still listening, this would open an
    // error popup and change the cloud box.
    popup->getAdapter()->failAnySyncRequests();
    step();
    EXPECT_EQ(nullptr, popup->getFailPopup());
    EXPECT_EQ(INFO_BOX_STATE_EMPTY, popup->getCloudBox()->getState());

    conflicts.front()->getLocalButton()->onClicked();
    // The finished upload is reported by hand. That alone does not end the conflict: the settings
    // stay silent until the conflict popup itself is dismissed two lines further on.
    conflicts.front()->onDataSent(popup->getAdapter());
    EXPECT_TRUE(popup->getConflictShown());
    conflicts.front()->getPopup()->onCancelClicked(nullptr);
    EXPECT_FALSE(popup->getConflictShown());
    EXPECT_TRUE(popup->getCancelButton()->getIsEnabled());
    // Once resolved, the settings listen again and fetch afresh instead of trusting what they
    // showed before; that fetch finds the folder without a save.
    EXPECT_EQ(INFO_BOX_STATE_SYNCING, popup->getCloudBox()->getState());
    step(1.0f);
    EXPECT_EQ(INFO_BOX_STATE_EMPTY, popup->getCloudBox()->getState());
    EXPECT_TRUE(popup->getUploadButton()->getIsEnabled());
}

TEST_F(CloudFolderPopupTest, RebuildingTheSettingsKeepsOneCancelButton)
{
    switchCloudOn();
    CloudSyncSettingsPopup* popup = CloudSyncSettingsPopup::create();
    ASSERT_NE(nullptr, popup);
    step();
    // A foreign content node takes the place of the settings page, so the metadata that follows
    // makes the popup build its page again. Adding the cancel button on each build without
    // removing the old one would leave two on the right.
    popup->getFrame()->replaceContentNode(kite::KTNodeRGBA::create());
    step();
    popup->onMetaDataReceived(popup->getAdapter(), SnapshotMetaData::createEmpty());
    step();
    EXPECT_EQ(1u, popup->getFrame()->getRightButtons().size());
    EXPECT_EQ(CloudSyncSettingsPopup::kTagCancelButton, popup->getCancelButton()->getTag());
    EXPECT_EQ(CloudSyncSettingsPopup::kTagSettingsNode, popup->getFrame()->getCurrentContentNode()->getTag());
}

// Adds the steps shared by the tests of the first offer: agreeing to it, and recognising the page
// that ends it well.
class InitialCloudPopupTest : public CloudFolderPopupTest
{
protected:
    InitialCloudsyncPopup* openAndAgree()
    {
        // Null is returned rather than asserted, because fatal assertions are not possible in a
        // function with a return value; callers assert it.
        InitialCloudsyncPopup* popup = InitialCloudsyncPopup::create(nullptr, nullptr);
        if (popup == nullptr) {
            return nullptr;
        }
        step(0.3f);
        EXPECT_EQ(qvutil::Language::getString("T_CLOUD_FIRST_START"), labelText(popup->getFrame()->getCurrentContentNode()));
        // No frame runs after the click, so the caller decides what comes next: stepping lets the
        // cloud answer, running the scene alone keeps it silent. Only the flag in memory is
        // checked here.
        popup->getConfirmButton()->onClicked();
        EXPECT_TRUE(popup->getUseCloudRequested());
        EXPECT_TRUE(PlayerProfile::sharedInstance()->getCloudSaveEnabled());
        return popup;
    }

    static bool showsCloudSaved(InitialCloudsyncPopup* popup)
    {
        // The page is recognised by its tag and not its text, so the check holds in any language.
        kite::KTNode* page = popup->getFrame()->getCurrentContentNode();
        return page != nullptr && page->getTag() == InitialCloudsyncPopup::kTagSavedNode;
    }
};

// The offer names the cloud folder, and the player may name a shared one before anything goes to
// the cloud; the upload goes there, and the end says so and closes with a tick. In each language.
TEST_F(InitialCloudPopupTest, TheFolderIsNamedAndChosenBeforeTheFirstUpload)
{
    for (const char* language : {"en", "de", "ru"}) {
        SCOPED_TRACE(language);
        useShippedTexts(language);
        // Undoes the previous round, which left its own shared folder chosen and cloud saving
        // switched on.
        qvinternal::Platform::setConfigurationKey(Backend::kFolderSetting, cloud.string());
        PlayerProfile::sharedInstance()->setCloudSaveEnabled(false);
        InitialCloudsyncPopup* popup = InitialCloudsyncPopup::create(nullptr, nullptr);
        ASSERT_NE(nullptr, popup);
        step(0.3f);
        EXPECT_EQ(qvutil::Language::getString("T_CLOUD_FIRST_START"),
                  labelText(popup->getFrame()->getCurrentContentNode()));
        ASSERT_NE(nullptr, popup->getFolderLabel());
        EXPECT_NE(std::string::npos, std::string(popup->getFolderLabel()->getString()).find(cloud.string()))
            << popup->getFolderLabel()->getString();
        EXPECT_FALSE(fs::exists(cloud / (AshvaleCloudManager::FILENAME_SAVEGAME_BUNDLE + ".snapshot")))
            << "nothing went to the cloud yet";

        // Each language gets its own folder. With a common one the second round would meet the
        // first round's save instead of an empty cloud.
        const fs::path shared = fs::path(root) / "synced" / language;
        ASSERT_NE(nullptr, popup->getFolderButton());
        popup->getFolderButton()->onClicked();
        step();
        auto* chooser = dynamic_cast<FolderPopup*>(NotificationManager::sharedInstance()->getTopPopup());
        ASSERT_NE(nullptr, chooser);
        chooser->getTextField()->setString(shared.string().c_str());
        chooser->getConfirmButton()->onClicked();
        step(1.0f);
        EXPECT_EQ(shared.string(), AshvaleCloudManager::getCloudFolder());
        EXPECT_NE(std::string::npos, std::string(popup->getFolderLabel()->getString()).find(shared.string()))
            << "the question names the new folder";

        popup->getConfirmButton()->onClicked();
        // Changing the folder after the yes could split the question and the upload between two
        // folders, so the button is taken away within the click.
        EXPECT_EQ(nullptr, popup->getFolderButton()) << "the folder is settled once the cloud is asked";
        step(1.0f);
        EXPECT_TRUE(fs::exists(shared / (AshvaleCloudManager::FILENAME_SAVEGAME_BUNDLE + ".snapshot")));
        EXPECT_FALSE(fs::exists(cloud / (AshvaleCloudManager::FILENAME_SAVEGAME_BUNDLE + ".snapshot")));
        ASSERT_TRUE(showsCloudSaved(popup));
        EXPECT_EQ(qvutil::Language::getString("T_CLOUD_CONFLICT_STORED"),
                  labelText(popup->getFrame()->getCurrentContentNode()));
        ASSERT_NE(nullptr, popup->getFolderLabel());
        // The page after the upload must name the folder in full too. The width check that follows
        // multiplies by the scale because the content size is unscaled: a label 400 wide at scale
        // 0.5 takes up 200. Half a unit is allowed for rounding.
        EXPECT_NE(std::string::npos, std::string(popup->getFolderLabel()->getString()).find(shared.string()));
        // The page stays inside the frame, however long the language's text and the path.
        EXPECT_LE(popup->getFolderLabel()->getContentSize().width * popup->getFolderLabel()->getScaleX(),
                  InitialCloudsyncPopup::kTextWidth + 0.5f);
        // One button: the tick that closes it, as the back key does.
        EXPECT_EQ(0u, popup->getFrame()->getLeftButtons().size());
        ASSERT_EQ(1u, popup->getFrame()->getRightButtons().size());
        EXPECT_EQ(popup->getCancelButton(), popup->getFrame()->getRightButtons().front());
        popup->getFrame()->handleBackKey(nullptr);
        EXPECT_TRUE(popup->isClosed());
        step(1.0f);
        EXPECT_TRUE(PlayerProfile::sharedInstance()->getCloudSaveEnabled());
        EXPECT_EQ(0, popupsShown());
    }
    useShippedTexts("");
}

TEST_F(InitialCloudPopupTest, AnEmptyCloudReceivesThisDevicesSaves)
{
    InitialCloudsyncPopup* popup = openAndAgree();
    ASSERT_NE(nullptr, popup);
    step(1.0f);
    EXPECT_TRUE(fs::exists(cloud / (AshvaleCloudManager::FILENAME_SAVEGAME_BUNDLE + ".snapshot")));
    EXPECT_TRUE(showsCloudSaved(popup));
    EXPECT_EQ(1u, popup->getFrame()->getRightButtons().size());

    // On the saved page, cancelling means finished: the popup closes and cloud saving stays on,
    // unlike cancelling the question or the error page.
    popup->getFrame()->onCancelClicked(nullptr);
    EXPECT_TRUE(popup->isClosed());
    step(1.0f);
    EXPECT_TRUE(PlayerProfile::sharedInstance()->getCloudSaveEnabled());
    EXPECT_TRUE(PlayerProfile::sharedInstance()->getCloudSaveEnabledPopupShown());
    EXPECT_EQ(0, popupsShown());
}

TEST_F(InitialCloudPopupTest, ACloudSaveWithoutLocalProgressComesDown)
{
    storeInCloud(777);
    // A new profile: no gold, no experience, the offered name.
    PlayerProfile::sharedInstance()->setGold(0);
    // Gold is back to 0 in the file as well as in memory, so this device has no progress worth
    // asking about and the cloud's 777 may replace it without a question.
    ASSERT_TRUE(PlayerProfile::sharedInstance()->save());
    // Switched off again after the upload, so that the yes in openAndAgree is what turns it on.
    PlayerProfile::sharedInstance()->setCloudSaveEnabled(false);
    InitialCloudsyncPopup* popup = openAndAgree();
    ASSERT_NE(nullptr, popup);
    step(1.0f);
    EXPECT_TRUE(showsCloudSaved(popup));
    EXPECT_EQ(777, PlayerProfile::sharedInstance()->getGold());

    // Past the receive timeout, the saved screen stays.
    runScene(61.0f);
    // The scene alone has run 3660 frames, 61 seconds. A receive timer still running after the
    // answer would have replaced this page with the error.
    EXPECT_TRUE(showsCloudSaved(popup));
}

TEST_F(InitialCloudPopupTest, ACloudSaveAndLocalProgressAreBothShownAndNothingChangesUntilChosen)
{
    storeInCloud(777);
    PlayerProfile::sharedInstance()->setGold(5);
    PlayerProfile::sharedInstance()->setXp(100);
    // Set before the save, so the file records cloud saving as off. The yes changes the flag in
    // memory only, and the byte comparisons below show that the file is not written until a side
    // is chosen.
    PlayerProfile::sharedInstance()->setCloudSaveEnabled(false);
    ASSERT_TRUE(PlayerProfile::sharedInstance()->save());
    const std::string before = fileBytes(profileFile());
    InitialCloudsyncPopup* popup = openAndAgree();
    ASSERT_NE(nullptr, popup);
    step(1.0f);
    ASSERT_NE(nullptr, popup->getCloudBox());
    EXPECT_EQ(InitialCloudsyncPopup::kTagChoiceNode, popup->getFrame()->getCurrentContentNode()->getTag());
    EXPECT_EQ(INFO_BOX_STATE_INFORMATION, popup->getLocalBox()->getState());
    EXPECT_EQ(INFO_BOX_STATE_INFORMATION, popup->getCloudBox()->getState());
    EXPECT_EQ(before, fileBytes(profileFile()));
    EXPECT_EQ(5, PlayerProfile::sharedInstance()->getGold());

    // Waiting changes nothing either.
    runScene(61.0f);
    // The receive timeout must not fire while the player is still deciding, and waiting must not
    // pick a side for him.
    EXPECT_EQ(before, fileBytes(profileFile()));

    popup->getCloudBox()->getButton()->onClicked();
    // The cloud's save is applied inside the click, before any frame runs; the frames after it
    // only bring up the final page.
    EXPECT_EQ(777, PlayerProfile::sharedInstance()->getGold());
    step(1.0f);
    EXPECT_TRUE(showsCloudSaved(popup));
}

// The choice of the first "yes" stands as the cloud settings do: both saves whole on the frame,
// which grows to the settings' width for them, and the cross that declines beside them, not over
// the cloud's column.
TEST_F(InitialCloudPopupTest, TheChoiceStandsWholeOnItsFrameClearOfItsCross)
{
    // Frames with known sizes have to be registered before the popup is created, since the
    // geometry checked at the end is measured from them.
    addFrame("PopupLarge_01", 360, 20);
    addFrame("PopupLarge_04", 360, 20);
    addFrame("PopupLarge_02", 360, 40);
    addFrame("PopupLarge_03", 360, 40);
    storeInCloud(777);
    PlayerProfile::sharedInstance()->setXp(100);
    PlayerProfile::sharedInstance()->setCloudSaveEnabled(false);
    ASSERT_TRUE(PlayerProfile::sharedInstance()->save());
    InitialCloudsyncPopup* popup = openAndAgree();
    ASSERT_NE(nullptr, popup);
    step(1.0f);
    ASSERT_NE(nullptr, popup->getCloudBox());
    ASSERT_EQ(InitialCloudsyncPopup::kTagChoiceNode, popup->getFrame()->getCurrentContentNode()->getTag());
    EXPECT_EQ(Popup::POPUP_SIZE_LARGE, popup->getFrame()->getPopupSize());
    ASSERT_EQ(1u, popup->getFrame()->getRightButtons().size()) << "the cross";
    // Both boxes are measured against the frame, which is why the large size and the single right
    // button are established first.
    expectBothSavesWholeOnTheFrame(popup->getFrame(), popup->getLocalBox(), popup->getCloudBox());
}

// A second device's first "yes", with a save of its own that differs from the cloud's: a purse,
// a name, experience, each alone, is progress the player is asked about, both saves side by side;
// nothing of this device's changes until he chooses.
TEST_F(InitialCloudPopupTest, ASecondDevicesOwnSaveIsNeverReplacedUnasked)
{
    // The name a new profile starts with, taken from a separate profile so that the shared one is
    // not touched.
    const std::string offered = PlayerProfile::create()->getName();
    struct Case {
        const char* name;
        int gold;
        const char* playerName;
        int xp;
    };
    // Each row departs from a new profile in one value only, so a failing row points to the one
    // kind of progress that was overlooked. A null name stands for the offered one.
    const Case cases[] = {{"a purse", 22550, nullptr, 0}, {"a name", 0, "Boris", 0}, {"experience", 0, nullptr, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Comes first in each round because it also sets the shared profile's gold: 25278 goes to
        // the cloud, and only then does this device get, say, 22550.
        storeInCloud(25278);
        PlayerProfile* profile = PlayerProfile::sharedInstance();
        profile->setGold(c.gold);
        profile->setName(c.playerName != nullptr ? c.playerName : offered);
        profile->setXp(c.xp);
        profile->setCloudSaveEnabled(false);
        ASSERT_TRUE(profile->save());
        const std::string before = fileBytes(profileFile());
        InitialCloudsyncPopup* popup = openAndAgree();
        ASSERT_NE(nullptr, popup);
        step(1.0f);
        ASSERT_NE(nullptr, popup->getFrame()->getCurrentContentNode());
        EXPECT_EQ(InitialCloudsyncPopup::kTagChoiceNode, popup->getFrame()->getCurrentContentNode()->getTag())
            << "asked, as an upload that meets another save asks";
        ASSERT_NE(nullptr, popup->getLocalBox());
        ASSERT_NE(nullptr, popup->getCloudBox());
        EXPECT_EQ(INFO_BOX_STATE_INFORMATION, popup->getLocalBox()->getState());
        EXPECT_EQ(INFO_BOX_STATE_INFORMATION, popup->getCloudBox()->getState());
        EXPECT_EQ(before, fileBytes(profileFile()));
        EXPECT_EQ(c.gold, PlayerProfile::sharedInstance()->getGold());
        // Declining on the choice page must leave both the gold and the experience of this device
        // as they were.
        popup->getFrame()->onCancelClicked(nullptr);
        step(1.0f);
        EXPECT_EQ(c.gold, PlayerProfile::sharedInstance()->getGold()) << "declining keeps this device's save";
        EXPECT_EQ(c.xp, PlayerProfile::sharedInstance()->getXp());
        // Otherwise the next round's upload would meet this round's save in the folder and run
        // into a conflict instead of storing its own.
        fs::remove(cloud / (AshvaleCloudManager::FILENAME_SAVEGAME_BUNDLE + ".snapshot"));
    }
}

// The cloud holds exactly this device's saves (it uploaded them before): nothing to choose.
TEST_F(InitialCloudPopupTest, TheCloudHoldingThisDevicesOwnSavesAsksNothing)
{
    // Set before the upload so that the cloud's copy includes it. Set afterwards, the two saves
    // would differ and the player would be asked, as in the test above.
    PlayerProfile::sharedInstance()->setXp(100);
    storeInCloud(900);
    PlayerProfile::sharedInstance()->setCloudSaveEnabled(false);
    const std::string before = fileBytes(profileFile());
    InitialCloudsyncPopup* popup = openAndAgree();
    ASSERT_NE(nullptr, popup);
    step(1.0f);
    EXPECT_TRUE(showsCloudSaved(popup));
    EXPECT_EQ(900, PlayerProfile::sharedInstance()->getGold());
}

TEST_F(InitialCloudPopupTest, KeepingThisDevicesSaveUploadsIt)
{
    storeInCloud(777);
    PlayerProfile::sharedInstance()->setGold(5);
    PlayerProfile::sharedInstance()->setXp(100);
    ASSERT_TRUE(PlayerProfile::sharedInstance()->save());
    PlayerProfile::sharedInstance()->setCloudSaveEnabled(false);
    InitialCloudsyncPopup* popup = openAndAgree();
    ASSERT_NE(nullptr, popup);
    step(1.0f);
    ASSERT_NE(nullptr, popup->getLocalBox());
    // Choosing this device's side has to overwrite the cloud's 777, not merely keep the local 5.
    popup->getLocalBox()->getButton()->onClicked();
    step(1.0f);
    EXPECT_TRUE(showsCloudSaved(popup));
    EXPECT_EQ(5, PlayerProfile::sharedInstance()->getGold());
    const std::string stored = fileBytes((cloud / (AshvaleCloudManager::FILENAME_SAVEGAME_BUNDLE + ".snapshot")).string());
    // The description puts the gold on a line of its own, so the search includes both line breaks;
    // a bare 5 could match inside another number.
    EXPECT_NE(std::string::npos, stored.find("\n5\n")) << "the description names this device's gold";
}

TEST_F(InitialCloudPopupTest, NoAnswerInAMinuteShowsTheDownloadErrorAndCancelSwitchesCloudSavingOff)
{
    // The game's cloud connection is up, but the framework's cloud storage it talks to never
    // answers: it was never started.
    switchCloudOn();
    // Purged after the connection is up, since switching on is what uses the manager.
    qvutil::CloudStorageManager::purgeInstance();
    PlayerProfile::sharedInstance()->setCloudSaveEnabled(false);
    InitialCloudsyncPopup* popup = openAndAgree();
    ASSERT_NE(nullptr, popup);
    // 59 seconds are 3540 frames after the yes, just short of the minute. The 120 frames that
    // follow make 3660 and pass the 3600th, which pins the timeout between the two checks.
    runScene(59.0f);
    EXPECT_NE(qvutil::Language::getString("T_CLOUD_ERROR_DOWNLOAD"), labelText(popup->getFrame()->getCurrentContentNode()));
    step(2.0f);
    EXPECT_EQ(qvutil::Language::getString("T_CLOUD_ERROR_DOWNLOAD"), labelText(popup->getFrame()->getCurrentContentNode()));
    EXPECT_EQ(1u, popup->getFrame()->getRightButtons().size());

    // Cancelling the error gives up on the cloud, so cloud saving goes off again, while the offer
    // still counts as shown and will not be taken for unseen.
    popup->getFrame()->onCancelClicked(nullptr);
    EXPECT_TRUE(popup->isClosed());
    step(1.0f);
    EXPECT_FALSE(PlayerProfile::sharedInstance()->getCloudSaveEnabled());
    EXPECT_TRUE(PlayerProfile::sharedInstance()->getCloudSaveEnabledPopupShown());
    EXPECT_EQ(0, popupsShown());
}

// The same for the offer's yes and folder buttons once it is declined.
TEST_F(InitialCloudPopupTest, TapsOnTheButtonsOfAClosingFrameReachNothingFreed)
{
    // Six rounds for three languages and two buttons: round 3 gives 3 / 2 = 1, "de", and 3 % 2 =
    // 1, the folder button.
    for (int which = 0; which < 6; ++which) {
        const char* language = (const char*[]){"en", "de", "ru"}[which / 2];
        SCOPED_TRACE(std::string(language) + " button " + std::to_string(which % 2));
        useShippedTexts(language);
        InitialCloudsyncPopup* popup = InitialCloudsyncPopup::create(nullptr, nullptr);
        ASSERT_NE(nullptr, popup);
        step(0.6f);
        MenuButton* buttons[] = {popup->getConfirmButton(), popup->getFolderButton()};
        ASSERT_NE(nullptr, buttons[which % 2]);
        const kite::KTPoint middle = centreOf(buttons[which % 2]);
        popup->getFrame()->handleBackKey(nullptr);
        EXPECT_TRUE(popup->isClosed());
        tapWhileTheFrameCloses(middle);
        // A tap that reached the yes button would have switched cloud saving on, and one that
        // reached the folder button would have opened its question.
        EXPECT_FALSE(PlayerProfile::sharedInstance()->getCloudSaveEnabled());
        EXPECT_EQ(nullptr, NotificationManager::sharedInstance()->getTopPopup()) << "no folder question opened";
    }
    useShippedTexts("");
}

TEST_F(InitialCloudPopupTest, DecliningRecordsTheOfferAsShownAndSavesTheProfile)
{
    // The first round closes the popup before any frame has run, the second once the question is
    // on screen. Both must have the same outcome.
    for (bool beforeTheQuestion : {true, false}) {
        SCOPED_TRACE(beforeTheQuestion);
        // The previous round set this flag and wrote the file. Clearing both makes the checks
        // below prove that this round's refusal records the offer and saves the profile.
        PlayerProfile::sharedInstance()->setCloudSaveEnabledPopupShown(false);
        fs::remove(profileFile());
        fs::remove(profileFile() + ".bak");  // else it is read as the lost profile
        InitialCloudsyncPopup* popup = InitialCloudsyncPopup::create(nullptr, nullptr);
        ASSERT_NE(nullptr, popup);
        if (!beforeTheQuestion) {
            step(0.3f);
        }
        // The back key acts like the cancel button.
        popup->getFrame()->handleBackKey(nullptr);
        EXPECT_TRUE(popup->isClosed());
        step(1.0f);
        EXPECT_FALSE(PlayerProfile::sharedInstance()->getCloudSaveEnabled());
        EXPECT_TRUE(PlayerProfile::sharedInstance()->getCloudSaveEnabledPopupShown());
        EXPECT_TRUE(fs::exists(profileFile()));
        EXPECT_EQ(0, popupsShown());
        EXPECT_TRUE(layerChildren<CloudSyncPopup>().empty());
    }
}

} // namespace
} // namespace ashvale
