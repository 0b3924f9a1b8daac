/*
 * Builds a prompt over a one-line text field and passes the OK and cancel clicks on to callbacks.
 * initWith lays everything out in one container and opens the keyboard; onEnter and onExit add and
 * remove the touch delegate, and a tap reopens the keyboard. The text width is checked again on
 * each visit, because typing changes it without a call to this class.
 */
#include "game/ui/TextfieldNode.h"

#include "engine/base/KTDirector.h"
#include "engine/base/KTTouchDispatcher.h"
#include "engine/scene/KTLayerColor.h"
#include "engine/text/KTLabelTTF.h"
#include "engine/text/KTTextFieldTTF.h"
#include "game/core/LanguageConfig.h"
#include "game/model/MatchRecord.h"
#include "game/ui/Popup.h"

namespace ashvale {

// A save refuses a side name longer than the field takes, at four bytes a character.
static_assert(MatchRecord::kNameBytes == TextfieldNode::kMaxCharacters * 4, "a saved name fits the name field");

TextfieldNode* TextfieldNode::create(const std::string& prompt, const std::string& text, float width,
                                     kite::KTObject* target, kite::SEL_CallFuncO okFunction,
                                     kite::KTObject* okArgument, kite::SEL_CallFuncO cancelFunction,
                                     kite::KTObject* cancelArgument)
{
    TextfieldNode* node = new TextfieldNode();
    if (!node->initWith(prompt, text, width, target, okFunction, okArgument, cancelFunction, cancelArgument)) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

// The target and the arguments are kept as plain pointers and not retained, so the caller must
// keep them alive as long as a click can arrive.
bool TextfieldNode::initWith(const std::string& prompt, const std::string& text, float width, kite::KTObject* target,
                             kite::SEL_CallFuncO ok, kite::KTObject* okArg, kite::SEL_CallFuncO cancel,
                             kite::KTObject* cancelArg)
{
    if (!KTNodeRGBA::init()) {
        return false;
    }
    callbackTarget = target;
    okFunction = ok;
    okArgument = okArg;
    cancelFunction = cancel;
    cancelArgument = cancelArg;

    // One line that grows with what is typed: it is squeezed into the field's box when wider.
    const char* fieldFont = LanguageConfig::getFontName(FONT_TYPE_SYSTEM);
    const float fieldSize = float(LanguageConfig::getFontSize(3));
    textField = kite::KTTextFieldTTF::textFieldWithPlaceHolder(text.c_str(), fieldFont, fieldSize);
    kite::KTLabelTTF* promptLabel =
        kite::KTLabelTTF::create(prompt.c_str(), LanguageConfig::getFontName(FONT_TYPE_DEFAULT),
                                 float(LanguageConfig::getFontSize(0)), kite::KTSize(width, 0.0f),
                                 kite::kKTTextAlignmentCenter);
    // Used only for measuring and never added to the tree: it gives the height of a line whatever
    // the field holds, even nothing.
    kite::KTLabelTTF* lineProbe = kite::KTLabelTTF::create("Ag", fieldFont, fieldSize);
    if (textField == nullptr || promptLabel == nullptr || lineProbe == nullptr) {
        return false;
    }
    // The prompt sits on the popup's light paper: it takes the popup's text colour, not the label's white.
    promptLabel->setColor(Popup::TEXT_COLOR_DEFAULT);
    textField->setMaxCharSize(kMaxCharacters);
    textField->setColor(kite::ktBLACK);
    textField->setString(text.c_str());
    textField->attachWithIME();

    // The field's box shows while nothing is typed yet and keeps one line's room under the prompt,
    // so that the typed text never reaches the prompt.
    const float boxHeight = lineProbe->getContentSize().height + 2.0f * kFieldPadding;
    fieldWidth = width - 2.0f * kFieldPadding;
    const float height = promptLabel->getContentSize().height + kPromptGap + boxHeight;
    kite::KTNode* container = kite::KTNode::create();
    container->setContentSize(kite::KTSize(width, height));
    promptLabel->setAnchorPoint(kite::KTPoint(0.5f, 1.0f));
    promptLabel->setPosition(kite::KTPoint(width / 2.0f, height));
    kite::KTLayerColor* box = kite::KTLayerColor::create(kFieldColour, width, boxHeight);
    box->setPosition(kite::KTPoint(0.0f, 0.0f));
    textField->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
    textField->setPosition(kite::KTPoint(width / 2.0f, boxHeight / 2.0f));
    container->addChild(promptLabel);
    container->addChild(box);
    // Added after the box so that the text is drawn over it.
    container->addChild(textField);
    // Needs both textField and fieldWidth, which are set above.
    fitText();
    addChild(container);
    setContentSize(container->getContentSize());
    return true;
}

// Text 388 wide in a 194 wide field gets a scale of 0.5, and the scale returns to 1 once the text
// fits. Empty text takes the 1 branch, so there is no division by zero.
void TextfieldNode::fitText()
{
    const float wide = textField->getContentSize().width;
    textField->setScaleX(wide > fieldWidth ? fieldWidth / wide : 1.0f);
}

void TextfieldNode::visit()
{
    fitText();
    KTNodeRGBA::visit();
}

// The target is shared with the cancel callback, whose function and argument stay as they were; a
// new target must therefore suit cancelFunction too.
void TextfieldNode::setOnOkFunction(kite::KTObject* target, kite::SEL_CallFuncO function, kite::KTObject* argument)
{
    callbackTarget = target;
    okFunction = function;
    okArgument = argument;
}

// Does nothing without a target or a function. The typed text is not passed along; it can be read
// through getTextfield.
void TextfieldNode::onOkClicked()
{
    if (callbackTarget != nullptr && okFunction != nullptr) {
        (callbackTarget->*okFunction)(okArgument);
    }
}

void TextfieldNode::onCancelClicked()
{
    if (callbackTarget != nullptr && cancelFunction != nullptr) {
        (callbackTarget->*cancelFunction)(cancelArgument);
    }
}

void TextfieldNode::onEnter()
{
    KTNodeRGBA::onEnter();
    kite::KTDirector::sharedDirector()->getTouchDispatcher()->addTargetedDelegate(this, kTouchPriority, true);
}

// Closes the keyboard and takes the node off the dispatcher before it leaves the scene. onEnter
// does not reopen the keyboard, so after a return a tap does.
void TextfieldNode::onExit()
{
    textField->detachWithIME();
    kite::KTDirector::sharedDirector()->getTouchDispatcher()->removeDelegate(this);
    KTNodeRGBA::onExit();
}

// Claims the touch wherever it lands, as the position is not checked.
bool TextfieldNode::ktTouchBegan(kite::KTTouch*, kite::KTEvent*)
{
    textField->attachWithIME();
    return true;
}

} // namespace ashvale
