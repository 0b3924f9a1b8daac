// Two copies of the game, each on its own data folder, share one cloud folder; the player walks
// between them and uses the cloud as a player does: plays (gold, experience and a mission won),
// opens the cloud settings and uploads or downloads, and answers a conflict by keeping this
// device's save or the cloud's, or by quitting the game instead. Random sequences of these run
// against a small model of what each device shows and what the cloud holds. After every step the
// device's profile (gold, rank, missions) and the save in the folder must be the model's, and the
// message after each answered conflict must say what the folder holds.
//
// The model: an upload goes up while the cloud holds the revision the device is based on, and is
// otherwise a conflict showing the device's save and the cloud's. Keeping this device's stores it
// over the cloud's; keeping the cloud's makes it this device's. A download makes the cloud's save
// this device's, unless a conflict this device left unanswered is still kept: then that conflict
// comes back, showing the save it was about.
#include "game/cloud/CloudSyncResolveConflictPopup.h"
#include "game/cloud/CloudSyncSettingsPopup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/text/KTLabelTTF.h"
#include "framework/core/Language.h"
#include "framework/core/Platform.h"
#include "framework/services/cloudstorage/platform/CloudSnapshotFile.h"
#include "framework/services/cloudstorage/platform/CloudStorageBackendCloudKit.h"
#include "framework/services/cloudstorage/tests/CloudStorageTestSupport.h"
#include "game/cloud/CloudsyncInformationBox.h"
#include "game/cloud/SavegameBundle.h"
#include "game/cloud/tests/CloudPopupTestSupport.h"
#include "game/core/DataInputStream.h"
#include "game/core/Utility.h"
#include "game/ui/MenuButtonSpriteWithLabel.h"
#include "game/ui/NumberLabel.h"

namespace ashvale {
namespace {

namespace fs = std::filesystem;
using Backend = qvplatform::CloudStorageBackendCloudKit;

const int kMissions[] = {101, 102, 103, 104, 105, 106};

// What the player sees of a save.
struct Progress {
    int gold = 0;
    int xp = 0;
    std::set<int> missions;

