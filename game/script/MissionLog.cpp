/*
 * Builds framed objective boxes from sprites and labels, then animates them. A creation function
 * fills a Box, and addBox stacks its parts downward from y 0 while height keeps the running total;
 * finishLayout then lifts the children by that total, so it must run once, after the last box. The
 * show, hide and shine methods find the parts again by tag. The missions map holds plain pointers
 * that the log does not retain, so the missions must outlive it. outlineHidden ties hiding, the
 * outline's fade and setOpacity together: while it is set, setOpacity leaves the outlines alone.
 */
#include "game/script/MissionLog.h"

#include <cmath>
#include <utility>
#include <vector>

#include "engine/actions/KTActionEase.h"
#include "engine/actions/KTActionInstant.h"
#include "engine/actions/KTCallFunc.h"
#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTFadeTo.h"
#include "engine/actions/KTMoveBy.h"
#include "engine/actions/KTScaleTo.h"
#include "engine/actions/KTSequence.h"
#include "engine/actions/KTSpawn.h"
#include "engine/base/KTArray.h"
#include "engine/base/KTLog.h"
#include "engine/render/KTSprite.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/core/Language.h"
#include "framework/extensions/KTOutlineLabelTTF.h"
#include "game/core/Context.h"
#include "game/core/Utility.h"
#include "game/core/LanguageConfig.h"
#include "game/script/MissionManager.h"
#include "game/script/ScriptMission.h"
#include "game/sound/SoundSystem.h"

