/*
 * Keeps retained engine objects by key and looks them up along a chain of parents. The typed
 * getters go through get(), which asks findContextForKey() for the first context holding the key.
 * The typed setters box their value and go through set(), which writes to this context alone,
 * while modify() writes where the key already lives. Each context retains its parent, so a chain
 * stays alive as long as its lowest member.
 */
#include "game/core/Context.h"

#include "engine/base/KTString.h"
#include "game/core/Float.h"
#include "game/core/Integer.h"

namespace ashvale {

std::map<std::string, bool> Context::contextDataModifyable;

Context::Context() : parent(nullptr) {}

Context::~Context()
{
    // Runs while the parent is still held, so a value's destructor can still look up keys in the
    // ancestors.
    clearValues();
    values.clear();
    if (parent != nullptr) {
        parent->release();
    }
}

Context* Context::createWithParent(Context* parent)
{
    Context* context = new Context();
    context->initWithParent(parent);
    context->autorelease();
    return context;
}

bool Context::initWithParent(Context* newParent)
{
    setParent(newParent);
    return true;
}

void Context::setParent(Context* newParent)
{
    // Retain first: the new parent may be the old one.
    if (newParent != nullptr) {
        newParent->retain();
    }
    if (parent != nullptr) {
        parent->release();
    }
    parent = newParent;
}

const Context* Context::findContextForKey(const std::string& key) const
{
    for (const Context* context = this; context != nullptr; context = context->parent) {
        // Tests for the key and not the value, so a key stored with null ends the walk here.
        if (context->values.count(key) != 0) {
            return context;
        }
    }
    return nullptr;
}

Context* Context::getContextForKey(const std::string& key)
{
    return const_cast<Context*>(findContextForKey(key));
}

kite::KTObject* Context::get(const std::string& key) const
{
    const Context* context = findContextForKey(key);
    return context != nullptr ? context->values.at(key) : nullptr;
}

std::string Context::getString(const std::string& key) const
{
    // A dynamic_cast of null gives null, so a missing key and a value of another type both end as
    // "".
    const kite::KTString* text = dynamic_cast<const kite::KTString*>(get(key));
    return text != nullptr ? text->getString() : std::string();
}

int Context::getInt(const std::string& key) const
{
    const Integer* integer = dynamic_cast<const Integer*>(get(key));
    return integer != nullptr ? integer->getValue() : 0;
}

float Context::getFloat(const std::string& key) const
{
    const Float* number = dynamic_cast<const Float*>(get(key));
    return number != nullptr ? number->getValue() : 0.0f;
}

void Context::set(const std::string& key, kite::KTObject* object)
{
    // Retain first: the object may be the one already stored.
    if (object != nullptr) {
        object->retain();
    }
    // A new key gets a null slot here, so there is nothing to release.
    kite::KTObject*& slot = values[key];
    if (slot != nullptr) {
        slot->release();
    }
    slot = object;
}

void Context::setString(const std::string& key, const char* text)
{
    set(key, kite::KTString::create(text != nullptr ? text : ""));
}

void Context::setInt(const std::string& key, int value)
{
    set(key, Integer::createWithValue(value));
}

void Context::setFloat(const std::string& key, float value)
{
    set(key, Float::createWithValue(value));
}

void Context::modify(const std::string& key, kite::KTObject* object)
{
    // With a key held only by the grandparent, modify() replaces it there, whereas set() would add
    // a second entry here that hides it.
    Context* holder = getContextForKey(key);
    (holder != nullptr ? holder : this)->set(key, object);
}

void Context::declareModifiable(const std::string& key)
{
    contextDataModifyable[key] = true;
}

bool Context::isDeclaredModifiable(const std::string& key)
{
    // The presence of the key decides; the stored bool is not read.
    return contextDataModifyable.count(key) != 0;
}

void Context::clearValues()
{
    for (auto& entry : values) {
        if (entry.second != nullptr) {
            // Forget the value before releasing it: its destructor may look at this context.
            kite::KTObject* object = entry.second;
            entry.second = nullptr;
            object->release();
        }
    }
}

void Context::dumpContext() {}

} // namespace ashvale
