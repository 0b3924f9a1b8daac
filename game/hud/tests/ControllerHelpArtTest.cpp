#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/KTArray.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/core/Language.h"
#include "framework/core/LanguageParserOSXStrings.h"
#include "framework/core/Locale.h"
#include "game/hud/ControllerPopupNode.h"
#include "game/hud/ControlsHelpNode.h"
#include "game/match/GameScene.h"
#include "game/ui/Popup.h"
#include "game/ui/tests/BundleSheets.h"
#include "game/ui/tests/UiSceneTest.h"

namespace ashvale {
namespace {

class ControllerHelpArtTest : public test::UiSceneTest {
protected:
    void SetUp() override
    {
        UiSceneTest::SetUp();
        ASSERT_TRUE(test::loadBundleSheets({"hudGame", "hudGlobal"}));
    }

    void TearDown() override
    {
        useLanguage("");
        kite::KTSpriteFrameCache::purgeSharedSpriteFrameCache();
        UiSceneTest::TearDown();
    }

    // The shipped string table of `language`; none leaves the keys as the texts.
    static void useLanguage(const std::string& language)
    {
        const std::filesystem::path tables =
            std::filesystem::read_symlink("/proc/self/exe").parent_path() / "resources" / "l10n";
        qvutil::LanguageParserOSXStrings parser;
        qvutil::Language::setup(&parser, language.empty() ? std::string() : tables.string(),
                                qvutil::Locale(language.empty() ? "en" : language, ""));
    }
};

bool overlap(const kite::KTRect& a, const kite::KTRect& b)
{
    return a.getMinX() < b.getMaxX() && b.getMinX() < a.getMaxX() && a.getMinY() < b.getMaxY() &&
           b.getMinY() < a.getMaxY();
}

// With the shipped picture every label stays on it, no two labels cover each other, and the
// picture fits a large popup without scrolling.
TEST_F(ControllerHelpArtTest, LabelsStayOnThePictureApartAndThePictureFitsTheLargePopup)
{
    ControllerPopupNode* picture = ControllerPopupNode::create();
    ASSERT_NE(nullptr, picture);
    const kite::KTSize size = picture->getContentSize();
    std::vector<kite::KTRect> boxes;
    kite::KTArray* children = picture->getChildren();
    for (unsigned int index = 0; index < children->count(); ++index) {
        if (auto* label = dynamic_cast<kite::KTLabelTTF*>(children->objectAtIndex(index))) {
            boxes.push_back(label->boundingBox());
        }
    }
    ASSERT_EQ(9u, boxes.size());
    for (size_t i = 0; i < boxes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(boxes[i].getMinX(), 0.0f);
        EXPECT_LE(boxes[i].getMaxX(), size.width);
        EXPECT_GE(boxes[i].getMinY(), 0.0f);
        EXPECT_LE(boxes[i].getMaxY(), size.height);
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            EXPECT_FALSE(overlap(boxes[i], boxes[j])) << "with " << j;
        }
    }

