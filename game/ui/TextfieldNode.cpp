#include "game/ui/TextfieldNode.h"

#include "engine/base/KTDirector.h"
#include "engine/base/KTTouchDispatcher.h"
#include "engine/text/KTLabelTTF.h"
#include "engine/text/KTTextFieldTTF.h"
#include "game/scenes/LanguageConfig.h"
#include "game/ui/Popup.h"

namespace ashvale {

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

    textField = kite::KTTextFieldTTF::textFieldWithPlaceHolder(
        text.c_str(), kite::KTSize(width, 0.0f), kite::kKTTextAlignmentCenter, LanguageConfig::getFontName(FONT_TYPE_SYSTEM),
        float(LanguageConfig::getFontSize(3)));
    kite::KTLabelTTF* promptLabel =
        kite::KTLabelTTF::create(prompt.c_str(), LanguageConfig::getFontName(FONT_TYPE_DEFAULT),
                                 float(LanguageConfig::getFontSize(0)), kite::KTSize(width, 0.0f),
                                 kite::kKTTextAlignmentCenter);
    if (textField == nullptr || promptLabel == nullptr) {
        return false;
    }
    // The prompt sits on the popup's light paper: it takes the popup's text colour, not the label's white.
    promptLabel->setColor(Popup::TEXT_COLOR_DEFAULT);
    textField->setMaxCharSize(kMaxCharacters);
    textField->setColor(kite::ktBLACK);
    textField->setString(text.c_str());
    textField->attachWithIME();

    const float height = promptLabel->getContentSize().height + textField->getContentSize().height;
    kite::KTNode* container = kite::KTNode::create();
    container->setContentSize(kite::KTSize(width, height));
    promptLabel->setAnchorPoint(kite::KTPoint(0.5f, 1.0f));
    promptLabel->setPosition(kite::KTPoint(width / 2.0f, height));
    textField->setAnchorPoint(kite::KTPoint(0.5f, 0.0f));
    textField->setPosition(kite::KTPoint(width / 2.0f, 0.0f));
    container->addChild(promptLabel);
    container->addChild(textField);
    addChild(container);
    setContentSize(container->getContentSize());
    return true;
}

void TextfieldNode::setOnOkFunction(kite::KTObject* target, kite::SEL_CallFuncO function, kite::KTObject* argument)
{
    callbackTarget = target;
    okFunction = function;
    okArgument = argument;
}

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

void TextfieldNode::onExit()
{
    textField->detachWithIME();
    kite::KTDirector::sharedDirector()->getTouchDispatcher()->removeDelegate(this);
    KTNodeRGBA::onExit();
}

bool TextfieldNode::ktTouchBegan(kite::KTTouch*, kite::KTEvent*)
{
    textField->attachWithIME();
    return true;
}

} // namespace ashvale
