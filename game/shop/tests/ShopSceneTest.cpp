/*
 * Exercises the gold shop: its item table, the column pager, the item plates, the popup with two
 * packs, and the ways into and out of the shop scene. The fixture sets up sprite frames of chosen
 * sizes, a temporary data folder and fresh singletons; the tests then build a shop, send it
 * touches and step frames by hand. A purchase goes from the tapped item through PurchaseDelegate
 * and BillingManager to the local store, and the answer comes back while pump() runs the main
 * queue and the framework updates. Layout follows the frame sizes, so these are set before a shop
 * is created. The singletons outlive a single test, so TearDown drops them in a deliberate order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/platform/KTFileUtils.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "engine/render/KTTextureCache.h"
#include "engine/render/ktPngEncoder.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/audio/AudioPlayer.h"
#include "framework/audio/SoundEngine.h"
#include "framework/core/Framework.h"
#include "framework/core/Language.h"
#include "framework/core/LanguageParserOSXStrings.h"
#include "framework/core/LanguageTable.h"
#include "framework/core/Locale.h"
#include "framework/platform/MainQueue.h"
#include "framework/services/billing/BillingManager.h"
#include "framework/services/billing/platform/LocalStore.h"
#include "framework/services/billing/platform/StorePurchaseSheet.h"
#include "game/core/Context.h"
#include "game/core/Utility.h"
#include "game/ui/FacebookLikeNode.h"
#include "game/profile/PlayerProfile.h"
#include "game/profile/FrameworkConstants.h"
#include "game/scenes/NotificationManager.h"
#include "game/shop/PurchaseDelegate.h"
#include "game/shop/ShopData.h"
#include "game/shop/ShopItem.h"
#include "game/shop/ShopPopup.h"
#include "game/shop/ShopScene.h"
#include "game/shop/ShopScrollLayer.h"
#include "game/sound/SoundSystem.h"
#include "game/ui/ControlHandler.h"
#include "game/ui/MenuBackdrop.h"
#include "game/ui/MenuButton.h"
#include "game/ui/NumberLabel.h"
#include "game/ui/Popup.h"
#include "game/ui/tests/PopupTestFrames.h"
#include "game/ui/tests/UiSceneTest.h"

namespace ashvale {
namespace {

namespace fs = std::filesystem;
using test::Phase;
using qvutil::FrameworkConstants;

TEST(ShopDataTest, TheTableSellsTheLikeRewardAndFivePacksInDisplayOrder)
{
    // The position in this list matters as well as the content: other tests pick ITEMS[0] as the
    // like reward, and ITEMS[1] and ITEMS[2] as packs 01 and 02.
    const std::vector<std::string> identifiers = {"item.gold.like",
                                                  "com.qv.ashvalefree.gold_pack_01",
                                                  "com.qv.ashvalefree.gold_pack_02",
                                                  "com.qv.ashvalefree.gold_pack_03",
                                                  "com.qv.ashvalefree.gold_pack_04",
                                                  "com.qv.ashvalefree.gold_pack_05"};
    // Fatal on purpose, because the loop below indexes the six identifiers by the table's count.
    ASSERT_EQ(6, ShopData::ITEM_COUNT);
    for (int i = 0; i < ShopData::ITEM_COUNT; ++i) {
        const ShopItemData& item = ShopData::ITEMS[size_t(i)];
        EXPECT_EQ(identifiers[size_t(i)], item.identifier);
        EXPECT_EQ(i == 0, item.free);
        EXPECT_EQ(i == 0, item.isFacebookLikeItem());
        EXPECT_FALSE(item.isRemoveAdsItem());
        // Compares addresses: the lookup has to return the table's own entry, not an equal copy.
        EXPECT_EQ(&item, ShopData::getData(item.identifier));
    }
    // An identifier that the table does not hold gives a null pointer, so callers have to check
    // the result.
    EXPECT_EQ(nullptr, ShopData::getData("com.qv.ashvalefree.remove_ads"));
    // The popup picks its packs by index. Inserting or reordering table rows without adjusting
    // these constants would put other items in the popup.
    EXPECT_EQ(FrameworkConstants::PURCHASE_ID_GOLD_PACK_01, ShopData::ITEMS[ShopData::POPUP_ITEM_INDEX_1].identifier);
    EXPECT_EQ(FrameworkConstants::PURCHASE_ID_GOLD_PACK_02, ShopData::ITEMS[ShopData::POPUP_ITEM_INDEX_2].identifier);
    // Both ways of ending the ads are of one kind, though the table sells neither.
    EXPECT_TRUE(ShopItemData("com.qv.ashvalefree.remove_ads", "", "", false).isRemoveAdsItem());
    EXPECT_TRUE(ShopItemData("item.restore.transactions", "", "", false).isRemoveAdsItem());
}

// A shop on the offscreen window with frames of chosen sizes, a profile in a temporary writable
// folder and the billing service as the start-up leaves it, answered by the local store.
class ShopSceneTest : public test::UiSceneTest {
protected:
    void SetUp() override
    {
        UiSceneTest::SetUp();
        std::string pattern = (fs::temp_directory_path() / "shop-XXXXXX").string();
        // mkdtemp replaces the X characters in place and creates the folder, which is why it is
        // given the string's own writable buffer.
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        folder = pattern;
        // An empty string stands for "not set" here; TearDown reads it the same way and then
        // removes the variable instead of restoring it.
        savedDataHome = std::getenv("XDG_DATA_HOME") != nullptr ? std::getenv("XDG_DATA_HOME") : "";
        // Redirected before the profile and the store are first used below, so their files land in
        // the temporary folder and not in the user's own data.
        setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
        fs::create_directories(folder / "gfx");
        // These two are loaded as image files through the search paths, unlike the frames added to
        // the sheet below, so they have to exist on disk. The gfx folder must be created first, as
        // the output stream does not make folders.
        writeImage("gfx/numbersBig.PNG", 34 * 10, 46);
        writeImage("gfx/numbers.PNG", 6 * 14, 9);
        kite::KTFileUtils* files = kite::KTFileUtils::sharedFileUtils();
        savedSearchPaths = files->getSearchPaths();
        std::vector<std::string> paths = savedSearchPaths;
        // Placed first so that the test's images are found ahead of files of the same name in the
        // other search paths.
        paths.insert(paths.begin(), folder.string());
        files->setSearchPaths(paths);

        // The default of 160 shows two of the three columns in the 480 wide window, so a freshly
        // opened shop has arrows. Tests that need another layout replace the frame before opening
        // the shop.
        setPlateWidth(160.0f);
        setBandFrames(12.0f, 120.0f);
        for (const char* name : {"ButtonLeft1", "ButtonLeftPressed1", "ButtonLeft1Select", "IconMenu",
                                 "IconMenuPressed", "IconBack", "IconBackPressed", "IconShop", "IconShopPressed"}) {
            sheet.addFrame(name, 40, 40);
        }
        for (const char* name : {"ButtonGreen", "ButtonGreenPressed", "ButtonGreenSelect"}) {
            sheet.addFrame(name, 90, 32);
        }
        for (const char* name : {"ButtonLongEdge", "ButtonLongEdgeSelect", "ButtonLongEdgePressed"}) {
            sheet.addFrame(name, 12, 32);
        }
        for (const char* name : {"ButtonLongBody", "ButtonLongBodySelect", "ButtonLongBodyPressed"}) {
            sheet.addFrame(name, 16, 32);
        }
        for (const char* name : {"IconBuyLike", "IconBuyGoldSmall", "IconBuyGoldMedium", "IconBuyGoldLarge",
                                 "IconBuyGoldLarger", "IconBuyGoldLargest"}) {
            sheet.addFrame(name, 36, 36);
        }
        sheet.addFrame("Progress", 20, 20);
        sheet.addFrame("ShopTitle", 200, 40);
        sheet.addFrame("LSmenuHeader", 480, 62);
        sheet.addFrame("LSmenuArrow", 20, 40);
        sheet.addFrame("menuGradient", 32, 32);
        sheet.addFrame("PlayerInfoBigEdgeNeutral", 20, 30);
        sheet.addFrame("PlayerInfoBigMiddleNeutral", 20, 30);
        sheet.addFrame("GoldIcon", 16, 16);

        qvutil::Framework::startup();
        // The store object is dropped before its journal is deleted, so that the store made next
        // starts with neither old state in memory nor an old file.
        qvplatform::LocalStore::purgeSharedStore();
        std::remove(journalPath().c_str());
        Utility::resetControllerBlockCount();
        Utility::getApplicationContext()->setInt("game.tutorial", 0);
        PlayerProfile::purgeInstance();
        // The starting balance that later sums build on: 100 plus the like reward of 1000 gives
        // 1100, and 100 plus the 25000 of pack 01 gives 25100.
        PlayerProfile::sharedInstance()->setGold(100);
    }

    void TearDown() override
    {
        // An empty scene takes the shop's place first, and a few frames let the change happen, so
        // the shop's nodes are not running while the services under them are purged.
        director->replaceScene(kite::KTScene::create());
        frames(3);
        // Billing goes before PurchaseDelegate because startBilling() registers that delegate with
        // it. The frames pumped in between let queued answers run while the delegate still exists.
        qvutil::BillingManager::purgeInstance();
        pump(2);
        PurchaseDelegate::purgeInstance();
        qvplatform::LocalStore::purgeSharedStore();
        NotificationManager::purgeInstance();
        SoundSystem::purgeInstance();
        qvutil::Framework::processFrameworkUpdates();
        PlayerProfile::purgeInstance();
        Utility::purgeApplicationContext();
        Utility::resetControllerBlockCount();
        kite::KTFileUtils::sharedFileUtils()->setSearchPaths(savedSearchPaths);
        // Drops the textures loaded from this test's folder, so the next test does not get them
        // from the cache.
        kite::KTTextureCache::purgeSharedTextureCache();
        if (savedDataHome.empty()) {
            unsetenv("XDG_DATA_HOME");
        } else {
            setenv("XDG_DATA_HOME", savedDataHome.c_str(), 1);
        }
        UiSceneTest::TearDown();
        // Comes last, once the singletons that read and write files in the folder are gone.
        fs::remove_all(folder);
    }

    static std::string journalPath()
    {
        return kite::KTFileUtils::sharedFileUtils()->getWritablePath() + qvplatform::LocalStore::kJournalFile;
    }

    void writeImage(const char* name, int width, int height)
    {
        // Four bytes per pixel, all 255, which makes an opaque white image. The 340 by 46 image
        // takes 340 * 46 * 4 = 62560 bytes.
        const std::vector<unsigned char> rgba(size_t(width) * size_t(height) * 4, 255);
        const std::vector<unsigned char> png = kite::ktEncodePngRGBA(width, height, rgba);
        std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
    }

    // Tests change a size after SetUp has already added the frame, so the old entry is removed
    // before the new one goes in under the same name. Nodes built earlier keep their layout; call
    // this before creating the shop or pager under test.
    void replaceFrame(const char* name, float width, float height)
    {
        kite::KTSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFrameByName(name);
        sheet.addFrame(name, width, height);
    }
    void setPlateWidth(float width) { replaceFrame("Purchase", width, 120.0f); }
    void setBandFrames(float edge, float plate)
    {
        replaceFrame("ShopPlateEdge", edge, 150.0f);
        replaceFrame("ShopPlate1", plate, 150.0f);
        replaceFrame("ShopPlate2", plate, 150.0f);
    }

    // The start-up's billing step; the store answers `answer` ("" shows its purchase sheet).
    void startBilling(const std::string& answer)
    {
        // The scripted answer is stored before init(), and the delegate is added before the item
        // request, so that the store's replies find both in place. The pumped frames then deliver
        // those replies, which is why prices can be read as soon as this returns.
        qvutil::BillingManager* billing = qvutil::BillingManager::sharedInstance();
        billing->setBackendData("MyBilling", "appstore.scripted.answer", answer, qvutil::Framework::PLATFORM_ALL);
        billing->init();
        billing->addDelegate(PurchaseDelegate::sharedInstance(), "");
        billing->requestInAppPurchaseAvailable("");
        pump(4);
    }

    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            frame();
        }
    }
    // Frames with the platform's queue and the framework's answers in between.
    void pump(int count)
    {
        for (int i = 0; i < count; ++i) {
            qvplatform::MainQueue::run();
            qvutil::Framework::processFrameworkUpdates();
            frame();
        }
    }
    // Converts at 60 frames a second and rounds up, so 0.75 s is 45 frames and 1.5 s is 90. It
    // pumps instead of only drawing frames, so service answers also arrive during the wait.
    void seconds(float time) { pump(int(std::ceil(time * 60.0f))); }

    // A shop running and done with its entrance.
    ShopScene* openShop(bool fromMatch = false)
    {
        ShopScene* shop = ShopScene::create(GAME_MODE_CAMPAIGN, fromMatch);
        // EXPECT and not ASSERT, because Google Test's fatal assertions return without a value and
        // so compile only in functions returning void.
        EXPECT_NE(nullptr, shop);
        director->replaceScene(shop);
        // The 90 frames let the entrance finish; touches and positions are checked against a shop
        // at rest. The returned pointer is good for as long as the scene stays with the director,
        // so fetch a new one after opening another shop.
        seconds(1.5f);
        return shop;
    }

    void tap(float x, float y)
    {
        touch(Phase::Began, 0, x, y);
        touch(Phase::Ended, 0, x, y);
    }
    // Taps the centre of the node through the ordinary touch path instead of calling its handler,
    // so a plate that is disabled or retired gets the chance to ignore the tap.
    void tapNode(kite::KTNode* node)
    {
        const kite::KTSize size = node->getContentSize();
        const kite::KTPoint at = node->convertToWorldSpace(kite::KTPoint(size.width / 2.0f, size.height / 2.0f));
        tap(at.x, at.y);
    }

    // Returns a copy, so a snapshot taken before an action does not change when the engine's own
    // list does.
    static std::set<qvutil::AudioPlayer*> playing()
    {
        const std::vector<qvutil::AudioPlayer*>& players = qvutil::SoundEngine::sharedInstance()->getPlayingPlayers();
        return std::set<qvutil::AudioPlayer*>(players.begin(), players.end());
    }
    static std::vector<std::string> startedSince(const std::set<qvutil::AudioPlayer*>& before)
    {
        // Finds the players that are sounding now but are absent from the snapshot. A sound that
        // has already ended by this call is not reported, so call it soon after the action. The
        // set is ordered by address, so several sounds come in no meaningful order.
        std::vector<std::string> started;
        for (qvutil::AudioPlayer* player : playing()) {
            if (before.count(player) == 0) {
                started.push_back(player->getSoundFile());
            }
        }
        return started;
    }

    // Without a controller the handler keeps its selection for the next connection.
    static MenuButton* selected(ControlHandler* handler)
    {
        return handler->getSelection() != nullptr ? handler->getSelection() : handler->getPendingSelection();
    }

    // Frames until the pager's content stops moving.
    int framesUntilStill(ShopScrollLayer* pager)
    {
        int count = 0;
        // The limit of 200 frames, a little over three seconds, keeps an action that never ends
        // from hanging the test; the duration check then fails on the count.
        while (pager->getContentNode()->numberOfRunningActions() > 0 && count < 200) {
            frame();
            ++count;
        }
        return count;
    }

    // A move of `duration` seconds ends after that many frames, the action's first and last step
    // falling on frames of their own.
    void expectMoveTakes(float duration, ShopScrollLayer* pager)
    {
        const float moved = float(framesUntilStill(pager));
        // A move of 0.3 s may take 18, 19 or 20 frames, and one of 0.15 s 9 to 11. The small
        // allowance below absorbs float rounding in the product. A duration of 0 accepts up to two
        // frames, which covers moves that must not happen.
        EXPECT_GE(moved, duration * 60.0f - 0.01f);
        EXPECT_LE(moved, duration * 60.0f + 2.5f);
    }

    qvplatform::StorePurchaseSheet* sheetOnScreen()
    {
        kite::KTNode* overlay = director->getOverlayNode();
        if (overlay == nullptr || overlay->getChildrenCount() == 0) {
            return nullptr;
        }
        // Only the last child of the overlay is looked at. If that is another kind of node the
        // cast yields null, the same result as for an empty overlay.
        return dynamic_cast<qvplatform::StorePurchaseSheet*>(overlay->getChildren()->lastObject());
    }
    // Presses the buy label on the purchase sheet by touch. The sheet must already be up, so pump
    // a few frames after starting a purchase. A failed assertion here leaves only this helper; the
    // calling test goes on and fails at its own checks.
    void approveSheet()
    {
        qvplatform::StorePurchaseSheet* purchase = sheetOnScreen();
        ASSERT_NE(nullptr, purchase);
        kite::KTLabelTTF* buy = purchase->getBuyButton();
        // The label's position is given in its parent's coordinates, so the parent does the
        // conversion, unlike tapNode(), which converts a point inside the node itself.
        const kite::KTPoint at = buy->getParent()->convertToWorldSpace(buy->getPosition());
        tap(at.x, at.y);
        pump(4);
    }

    // Holds the frames the tests add by name; replaceFrame() puts changed sizes back through it.
    test::PopupTestFrames sheet;
    fs::path folder;
    // The value of XDG_DATA_HOME before the test, empty if there was none.
    std::string savedDataHome;
    std::vector<std::string> savedSearchPaths;
};

TEST_F(ShopSceneTest, ColumnsVisibleColumnsArrowsAndTapAreasFollowThePlateWidth)
{
    // One layout and what must follow from it; tapWidth is the width of the touch strip at each
    // side of the columns.
    struct Case {
        float plateWidth;
        bool likeTaken;
        int items;
        int visible;
        float tapWidth;
    };
    // Window 480 wide, edge plate 12: visible = min(floor(480 / (w + 4)), 3), margins beside them.
    const std::vector<Case> cases = {
        {160.0f, false, 6, 2, 72.0f}, {160.0f, true, 5, 2, 72.0f}, {100.0f, false, 6, 3, 80.0f},
        {240.0f, false, 6, 1, 114.0f}, {236.0f, false, 6, 2, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.plateWidth) + (c.likeTaken ? " like taken" : ""));
        setPlateWidth(c.plateWidth);
        // The profile object goes first and its files after it, so that the next sharedInstance()
        // starts as a new player and the like reward taken in one case does not carry over to the
        // next.
        PlayerProfile::purgeInstance();
        fs::remove(kite::KTFileUtils::sharedFileUtils()->getWritablePath() + "user.sav");
        fs::remove(kite::KTFileUtils::sharedFileUtils()->getWritablePath() + "user.sav.bak");  // else it is read as the lost profile
        if (c.likeTaken) {
            PlayerProfile::sharedInstance()->setReceivedFacebookLikeReward();
        }
        ShopScene* shop = openShop();
        ShopScrollLayer* pager = shop->getScrollLayer();
        EXPECT_EQ(c.items, pager->getItemCount());
        // Items fill the columns two at a time, from top to bottom. Six items and five items both
        // need three columns; with five, the last column holds one.
        EXPECT_EQ(3, pager->getColumnCount());
        EXPECT_EQ(c.visible, pager->getVisibleColumns());
        EXPECT_EQ(c.visible < 3, pager->getShowArrows());
        EXPECT_EQ(pager->getShowArrows(), shop->getLeftArrow() != nullptr);
        EXPECT_EQ(pager->getShowArrows(), shop->getRightArrow() != nullptr);
        // The expected strips are half of what the visible columns leave free, less 4. For a width
        // of 160 that is (480 - 2 * 164) / 2 - 4 = 72, and for 100 it is (480 - 3 * 104) / 2 - 4 =
        // 80. At 236 two columns fill the 480 exactly, and the strip is 0, not negative.
        EXPECT_FLOAT_EQ(c.tapWidth, pager->getLeftTapArea().size.width);
        EXPECT_FLOAT_EQ(480.0f - c.tapWidth, pager->getRightTapArea().origin.x);
        EXPECT_FLOAT_EQ(c.tapWidth, pager->getRightTapArea().size.width);
        // The strips stop below the 62 high header, so touches on the header do not page.
        EXPECT_FLOAT_EQ(320.0f - 62.0f, pager->getLeftTapArea().size.height);

        const std::vector<ShopItem*>& items = pager->getShopItems();
        EXPECT_EQ(items[0], pager->getFirstItem());
        EXPECT_EQ(items[0], selected(pager->getControlHandler()));
        if (c.items == 5) {
            // The lone last item links left to the lower item before it and down to itself.
            EXPECT_EQ(items[3], items[4]->getNextFocusLeft());
            EXPECT_EQ(items[4], items[4]->getNextFocusDown());
            EXPECT_EQ("com.qv.ashvalefree.gold_pack_01", items[0]->getItemIdentifier());
        } else {
            // Down and up join the two items of a column, left and right join the same row of
            // neighbouring columns: item 0 leads down to 1 and right to 2.
            EXPECT_EQ(items[1], items[0]->getNextFocusDown());
            EXPECT_EQ(items[0], items[1]->getNextFocusUp());
            EXPECT_EQ(items[2], items[0]->getNextFocusRight());
            EXPECT_EQ(items[3], items[1]->getNextFocusRight());
            EXPECT_EQ(items[1], items[3]->getNextFocusLeft());
        }
        // Only the items of the visible columns take touches.
        for (size_t i = 0; i < items.size(); ++i) {
            // Item i sits in column i / 2. With one visible column only items 0 and 1 are enabled;
            // with two, items 0 to 3.
            EXPECT_EQ(int(i / 2) < c.visible, items[i]->getIsEnabled()) << i;
        }
    }
}

TEST_F(ShopSceneTest, TheBandUnderTheColumnsHasAWholeNumberOfPlatesRoundedHalfUp)
{
    struct Case {
        float edge;
        float plate;
        int plates;
    };
    // Three columns of 160: the band is 160 * 3 + 8 - edge - 4 wide.
    const std::vector<Case> cases = {{12.0f, 120.0f, 4}, {4.0f, 192.0f, 3}, {4.0f, 240.0f, 2}, {4.0f, 100.0f, 5}};
    // Traced for the cases: 480 + 8 - 12 - 4 = 472, and 472 / 120 = 3.93 gives 4 plates. With an
    // edge of 4 the band is 480 wide: 480 / 192 = 2.5 goes up to 3, 480 / 240 is exactly 2, and
    // 480 / 100 = 4.8 gives 5. The 2.5 case is the one that tells rounding half up from rounding
    // down.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.edge) + " " + std::to_string(c.plate));
        setBandFrames(c.edge, c.plate);
        // The pager is built on its own, without a scene. The height is the window's 320 less the
        // 62 of the header.
        ShopScrollLayer* pager = ShopScrollLayer::createWithHeight(258.0f, nullptr);
        ASSERT_NE(nullptr, pager);
        EXPECT_EQ(c.plates, pager->getPlateCount());
    }
}

// Left and right name the direction of paging, not of the finger: FlingRight goes to a higher
// column, which takes a finger moving left.
enum class Move { FlingLeft, FlingRight, KeyLeft, KeyRight, TapLeft, TapRight };

TEST_F(ShopSceneTest, PagingMovesTwoColumnsOrOneAtTheEndsWithTheSwipeSounds)
{
    // A null sound together with a duration of 0 means that the move must do nothing.
    struct Case {
        int start;
        Move move;
        int target;
        float duration;
        const char* sound;
    };
    // A page step is two columns, cut to one where only one is left, and its time shrinks in
    // proportion: 0.3 s becomes 0.15 s for flings, 0.5 s becomes 0.25 s for keys. Flings use
    // swipe_03 for both distances, whereas keys and taps use swipe_05 for two columns and swipe_03
    // for a single one. The last two cases push against an end and stay.
    const std::vector<Case> cases = {
        {0, Move::FlingRight, 2, 0.3f, "sfx_menu_swipe_03"}, {1, Move::FlingRight, 2, 0.15f, "sfx_menu_swipe_03"},
        {2, Move::FlingLeft, 0, 0.3f, "sfx_menu_swipe_03"},  {1, Move::FlingLeft, 0, 0.15f, "sfx_menu_swipe_03"},
        {0, Move::KeyRight, 2, 0.5f, "sfx_menu_swipe_05"},   {1, Move::KeyLeft, 0, 0.25f, "sfx_menu_swipe_03"},
        {0, Move::TapRight, 2, 0.5f, "sfx_menu_swipe_05"},   {2, Move::TapLeft, 0, 0.5f, "sfx_menu_swipe_05"},
        {2, Move::FlingRight, 2, 0.0f, nullptr},             {0, Move::KeyLeft, 0, 0.0f, nullptr},
    };
    // One column at a time fits: three columns, the last one is column 2.
    setPlateWidth(240.0f);
    ShopScene* shop = openShop();
    ShopScrollLayer* pager = shop->getScrollLayer();
    ASSERT_EQ(1, pager->getVisibleColumns());
    // With column 0 current, this is the x at which the current column rests. After paging, the
    // target column must stand at the same place.
    const float reference = pager->getColumnWorldPosition(0).x;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " -> " + std::to_string(c.target));
        // A jump without animation sets up the starting column. The snapshot of playing sounds is
        // taken after it, so nothing started by the jump is counted.
        pager->moveToColumn(unsigned(c.start), 0.0f);
        frames(3);
        ASSERT_EQ(c.start, pager->getCurrentColumn());
        const std::set<qvutil::AudioPlayer*> before = playing();
        switch (c.move) {
        case Move::FlingLeft:
        case Move::FlingRight: {
            // The finger travels 50 from x 250 with no frame in between, so the gesture counts as
            // a fast one. It starts clear of the side strips, which are 114 wide here.
            const float to = c.move == Move::FlingRight ? 200.0f : 300.0f;
            touch(Phase::Began, 0, 250.0f, 120.0f);
            touch(Phase::Moved, 0, to, 120.0f);
            touch(Phase::Ended, 0, to, 120.0f);
            frame();
            break;
        }
        case Move::KeyLeft:
            pager->moveLeft();
            break;
        case Move::KeyRight:
            pager->moveRight();
            break;
        case Move::TapLeft:
            // Both tap points lie in the strips: the left one ends at 114, the right one begins at
            // 480 - 114 = 366.
            tap(40.0f, 120.0f);
            break;
        case Move::TapRight:
            tap(440.0f, 120.0f);
            break;
        }
        const std::vector<std::string> expected =
            c.sound != nullptr ? std::vector<std::string>{c.sound} : std::vector<std::string>{};
        EXPECT_EQ(expected, startedSince(before));
        expectMoveTakes(c.duration, pager);
        // One more frame after the content has stopped, so that the pager has settled on its
        // column before it is read.
        frame();
        EXPECT_EQ(c.target, pager->getCurrentColumn());
        EXPECT_NEAR(reference, pager->getColumnWorldPosition(c.target).x, 0.5f);
    }
}

TEST_F(ShopSceneTest, ASlowDragSnapsBackWithoutASoundAndAMarginTapAfterASwipeDoesNotPage)
{
    setPlateWidth(240.0f);
    ShopScene* shop = openShop();
    ShopScrollLayer* pager = shop->getScrollLayer();
    const float reference = pager->getColumnWorldPosition(0).x;
    touch(Phase::Began, 0, 300.0f, 120.0f);
    // The 20 frames with the finger at rest after this move make the drag slow, so the release is
    // not taken as a fling.
    touch(Phase::Moved, 0, 268.0f, 120.0f);
    frames(20);
    touch(Phase::Ended, 0, 268.0f, 120.0f);
    const std::set<qvutil::AudioPlayer*> before = playing();
    frame();
    // Measured after one frame of the way back, so it is the distance that remains, not the full
    // 32 of the drag. The return runs at 300 units a second: 30 units, for example, take 0.1 s, or
    // 6 frames.
    const float distance = reference - pager->getColumnWorldPosition(0).x;
    EXPECT_GT(distance, 20.0f);
    EXPECT_TRUE(startedSince(before).empty());
    expectMoveTakes(distance / 300.0f, pager);
    EXPECT_EQ(0, pager->getCurrentColumn());
    EXPECT_NEAR(reference, pager->getColumnWorldPosition(0).x, 0.5f);

    // A fast swipe that ends in the right margin pages once, for the swipe, not for the tap.
    touch(Phase::Began, 0, 300.0f, 120.0f);
    // The finger moves right, towards lower columns, and column 0 has none before it. A tap at x
    // 450 would instead fall in the right strip, which begins at 366, and page to column 2.
    // Staying on column 0 therefore shows that the release was not also handled as a tap.
    touch(Phase::Moved, 0, 450.0f, 120.0f);
    EXPECT_TRUE(pager->isSwiping());
    touch(Phase::Ended, 0, 450.0f, 120.0f);
    frame();
    framesUntilStill(pager);
    frame();
    EXPECT_EQ(0, pager->getCurrentColumn());
}

TEST_F(ShopSceneTest, AllColumnsVisibleMeansNoArrowsAndNoPaging)
{
    setPlateWidth(100.0f);
    ShopScene* shop = openShop();
    ShopScrollLayer* pager = shop->getScrollLayer();
    const float x = pager->getContentNode()->getPositionX();
    pager->moveRight();
    // With plates of 100 the side strips are 80 wide, so both taps hit them; they still must not
    // page. The 40 frames afterwards outlast the 0.5 s of a full paging move, so a late start of
    // one would show.
    tap(470.0f, 120.0f);
    tap(5.0f, 120.0f);
    frames(40);
    EXPECT_FLOAT_EQ(x, pager->getContentNode()->getPositionX());
    EXPECT_EQ(nullptr, shop->getLeftArrow());
}

TEST_F(ShopSceneTest, TheLikeItemPaysOnceThenRetiresAndHandsItsFocusOn)
{
    startBilling("approve");
    ShopScene* shop = openShop();
    ShopScrollLayer* pager = shop->getScrollLayer();
    ShopItem* like = pager->getShopItems()[0];
    ASSERT_TRUE(like->getItemData().isFacebookLikeItem());
    // Read before the tap, because retiring the item takes it out of its neighbours' links.
    MenuButton* right = like->getNextFocusRight();
    MenuButton* below = like->getNextFocusDown();
    tapNode(like);
    EXPECT_EQ(1100, PlayerProfile::sharedInstance()->getGold());
    EXPECT_TRUE(PlayerProfile::sharedInstance()->hasReceivedFacebookLikeReward());
    EXPECT_FALSE(like->getBuyButton()->isVisible());
    // The links back to the retired item are cleared so that a controller cannot steer onto it,
    // and the selection moves to the right-hand neighbour, not to the one below.
    EXPECT_EQ(nullptr, right->getNextFocusLeft());
    EXPECT_EQ(nullptr, below->getNextFocusUp());
    EXPECT_EQ(right, selected(pager->getControlHandler()));

    // Retired, the plate ignores taps: nothing more is paid.
    tapNode(like);
    EXPECT_EQ(1100, PlayerProfile::sharedInstance()->getGold());
}

TEST_F(ShopSceneTest, ARetiredItemWithoutNeighboursHandsTheFocusToTheBackButton)
{
    ShopScene* shop = openShop();
    // A button with no focus links at all, so unregistering it leaves the pager nowhere to pass
    // the selection.
    auto* lonely = new MenuButton();
    lonely->autorelease();
    shop->getScrollLayer()->getControlHandler()->registerButton(lonely);
    shop->unregisterSelectableButton(lonely);
    // Control moves between handlers: the shop's own handler starts and the pager's stops, so only
    // one of them answers the controller.
    EXPECT_TRUE(shop->getControlHandler()->getIsStarted());
    EXPECT_FALSE(shop->getScrollLayer()->getControlHandler()->getIsStarted());
}

TEST_F(ShopSceneTest, PricesComeFromTheStoreOrFallBackToTexts)
{
    struct Case {
        ShopItemData data;
        const char* fallback;
    };
    // Billing has not been started yet, so no store price is known and the text depends on the
    // kind of item. The like reward and the restore item are both marked free but keep their own
    // texts, so their kind is decided before the free flag. Only another free item gets the plain
    // free text.
    const std::vector<Case> cases = {
        {ShopData::ITEMS[0], "T_FACEBOOK_LIKE_SHORT"},
        {ShopItemData("item.restore.transactions", "", "", true), "T_SHOP_GETIT"},
        {ShopItemData("item.gold.other", "", "", true), "T_SHOP_FREE"},
        {ShopData::ITEMS[1], "T_SHOP_GETIT"},
    };
    for (const Case& c : cases) {
        ShopItem* item = ShopItem::create(c.data, nullptr);
        EXPECT_EQ(qvutil::Language::getString(c.fallback), item->getPriceLabel()->getString()) << c.data.identifier;
    }
    // Once the store has sent its item information, the packs show its prices.
    startBilling("approve");
    const auto available = qvutil::BillingManager::sharedInstance()->getAvailableItems("");
    const auto pack = available.find(FrameworkConstants::PURCHASE_ID_GOLD_PACK_01);
    // Fatal checks, since the iterator is dereferenced next and an empty price would let the
    // comparison prove nothing about the store's value.
    ASSERT_NE(available.end(), pack);
    ASSERT_FALSE(pack->second.price.empty());
    EXPECT_EQ(pack->second.price, ShopItem::create(ShopData::ITEMS[1], nullptr)->getPriceLabel()->getString());
}

// A pack's name gives the gold it brings, in each language's grouping.
TEST_F(ShopSceneTest, PackNamesGiveTheirGoldInTheLanguagesGrouping)
{
    // The language files are looked up next to the test binary, through Linux's /proc link, so the
    // test does not depend on the working directory.
    const fs::path resources = fs::read_symlink("/proc/self/exe").parent_path() / "resources";
    qvutil::LanguageParserOSXStrings parser;
    for (const std::string& language : qvutil::LanguageTable::shippedCodes()) {
        SCOPED_TRACE(language);
        qvutil::Language::setup(&parser, (resources / "l10n").string(), qvutil::Locale(language, ""));
        for (const ShopItemData& item : ShopData::ITEMS) {
            const int gold = item.isFacebookLikeItem() ? FacebookLikeNode::kGoldReward
                                                       : PurchaseDelegate::getGoldForItem(item.identifier);
            // Items that bring no gold have no amount to look for in their name.
            if (gold <= 0) {
                continue;
            }
            const std::string name = ShopItem::nameText(item);
            EXPECT_NE(name.find(NumberLabel::groupedText(gold)), std::string::npos) << name;
            // A brace left in the text means that a placeholder was not filled in.
            EXPECT_EQ(name.find('{'), std::string::npos) << name;
        }
    }
    // The language is shared by the process, so English is put back for the tests that follow. The
    // checks in the loop are not fatal, so a wrong name does not keep the test from getting here.
    qvutil::Language::setup(&parser, "", qvutil::Locale("en", "US"));
}

TEST_F(ShopSceneTest, WaitingDotsLeaveBelowFullOpacityAndComeBackWhilePending)
{
    startBilling("");
    // With no scripted answer the purchase waits on its sheet, which keeps pack 02 pending while
    // the item for it, ITEMS[2], is created and faded.
    PurchaseDelegate::sharedInstance()->requestPurchase(FrameworkConstants::PURCHASE_ID_GOLD_PACK_02);
    pump(2);
    ShopItem* item = ShopItem::create(ShopData::ITEMS[2], nullptr);
    scene->addChild(item);
    // Created while pending: neither button nor dots until it is faded up to full.
    EXPECT_FALSE(item->getBuyButton()->isVisible());
    EXPECT_FALSE(item->areProgressDotsShown());
    // Fading down and up again is what a plate goes through as it appears. The dots exist only at
    // 255: any lower value removes their nodes, and reaching 255 again makes them anew as long as
    // the purchase is pending.
    item->setOpacity(0);
    EXPECT_FALSE(item->areProgressDotsShown());
    item->setOpacity(255);
    EXPECT_TRUE(item->areProgressDotsShown());
    EXPECT_NE(nullptr, item->getChildByTag(ShopItem::kProgressDotTag));
    item->setOpacity(120);
    EXPECT_FALSE(item->areProgressDotsShown());
    EXPECT_EQ(nullptr, item->getChildByTag(ShopItem::kProgressDotTag));
    // Fading must not bring the buy button back either; the pending purchase alone decides that.
    EXPECT_FALSE(item->getBuyButton()->isVisible());
    EXPECT_EQ(120, item->getOpacity());
    item->setOpacity(255);
    EXPECT_TRUE(item->areProgressDotsShown());

    // Another item's answer leaves it waiting; its own failure brings the buy button back.
    PurchaseDelegate::sharedInstance()->onPurchaseFailure("", FrameworkConstants::PURCHASE_ID_GOLD_PACK_01,
                                                          qvutil::BillingError(0));
    EXPECT_TRUE(item->areProgressDotsShown());
    PurchaseDelegate::sharedInstance()->onPurchaseFailure("", FrameworkConstants::PURCHASE_ID_GOLD_PACK_02,
                                                          qvutil::BillingError(0));
    EXPECT_FALSE(item->areProgressDotsShown());
    EXPECT_TRUE(item->getBuyButton()->isVisible());
}

TEST_F(ShopSceneTest, BuyingInTheShopShowsTheSheetWaitsAndPays)
{
    startBilling("");
    ShopScene* shop = openShop();
    ShopItem* pack = shop->getScrollLayer()->getShopItems()[1];
    ASSERT_EQ(FrameworkConstants::PURCHASE_ID_GOLD_PACK_01, pack->getItemIdentifier());
    tapNode(pack);
    pump(2);
    EXPECT_TRUE(pack->areProgressDotsShown());
    EXPECT_FALSE(pack->getBuyButton()->isVisible());
    // The controller stays blocked for as long as the purchase waits. The matching check after
    // approval guards against a block that is never released, which would leave controller users
    // stuck.
    EXPECT_TRUE(Utility::isControllerBlocked());
    approveSheet();
    EXPECT_EQ(25100, PlayerProfile::sharedInstance()->getGold());
    EXPECT_FALSE(pack->areProgressDotsShown());
    EXPECT_TRUE(pack->getBuyButton()->isVisible());
    EXPECT_FALSE(Utility::isControllerBlocked());
    EXPECT_FALSE(PurchaseDelegate::sharedInstance()->isPurchasePending(pack->getItemIdentifier()));
}

TEST_F(ShopSceneTest, ThePopupOffersTwoPacksLinkedForTheController)
{
    // The height passed in is 0, and only the width of 230 is checked on the result; the vertical
    // layout follows from the buttons.
    ShopPopup* content = ShopPopup::create("T_POPUP_VISIT_SHOP", kite::KTSize(230.0f, 0.0f));
    ASSERT_NE(nullptr, content);
    const std::vector<MenuButton*>& buttons = content->getButtons();
    ASSERT_EQ(3u, buttons.size());
    auto* left = dynamic_cast<ShopItem*>(buttons[0]);
    auto* right = dynamic_cast<ShopItem*>(buttons[1]);
    ASSERT_NE(nullptr, left);
    ASSERT_NE(nullptr, right);
    EXPECT_EQ(FrameworkConstants::PURCHASE_ID_GOLD_PACK_01, left->getItemIdentifier());
    EXPECT_EQ(FrameworkConstants::PURCHASE_ID_GOLD_PACK_02, right->getItemIdentifier());
    EXPECT_EQ(right, content->getButtonRight());
    EXPECT_EQ(right, left->getNextFocusRight());
    EXPECT_EQ(left, right->getNextFocusLeft());
    // The third button sits below both packs. Either pack leads down to it, but up from it there
    // is a single link, to the left pack.
    EXPECT_EQ(left, buttons[2]->getNextFocusUp());
    EXPECT_EQ(buttons[2], left->getNextFocusDown());
    EXPECT_EQ(buttons[2], right->getNextFocusDown());
    EXPECT_FLOAT_EQ(230.0f, content->getContentSize().width);
    EXPECT_FLOAT_EQ(0.0f, buttons[2]->getPositionY());
    // The packs start right on top of the third button, which rests at y 0.
    EXPECT_FLOAT_EQ(buttons[2]->getContentSize().height, left->getPositionY());
    for (MenuButton* button : buttons) {
        // The buttons have to work while the popup blocks the interface beneath it; without this
        // flag they would be blocked along with it.
        EXPECT_TRUE(button->getIgnoresBlockedUI());
    }
}

TEST_F(ShopSceneTest, BuyingFromTheMatchPopupWithTouchesPaysAndEndsTheWait)
{
    startBilling("");
    ShopPopup* content = ShopPopup::create("T_POPUP_VISIT_SHOP", kite::KTSize(230.0f, 0.0f));
    Popup* popup = Popup::createWithNode(content);
    ASSERT_NE(nullptr, popup);
    popup->show(false);
    // Gives the popup time to finish appearing, so that the tap meets the pack at its final place.
    seconds(1.0f);
    auto* pack = dynamic_cast<ShopItem*>(content->getButtons()[0]);
    tapNode(pack);
    pump(2);
    EXPECT_TRUE(pack->areProgressDotsShown());
    // Checked before approving so that a missing sheet ends this test here; a failed assertion
    // inside approveSheet() would not.
    ASSERT_NE(nullptr, sheetOnScreen());
    approveSheet();
    EXPECT_EQ(25100, PlayerProfile::sharedInstance()->getGold());
    EXPECT_FALSE(pack->areProgressDotsShown());
    // The dot nodes themselves have to be gone, not merely reported as hidden.
    EXPECT_EQ(nullptr, pack->getChildByTag(ShopItem::kProgressDotTag));
    EXPECT_TRUE(pack->getBuyButton()->isVisible());
}

TEST_F(ShopSceneTest, OverAMatchTheShopClosesThePopupAndBackReturnsThroughAFade)
{
    kite::KTScene* match = kite::KTScene::create();
    director->replaceScene(match);
    frames(2);
    Popup* popup = Popup::createWithNode(kite::KTNode::create());
    popup->show(false);
    seconds(0.5f);
    // The popup must be active first, or its absence after the shop opens would prove nothing.
    ASSERT_TRUE(NotificationManager::sharedInstance()->isActive());
    // The match scene is kept beneath the shop and not replaced, which is what allows back to
    // return to the very same scene.
    ShopScene::pushOverMatch(GAME_MODE_CAMPAIGN);
    seconds(1.5f);
    auto* shop = dynamic_cast<ShopScene*>(director->getRunningScene());
    ASSERT_NE(nullptr, shop);
    EXPECT_TRUE(shop->isOpenedFromMatch());
    EXPECT_FALSE(NotificationManager::sharedInstance()->isActive());
    shop->keyBackClicked();
    // Disabled at once, so a second press cannot leave the shop again while the fade runs.
    EXPECT_FALSE(shop->getBackButton()->getIsEnabled());
    seconds(0.75f);
    // At 0.75 s the running scene is not yet the match; half a second later it is. The fade must
    // therefore end between 0.75 s and 1.25 s after back, and changing its length means changing
    // these waits.
    EXPECT_NE(match, director->getRunningScene()) << "the fade runs";
    seconds(0.5f);
    EXPECT_EQ(match, director->getRunningScene());
}

// Counts the menu backdrops painted through MenuBackdrop while a test installs it.
int backdropsPainted = 0;

// Stands in for the real painter and checks the options that the shop asks for: a tank, logo 0,
// and neither clouds nor fog.
void countBackdrop(kite::KTNode* node, bool withTank, int logo, bool withClouds, bool withFog)
{
    EXPECT_NE(nullptr, node);
    EXPECT_TRUE(withTank);
    EXPECT_EQ(0, logo);
    EXPECT_FALSE(withClouds);
    EXPECT_FALSE(withFog);
    ++backdropsPainted;
}

TEST_F(ShopSceneTest, FromTheMenusBackLeadsToTheLevelSelectionItsLinksMakeForItsMode)
{
    // The painter is shared by the process, so the installed one is kept and put back at the end.
    const MenuBackdrop::Painter installed = MenuBackdrop::getPainter();
    MenuBackdrop::setPainter(countBackdrop);
    struct Case {
        const char* name;
        bool linked;
    };
    for (const Case& c : {Case{"linked", true}, Case{"unlinked", false}}) {
        SCOPED_TRACE(c.name);
        std::vector<GameMode> asked;
        std::vector<kite::KTScene*> made;
        backdropsPainted = 0;
        ShopScene::Links links;
        if (c.linked) {
            // The link records the mode it is asked for and the scene it hands out. It captures
            // the two local lists by reference, so it must not be called once this case is over.
            links.levelSelection = [&asked, &made](GameMode mode) -> kite::KTScene* {
                asked.push_back(mode);
                made.push_back(kite::KTScene::create());
                return made.back();
            };
        }
        ShopScene::setLinks(links);
        ShopScene* shop = ShopScene::create(GAME_MODE_PASS_AND_PLAY, false);
        ASSERT_NE(nullptr, shop);
        director->replaceScene(shop);
        seconds(1.5f);
        EXPECT_EQ(1, backdropsPainted) << "the backdrop is painted under the shop, links or not";
        shop->keyBackClicked();
        seconds(1.5f);
        // Links are static and outlive the shop, so they are cleared before the lists they refer
        // to go out of scope.
        ShopScene::setLinks({});
        if (c.linked) {
            // Comparing whole lists also shows that the link was called exactly once, with the
            // mode given to create().
            EXPECT_EQ(std::vector<GameMode>{GAME_MODE_PASS_AND_PLAY}, asked);
            ASSERT_EQ(1u, made.size());
            EXPECT_EQ(made.front(), director->getRunningScene());
        } else {
            EXPECT_EQ(shop, director->getRunningScene()) << "without a level selection the shop stays";
        }
    }
    MenuBackdrop::setPainter(installed);
}

} // namespace
} // namespace ashvale