namespace ashvale {

namespace {

const kite::ktColor3B kTitleColor = {119, 119, 119};
const kite::ktColor3B kTextColor = {80, 70, 40};
const kite::ktColor3B kOutlineColor = {255, 255, 255};
const kite::ktColor3B kWhite = {255, 255, 255};
const int kOutlineWidth = 1;
// The two size classes are turned into font sizes by LanguageConfig::getFontSize; they are not
// sizes themselves.
const FontSize kTitleSizeClass = 9;
const FontSize kTextSizeClass = 8;
// Secondary boxes of their own use a fixed small size.
const float kSingleSilverFontSize = 9.0f;
// Below this many top-frame heights of text the middle frame vanishes.
const float kMiddleThreshold = 1.8f;
// Must stay one below kTagTopFrame, or a frame would be taken for an icon. For id 7 the icon has
// tag 7, the frames 57, 107 and 157, and the label 207.
const int kMaxIconTag = 49;

const char* statusIcon(ScriptMission* mission)
{
    switch (mission->getStatus()) {
    case SCRIPT_MISSION_ACCOMPLISHED:
        return "MissionDone";
    case SCRIPT_MISSION_FAILED:
        return "MissionFailed";
    default:
        return "MissionProgress";
    }
}

// Logs a missing frame and still returns null, so callers have to test the result.
kite::KTSprite* frameSprite(const std::string& name)
{
    kite::KTSprite* sprite = kite::KTSprite::createWithSpriteFrameName(name.c_str());
    if (sprite == nullptr) {
        kite::KTLog("Error: MissionLog: no sprite frame %s", name.c_str());
    }
    return sprite;
}

// An objective without text or not yet started gets no box in the panel.
bool shown(ScriptMission* mission)
{
    return !mission->getMissionString(false).empty() && mission->getStatus() != SCRIPT_MISSION_NOT_STARTED;
}

// Walks the children by index and accepts a node that has no child array. The visitor must not add
// or remove children, as that would shift the indices under the loop.
template <class Visit>
void forEachChild(kite::KTNode* node, Visit visit)
{
    kite::KTArray* children = node->getChildren();
    for (unsigned int i = 0; children != nullptr && i < children->count(); ++i) {
        visit(static_cast<kite::KTNode*>(children->objectAtIndex(i)));
    }
}

} // namespace

MissionLog* MissionLog::create(float widthScale)
{
    auto* log = new MissionLog();
    if (!log->initPanel(widthScale)) {
        delete log;
        return nullptr;
    }
    log->autorelease();
    return log;
}

// Makes the box of one objective; null when there is no mission or a sprite frame is missing. The
// map serves later lookups by id and does not decide what is drawn.
MissionLog* MissionLog::createSingleMissionBox(ScriptMission* mission, std::map<int, ScriptMission*> missions)
{
    if (mission == nullptr) {
        return nullptr;
    }
    Box box;
    box.id = mission->getId();
    box.mission = mission;
    box.gold = mission->getIsPrimary();
    box.text = mission->getMissionString(false);
    box.fontType = box.gold ? FONT_TYPE_DEFAULT : FONT_TYPE_REGULAR;
    box.fontSize = box.gold ? float(LanguageConfig::getFontSize(kTextSizeClass)) : kSingleSilverFontSize;
    box.icon = statusIcon(mission);
    auto* log = new MissionLog();
    if (!log->initSingleBox(box, std::move(missions), true)) {
        delete log;
        return nullptr;
    }
    log->autorelease();
    return log;
}

// Makes a centred box from plain text. No mission is attached, so no sound is played, the frames
// take the "1" variant and the id stays 0.
MissionLog* MissionLog::createSingleMissionBox(std::string text, bool primary, bool medal,
                                               std::map<int, ScriptMission*> missions)
{
    Box box;
    box.gold = primary;
    box.text = std::move(text);
    box.centred = true;
    box.fontType = FONT_TYPE_DEFAULT;
    box.fontSize = primary ? float(LanguageConfig::getFontSize(kTextSizeClass)) : kSingleSilverFontSize;
    if (primary && medal) {
        box.icon = "Medal";
        // The medal sprite is loaded for its width alone: addBox narrows the text by it but does
        // not add the sprite, which leaves a gap of that size.
        box.iconReservesOnly = true;
    }
    auto* log = new MissionLog();
    if (!log->initSingleBox(box, std::move(missions), false)) {
        delete log;
        return nullptr;
    }
    log->autorelease();
    return log;
}

std::string MissionLog::getSpriteIdentifier(ScriptMission* mission)
{
    return mission == nullptr || mission->getStatus() == SCRIPT_MISSION_ACCOMPLISHED ? "1" : "2";
}

// Lays out the primary group, then the secondary one, each in id order because the map is sorted.
// An empty group gets no title; with both empty the panel succeeds with size 0 by 0. One missing
// frame fails the whole panel.
bool MissionLog::initPanel(float widthScale)
{
    if (!KTNodeRGBA::init()) {
        return false;
    }
    missions = MissionManager::sharedInstance()->getMissions();
    std::vector<ScriptMission*> groups[2];
    for (const auto& entry : missions) {
        if (shown(entry.second)) {
            groups[entry.second->getIsPrimary() ? 0 : 1].push_back(entry.second);
        }
    }
    const char* font = LanguageConfig::getFontName(FONT_TYPE_DEFAULT);
    for (int group = 0; group < 2; ++group) {
        if (groups[group].empty()) {
            continue;
        }
        const std::string title = " " + qvutil::Language::getString(group == 0 ? "T_MISSION_PRIMARY"
                                                                               : "T_MISSION_SECONDARY");
        kite::KTLabelTTF* label =
            kite::KTLabelTTF::create(title.c_str(), font, float(LanguageConfig::getFontSize(kTitleSizeClass)));
        label->setColor(kTitleColor);
        label->setAnchorPoint(kite::KTPoint(0.0f, 1.0f));
        // The top-left anchor lets the negated running height serve directly as the position.
        // After a title 20 high, the first box starts at y -20.
        label->setPosition(kite::KTPoint(0.0f, -height));
        addChild(label);
        height += label->getContentSize().height;
        for (ScriptMission* entry : groups[group]) {
            Box box;
            box.id = entry->getId();
            box.mission = entry;
            box.gold = group == 0;
            box.text = entry->getMissionString(false);
            box.fontType = box.gold ? FONT_TYPE_DEFAULT : FONT_TYPE_REGULAR;
            box.fontSize = float(LanguageConfig::getFontSize(kTextSizeClass));
            box.icon = statusIcon(entry);
            if (!addBox(box, widthScale)) {
                return false;
            }
        }
    }
    finishLayout();
    return true;
}

bool MissionLog::initSingleBox(const Box& box, std::map<int, ScriptMission*> list, bool isMissionBox)
{
    if (!KTNodeRGBA::init()) {
        return false;
    }
    missions = std::move(list);
    mission = isMissionBox;
    // The flag is tested first because a text box has a null box.mission, which the code below
    // dereferences.
    if (mission && Utility::getApplicationContext()->getInt("game.state") == 1) {
        // Heard only while a match runs, not on the end screen after it.
        const bool allDone = MissionManager::sharedInstance()->allPrimaryMissionsDone();
        SoundSystem* sound = SoundSystem::sharedInstance();
        // Failure is heard in any case. Other states are silent once all primary missions are
        // done, so accomplishing the last primary one plays no jingle here, and neither does a
        // secondary box shown after it.
        if (box.mission->getStatus() == SCRIPT_MISSION_FAILED) {
            sound->playSound("jingle_mission_failed");
        } else if (!allDone) {
            sound->playSound(box.mission->getStatus() == SCRIPT_MISSION_ACCOMPLISHED ? "jingle_mission_accomplished"
                                                                                     : "sfx_mission_objective");
        }
    }
    if (!addBox(box, 1.0f)) {
        return false;
    }
    finishLayout();
    return true;
}

// Stacks top, middle and bottom frame at the running height and sets the text over them. The
// middle is stretched to fit the text, so the label has to be created and measured before the
// middle's scale and the bottom's position are known.
bool MissionLog::addBox(const Box& box, float widthScale)
{
    const std::string prefix = box.gold ? "MissionFrameGold" : "MissionFrameSilver";
    const std::string suffix = getSpriteIdentifier(box.mission);
    kite::KTSprite* top = frameSprite(prefix + "Top" + suffix);
    kite::KTSprite* middle = frameSprite(prefix + suffix);
    kite::KTSprite* bottom = frameSprite(prefix + "Bottom" + suffix);
    kite::KTSprite* icon = box.icon != nullptr ? frameSprite(box.icon) : nullptr;
    // All sprites are checked before the first is added, so a failed box leaves no parts behind.
    if (top == nullptr || middle == nullptr || bottom == nullptr || (box.icon != nullptr && icon == nullptr)) {
        return false;
    }
    const kite::KTPoint topLeft(0.0f, 1.0f);
    top->setAnchorPoint(topLeft);
    top->setScaleX(widthScale);
    top->setPosition(kite::KTPoint(0.0f, -height));
    addChild(top, 0, box.id + kTagTopFrame);
    // The scaled width is what the text and icon are placed by, since widthScale stretches only
    // the frames. It also becomes the width of the whole node in finishLayout.
    width = top->getContentSize().width * widthScale;
    const float topHeight = top->getContentSize().height;
    height += topHeight;

    middle->setAnchorPoint(topLeft);
    middle->setScaleX(widthScale);
    middle->setPosition(kite::KTPoint(0.0f, -height));
    addChild(middle, 0, box.id + kTagMiddleFrame);

    const float iconWidth = icon != nullptr ? icon->getContentSize().width : 0.0f;
    const float margin = std::trunc(width * 0.05f);
    // The text gets what is left after two margins and the icon. With a width of 205 the margin is
    // 10.25 cut to 10, and an icon 30 wide leaves 155. The height of 0 in the label's size leaves
    // it open, and the real height is read back below.
    const float textWidth = width - margin - iconWidth - margin;
    qvutil::KTOutlineLabelTTF* label = qvutil::KTOutlineLabelTTF::labelWithString(
        box.text.c_str(), kite::KTSize(textWidth, 0.0f),
        box.centred ? kite::kKTTextAlignmentCenter : kite::kKTTextAlignmentLeft,
        LanguageConfig::getFontName(static_cast<FontType>(box.fontType)), box.fontSize, kOutlineWidth);
    label->setColor(kTextColor);
    label->setOutlineColor(kOutlineColor);

    const float labelHeight = label->getContentSize().height;
    const float middleHeight = middle->getContentSize().height;
    // The top and bottom frames take up the first 1.8 top heights of text, and the middle covers
    // only the rest. With a top of 20, a middle of 10 and a text of 60, the scale is (60 - 36) /
    // 10 = 2.4, so the middle becomes 24 high. A text of 36 or less gives 0.
    const float middleScale =
        labelHeight > kMiddleThreshold * topHeight ? (labelHeight - kMiddleThreshold * topHeight) / middleHeight : 0.0f;
    middle->setScaleY(middleScale);
    // The centre of the stretched middle, shared by text and icon. When the middle has vanished,
    // this is the seam between top and bottom frame.
    const float y = -height - middleHeight * middleScale * 0.5f;
    label->setAnchorPoint(kite::KTPoint(0.0f, 0.5f));
    label->setPosition(kite::KTPoint(margin, y));
    height += middleHeight * middleScale;
    addChild(label, 0, box.id + kTagLabel);
    if (icon != nullptr && !box.iconReservesOnly) {
        icon->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
        // Leaves a quarter margin right of the icon. With width 205, margin 10 and icon width 30
        // the centre lies at 187.5, so the icon spans 172.5 to 202.5 and clears the text, which
        // ends at 165.
        icon->setPosition(kite::KTPoint(width - 0.25f * margin - 0.5f * iconWidth, y));
        addChild(icon, 5, box.id);
    }

    bottom->setAnchorPoint(topLeft);
    bottom->setScaleX(widthScale);
    bottom->setPosition(kite::KTPoint(0.0f, -height));
    addChild(bottom, -1, box.id + kTagBottomFrame);
    height += bottom->getContentSize().height;
    return true;
}

// Moves the origin from the top left to the bottom left corner. With a total height of 100, a
// child at y -20 ends at 80. A second call would shift everything again.
void MissionLog::finishLayout()
{
    forEachChild(this, [this](kite::KTNode* child) { child->setPositionY(child->getPositionY() + height); });
    setContentSize(kite::KTSize(width, height));
}

// Prepares the log for a later reveal: icons become invisible, and label outlines turn transparent
// while the text itself stays.
void MissionLog::hideMissionStatus()
{
    forEachChild(this, [this](kite::KTNode* child) {
        const int tag = child->getTag();
        if (tag >= 0 && tag <= kMaxIconTag) {
            child->setVisible(false);
        } else if (tag >= kTagLabel && tag < kTagShine) {
            if (auto* label = dynamic_cast<qvutil::KTOutlineLabelTTF*>(child)) {
                if (label->getOutlineSprite() != nullptr) {
                    label->getOutlineSprite()->setOpacity(0);
                }
            }
        }
    });
    // Keeps setOpacity from bringing the outlines back before fadeLabelIn has finished.
    outlineHidden = true;
}

// Reveals the icon of one objective. An icon that is absent or already visible is left alone, so a
// repeated call does not restart the animation.
void MissionLog::showMissionStatusAnimation(int id, bool instant)
{
    auto* icon = dynamic_cast<kite::KTSprite*>(getChildByTag(id));
    if (icon == nullptr || icon->isVisible()) {
        return;
    }
    icon->setVisible(true);
    if (instant) {
        return;
    }
    icon->setOpacity(0);
    ScriptMission* entry = getMissionById(id);
    // An accomplished objective's icon shrinks from four times its size to normal while it fades
    // in, both over 0.3 seconds. Other icons only fade.
    if (entry != nullptr && entry->getStatus() == SCRIPT_MISSION_ACCOMPLISHED) {
        icon->setScale(4.0f);
        icon->runAction(kite::KTEaseSineIn::create(kite::KTScaleTo::create(0.3f, 1.0f)));
    }
    icon->runAction(kite::KTFadeIn::create(0.3f));
}

int MissionLog::firstIconTag()
{
    kite::KTArray* children = getChildren();
    for (unsigned int i = 0; children != nullptr && i < children->count(); ++i) {
        const int tag = static_cast<kite::KTNode*>(children->objectAtIndex(i))->getTag();
        if (tag >= 0 && tag <= kMaxIconTag) {
            return tag;
        }
    }
    return -1;
}

// Reveals the first icon only, which is all a single box has. A text box has none, so nothing
// happens.
void MissionLog::showMissionStatusAnimation()
{
    const int tag = firstIconTag();
    if (tag >= 0) {
        showMissionStatusAnimation(tag, false);
    }
}

void MissionLog::showMissionStatus()
{
    const int tag = firstIconTag();
    if (tag >= 0) {
        showMissionStatusAnimation(tag, true);
    }
}

// True only for an icon that exists and is invisible; an unknown id gives false.
bool MissionLog::missionIsHidden(int id)
{
    auto* icon = dynamic_cast<kite::KTSprite*>(getChildByTag(id));
    return icon != nullptr && !icon->isVisible();
}

ScriptMission* MissionLog::getMissionById(int id) const
{
    const auto found = missions.find(id);
    return found != missions.end() ? found->second : nullptr;
}

// Schedules one step of the fade through an action with zero delay instead of calling fadeLabelIn
// directly, which would run the whole fade in one go.
void MissionLog::runNextFrame(kite::KTObject* label)
{
    runAction(kite::KTSequence::createWithTwoActions(
        kite::KTDelayTime::create(0.0f),
        kite::KTCallFuncO::create(this, static_cast<kite::SEL_CallFuncO>(&MissionLog::fadeLabelIn), label)));
}

// Fades the label's outline in from zero and sweeps a glow across the box. An id without a box in
// this log finds no children and does nothing, so shineIfDone may pass every id of the map.
void MissionLog::singleMissionBoxShine(int id)
{
    if (auto* label = dynamic_cast<qvutil::KTOutlineLabelTTF*>(getChildByTag(id + kTagLabel))) {
        if (kite::KTSprite* outline = label->getOutlineSprite()) {
            outline->setOpacity(0);
            runNextFrame(outline);
        }
    }
    kite::KTNode* frames[] = {getChildByTag(id + kTagTopFrame), getChildByTag(id + kTagMiddleFrame),
                              getChildByTag(id + kTagBottomFrame)};
    if (frames[0] == nullptr || frames[1] == nullptr || frames[2] == nullptr) {
        return;
    }
    kite::KTSprite* shine = frameSprite("GlowEffect");
    if (shine == nullptr) {
        return;
    }
    float framesHeight = 0.0f;
    for (kite::KTNode* frame : frames) {
        // The content size ignores scaling, so the stretch of the middle has to be multiplied in.
        // Frames of 20, 24 and 20 give 64, and a glow 32 high is then scaled by 2.
        framesHeight += frame->getContentSize().height * frame->getScaleY();
    }
    const kite::KTSize size = shine->getContentSize();
    shine->setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
    shine->setPosition(kite::KTPoint(0.0f, 0.0f));
    shine->setOpacity(0);
    // Additive: the glow only brightens the frames beneath it.
    shine->setBlendFunc(kite::ktBlendFunc{1, 1});
    shine->setScaleY(framesHeight / size.height);
    addChild(shine, 100, kTagShine);
    // Stops the glow with its right edge on the frame's right edge: a frame 200 wide and a glow 40
    // wide give 160.
    const float endX = frames[0]->getContentSize().width * frames[0]->getScaleX() - size.width;
    kite::KTFiniteTimeAction* sweep = kite::KTSequence::createWithTwoActions(
        kite::KTDelayTime::create(0.15f),
        kite::KTEaseSineInOut::create(kite::KTMoveTo::create(1.0f, kite::KTPoint(endX, 0.0f))));
    // Lasts 0.15 + 0.5 + 0.5 = 1.15 seconds, as long as the sweep, so the glow is dark again when
    // it arrives and is then removed.
    kite::KTFiniteTimeAction* glow =
        kite::KTSequence::create(kite::KTDelayTime::create(0.15f),
                                 kite::KTEaseExponentialIn::create(kite::KTFadeTo::create(0.5f, 255)),
                                 kite::KTEaseExponentialOut::create(kite::KTFadeTo::create(0.5f, 0)), nullptr);
    shine->runAction(kite::KTSequence::createWithTwoActions(kite::KTSpawn::createWithTwoActions(sweep, glow),
                                                            kite::KTRemoveSelf::create()));
}

// One step of the fade. The object passed by singleMissionBoxShine is the outline sprite, and its
// own opacity is the only progress kept.
void MissionLog::fadeLabelIn(kite::KTObject* label)
{
    auto* rgba = dynamic_cast<kite::KTRGBAProtocol*>(label);
    if (rgba == nullptr) {
        return;
    }
    // Opacity climbs by 5 from 0 to 250, and the next step sets 255. Stopping above 249 also keeps
    // the sum below within uint8_t, at 254 at most. From here on setOpacity governs the outline
    // again.
    if (rgba->getOpacity() > 249) {
        rgba->setOpacity(255);
        outlineHidden = false;
        return;
    }
    rgba->setOpacity(uint8_t(rgba->getOpacity() + 5));
    runNextFrame(label);
}

// A log made from plain text has no objective of its own, so it skips the status test. Otherwise
// only accomplished objectives of the wanted kind that have text shine.
void MissionLog::shineIfDone(bool primary)
{
    for (const auto& entry : missions) {
        ScriptMission* objective = entry.second;
        if (!mission) {
            singleMissionBoxShine(entry.first);
        } else if (objective->getIsPrimary() == primary && !objective->getMissionString(false).empty() &&
                   objective->getStatus() == SCRIPT_MISSION_ACCOMPLISHED) {
            singleMissionBoxShine(entry.first);
        }
    }
}

void MissionLog::primaryBoxShine()
{
    shineIfDone(true);
}

void MissionLog::secondaryBoxShine()
{
    // A text box shines through primaryBoxShine alone, whatever its frame colour.
    if (mission) {
        shineIfDone(false);
    }
}

void MissionLog::setColor(const kite::ktColor3B& color)
{
    forEachChild(this, [&color](kite::KTNode* child) {
        if (auto* rgba = dynamic_cast<kite::KTRGBAProtocol*>(child)) {
            rgba->setColor(color);
        }
    });
}

// Returns the colour of the first child that has one. The fallback is a constant at file scope, so
// the returned reference stays valid.
const kite::ktColor3B& MissionLog::getColor()
{
    kite::KTArray* children = getChildren();
    for (unsigned int i = 0; children != nullptr && i < children->count(); ++i) {
        if (auto* rgba = dynamic_cast<kite::KTRGBAProtocol*>(children->objectAtIndex(i))) {
            return rgba->getColor();
        }
    }
    return kWhite;
}

uint8_t MissionLog::getOpacity()
{
    kite::KTArray* children = getChildren();
    for (unsigned int i = 0; children != nullptr && i < children->count(); ++i) {
        if (auto* rgba = dynamic_cast<kite::KTRGBAProtocol*>(children->objectAtIndex(i))) {
            return rgba->getOpacity();
        }
    }
    return 255;
}

void MissionLog::setOpacity(uint8_t opacity)
{
    forEachChild(this, [this, opacity](kite::KTNode* child) {
        // Labels are handled apart because their text and outline sprites differ: the text follows
        // the opacity at once, the outline only when it is not hidden.
        if (auto* label = dynamic_cast<qvutil::KTOutlineLabelTTF*>(child)) {
            if (label->getLabelSprite() != nullptr) {
                label->getLabelSprite()->setOpacity(opacity);
            }
            if (!outlineHidden && label->getOutlineSprite() != nullptr) {
                // The glow is left out below, since its own fade sets its opacity.
                label->getOutlineSprite()->setOpacity(opacity);
            }
        } else if (child->getTag() != kTagShine) {
            if (auto* rgba = dynamic_cast<kite::KTRGBAProtocol*>(child)) {
                rgba->setOpacity(opacity);
            }
        }
    });
}

} // namespace ashvale
