/*
 * Builds a settings panel as rows stacked up from the bottom edge and carries the widgets' values
 * to the sound engine, the player profile and the application context. create runs initNode, which
 * measures the captions, sets the sliders beside them, adds the Dolby row if available and has
 * addQuestionRow fill the bottom row last, because that step may push the other rows up. From then
 * on the node works through callbacks: onValueChanged while a slider moves, onFinishedDrag when it
 * is released, and one handler for each checkbox. The node holds its own references to sliders,
 * buttons and sprites, while the captions live only as its children.
 */
#include "game/ui/BasicSettingsNode.h"

#include <algorithm>

#include "engine/base/KTArray.h"
#include "engine/base/ktRetained.h"
#include "engine/base/KTLog.h"
#include "engine/render/KTSprite.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/core/Language.h"
#include "framework/audio/AudioPlayer.h"
#include "framework/audio/SoundEngine.h"
#include "framework/core/Framework.h"
#include "game/core/Context.h"
#include "game/core/Float.h"
#include "game/ui/ControllerButtonComponent.h"
#include "game/match/EndTurnQuestion.h"
#include "game/core/Utility.h"
#include "game/profile/PlayerProfile.h"
#include "game/core/LanguageConfig.h"
#include "game/sound/SoundSystem.h"
#include "game/ui/MenuButtonToggleSprite.h"
#include "game/ui/Popup.h"
#include "game/ui/VolumeSlider.h"