    Popup* popup = Popup::createWithNodeLarge(picture);
    ASSERT_NE(nullptr, popup);
    EXPECT_LE(size.width, popup->getContentArea().width);
    EXPECT_EQ(nullptr, popup->getScrollLayer());
    // Never shown: its update and the content's entrance still hold it.
    popup->cleanup();
}

// The help screen names every key a match listens to beside the pad's picture, and F11, in every
// shipped language: each row stands on the screen apart from the others and from the picture, and the
// whole screen fits a large popup without scrolling.
TEST_F(ControllerHelpArtTest, TheKeysAndTheMouseStandUnderThePadApartAndTheScreenFitsTheLargePopup)
{
    for (const char* language : {"en", "de", "ru"}) {
        SCOPED_TRACE(language);
        useLanguage(language);
        ControlsHelpNode* help = ControlsHelpNode::create();
        ASSERT_NE(nullptr, help);
        const kite::KTSize size = help->getContentSize();
        const kite::KTRect picture = help->getPadPicture()->boundingBox();
        std::vector<kite::KTRect> boxes;
        std::string texts;
        kite::KTArray* children = help->getChildren();
        for (unsigned int index = 0; index < children->count(); ++index) {
            if (auto* label = dynamic_cast<kite::KTLabelTTF*>(children->objectAtIndex(index))) {
                boxes.push_back(label->boundingBox());
                texts += std::string(label->getString()) + "\n";
            }
        }
        const std::vector<std::string> rows = ControlsHelpNode::keyRows();
        ASSERT_EQ(rows.size() + 1, boxes.size()) << "the rows and their heading";
        for (const kite::ktKeypadCode key : {GameScene::kKeyEndTurn, GameScene::kKeyActions, GameScene::kKeyNextUnit,
                                             GameScene::kKeyNextBase, kite::kKTKeyReturn, kite::kKTKeyEscape}) {
            const std::string name = ControlsHelpNode::keyName(key);
            EXPECT_TRUE(texts.find(name + ":") != std::string::npos || texts.find(name + ",") != std::string::npos)
                << name << " in " << texts;
        }
        // What Space and F11 do, in the language's words.
        for (const std::string& row :
             {ControlsHelpNode::keyName(GameScene::kKeyActions) + ": " +
                  qvutil::Language::getString("T_CONTROLLER_SPECIAL_ABILITY"),
              "F11: " + qvutil::Language::getString("T_KEYS_FULLSCREEN")}) {
            EXPECT_NE(std::string::npos, texts.find(row + "\n")) << row << " in " << texts;
        }
        EXPECT_EQ("B", ControlsHelpNode::keyName('b'));
        EXPECT_EQ("Tab", ControlsHelpNode::keyName(kite::kKTKeyTab));
        for (size_t i = 0; i < boxes.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_GE(boxes[i].getMinX(), 0.0f);
            EXPECT_LE(boxes[i].getMaxX(), size.width + 0.01f);
            EXPECT_GE(boxes[i].getMinY(), 0.0f);
            EXPECT_LE(boxes[i].getMaxY(), picture.getMinY());
            for (size_t j = i + 1; j < boxes.size(); ++j) {
                EXPECT_FALSE(overlap(boxes[i], boxes[j])) << "with " << j;
            }
        }
        Popup* popup = Popup::createWithNodeLarge(help);
        ASSERT_NE(nullptr, popup);
        EXPECT_LE(size.width, popup->getContentArea().width);
        EXPECT_LE(size.height, popup->getContentArea().height);
        EXPECT_EQ(nullptr, popup->getScrollLayer());
        popup->cleanup();
    }
}

// Drawn in every shipped language with the labels hidden: under each label, from one end to the
// other, runs its leader line in the labels' colour, and nothing of the pad or the lines lies
// where the label's text stands.
TEST_F(ControllerHelpArtTest, EveryLabelHasItsLeaderLineUnderItAndStandsClearOfThePad)
{
    scene->addChild(solid(test::kBlack, 0.0f, 0.0f, 480.0f, 320.0f));
    const kite::KTPoint origin(96.0f, 100.0f);
    const kite::ktColor3B ink = Popup::TEXT_COLOR_DEFAULT;
    // The ink at half strength or more: a one-point line is drawn from the sheet of the plain
    // scale, so scaling blends it with the clear pixels beside it.
    const auto isInk = [&ink](const kite::testing::Pixel& p) {
        const float strength = float(p.r) / float(ink.r);
        return strength >= 0.5f && strength <= 1.1f && std::abs(p.g - strength * ink.g) <= 8.0f &&
               std::abs(p.b - strength * ink.b) <= 8.0f;
    };
    for (const char* language : {"en", "de", "ru"}) {
        SCOPED_TRACE(language);
        useLanguage(language);
        ControllerPopupNode* picture = ControllerPopupNode::create();
        ASSERT_NE(nullptr, picture);
        picture->setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
        picture->setPosition(origin);
        scene->addChild(picture);
        std::vector<kite::KTLabelTTF*> labels;
        kite::KTArray* children = picture->getChildren();
        for (unsigned int index = 0; index < children->count(); ++index) {
            if (auto* label = dynamic_cast<kite::KTLabelTTF*>(children->objectAtIndex(index))) {
                label->setVisible(false);
                labels.push_back(label);
            }
        }
        ASSERT_EQ(9u, labels.size());
        frame();
        for (kite::KTLabelTTF* label : labels) {
            SCOPED_TRACE(label->getString());
            const kite::KTRect box = label->boundingBox();
            const float rule = label->getPositionY() - 8.0f;
            for (const float x : {box.getMinX() + 1.0f, box.getMaxX() - 1.0f}) {
                bool found = false;
                for (float y = rule - 1.5f; y <= rule + 1.5f && !found; y += 0.5f) {
                    found = isInk(at(origin.x + x, origin.y + y));
                }
                EXPECT_TRUE(found) << "no line under the label at x " << x;
            }
            for (float y = label->getPositionY() - 4.0f; y <= label->getPositionY() + 4.0f; y += 0.5f) {
                for (float x = box.getMinX() + 1.0f; x < box.getMaxX() - 1.0f; x += 0.5f) {
                    const kite::testing::Pixel p = at(origin.x + x, origin.y + y);
                    ASSERT_LT(std::max({p.r, p.g, p.b}), 24) << "drawing under the label's text at " << x << "," << y;
                }
            }
        }
        picture->removeFromParentAndCleanup(true);
    }
}

} // namespace
} // namespace ashvale