    bool operator==(const Progress& other) const
    {
        return gold == other.gold && xp == other.xp && missions == other.missions;
    }
};

std::ostream& operator<<(std::ostream& out, const Progress& progress)
{
    out << "gold " << progress.gold << ", rank " << Utility::getRank(progress.xp) << " (xp " << progress.xp
        << "), missions";
    for (int mission : progress.missions) {
        out << " " << mission;
    }
    return out;
}

Progress progressOf(PlayerProfile* profile)
{
    Progress progress;
    progress.gold = profile->getGold();
    progress.xp = profile->getXp();
    for (int mission : kMissions) {
        if (profile->hasFinishedLevel(mission)) {
            progress.missions.insert(mission);
        }
    }
    return progress;
}

void collectLabelTexts(kite::KTNode* node, std::vector<std::string>& texts)
{
    if (auto* label = dynamic_cast<kite::KTLabelTTF*>(node)) {
        texts.push_back(label->getString());
    }
    kite::KTArray* children = node != nullptr ? node->getChildren() : nullptr;
    for (unsigned i = 0; children != nullptr && i < children->count(); ++i) {
        collectLabelTexts(static_cast<kite::KTNode*>(children->objectAtIndex(i)), texts);
    }
}

bool nodeShows(kite::KTNode* node, const std::string& text)
{
    std::vector<std::string> texts;
    collectLabelTexts(node, texts);
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

class CloudSaveModelTest : public test::CloudPopupSceneTest
{
protected:
    struct Side {
        std::string folder;
        Progress shown;
        // The cloud revision this device's saves are based on; -1 for none.
        int base = -1;
        // A conflict left unanswered: the save it showed as this device's.
        bool kept = false;
        Progress keptSave;
    };

    static void SetUpTestSuite() { qvutil::Framework::startup(); }

    void SetUp() override
    {
        CloudPopupSceneTest::SetUp();
        addFrame("IconConfirm", 28, 28);
        cloud = fs::path(root) / "cloud";
        qvinternal::Platform::setConfigurationKey(Backend::kFolderSetting, cloud.string());
        qvutil::CloudStorageManager::purgeInstance();
        PlayerProfile::purgeInstance();
        active = -1;
    }

    void TearDown() override
    {
        leave();
        setenv("XDG_DATA_HOME", root.c_str(), 1);
        CloudPopupSceneTest::TearDown();
        qvutil::CloudStorageManager::purgeInstance();
        qvtest::runFrame();
        qvinternal::Platform::setConfigurationKey(Backend::kFolderSetting, "");
    }

    // Frames of the scene, each followed by the framework's queues, so that the folder answers and
    // popups finish opening and closing.
    void settle()
    {
        for (int i = 0; i < 4; ++i) {
            frame(0.1);
            qvtest::runFrame();
        }
    }

    // The game ends on the device it ran on: what was open closes and the profile is saved there.
    void leave()
    {
        if (active < 0) {
            return;
        }
        for (CloudSyncPopup* popup : layerChildren<CloudSyncPopup>()) {
            if (!popup->isClosed()) {
                popup->onCancelClicked(nullptr);
            }
        }
        settle();
        AshvaleCloudManager::purgeInstance();
        qvutil::CloudStorageManager::purgeInstance();
        qvtest::runFrame();
        PlayerProfile::purgeInstance();
        active = -1;
    }

    // The game starts on the device's own data folder, cloud saving on.
    void use(int index)
    {
        if (active == index) {
            return;
        }
        leave();
        setenv("XDG_DATA_HOME", sides[index].folder.c_str(), 1);
        // The game saves its profile as it starts.
        ASSERT_TRUE(PlayerProfile::sharedInstance()->save());
        AshvaleCloudManager::sharedInstance()->setCloudStorageEnabled(true);
        qvtest::runFrame();
        active = index;
    }

    // The player's progress in the cloud folder; false when it holds no save.
    bool cloudSave(Progress& progress)
    {
        qvplatform::CloudSnapshotFile file;
        bool missing = false;
        if (!file.read((cloud / (AshvaleCloudManager::FILENAME_SAVEGAME_BUNDLE + ".snapshot")).string(), &missing)) {
            EXPECT_TRUE(missing) << "the cloud's snapshot is damaged";
            return false;
        }
        std::vector<CloudSavegameData> files;
        if (!SavegameBundle::readBundle(file.data.data(), file.data.size(), files)) {
            ADD_FAILURE() << "the cloud's bundle cannot be read";
            return false;
        }
        for (const CloudSavegameData& entry : files) {
            if (entry.name == SavegameBundle::PROFILE_FILE) {
                PlayerProfile* scratch = PlayerProfile::create();
                EXPECT_TRUE(scratch->loadFromStream(DataInputStream::createWithData(
                    reinterpret_cast<const unsigned char*>(entry.data.data()), entry.data.size(), "user.sav")));
                progress = progressOf(scratch);
                return true;
            }
        }
        ADD_FAILURE() << "the cloud's bundle holds no profile";
        return false;
    }

    CloudSyncSettingsPopup* openSettings()
    {
        CloudSyncSettingsPopup* popup = CloudSyncSettingsPopup::create();
        settle();
        return popup;
    }

    static CloudSyncResolveConflictPopup* openConflict()
    {
        for (CloudSyncResolveConflictPopup* popup : layerChildren<CloudSyncResolveConflictPopup>()) {
            if (!popup->isClosed()) {
                return popup;
            }
        }
        return nullptr;
    }

    void play(Side& side, std::mt19937& random)
    {
        PlayerProfile* profile = PlayerProfile::sharedInstance();
        const int gold = 100 + int(random() % 900);
        const int xp = 500 + int(random() % 4000);
        const int mission = kMissions[random() % (sizeof kMissions / sizeof kMissions[0])];
        side.shown.gold += gold;
        side.shown.xp += xp;
        side.shown.missions.insert(mission);
        profile->setGold(profile->getGold() + gold);
        profile->setXp(profile->getXp() + xp);
        profile->addFinishedLevel(mission, random() % 2 == 0);
        ASSERT_TRUE(profile->save());
    }

    // The conflict popup shows `local` as this device's save and the model's cloud save; the
    // player keeps one, or quits the game and leaves the question for later.
    void answer(int which, const Progress& local, std::mt19937& random, std::string& trace)
    {
        Side& side = sides[which];
        CloudSyncResolveConflictPopup* conflict = openConflict();
        ASSERT_NE(nullptr, conflict) << "no conflict shown";
        EXPECT_TRUE(nodeShows(conflict->getLocalBox(), NumberLabel::groupedText(local.gold)));
        EXPECT_TRUE(nodeShows(conflict->getLocalBox(), qvutil::Language::getString(
                                                       "T_RANK_" + std::to_string(Utility::getRank(local.xp)))));
        EXPECT_TRUE(nodeShows(conflict->getCloudBox(), NumberLabel::groupedText(cloudModel.gold)));
        const int pick = int(random() % 3);
        if (pick == 2) {
            trace += "(quit) ";
            side.kept = true;
            side.keptSave = local;
            leave();
            use(which);
            restarted = true;
            return;
        }
        if (pick == 0) {
            trace += "(keep mine) ";
            ++keptMine;
            conflict->getLocalButton()->onClicked();
            settle();
            EXPECT_EQ("T_CLOUD_CONFLICT_STORED", conflict->getResultKey());
            cloudModel = local;
            side.base = ++revision;
        } else {
            trace += "(keep the cloud's) ";
            ++keptCloud;
            conflict->getCloudButton()->onClicked();
            settle();
            EXPECT_EQ("T_CLOUD_CONFLICT_TAKEN", conflict->getResultKey());
            side.shown = cloudModel;
            side.base = revision;
        }
        side.kept = false;
        // What the message says is what the folder and the device hold.
        Progress stored;
        EXPECT_TRUE(cloudSave(stored));
        EXPECT_EQ(cloudModel, stored);
        EXPECT_EQ(side.shown, progressOf(PlayerProfile::sharedInstance()));
        conflict->getPopup()->onCancelClicked(nullptr);
        settle();
        EXPECT_EQ(nullptr, openConflict());
    }

    void upload(int which, std::mt19937& random, std::string& trace)
    {
        Side& side = sides[which];
        restarted = false;
        CloudSyncSettingsPopup* settings = openSettings();
        ASSERT_NE(nullptr, settings);
        ASSERT_TRUE(settings->getUploadButton()->getIsEnabled());
        settings->getUploadButton()->onClicked();
        settle();
        if (!cloudHasSave || side.base == revision) {
            EXPECT_EQ(nullptr, openConflict());
            EXPECT_EQ(nullptr, settings->getFailPopup());
            cloudHasSave = true;
            cloudModel = side.shown;
            side.base = ++revision;
            side.kept = false;
        } else {
            answer(which, side.shown, random, trace);
        }
        // After a restart the settings are gone with the game that showed them.
        if (!restarted) {
            EXPECT_EQ(nullptr, settings->getFailPopup());
            settings->getFrame()->onCancelClicked(nullptr);
            settle();
        }
    }

    void download(int which, std::mt19937& random, std::string& trace)
    {
        Side& side = sides[which];
        restarted = false;
        CloudSyncSettingsPopup* settings = openSettings();
        ASSERT_NE(nullptr, settings);
        ASSERT_TRUE(settings->getDownloadButton()->getIsEnabled());
        settings->getDownloadButton()->onClicked();
        settle();
        if (side.kept) {
            answer(which, side.keptSave, random, trace);
        } else {
            EXPECT_EQ(nullptr, openConflict());
            side.shown = cloudModel;
            side.base = revision;
        }
        // After a restart the settings are gone with the game that showed them.
        if (!restarted) {
            EXPECT_EQ(nullptr, settings->getFailPopup());
            settings->getFrame()->onCancelClicked(nullptr);
            settle();
        }
    }

    fs::path cloud;
    Side sides[2];
    int active = -1;
    Progress cloudModel;
    bool cloudHasSave = false;
    int revision = 0;
    int keptMine = 0;
    int keptCloud = 0;
    bool restarted = false;
};

TEST_F(CloudSaveModelTest, TwoDevicesKeepWhatThePlayerChoseAndSayWhatHappened)
{
    const int sequences = 16;
    const int steps = 10;
    for (int seed = 1; seed <= sequences; ++seed) {
        std::mt19937 random(static_cast<unsigned>(seed));
        leave();
        std::error_code ignored;
        fs::remove_all(cloud, ignored);
        cloudModel = Progress();
        cloudHasSave = false;
        revision = 0;
        for (int index = 0; index < 2; ++index) {
            sides[index] = Side();
            sides[index].folder = (fs::path(root) / ("run" + std::to_string(seed)) / (index == 0 ? "A" : "B")).string();
            use(index);
            sides[index].shown = progressOf(PlayerProfile::sharedInstance());
        }
        std::string trace;
        for (int step = 0; step < steps; ++step) {
            const int which = int(random() % 2);
            std::vector<char> moves = {'p', 'u', 'u'};
            if (cloudHasSave) {
                moves.push_back('d');
            }
            const char move = moves[random() % moves.size()];
            trace += std::string(which == 0 ? "A" : "B") + move + " ";
            SCOPED_TRACE("seed " + std::to_string(seed) + ": " + trace);
            use(which);
            switch (move) {
            case 'p':
                play(sides[which], random);
                break;
            case 'u':
                upload(which, random, trace);
                break;
            case 'd':
                download(which, random, trace);
                break;
            }
            if (HasFatalFailure()) {
                return;
            }
            EXPECT_EQ(sides[which].shown, progressOf(PlayerProfile::sharedInstance()));
            Progress stored;
            EXPECT_EQ(cloudHasSave, cloudSave(stored));
            if (cloudHasSave) {
                EXPECT_EQ(cloudModel, stored);
            }
            if (HasFailure()) {
                return;
            }
        }
    }
    // The sequences reach both answers, each followed by play and uploads on both sides.
    std::cout << keptMine << " kept this device's save, " << keptCloud << " the cloud's\n";
    EXPECT_GT(keptMine, sequences / 4);
    EXPECT_GT(keptCloud, sequences / 4);
}

// The cloud changes again while the player chooses: the choice meets the newer save and is
// offered again with it, nothing is overwritten unseen, and the answer then says what happened.
TEST_F(CloudSaveModelTest, ACloudThatChangedWhileThePlayerChoseIsOfferedAgain)
{
    sides[0].folder = (fs::path(root) / "A").string();
    sides[1].folder = (fs::path(root) / "B").string();
    std::mt19937 random(7);
    std::string trace;
    use(1);
    play(sides[1], random);
    upload(1, random, trace);
    use(0);
    play(sides[0], random);
    CloudSyncSettingsPopup* settings = openSettings();
    ASSERT_NE(nullptr, settings);
    settings->getUploadButton()->onClicked();
    settle();
    CloudSyncResolveConflictPopup* conflict = openConflict();
    ASSERT_NE(nullptr, conflict);

    // Another machine writes a newer revision into the folder meanwhile.
    const fs::path snapshot = cloud / (AshvaleCloudManager::FILENAME_SAVEGAME_BUNDLE + ".snapshot");
    qvplatform::CloudSnapshotFile file;
    bool missing = false;
    ASSERT_TRUE(file.read(snapshot.string(), &missing));
    SnapshotMetaData meta = SnapshotMetaData::fromDescription("", 0, 0, file.description);
    meta.gold = 424242;
    meta.timestamp += 100;
    file.description = meta.toDescriptionText();
    file.followRevision(file.revision);
    ASSERT_TRUE(file.write(snapshot.string()));

    conflict->getLocalButton()->onClicked();
    settle();
    EXPECT_EQ("", conflict->getResultKey());
    ASSERT_NE(nullptr, conflict->getCloudBox());
    EXPECT_TRUE(nodeShows(conflict->getCloudBox(), NumberLabel::groupedText(424242)));
    EXPECT_TRUE(nodeShows(conflict->getLocalBox(), NumberLabel::groupedText(sides[0].shown.gold)));
    EXPECT_TRUE(conflict->getLocalButton()->getIsEnabled());
    ASSERT_TRUE(file.read(snapshot.string(), &missing));
    EXPECT_NE(std::string::npos, file.description.find("424242"));

    conflict->getLocalButton()->onClicked();
    settle();
    EXPECT_EQ("T_CLOUD_CONFLICT_STORED", conflict->getResultKey());
    Progress stored;
    ASSERT_TRUE(cloudSave(stored));
    EXPECT_EQ(sides[0].shown, stored);
}

} // namespace
} // namespace ashvale