namespace ashvale {

namespace {

// Shared by the three sliders and both checkboxes, so they all sit at the same touch level.
constexpr int kWidgetTouchPriority = -2;
// Between a slider's name and the slider.
constexpr float kCaptionGap = 8.0f;
// The question's name is never set smaller than this share of the other names' size.
constexpr float kSmallestQuestionShare = 0.8f;

} // namespace

BasicSettingsNode::~BasicSettingsNode()
{
    // Gives back the reference that addSlider took on each slider. The fields may still be null
    // when initNode stopped early and create deletes the half-built node. The sliders vector holds
    // the same pointers without references of its own, so it needs no release.
    for (VolumeSlider** slider : {&musicSlider, &soundSlider, &speedSlider}) {
        kite::ktSetRetained<VolumeSlider>(*slider, nullptr);
    }
    kite::ktSetRetained<kite::KTSprite>(dolbyLogo, nullptr);
    kite::ktSetRetained<MenuButtonToggleSprite>(dolbyButton, nullptr);
    kite::ktSetRetained<kite::KTSprite>(dolbyCheckmark, nullptr);
    kite::ktSetRetained<MenuButtonToggleSprite>(questionButton, nullptr);
    kite::ktSetRetained<kite::KTSprite>(questionCheckmark, nullptr);
    kite::ktSetRetained<qvutil::AudioPlayer>(testSoundPlayer, nullptr);
}

BasicSettingsNode* BasicSettingsNode::create(bool compact)
{
    BasicSettingsNode* node = new BasicSettingsNode();
    // The node joins the autorelease pool only after a successful init, so a failed one can be
    // deleted directly.
    if (!node->initNode(compact)) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

// Places a slider with its left edge at x and its top edge at y, and registers it in sliders. The
// caller stores the result in a field whose reference the destructor releases. A failed slider is
// not added to the vector, so initNode must check for null before it indexes that vector.
VolumeSlider* BasicSettingsNode::addSlider(float value, const char* icon, float x, float y, int z)
{
    VolumeSlider* slider = VolumeSlider::createWithValues(value, icon);
    if (slider == nullptr) {
        return nullptr;
    }
    slider->retain();
    slider->setTouchPriority(kWidgetTouchPriority);
    slider->setIgnoresBlockedUI(true);
    slider->setSliderDelegate(this);
    slider->setAnchorPoint(kite::KTPoint(0.5f, 1.0f));
    // The anchor is the middle of the top edge, so half the width is added: x = 100 with a slider
    // 200 wide gives position 200 and a left edge at 100.
    slider->setPosition(kite::KTPoint(x + slider->getContentSize().width / 2.0f, y));
    addChild(slider, z);
    sliders.push_back(slider);
    return slider;
}

// Lays out the rows from the top down; y grows upwards, so row n counted from the top begins at
// (rows - n) * step with n starting at 0. The captions have to be created first, because the
// sliders' left edge depends on the widest of them.
bool BasicSettingsNode::initNode(bool compact)
{
    if (!KTNodeRGBA::init()) {
        return false;
    }
    PlayerProfile* profile = PlayerProfile::sharedInstance();
    qvutil::SoundEngine* engine = qvutil::SoundEngine::sharedInstance();
    const bool dolby = profile->getDolbyDigitalAvailable();
    const float rowHeight = compact ? 30.0f : 35.0f;
    const int rows = dolby ? 5 : 4;
    // With Dolby in the normal layout this gives 5 * 35 + 10 = 185 and a step of 37, so the ten
    // extra units are spread over all rows. Without it, 4 * 35 = 140 and the step stays 35.
    const float height = float(rows) * rowHeight + (dolby ? 10.0f : 0.0f);
    const float step = height / float(rows);

    // The names stand in a column as wide as the longest of them, left of the sliders.
    float captionWidth = 0.0f;
    for (const char* key : {"T_SETTINGS_MUSIC", "T_SETTINGS_SOUND", "T_SETTINGS_SPEED"}) {
        kite::KTLabelTTF* caption =
            kite::KTLabelTTF::create(qvutil::Language::getString(key).c_str(),
                                     LanguageConfig::getFontName(FONT_TYPE_DEFAULT), float(LanguageConfig::getFontSize(1)));
        if (caption == nullptr) {
            return false;
        }
        caption->setColor(Popup::TEXT_COLOR_DEFAULT);
        caption->setAnchorPoint(kite::KTPoint(1.0f, 0.5f));
        captionWidth = std::max(captionWidth, caption->getContentSize().width);
        // Not yet a child and not retained here: the caption is added further down, once its
        // slider's position is known.
        captions.push_back(caption);
    }
    const float sliderLeft = captionWidth + kCaptionGap;
    // The order of these three calls must match the order of the caption keys, since captions and
    // sliders are paired by index below. The falling z order puts an upper row in front of the one
    // beneath it.
    musicSlider =
        addSlider(engine->getVolume(qvutil::AUDIO_TYPE_MUSIC), "IconMusic", sliderLeft, float(rows) * step, 3);
    soundSlider =
        addSlider(engine->getVolume(qvutil::AUDIO_TYPE_SFX), "IconSounds", sliderLeft, float(rows - 1) * step, 2);
    // The profile keeps half of the slider's value, so a stored 0.3 puts the slider at 0.6.
    // onFinishedDrag halves it again on the way back.
    speedSlider =
        addSlider(2.0f * profile->getAnimationSpeed(), "IconSpeed", sliderLeft, float(rows - 2) * step, 1);
    if (musicSlider == nullptr || soundSlider == nullptr || speedSlider == nullptr) {
        return false;
    }
    for (size_t i = 0; i < captions.size(); ++i) {
        VolumeSlider* slider = sliders[i];
        // getPositionY is the slider's top edge, so half its height less is its middle. The
        // caption's anchor is the middle of its right edge, which lines up all names at
        // captionWidth.
        captions[i]->setPosition(
            kite::KTPoint(captionWidth, slider->getPositionY() - slider->getContentSize().height / 2.0f));
        addChild(captions[i]);
    }
    const float width = sliderLeft + musicSlider->getContentSize().width;
    setContentSize(kite::KTSize(width, height));

    if (dolby) {
        const float left = musicSlider->getPositionX() - width / 2.0f;
        const float right = musicSlider->getPositionX() + width / 2.0f;
        // The fourth row's top edge: with five rows and a step of 37 this is 74, which leaves 0 to
        // 37 for the question row.
        const float y = float(rows - 3) * step;
        kite::ktSetRetained(dolbyLogo, kite::KTSprite::createWithSpriteFrameName("DolbyDigitalLogo"));
        if (dolbyLogo != nullptr) {
            dolbyLogo->setAnchorPoint(kite::KTPoint(-0.05f, 1.1f));
            dolbyLogo->setPosition(kite::KTPoint(left, y));
            addChild(dolbyLogo, 1);
        }
        kite::ktSetRetained(dolbyButton, MenuButtonSprite::createWithFrame<MenuButtonToggleSprite>(
                                    "Checkbox", "Checkbox", "CheckboxSelect", this,
                                    static_cast<SEL_MenuButton>(&BasicSettingsNode::onDolbyToggleButtonClicked)));
        dolbyButton->setAnchorPoint(kite::KTPoint(1.0f, 1.1f));
        dolbyButton->setPosition(kite::KTPoint(right, y));
        dolbyButton->setTouchPriority(kWidgetTouchPriority);
        dolbyButton->setIgnoresBlockedUI(true);
        dolbyButton->addButtonComponent(new ControllerButtonComponent(dolbyButton, 'a', false, 0.0f, 0.0f, false, 1.0f));
        // Button state and checkmark both start from the same profile flag; the click handler
        // later changes the flag and the checkmark together.
        dolbyButton->toggle(profile->getEnableDolbyDigital());
        kite::ktSetRetained(dolbyCheckmark, kite::KTSprite::createWithSpriteFrameName("CheckboxChecked"));
        if (dolbyCheckmark != nullptr) {
            // The checkmark is a child of the button, so its position counts from the button's
            // corner and it follows when the button is moved.
            const kite::KTSize box = dolbyButton->getContentSize();
            dolbyCheckmark->setPosition(kite::KTPoint(box.width / 2.0f, box.height / 2.0f));
            dolbyCheckmark->setVisible(profile->getEnableDolbyDigital());
            dolbyButton->addChild(dolbyCheckmark);
        }
        addChild(dolbyButton, 1);
    }

    // Has to come after the other rows are added and the content size is set, because a tall
    // question row shifts the children present so far and enlarges that size.
    addQuestionRow(step, width);

    // Kept for the life of the node and played by onFinishedDrag as a sample of the effects
    // volume. The panel also works without it.
    kite::ktSetRetained(testSoundPlayer, SoundSystem::sharedInstance()->createPlayer("shot_mg"));
    if (testSoundPlayer != nullptr) {
        testSoundPlayer->setIsLooping(false);
    }
    return true;
}

// Applies a volume at once while the slider moves, without touching the profile. The speed slider
// matches neither branch; its value takes effect on release.
void BasicSettingsNode::onValueChanged(VolumeSlider* slider)
{
    if (slider == musicSlider) {
        qvutil::SoundEngine::sharedInstance()->setVolume(qvutil::AUDIO_TYPE_MUSIC, slider->getCurrentValue());
    } else if (slider == soundSlider) {
        qvutil::SoundEngine::sharedInstance()->setVolume(qvutil::AUDIO_TYPE_SFX, slider->getCurrentValue());
    }
}

// Here y is the height available to the row, not a position. The vertical places of box and name
// are set at the very end, when the final row height is known.
void BasicSettingsNode::addQuestionRow(float y, float width)
{
    kite::ktSetRetained(questionButton, MenuButtonSprite::createWithFrame<MenuButtonToggleSprite>(
                                            "Checkbox", "Checkbox", "CheckboxSelect", this,
                                            static_cast<SEL_MenuButton>(&BasicSettingsNode::onQuestionToggled)));
    if (questionButton == nullptr) {
        return;
    }
    const bool on = EndTurnQuestion::isOn();
    questionButton->setAnchorPoint(kite::KTPoint(0.0f, 0.5f));
    questionButton->setTouchPriority(kWidgetTouchPriority);
    questionButton->setIgnoresBlockedUI(true);
    questionButton->addButtonComponent(new ControllerButtonComponent(questionButton, 'a', false, 0.0f, 0.0f, false, 1.0f));
    questionButton->toggle(on);
    kite::ktSetRetained(questionCheckmark, kite::KTSprite::createWithSpriteFrameName("CheckboxChecked"));
    if (questionCheckmark != nullptr) {
        const kite::KTSize box = questionButton->getContentSize();
        questionCheckmark->setPosition(kite::KTPoint(box.width / 2.0f, box.height / 2.0f));
        questionCheckmark->setVisible(on);
        questionButton->addChild(questionCheckmark);
    }
    addChild(questionButton, 1);
    // The name stands right of its box at the size of the other rows' names, on two lines where
    // the language's words need them (a taller row makes the panel taller); only a name longer
    // than two lines at that size is set a little smaller.
    const float left = questionButton->getContentSize().width + kCaptionGap;
    const std::string name = qvutil::Language::getString("T_SETTINGS_ASK_IDLE_UNITS");
    const char* font = LanguageConfig::getFontName(FONT_TYPE_DEFAULT);
    const float fullSize = float(LanguageConfig::getFontSize(1));
    const float room = width - left;
    // Tries smaller sizes one unit at a time until the name fits. With a full size of 20 it tries
    // 20, 19, 18, 17 and 16, and takes 16 whatever the height, so the loop ends with a caption or
    // with an early return.
    for (float size = fullSize; questionCaption == nullptr; size -= 1.0f) {
        // A single letter serves as the measure for the height of one line at this size.
        kite::KTLabelTTF* line = kite::KTLabelTTF::create("A", font, size);
        if (line == nullptr) {
            return;
        }
        // The picture of a text is wider than its box by the room its font keeps around the
        // glyphs: the box leaves that room inside the row.
        kite::KTLabelTTF* caption =
            kite::KTLabelTTF::create(name.c_str(), font, size, kite::KTSize(room, 0.0f), kite::kKTTextAlignmentLeft);
        // The excess is taken off the box: with room 200 and a picture 206 wide, the second try
        // uses a box of 2 * 200 - 206 = 194, which with the same 6 units of margin comes to 200.
        if (caption != nullptr && caption->getContentSize().width > room) {
            caption = kite::KTLabelTTF::create(name.c_str(), font, size,
                                               kite::KTSize(2.0f * room - caption->getContentSize().width, 0.0f),
                                               kite::kKTTextAlignmentLeft);
        }
        if (caption == nullptr) {
            return;
        }
        // The limit of 2.5 lies between two and three lines, which leaves tolerance for line
        // spacing. With a line height of 10, a name 20 high passes and one 30 high is tried again
        // smaller.
        if (caption->getContentSize().height < 2.5f * line->getContentSize().height ||
            size <= fullSize * kSmallestQuestionShare) {
            questionCaption = caption;
        }
    }
    questionCaption->setColor(Popup::TEXT_COLOR_DEFAULT);
    questionCaption->setAnchorPoint(kite::KTPoint(0.0f, 0.5f));
    const float rowHeight = std::max(y, questionCaption->getContentSize().height + kCaptionGap);
    if (rowHeight > y) {
        // With a row of 35 and a name 40 high the row becomes 48, so the children move up by 13
        // and the panel grows by 13. The question box is moved as well, but gets its final
        // position afterwards; the caption is not a child yet.
        const float extra = rowHeight - y;
        kite::KTArray* children = getChildren();
        for (unsigned int i = 0; children != nullptr && i < children->count(); ++i) {
            auto* child = static_cast<kite::KTNode*>(children->objectAtIndex(i));
            child->setPositionY(child->getPositionY() + extra);
        }
        setContentSize(kite::KTSize(getContentSize().width, getContentSize().height + extra));
    }
    questionButton->setPositionY(rowHeight * 0.5f);
    questionCaption->setPosition(kite::KTPoint(left, rowHeight * 0.5f));
    addChild(questionCaption);
}

// Flips the setting itself rather than reading the button's state, so the checkmark always shows
// the value just written.
void BasicSettingsNode::onQuestionToggled(MenuButton*)
{
    const bool on = !EndTurnQuestion::isOn();
    EndTurnQuestion::setOn(on);
    if (questionCheckmark != nullptr) {
        questionCheckmark->setVisible(on);
    }
}

// Writes all three values whichever slider was released, then saves once.
void BasicSettingsNode::onFinishedDrag(VolumeSlider* slider)
{
    if (slider == soundSlider && testSoundPlayer != nullptr) {
        // Stopping first makes the sample start from its beginning when releases follow each other
        // quickly.
        testSoundPlayer->stop();
        testSoundPlayer->play();
    }
    PlayerProfile* profile = PlayerProfile::sharedInstance();
    profile->setMusicVolume(musicSlider->getCurrentValue());
    profile->setSoundVolume(soundSlider->getCurrentValue());
    const float speed = speedSlider->getCurrentValue() * 0.5f;
    profile->setAnimationSpeed(speed);
    // The context receives the complement of the stored speed: a slider at 0.6 stores 0.3 in the
    // profile and sets 0.7 here.
    Utility::getApplicationContext()->set("animation.speed", Float::createWithValue(1.0f - speed));
    profile->save();
}

// A key press ends like a drag, so values changed by keys or controller are stored and saved in
// the same way.
void BasicSettingsNode::onFinishedButtonPress(VolumeSlider* slider, qvutil::InputTypes::KeyCodes)
{
    slider->setCurrentValue(slider->getCurrentValue());
    onFinishedDrag(slider);
}

// The buttons are checked because dolbyButton exists only where Dolby is available, and
// addQuestionRow can return without a button.
void BasicSettingsNode::setWidgetsEnabled(bool enabled)
{
    for (VolumeSlider* slider : sliders) {
        slider->setIsEnabled(enabled);
    }
    if (dolbyButton != nullptr) {
        dolbyButton->setIsEnabled(enabled);
    }
    if (questionButton != nullptr) {
        questionButton->setIsEnabled(enabled);
    }
}

// Clears the button's focus links in all four directions; without a Dolby row there is nothing to
// clear.
void BasicSettingsNode::resetDolbyDigitalButtonNextFocus()
{
    if (dolbyButton == nullptr) {
        return;
    }
    dolbyButton->setNextFocusLeft(nullptr);
    dolbyButton->setNextFocusRight(nullptr);
    dolbyButton->setNextFocusUp(nullptr);
    dolbyButton->setNextFocusDown(nullptr);
}

// Changes the profile flag and the checkmark, and does nothing if Dolby is not available when the
// click arrives.
void BasicSettingsNode::onDolbyToggleButtonClicked(MenuButton*)
{
    kite::KTLog("Togggle DoblyDigital button");
    PlayerProfile* profile = PlayerProfile::sharedInstance();
    if (!profile->getDolbyDigitalAvailable()) {
        return;
    }
    const bool enabled = !profile->getEnableDolbyDigital();
    profile->setEnableDolbyDigital(enabled);
    if (dolbyCheckmark != nullptr) {
        dolbyCheckmark->setVisible(enabled);
    }
}

void BasicSettingsNode::onPrivacyClicked(MenuButton*)
{
    qvutil::Framework::displayTripletGDPRDialog();
}

} // namespace ashvale
