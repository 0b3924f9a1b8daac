#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/base/KTArray.h"
#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteFrame.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "engine/text/KTLabelAtlas.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/core/Language.h"
#include "framework/core/LanguageParser.h"
#include "framework/core/LanguageParserOSXStrings.h"
#include "framework/core/Locale.h"
#include "engine/platform/KTFileUtils.h"
#include "game/model/CampaignData.h"
#include "game/model/LevelData.h"
#include "game/core/Utility.h"
#include "game/scenes/AbstractLevelSelectionScene.h"
#include "game/scenes/CampaignBox.h"
#include "game/scenes/LevelButton.h"
#include "game/scenes/FactionButton.h"
#include "game/scenes/FactionSelectionNode.h"
#include "game/scenes/ProductData.h"
#include "game/ui/SharedData.h"
#include "game/ui/tests/BundleSheets.h"
#include "game/ui/tests/UiSceneTest.h"

namespace ashvale {
namespace {

// The node's rectangle on screen.
kite::KTRect screenBox(kite::KTNode* node)
{
    const kite::KTSize& size = node->getContentSize();
    const kite::KTPoint low = node->convertToWorldSpace(kite::KTPoint(0, 0));
    const kite::KTPoint high = node->convertToWorldSpace(kite::KTPoint(size.width, size.height));
    return kite::KTRect(low.x, low.y, high.x - low.x, high.y - low.y);
}

// Leaves the string table empty, as the other tests of this binary expect it.
class NoTexts : public qvutil::LanguageParser {
public:
    void parseLanguageFile(std::string, const qvutil::Locale&, const qvutil::Locale&, qvutil::Language*,
                           Callback) override
    {
    }
};

// The level selection's screens measured with the art and texts the game ships.
class LevelSelectionArtTest : public test::UiSceneTest {
protected:
    void SetUp() override
    {
        UiSceneTest::SetUp();
        Utility::resetBlockCount();
        ASSERT_TRUE(test::loadBundleSheets({"factions", "missions", "missions2", "hudMenu", "hudGlobal"}));
        ProductData::fillSharedData();
        qvutil::LanguageParserOSXStrings parser;
        qvutil::Language::setup(&parser, (resources() / "l10n").string(), qvutil::Locale::ENGLISH);
        kite::KTFileUtils* files = kite::KTFileUtils::sharedFileUtils();
        savedSearchPaths = files->getSearchPaths();
        files->setSearchPaths({resources().string() + "/"});
    }

    static std::filesystem::path resources()
    {
        return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "resources";
    }

    // The window in points; the director's size is given in pixels over the content scale.
    void setWindow(float width, float height)
    {
        const float scale = director->getContentScaleFactor();
        director->reshapeProjection(kite::KTSize(width / scale, height / scale));
    }

    void TearDown() override
    {
        setWindow(480.0f, 320.0f);
        director->replaceScene(kite::KTScene::create());
        for (int i = 0; i < 3; ++i) {
            frame();
        }
        valeshare::SharedData::purgeInstance();
        kite::KTFileUtils::sharedFileUtils()->setSearchPaths(savedSearchPaths);
        NoTexts none;
        qvutil::Language::setup(&none, "", qvutil::Locale::ENGLISH);
        kite::KTSpriteFrameCache::purgeSharedSpriteFrameCache();
        Utility::resetBlockCount();
        UiSceneTest::TearDown();
    }

