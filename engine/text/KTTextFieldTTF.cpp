/*
 * Keeps the typed text apart from what the label shows. Keyboard input arrives in insertText and
 * deleteBackward, which ask the delegate first and then change the text. Nearly every change runs
 * through setString, which stores the text, picks what is displayed (the text, bullets or the
 * placeholder) and counts the characters again; removing the last character does the same by hand.
 * Attaching and detaching also open and close the on-screen keyboard.
 */
#include "engine/text/KTTextFieldTTF.h"

#include "engine/base/KTDirector.h"
#include "engine/base/KTEGLViewProtocol.h"
#include "engine/base/ktUTF.h"

namespace kite {

namespace {

// The UTF-8 bytes of one bullet: three bytes, but one character on the screen.
const char* const kBullet = "\xE2\x80\xA2";

// In UTF-8 the bytes after the first of a character have the form 10xxxxxx. In the bullet E2 80
// A2, masking with C0 gives C0 for the first byte and 80 for the other two, so one character start
// is found.
bool isContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The first `count` characters of `text`.
std::string firstCharacters(const std::string& text, int count)
{
    // Counts character starts and stops at the one after the last wanted character, so a character
    // is not split. For "a", a bullet and "b" with a count of 2, the loop stops at "b" and returns
    // 4 bytes. A shorter text comes back whole, and a count of 0 gives an empty string for valid
    // UTF-8.
    size_t end = 0;
    for (int n = 0; end < text.size(); ++end) {
        if (!isContinuationByte(text[end]) && n++ == count) {
            break;
        }
    }
    return text.substr(0, end);
}

// A new autoreleased field initialised by `init`, showing `placeholder` when it is not null.
template <class Init>
KTTextFieldTTF* createField(const char* placeholder, Init init)
{
    KTTextFieldTTF* field = new KTTextFieldTTF();
    if (!init(field)) {
        // Gives up the reference that new created, so a failed field is not left behind.
        field->release();
        return nullptr;
    }
    field->autorelease();
    if (placeholder) {
        // Comes after init because setPlaceHolder renders through the label. The field has no
        // typed text yet, so the placeholder appears at once.
        field->setPlaceHolder(placeholder);
    }
    return field;
}

void setKeyboardState(bool open, int maxCharSize)
{
    // Without a view there is no keyboard to switch, and the request is dropped.
    if (KTEGLViewProtocol* view = KTDirector::sharedDirector()->getOpenGLView()) {
        view->setIMEKeyboardState(open, maxCharSize);
    }
}

} // namespace

KTTextFieldTTF::KTTextFieldTTF()
    : delegate(nullptr), charCount(0), inputText(new std::string()), placeHolder(new std::string()),
      colorSpaceHolder{127, 127, 127}, maxCharSize(30), secureTextEntry(false)
{
}

KTTextFieldTTF::~KTTextFieldTTF()
{
    delete inputText;
    delete placeHolder;
}

KTTextFieldTTF* KTTextFieldTTF::textFieldWithPlaceHolder(const char* placeholder, const KTSize& dimensions,
                                                         KTTextAlignment alignment, const char* fontName,
                                                         float fontSize)
{
    return createField(placeholder, [&](KTTextFieldTTF* field) {
        return field->initWithPlaceHolder("", dimensions, alignment, fontName, fontSize);
    });
}

KTTextFieldTTF* KTTextFieldTTF::textFieldWithPlaceHolder(const char* placeholder, const char* fontName, float fontSize)
{
    return createField(placeholder,
                       [&](KTTextFieldTTF* field) { return field->KTLabelTTF::initWithString("", fontName, fontSize); });
}

bool KTTextFieldTTF::initWithPlaceHolder(const char* placeholder, const KTSize& dimensions, KTTextAlignment alignment,
                                         const char* fontName, float fontSize)
{
    // Null leaves the stored placeholder as it is, which is empty in a new field.
    if (placeholder) {
        *placeHolder = placeholder;
    }
    return KTLabelTTF::initWithString(placeHolder->c_str(), fontName, fontSize, dimensions, alignment);
}

bool KTTextFieldTTF::initWithPlaceHolder(const char* placeholder, const char* fontName, float fontSize)
{
    if (placeholder) {
        *placeHolder = placeholder;
    }
    return KTLabelTTF::initWithString(placeHolder->c_str(), fontName, fontSize);
}

bool KTTextFieldTTF::attachWithIME()
{
    bool attached = KTIMEDelegate::attachWithIME();
    // The keyboard opens only once the base class reports success; a refused attachment leaves it
    // alone.
    if (attached) {
        setKeyboardState(true, maxCharSize);
    }
    return attached;
}

bool KTTextFieldTTF::detachWithIME()
{
    bool detached = KTIMEDelegate::detachWithIME();
    if (detached) {
        setKeyboardState(false, maxCharSize);
    }
    return detached;
}

bool KTTextFieldTTF::canAttachWithIME()
{
    // The delegate answers true to refuse, hence the negation. Without a delegate the field may
    // attach.
    return delegate ? !delegate->onTextFieldAttach(this) : true;
}

bool KTTextFieldTTF::canDetachWithIME()
{
    return delegate ? !delegate->onTextFieldDetach(this) : true;
}

void KTTextFieldTTF::insertText(const char* text, int length)
{
    // The length is in bytes and is passed on explicitly, so the text needs no terminating zero.
    std::string inserted(text, static_cast<size_t>(length));
    int characters = getCharacterCountInUTF8String(inserted);
    // The limit counts every inserted character: a text that would pass it is cut to what fits.
    if (charCount + characters > maxCharSize && inserted == "\n") {
        detachWithIME();
        return;
    }
    size_t newline = inserted.find('\n');
    bool hasNewline = newline != std::string::npos;
    if (hasNewline) {
        // Drops the line feed and whatever follows it: "ab\ncd" leaves "ab". The line feed itself
        // is handled at the end as the signal to finish.
        inserted.erase(newline);
    }
    // Counted in characters, not bytes. With a limit of 30 and 28 characters present the room is
    // 2, and "abcd" is cut to "ab". It is held at 0 when the limit has been lowered below the
    // present count.
    int room = maxCharSize > charCount ? maxCharSize - charCount : 0;
    if (getCharacterCountInUTF8String(inserted) > room) {
        inserted = firstCharacters(inserted, room);
    }
    if (!inserted.empty()) {
        // The delegate sees the text already cut to fit. A refusal ends the whole call, so a line
        // feed that came with the text is not reported either.
        if (delegate && delegate->onTextFieldInsert(this, inserted.c_str(), static_cast<int>(inserted.size()))) {
            return;
        }
        setString((*inputText + inserted).c_str());
    }
    // The keyboard closes on a line feed unless the delegate refuses that. The line feed is not
    // added to the text.
    if (hasNewline && !(delegate && delegate->onTextFieldInsert(this, "\n", 1))) {
        detachWithIME();
    }
}

void KTTextFieldTTF::deleteBackward()
{
    if (inputText->empty()) {
        return;
    }
    // Steps back from the last byte to the start of its character. For "a" and a bullet, 4 bytes,
    // it goes from 3 over 2 to 1, so 3 bytes are removed. The check against 0 stops it in a text
    // made up of continuation bytes.
    size_t start = inputText->size() - 1;
    while (start > 0 && isContinuationByte((*inputText)[start])) {
        --start;
    }
    int deleteLength = static_cast<int>(inputText->size() - start);
    // The character is the end of the stored text, so the pointer needs no copy and is
    // zero-terminated. It leads into the field's own buffer and holds only until the text changes.
    if (delegate && delegate->onTextFieldDelete(this, inputText->c_str() + start, deleteLength)) {
        return;
    }
    // The last character is gone: the text becomes empty, and the placeholder goes straight to the
    // label.
    if (start == 0) {
        delete inputText;
        inputText = new std::string();
        charCount = 0;
        KTLabelTTF::setString(placeHolder->c_str());
        return;
    }
    setString(inputText->substr(0, start).c_str());
}

const char* KTTextFieldTTF::getContentText()
{
    return inputText->c_str();
}

void KTTextFieldTTF::draw()
{
    if (delegate && delegate->onTextFieldDraw(this)) {
        return;
    }
    if (!inputText->empty()) {
        KTLabelTTF::draw();
        return;
    }
    // The placeholder is drawn in its own colour, and the node's colour is put back afterwards so
    // that typed text keeps it.
    ktColor3B saved = getColor();
    setColor(colorSpaceHolder);
    KTLabelTTF::draw();
    setColor(saved);
}

void KTTextFieldTTF::setString(const char* text)
{
    // The new string is made before the old one is deleted because the argument may point into the
    // old one: setSecureTextEntry passes this field's own buffer. Null counts as empty. The
    // character limit is not applied here, only to typed input.
    std::string* next = new std::string(text ? text : "");
    delete inputText;
    inputText = next;
    std::string display;
    if (secureTextEntry) {
        // One bullet for each character, not each byte, so two typed characters give a display
        // text of 6 bytes. The real text stays in inputText.
        for (long n = kt_utf8_strlen(inputText->c_str()); n > 0; --n) {
            display += kBullet;
        }
    } else {
        display = *inputText;
    }
    // The placeholder is shown as it is even in secure entry, since it is not typed text.
    KTLabelTTF::setString(inputText->empty() ? placeHolder->c_str() : display.c_str());
    charCount = getCharacterCountInUTF8String(*inputText);
}

const char* KTTextFieldTTF::getString()
{
    return inputText->c_str();
}

void KTTextFieldTTF::setPlaceHolder(const char* text)
{
    *placeHolder = text ? text : "";
    // While there is typed text the new placeholder is just stored; it appears once the text
    // becomes empty.
    if (inputText->empty()) {
        KTLabelTTF::setString(placeHolder->c_str());
    }
}

const char* KTTextFieldTTF::getPlaceHolder()
{
    return placeHolder->c_str();
}

void KTTextFieldTTF::setSecureTextEntry(bool value)
{
    if (secureTextEntry != value) {
        secureTextEntry = value;
        // Setting the same text again rebuilds the display with or without bullets.
        setString(inputText->c_str());
    }
}

bool KTTextFieldTTF::isSecureTextEntry()
{
    return secureTextEntry;
}

} // namespace kite
