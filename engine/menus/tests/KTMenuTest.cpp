/*
 * Drives menus and their items the way the engine does: touches go through the dispatcher, mouse
 * events and item calls go straight to the object under test. The fixture runs a scene, builds a
 * menu with two recording items and turns steps into touch sets. Items write to one event log and
 * call-back targets keep their own list, so a test compares whole sequences, including what must
 * not happen. Layout and appearance tests need no touches and check positions, sizes, colours or
 * visibility directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/KTArray.h"
#include "engine/base/KTInteger.h"
#include "engine/base/KTNodeRGBA.h"
#include "engine/base/KTSet.h"
#include "engine/base/KTTouch.h"
#include "engine/base/KTTouchDispatcher.h"
#include "engine/base/KTTouchHandler.h"
#include "engine/base/tests/SceneFixture.h"
#include "engine/menus/KTMenu.h"
#include "engine/menus/KTMenuItemAtlasFont.h"
#include "engine/menus/KTMenuItemFont.h"
#include "engine/menus/KTMenuItemLabel.h"
#include "engine/menus/KTMenuItemSprite.h"
#include "engine/menus/KTMenuItemToggle.h"

namespace kite {
namespace test {
namespace {

using Log = std::vector<std::string>;

// Turns the channels into ints, so that a failed comparison prints numbers instead of raw
// characters or bytes.
std::vector<int> rgb(const ktColor3B& colour)
{
    return {colour.r, colour.g, colour.b};
}

// An item that notes its state changes and activations.
class RecordingItem : public KTMenuItem {
public:
    // The 100x40 size is what the touch constants rely on: with a centred anchor, an item at x -60
    // reaches from -110 to -10 in the menu, which is 130 to 230 on screen.
    static RecordingItem* create(const std::string& name, Log* log, const KTPoint& position)
    {
        auto* item = new RecordingItem(name, log);
        item->initWithTarget(nullptr, nullptr);
        item->setContentSize(KTSize(100, 40));
        item->setPosition(position);
        item->autorelease();
        return item;
    }

    // The note is written before the base method runs, so whatever that method sets off is logged
    // after it. The other two overrides keep the same order.
    void selected() override
    {
        note("selected");
        KTMenuItem::selected();
    }
    void unselected() override
    {
        note("unselected");
        KTMenuItem::unselected();
    }
    void activate() override
    {
        note("activate");
        KTMenuItem::activate();
    }

private:
    // The log is borrowed and must outlive the item. The constructor is private, so create() is
    // the way to get an item that is initialised and autoreleased.
    RecordingItem(std::string itemName, Log* itemLog) : name(std::move(itemName)), log(itemLog) {}
    void note(const char* what) { log->push_back(name + "." + what); }

    std::string name;
    Log* log;
};

// Target of item call-backs: notes the sender's tag and, for toggles, the index the toggle shows.
class Target : public KTObject {
public:
    // The cast to a toggle yields null for other senders, which then must be nodes, because their
    // tag is read through an unchecked cast.
    void tapped(KTObject* sender)
    {
        auto* toggle = dynamic_cast<KTMenuItemToggle*>(sender);
        calls.push_back(toggle ? std::to_string(toggle->getSelectedIndex())
                               : std::to_string(static_cast<KTNode*>(sender)->getTag()));
    }
    std::vector<std::string> calls;
};

// Casting a pointer to a Target method to the base selector type is allowed, but the result may be
// called only on an object that really is a Target.
SEL_MenuHandler tapped()
{
    return static_cast<SEL_MenuHandler>(&Target::tapped);
}

// Touch positions in view coordinates (design units, y down). The menu's origin is the middle of
// the 480x320 design; item A spans x 130..230, item B x 250..350, both y 140..180.
const KTPoint kOnA(180, 160);
const KTPoint kOnB(300, 160);
// Misses both items twice over: x 240 lies in the gap between 230 and 250, and y 40 lies above the
// band from 140 to 180.
const KTPoint kOutside(240, 40);

class KTMenuTest : public SceneFixture {
protected:
    // The base set-up comes first, since it prepares what this one uses. One frame then passes
    // with the scene running, and the log is taken and dropped before a test body starts.
    void SetUp() override
    {
        SceneFixture::SetUp();
        scene = RecordingScene::create("scene", &log);
        director->runWithScene(scene);
        frame();
        takeLog();
    }

    KTTouchDispatcher* touches() { return KTDirector::sharedDirector()->getTouchDispatcher(); }

    // Each call replaces a and b, so they refer to the items of the latest menu only. The null
    // argument ends the item list.
    KTMenu* menuWithTwoItems()
    {
        a = RecordingItem::create("A", &events, KTPoint(-60, 0));
        b = RecordingItem::create("B", &events, KTPoint(60, 0));
        KTMenu* menu = KTMenu::create(a, b, nullptr);
        scene->addChild(menu);
        return menu;
    }

    // Sends one phase of one touch as a set of its own. The position is written into the touch
    // object shared by all phases of that id, so it also stays there after the call. Any phase not
    // named in the switch is sent as cancelled.
    void send(int phase, int id, const KTPoint& where)
    {
        KTTouch* touch = touchWithId(id);
        touch->setTouchInfo(id, where.x, where.y);
        KTSet* set = KTSet::create();
        set->addObject(touch);
        switch (phase) {
        case KTTOUCHBEGAN:
            touches()->touchesBegan(set, nullptr);
            break;
        case KTTOUCHMOVED:
            touches()->touchesMoved(set, nullptr);
            break;
        case KTTOUCHENDED:
            touches()->touchesEnded(set, nullptr);
            break;
        default:
            touches()->touchesCancelled(set, nullptr);
            break;
        }
    }

    // Returns the same object for an id every time, so that later phases refer to the touch that
    // began. The id must be 0 to 3, as it indexes the array unchecked. The autorelease cancels the
    // reference from new, and the retain keeps one for the fixture across frames.
    KTTouch* touchWithId(int id)
    {
        KTTouch*& touch = activeTouches[id];
        if (!touch) {
            touch = new KTTouch();
            touch->autorelease();
            touch->retain();
            ownedTouches.push_back(touch);
        }
        return touch;
    }

    // Gives back the one reference held per touch while the engine objects of the base fixture are
    // still in place.
    void TearDown() override
    {
        for (KTTouch* touch : ownedTouches) {
            touch->release();
        }
        SceneFixture::TearDown();
    }

    RecordingScene* scene = nullptr;
    RecordingItem* a = nullptr;
    RecordingItem* b = nullptr;
    Log events;
    // Lookup by touch id only; the references to release are counted in ownedTouches.
    KTTouch* activeTouches[4] = {};
    std::vector<KTTouch*> ownedTouches;
};

struct TouchStep {
    int phase;
    int id;
    KTPoint where;
};

// One row of the touch table: the steps are sent in order, and the expected log must match
// completely, so an empty one states that no item reacted.
struct TouchCase {
    const char* name;
    std::vector<TouchStep> steps;
    Log expected;
    bool disableB;
};

// Runs each row against a menu of its own. Rows may not leave a touch being tracked, which the
// check for the waiting state enforces.
TEST_F(KTMenuTest, TouchesSelectAndActivateTheItemUnderThem)
{
    // The rows fix the order of calls: an item is unselected before it is activated, and the old
    // item is unselected before the new one is selected. Going from A to B and letting go
    // therefore gives A.selected, A.unselected, B.selected, B.unselected, B.activate. A touch that
    // begins outside stays without effect even when it later reaches A, and a disabled item counts
    // as empty space.
    const TouchCase cases[] = {
        {"tap", {{KTTOUCHBEGAN, 1, kOnA}, {KTTOUCHENDED, 1, kOnA}}, {"A.selected", "A.unselected", "A.activate"}, false},
        {"begin outside", {{KTTOUCHBEGAN, 1, kOutside}, {KTTOUCHMOVED, 1, kOnA}, {KTTOUCHENDED, 1, kOnA}}, {}, false},
        {"move out, end",
         {{KTTOUCHBEGAN, 1, kOnA}, {KTTOUCHMOVED, 1, kOutside}, {KTTOUCHENDED, 1, kOutside}},
         {"A.selected", "A.unselected"},
         false},
        {"move out and back",
         {{KTTOUCHBEGAN, 1, kOnA}, {KTTOUCHMOVED, 1, kOutside}, {KTTOUCHMOVED, 1, kOnA}, {KTTOUCHENDED, 1, kOnA}},
         {"A.selected", "A.unselected", "A.selected", "A.unselected", "A.activate"},
         false},
        {"move to another item",
         {{KTTOUCHBEGAN, 1, kOnA}, {KTTOUCHMOVED, 1, kOnB}, {KTTOUCHENDED, 1, kOnB}},
         {"A.selected", "A.unselected", "B.selected", "B.unselected", "B.activate"},
         false},
        {"cancelled", {{KTTOUCHBEGAN, 1, kOnA}, {KTTOUCHCANCELLED, 1, kOnA}}, {"A.selected", "A.unselected"}, false},
        {"disabled item", {{KTTOUCHBEGAN, 1, kOnB}, {KTTOUCHENDED, 1, kOnB}}, {}, true},
        {"move onto a disabled item",
         {{KTTOUCHBEGAN, 1, kOnA}, {KTTOUCHMOVED, 1, kOnB}, {KTTOUCHENDED, 1, kOnB}},
         {"A.selected", "A.unselected"},
         true},
        {"second touch while tracking",
         {{KTTOUCHBEGAN, 1, kOnA}, {KTTOUCHBEGAN, 2, kOnB}, {KTTOUCHENDED, 2, kOnB}, {KTTOUCHENDED, 1, kOnA}},
         {"A.selected", "A.unselected", "A.activate"},
         false},
    };
    for (const TouchCase& c : cases) {
        SCOPED_TRACE(c.name);
        KTMenu* menu = menuWithTwoItems();
        b->setEnabled(!c.disableB);
        for (const TouchStep& step : c.steps) {
            send(step.phase, step.id, step.where);
        }
        EXPECT_EQ(c.expected, events);
        EXPECT_EQ(kKTMenuStateWaiting, menu->getState());
        // Removal takes the menu off the dispatcher, so it cannot claim the touches of the next
        // row. The log is cleared afterwards, which also drops anything the removal might add.
        menu->removeFromParent();
        events.clear();
    }
}

TEST_F(KTMenuTest, MenusClaimBeforeOtherHandlersAndSwallow)
{
    KTMenu* menu = menuWithTwoItems();
    KTTouchHandler* handler = touches()->findHandler(menu);
    // A fatal check, because the handler is dereferenced in the next lines.
    ASSERT_NE(nullptr, handler);
    EXPECT_EQ(kKTMenuHandlerPriority, handler->getPriority());
    EXPECT_TRUE(static_cast<KTTargetedTouchHandler*>(handler)->isSwallowsTouches());

    menu->setHandlerPriority(-5);
    // The handler is looked up again after the change instead of reusing the earlier pointer.
    EXPECT_EQ(-5, touches()->findHandler(menu)->getPriority());

    menu->removeFromParent();
    EXPECT_EQ(nullptr, touches()->findHandler(menu));
}

// The menu is moved below a holder node to show that a hidden ancestor is enough to stop it,
// although the menu itself stays visible.
TEST_F(KTMenuTest, HiddenOrDisabledMenusClaimNothing)
{
    KTMenu* menu = menuWithTwoItems();
    KTNode* holder = KTNode::create();
    // The extra reference keeps the menu alive between leaving the scene and being added to the
    // holder.
    menu->retain();
    menu->removeFromParent();
    holder->addChild(menu);
    menu->release();
    scene->addChild(holder);

    holder->setVisible(false);
    send(KTTOUCHBEGAN, 1, kOnA);
    send(KTTOUCHENDED, 1, kOnA);
    holder->setVisible(true);
    menu->setEnabled(false);
    send(KTTOUCHBEGAN, 1, kOnA);
    send(KTTOUCHENDED, 1, kOnA);
    EXPECT_TRUE(events.empty());

    menu->setEnabled(true);
    a->setVisible(false);
    // Touch 1 still carries the position on A from the last send, so null here is due to the item
    // being hidden.
    EXPECT_EQ(nullptr, menu->itemForTouch(touchWithId(1)));
}

// Covers two ways of losing the selected item during a touch. Removing the item itself logs no
// further call, and the end of the touch then activates nothing. Removing the whole menu does
// unselect B, without activating it, and returns the menu to waiting.
TEST_F(KTMenuTest, RemovingTheSelectedItemOrExitingForgetsIt)
{
    KTMenu* menu = menuWithTwoItems();
    send(KTTOUCHBEGAN, 1, kOnA);
    EXPECT_EQ(a, menu->getSelectedItem());
    menu->removeChild(a, true);
    EXPECT_EQ(nullptr, menu->getSelectedItem());
    send(KTTOUCHENDED, 1, kOnA);
    EXPECT_EQ((Log{"A.selected"}), events);

    events.clear();
    send(KTTOUCHBEGAN, 1, kOnB);
    menu->removeFromParent();
    EXPECT_EQ((Log{"B.selected", "B.unselected"}), events);
    EXPECT_EQ(kKTMenuStateWaiting, menu->getState());
    EXPECT_EQ(nullptr, menu->getSelectedItem());
}

// Button 0 acts as the touch and button 1 is ignored for both press and release. A second press of
// button 0 is refused while the first is tracked, so the drag from A to B gives the same log as
// the touch version.
TEST_F(KTMenuTest, TheLeftMouseButtonWorksLikeATouch)
{
    KTMenu* menu = menuWithTwoItems();
    EXPECT_FALSE(menu->ktMouseButtonPressed(1, kOnA.x, kOnA.y));
    EXPECT_TRUE(menu->ktMouseButtonPressed(0, kOnA.x, kOnA.y));
    EXPECT_FALSE(menu->ktMouseButtonPressed(0, kOnB.x, kOnB.y));
    menu->ktMouseMoved(kOnB.x, kOnB.y);
    menu->ktMouseButtonReleased(1, kOnB.x, kOnB.y);
    EXPECT_EQ(kKTMenuStateTrackingTouch, menu->getState());
    menu->ktMouseButtonReleased(0, kOnB.x, kOnB.y);
    EXPECT_EQ((Log{"A.selected", "A.unselected", "B.selected", "B.unselected", "B.activate"}), events);
    EXPECT_EQ(kKTMenuStateWaiting, menu->getState());
}

TEST_F(KTMenuTest, ActivationCallsTheTargetOnlyWhileEnabled)
{
    Target target;
    KTMenuItem* item = KTMenuItem::create(&target, tapped());
    item->setTag(7);
    item->activate();
    item->setEnabled(false);
    item->activate();
    // The single entry is from the first call; the call made while disabled adds nothing.
    EXPECT_EQ((std::vector<std::string>{"7"}), target.calls);
    EXPECT_TRUE(item->getAnchorPoint().equals(KTPoint(0.5f, 0.5f)));

    item->setContentSize(KTSize(20, 10));
    item->setPosition(KTPoint(100, 50));
    // The rectangle starts at the position less half the size: 100 - 10 = 90 and 50 - 5 = 45.
    EXPECT_TRUE(item->rect().equals(KTRect(90, 45, 20, 10)));
}

// The item takes its size from the label. The frames between the checks let the zoom run: first
// part of the way, later past its end.
TEST_F(KTMenuTest, LabelItemsZoomWhilePressedAndGreyOutWhenDisabled)
{
    KTNodeRGBA* label = KTNodeRGBA::create();
    label->setContentSize(KTSize(60, 20));
    label->setColor(ktColor3B{10, 200, 30});
    KTMenuItemLabel* item = KTMenuItemLabel::create(label);
    EXPECT_TRUE(item->getContentSize().equals(KTSize(60, 20)));
    EXPECT_TRUE(label->getAnchorPoint().equals(KTPointZero));
    KTMenu* menu = KTMenu::create(item, nullptr);
    scene->addChild(menu);

    item->selected();
    frame(0.05);
    frame(0.05);
    EXPECT_GT(item->getScale(), 1.0f);
    // Pressed again while the zoom runs: the zoom restarts towards the first scale's target.
    item->selected();
    frame(0.05);
    frame(0.2);
    // A target worked out from the scale in mid-zoom would overshoot: 1.1 times 1.2 would end at
    // 1.32, and repeated presses would make the item grow.
    EXPECT_NEAR(1.2f, item->getScale(), 1e-4);
    item->unselected();
    frame(0.05);
    frame(0.2);
    EXPECT_NEAR(1.0f, item->getScale(), 1e-4);

    item->setEnabled(false);
    EXPECT_EQ((std::vector<int>{126, 126, 126}), rgb(label->getColor()));
    item->setEnabled(true);
    // The label's own colour has to be remembered when the item is disabled, or enabling could not
    // bring it back.
    EXPECT_EQ((std::vector<int>{10, 200, 30}), rgb(label->getColor()));
}

// Plain nodes stand for the images. Their widths of 50, 60 and 70 differ, so the item's size tells
// which one it was taken from.
TEST_F(KTMenuTest, SpriteItemsShowTheImageOfTheirState)
{
    auto image = [](float width) {
        KTNode* node = KTNode::create();
        node->setContentSize(KTSize(width, 30));
        return node;
    };
    KTNode* normal = image(50);
    KTNode* selected = image(60);
    KTNode* disabled = image(70);
    KTMenuItemSprite* item = KTMenuItemSprite::create(normal, selected, disabled);
    EXPECT_TRUE(item->getContentSize().equals(KTSize(50, 30)));
    EXPECT_EQ(normal, item->getChildByTag(kKTNormalTag));
    EXPECT_EQ(disabled, item->getChildByTag(kKTDisabledTag));

    // Joins a letter for each visible image, so a result of "n" also proves that the other two are
    // hidden.
    auto shown = [&]() {
        return std::string(normal->isVisible() ? "n" : "") + (selected->isVisible() ? "s" : "") +
               (disabled->isVisible() ? "d" : "");
    };
    EXPECT_EQ("n", shown());
    item->selected();
    EXPECT_EQ("s", shown());
    item->unselected();
    EXPECT_EQ("n", shown());
    item->setEnabled(false);
    EXPECT_EQ("d", shown());
    item->setEnabled(true);
    EXPECT_EQ("n", shown());

    KTNode* replacement = image(80);
    item->setNormalImage(replacement);
    EXPECT_EQ(nullptr, normal->getParent());
    EXPECT_TRUE(item->getContentSize().equals(KTSize(80, 30)));
}

// The toggle takes size and tagged child from the sub-item it shows, and detaches the one shown
// before.
TEST_F(KTMenuTest, TogglesStepThroughTheirSubItems)
{
    Target target;
    KTMenuItem* first = KTMenuItem::create();
    first->setContentSize(KTSize(40, 20));
    KTMenuItem* second = KTMenuItem::create();
    second->setContentSize(KTSize(60, 30));
    KTMenuItem* third = KTMenuItem::create();
    third->setContentSize(KTSize(10, 10));
    KTMenuItemToggle* toggle = KTMenuItemToggle::createWithTarget(&target, tapped(), first, second, third, nullptr);
    EXPECT_EQ(0u, toggle->getSelectedIndex());
    EXPECT_EQ(first, toggle->getChildByTag(kKTCurrentItemTag));
    EXPECT_TRUE(toggle->getContentSize().equals(KTSize(40, 20)));

    for (int i = 0; i < 4; ++i) {
        toggle->activate();
    }
    // The index moves on before the target is called, so the target sees the new one. From 0, four
    // activations of three items give 1, 2, then 0 by wrapping round, then 1.
    EXPECT_EQ((std::vector<std::string>{"1", "2", "0", "1"}), target.calls);
    EXPECT_EQ(second, toggle->selectedItem());
    EXPECT_EQ(second, toggle->getChildByTag(kKTCurrentItemTag));
    EXPECT_EQ(nullptr, first->getParent());
    // The shown sub-item sits in the middle of the toggle, which has taken its size: half of 60x30
    // is (30, 15).
    EXPECT_TRUE(second->getPosition().equals(KTPoint(30, 15)));

    toggle->selected();
    EXPECT_TRUE(second->isSelected());
    toggle->setEnabled(false);
    // Disabling reaches sub-items that are not shown as well; the third is not the current one.
    EXPECT_FALSE(third->isEnabled());
    toggle->activate();
    EXPECT_EQ(1u, toggle->getSelectedIndex());
}

TEST_F(KTMenuTest, FontItemsUseTheDefaultFont)
{
    EXPECT_STREQ("Marker Felt", KTMenuItemFont::fontName());
    EXPECT_EQ(32u, KTMenuItemFont::fontSize());
    KTMenuItemFont* item = KTMenuItemFont::create("Start");
    EXPECT_STREQ("Marker Felt", item->fontNameObj());
    EXPECT_EQ(32u, item->fontSizeObj());

    KTMenuItemFont::setFontSize(20);
    KTMenuItemFont* smaller = KTMenuItemFont::create("Quit");
    // The default size is shared by the whole process, so it is put back for later tests. The item
    // made in between keeps its 20.
    KTMenuItemFont::setFontSize(32);
    EXPECT_EQ(20u, smaller->fontSizeObj());

    KTNode* oldLabel = item->getLabel();
    item->setFontSizeObj(12);
    // Changing the size replaces the label node instead of altering it, so a pointer to the
    // earlier label no longer refers to a child of the item.
    EXPECT_NE(oldLabel, item->getLabel());
    EXPECT_EQ(item, item->getLabel()->getParent());
    EXPECT_EQ(nullptr, oldLabel->getParent());
}

// A missing image leaves an item without label or children, but creation still succeeds and
// activation still reaches the target.
TEST_F(KTMenuTest, AtlasFontItemsWithoutTheirImageHaveNoLabel)
{
    Target target;
    KTMenuItemAtlasFont* item =
        KTMenuItemAtlasFont::create("12", "/nonexistent/digits.png", 8, 12, '0', &target, tapped());
    ASSERT_NE(nullptr, item);
    EXPECT_EQ(nullptr, item->getLabel());
    EXPECT_EQ(0u, item->getChildrenCount());
    item->activate();
    EXPECT_EQ(1u, target.calls.size());
}

TEST_F(KTMenuTest, VerticalAndHorizontalAlignmentCentreTheItems)
{
    KTMenu* menu = KTMenu::create();
    std::vector<KTMenuItem*> items;
    for (float height : {20.0f, 30.0f, 40.0f}) {
        KTMenuItem* item = KTMenuItem::create();
        item->setContentSize(KTSize(height * 2, height));
        menu->addChild(item);
        items.push_back(item);
    }
    menu->alignItemsVerticallyWithPadding(5);
    // The heights and two gaps make 20 + 30 + 40 + 10 = 100, so the stack starts at 50. The first
    // centre is 50 - 10 = 40, the next 25 - 15 = 10, the last -10 - 20 = -30.
    EXPECT_TRUE(items[0]->getPosition().equals(KTPoint(0, 40)));
    EXPECT_TRUE(items[1]->getPosition().equals(KTPoint(0, 10)));
    EXPECT_TRUE(items[2]->getPosition().equals(KTPoint(0, -30)));

    // Widths 40, 60 and 80 with padding 5: 190 in all.
    menu->alignItemsHorizontally();
    // Starting from -95, the centres are -95 + 20 = -75, -50 + 30 = -20 and 15 + 40 = 55.
    EXPECT_TRUE(items[0]->getPosition().equals(KTPoint(-75, 0)));
    EXPECT_TRUE(items[1]->getPosition().equals(KTPoint(-20, 0)));
    EXPECT_TRUE(items[2]->getPosition().equals(KTPoint(55, 0)));
}

TEST_F(KTMenuTest, ColumnAndRowLayouts)
{
    KTMenu* menu = KTMenu::create();
    std::vector<KTMenuItem*> items;
    for (int i = 0; i < 3; ++i) {
        KTMenuItem* item = KTMenuItem::create();
        item->setContentSize(KTSize(30, 20));
        menu->addChild(item);
        items.push_back(item);
    }
    // Two rows (height -5 + 25 + 25 = 45, y starts at 22): two items, then one.
    menu->alignItemsInColumns(2u, 1u, 0u);
    EXPECT_TRUE(items[0]->getPosition().equals(KTPoint(-80, 12)));
    EXPECT_TRUE(items[1]->getPosition().equals(KTPoint(80, 12)));
    EXPECT_TRUE(items[2]->getPosition().equals(KTPoint(0, -13)));

    // Two columns (width -10 + 40 + 40 = 70, x starts at -35): two items, then one.
    menu->alignItemsInRows(2u, 1u, 0u);
    // The first column is 20 + 5 + 20 = 45 high and its second item sits 30 lower, at 15; the
    // column with one item is 20 high. Taking off 160, half the design height, makes these
    // relative to the middle.
    EXPECT_TRUE(items[0]->getPosition().equals(KTPoint(-20, 45 - 160)));
    EXPECT_TRUE(items[1]->getPosition().equals(KTPoint(-20, 15 - 160)));
    EXPECT_TRUE(items[2]->getPosition().equals(KTPoint(15, 20 - 160)));

    KTArray* counts = KTArray::create();
    counts->addObject(KTInteger::create(3));
    counts->addObject(KTInteger::create(4));
    EXPECT_EQ((std::vector<unsigned int>{3, 4}), ktarray_to_std_vector(counts));
}

} // namespace
} // namespace test
} // namespace kite
