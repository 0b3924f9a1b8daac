/*
 * Declares a label that can be typed into and the delegate that may refuse its changes. The field
 * holds the typed text and the placeholder in strings of its own, while the base label receives
 * what is to be seen. The input methods are protected and come from KTIMEDelegate, so typing
 * arrives through that interface; code using the field sets its text with setString.
 */
#ifndef KITE_TEXT_KTTEXTFIELDTTF_H
#define KITE_TEXT_KTTEXTFIELDTTF_H

#include "engine/base/KTIMEDelegate.h"
#include "engine/text/KTLabelTTF.h"

#include <string>

namespace kite {

// Declared early because the delegate's methods take a pointer to the field.
class KTTextFieldTTF;

// Asked before each change of a text field; true refuses the step (for drawing: the delegate
// has drawn and the field draws nothing).
class KTTextFieldDelegate {
public:
    virtual ~KTTextFieldDelegate() = default;
    virtual bool onTextFieldAttach(KTTextFieldTTF*) { return false; }
    virtual bool onTextFieldDetach(KTTextFieldTTF*) { return false; }
    // The number is the length in bytes. A line feed comes in a call of its own, after the text
    // typed before it has been accepted.
    virtual bool onTextFieldInsert(KTTextFieldTTF*, const char*, int) { return false; }
    // Receives the character about to be removed, with its length in bytes: 3 for a bullet, not 1.
    virtual bool onTextFieldDelete(KTTextFieldTTF*, const char*, int) { return false; }
    virtual bool onTextFieldDraw(KTTextFieldTTF*) { return false; }
};

// A system-font label that takes typed text from the keyboard, up to a character limit, with a
// placeholder while empty and optional secure entry (one bullet per character).
class KTTextFieldTTF : public KTLabelTTF, public KTIMEDelegate {
public:
    KTTextFieldTTF();
    ~KTTextFieldTTF() override;

    static KTTextFieldTTF* textFieldWithPlaceHolder(const char* placeholder, const KTSize& dimensions,
                                                    KTTextAlignment alignment, const char* fontName, float fontSize);
    static KTTextFieldTTF* textFieldWithPlaceHolder(const char* placeholder, const char* fontName, float fontSize);
    bool initWithPlaceHolder(const char* placeholder, const KTSize& dimensions, KTTextAlignment alignment,
                             const char* fontName, float fontSize);
    bool initWithPlaceHolder(const char* placeholder, const char* fontName, float fontSize);

    void draw() override;
    void setString(const char* text) override;
    const char* getString() override;
    bool attachWithIME() override;
    bool detachWithIME() override;

    virtual KTTextFieldDelegate* getDelegate() { return delegate; }
    // The pointer is stored as it is and the destructor does not delete it. The delegate must
    // therefore outlive the field, or be set to null before it goes away.
    virtual void setDelegate(KTTextFieldDelegate* value) { delegate = value; }
    virtual int getCharCount() { return charCount; }
    virtual const ktColor3B& getColorSpaceHolder() { return colorSpaceHolder; }
    virtual void setColorSpaceHolder(const ktColor3B& color) { colorSpaceHolder = color; }
    virtual void setPlaceHolder(const char* text);
    virtual const char* getPlaceHolder();
    virtual void setSecureTextEntry(bool value);
    virtual bool isSecureTextEntry();

    // Affects later typing; a longer text already in the field is not cut. A keyboard that is open
    // is not told of the new limit until the next attach or detach.
    void setMaxCharSize(int value) { maxCharSize = value; }
    int getMaxCharSize() const { return maxCharSize; }

protected:
    bool canAttachWithIME() override;
    bool canDetachWithIME() override;
    void insertText(const char* text, int length) override;
    void deleteBackward() override;
    const char* getContentText() override;

    KTTextFieldDelegate* delegate;
    // The number of characters in inputText, not of bytes; the placeholder does not count. It has
    // to be renewed whenever inputText is replaced, as insertText works out the remaining room
    // from it.
    int charCount;
    // Owned by the field and not null during its life. setString replaces the whole object, so
    // pointers from getString go stale with each change.
    std::string* inputText;
    std::string* placeHolder;
    ktColor3B colorSpaceHolder;
    int maxCharSize;
    bool secureTextEntry;
};

} // namespace kite

#endif