    std::vector<std::string> savedSearchPaths;
};

// A multiplayer campaign of five levels: the buttons stand side by side on the plate, none over
// another, the number of each on its own button.
TEST_F(LevelSelectionArtTest, FiveLevelButtonsStandApartOnTheirPlate)
{
    ASSERT_TRUE(LevelData::loadDataFile((resources() / "data" / "level.dat").string()));
    CampaignData* five = nullptr;
    for (int i = 0; i < sCampaignDataSize; ++i) {
        if (sCampaignData[i].multiplayer && sCampaignData[i].levelIds.size() >= 5) {
            five = &sCampaignData[i];
        }
    }
    ASSERT_NE(nullptr, five);
    auto* scene = new AbstractLevelSelectionScene();
    scene->autorelease();
    ASSERT_TRUE(scene->initScene(GAME_MODE_PASS_AND_PLAY));
    CampaignBox* box = CampaignBox::createWithData(*five, scene, -1);
    ASSERT_NE(nullptr, box);
    box->setPosition(kite::KTPoint(240, 130));
    director->getRunningScene()->addChild(box);
    const std::vector<LevelButton*>& buttons = box->getLevelButtons();
    ASSERT_EQ(5u, buttons.size());
    const kite::KTRect plate = screenBox(box);
    for (size_t i = 0; i < buttons.size(); ++i) {
        SCOPED_TRACE(i);
        const kite::KTRect button = screenBox(buttons[i]);
        EXPECT_GE(button.getMinX(), plate.getMinX());
        EXPECT_LE(button.getMaxX(), plate.getMaxX());
        if (i > 0) {
            EXPECT_GE(button.getMinX(), screenBox(buttons[i - 1]).getMaxX()) << "clear of the button before";
        }
        kite::KTNode* number = buttons[i]->getNumber();
        ASSERT_NE(nullptr, number);
        const kite::KTRect digits = screenBox(number);
        EXPECT_GE(digits.getMinX(), button.getMinX());
        EXPECT_LE(digits.getMaxX(), button.getMaxX());
    }
    LevelData::releaseLevelData();
    CampaignData::releaseCampaignData();
}

// Each card, campaign, Boot Camp and pass-and-play alike, shows its picture with the description
// over it, the text between the header and the level buttons, none of it beyond the plate; the
// picture is drawn, its side's mark standing out in the quarter the text leaves free.
TEST_F(LevelSelectionArtTest, CampaignCardsShowTheirPictureAndDescriptionAboveTheButtons)
{
    ASSERT_TRUE(LevelData::loadDataFile((resources() / "data" / "level.dat").string()));
    // Held across the frames drawn below, which drain the autorelease pool.
    const std::unique_ptr<AbstractLevelSelectionScene, void (*)(kite::KTObject*)> scene(
        new AbstractLevelSelectionScene(), [](kite::KTObject* held) { held->release(); });
    ASSERT_TRUE(scene->initScene(GAME_MODE_CAMPAIGN));
    int cards = 0;
    int passAndPlayCards = 0;
    for (int i = 0; i < sCampaignDataSize; ++i) {
        const CampaignData& campaign = sCampaignData[i];
        SCOPED_TRACE(campaign.nameMacro);
        ++cards;
        passAndPlayCards += campaign.multiplayer ? 1 : 0;
        CampaignBox* box = CampaignBox::createWithData(campaign, scene.get(), -1);
        ASSERT_NE(nullptr, box);
        box->setPosition(kite::KTPoint(240, 130));
        director->getRunningScene()->addChild(box);
        kite::KTSpriteFrame* frame =
            kite::KTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(campaign.imageName.c_str());
        ASSERT_NE(nullptr, frame) << "the picture " << campaign.imageName;
        kite::KTSprite* picture = nullptr;
        kite::KTArray* children = box->getChildren();
        for (unsigned int c = 0; children != nullptr && c < children->count(); ++c) {
            auto* sprite = dynamic_cast<kite::KTSprite*>(static_cast<kite::KTObject*>(children->objectAtIndex(c)));
            if (sprite != nullptr && sprite->isFrameDisplayed(frame)) {
                picture = sprite;
            }
        }
        ASSERT_NE(nullptr, picture);
        kite::KTLabelTTF* description = nullptr;
        kite::KTArray* parts = picture->getChildren();
        for (unsigned int c = 0; parts != nullptr && c < parts->count(); ++c) {
            if (auto* label = dynamic_cast<kite::KTLabelTTF*>(static_cast<kite::KTObject*>(parts->objectAtIndex(c)))) {
                description = label;
            }
        }
        ASSERT_NE(nullptr, description);
        EXPECT_NE(campaign.descriptionMacro, description->getString());
        const kite::KTRect plate = screenBox(box);
        const kite::KTRect text = screenBox(description);
        EXPECT_GE(text.getMinX(), plate.getMinX());
        EXPECT_LE(text.getMaxX(), screenBox(picture).getMaxX());
        for (LevelButton* button : box->getLevelButtons()) {
            EXPECT_GE(text.getMinY() + 1, screenBox(button).getMaxY()) << "clear of the level buttons";
        }
        // The header's lower edge: the plate's top less its inset and the header's height.
        kite::KTSpriteFrame* header = kite::KTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("LSCampain");
        ASSERT_NE(nullptr, header);
        EXPECT_LE(text.getMaxY(), plate.getMaxY() - 10 - header->getOriginalSize().height + 4) << "clear of the header";
        this->frame();
        const kite::KTRect art = screenBox(picture);
        const kite::testing::Pixel ground = at(art.getMinX() + 0.78f * art.size.width, art.getMaxY() - 3.0f);
        const int left = int((art.getMinX() + 0.76f * art.size.width) * 2.0f);
        const int bottom = int((art.getMinY() + 4.0f) * 2.0f);
        const std::vector<kite::testing::Pixel> quarter =
            readPixels(left, bottom, int(art.getMaxX() * 2.0f) - 4 - left, int((art.getMaxY() - 4.0f) * 2.0f) - bottom);
        const long marked = std::count_if(quarter.begin(), quarter.end(), [&ground](const kite::testing::Pixel& p) {
            return std::abs(p.r - ground.r) + std::abs(p.g - ground.g) + std::abs(p.b - ground.b) > 150;
        });
        EXPECT_GT(marked, 150) << "the mark in the picture's free quarter";
        box->removeFromParentAndCleanup(true);
    }
    EXPECT_GT(cards, 1);
    EXPECT_GT(passAndPlayCards, 0);
    LevelData::releaseLevelData();
    CampaignData::releaseCampaignData();
}

// The continue button carries its arrow and its caption side by side on its own face, both whole
// on it and clear of each other; it stays on the screen below the side tiles, which meet above it
// in a narrow window, and nothing of the page is drawn over it.
TEST_F(LevelSelectionArtTest, ContinueButtonCarriesItsArrowAndCaptionBelowTheTiles)
{
    for (const float width : {426.0f, 480.0f, 568.0f}) {
        SCOPED_TRACE(width);
        setWindow(width, 320.0f);
        FactionSelectionNode* node = FactionSelectionNode::createFactionSelection(62.0f, nullptr, nullptr, nullptr,
                                                                                  nullptr, nullptr);
        ASSERT_NE(nullptr, node);
        director->getRunningScene()->addChild(node);
        FactionButton* button = node->getContinueButton();
        kite::KTLabelTTF* caption = nullptr;
        kite::KTArray* children = button->getChildren();
        for (unsigned i = 0; i < children->count(); ++i) {
            if (auto* label = dynamic_cast<kite::KTLabelTTF*>(children->objectAtIndex(i))) {
                caption = label;
            }
        }
        ASSERT_NE(nullptr, caption);
        ASSERT_NE(nullptr, button->getIcon());
        const kite::KTSize window = director->getWinSize();
        constexpr float kMargin = 1.0f;
        const kite::KTRect face = screenBox(button);
        EXPECT_GE(face.getMinY(), kMargin);
        EXPECT_GE(face.getMinX(), kMargin);
        EXPECT_LE(face.getMaxX(), window.width - kMargin);
        const kite::KTRect arrow = screenBox(button->getIcon());
        const kite::KTRect text = screenBox(caption);
        for (const kite::KTRect& part : {arrow, text}) {
            EXPECT_GE(part.getMinX(), face.getMinX());
            EXPECT_LE(part.getMaxX(), face.getMaxX());
            EXPECT_GE(part.getMinY(), face.getMinY() - 0.5f);
            EXPECT_LE(part.getMaxY(), face.getMaxY() + 0.5f);
        }
        EXPECT_LE(arrow.getMaxX(), text.getMinX()) << "the caption beside the arrow, not over it";
        // The side tiles where the entrance leaves them: in the middle of a narrow window.
        node->getLeftTile()->setPositionX(window.width * 0.5f);
        node->getRightTile()->setPositionX(window.width * 0.5f);
        for (FactionButton* tile : {node->getLeftTile(), node->getRightTile()}) {
            EXPECT_GE(screenBox(tile).getMinY(), face.getMaxY()) << "the tiles stand above the continue button";
        }
        node->removeFromParentAndCleanup(true);
    }
}

// The two armies' names on the side tiles are set at one size in every language, the size at
// which the longer of them fits its tile.
TEST_F(LevelSelectionArtTest, TheTwoArmiesNamesAreSetAlikeInEveryLanguage)
{
    for (const char* language : {"en", "de", "ru"}) {
        SCOPED_TRACE(language);
        qvutil::LanguageParserOSXStrings parser;
        qvutil::Language::setup(&parser, (resources() / "l10n").string(), qvutil::Locale(language, ""));
        FactionSelectionNode* node =
            FactionSelectionNode::createFactionSelection(62.0f, nullptr, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, node);
        auto* left = dynamic_cast<kite::KTLabelTTF*>(node->getLeftTile()->getChildByTag(FactionSelectionNode::kNameTag));
        auto* right = dynamic_cast<kite::KTLabelTTF*>(node->getRightTile()->getChildByTag(FactionSelectionNode::kNameTag));
        ASSERT_NE(nullptr, left);
        ASSERT_NE(nullptr, right);
        EXPECT_FLOAT_EQ(left->getFontSize(), right->getFontSize()) << left->getString() << " / " << right->getString();
        for (kite::KTLabelTTF* name : {left, right}) {
            EXPECT_LE(name->getContentSize().width, name->getParent()->getContentSize().width) << name->getString();
        }
    }
}

} // namespace
} // namespace ashvale
