#ifndef ASHVALE_CORE_CONTEXT_H
#define ASHVALE_CORE_CONTEXT_H

#include <map>
#include <string>

#include "engine/base/KTObject.h"

namespace ashvale {

// A hierarchical store of engine objects by key. A lookup asks this context and then its
// ancestors; the first context that holds the key answers, even with null or a value of another
// type. The application context is the root during a match, and every game object has a child
// of it, so match-wide keys are found through any object's context.
class Context : public kite::KTObject {
public:
    static constexpr const char* CONTEXT_KEY_MOVEMENT_SOUND = "movement.sound";
    static constexpr const char* CONTEXT_KEY_ATTACK_SOUND = "attack.sound";
    static constexpr const char* CONTEXT_KEY_IMPACT_SOUND = "impact.sound";
    static constexpr const char* CONTEXT_KEY_INFANTRY_IMPACT_SOUND = "infantry.impact.sound";
    static constexpr const char* CONTEXT_KEY_DEATH_SOUND = "death.sound";
    static constexpr const char* CONTEXT_KEY_ATTACK_ANIMATION = "attack.animation";
    static constexpr const char* CONTEXT_KEY_ATTACK_DURATION = "attack.duration";
    static constexpr const char* CONTEXT_KEY_IMPACT_DURATION = "impact.duration";
    static constexpr const char* CONTEXT_KEY_DEATH_DURATION = "death.duration";

    Context();
    ~Context() override;

    static Context* createWithParent(Context* parent);
    bool initWithParent(Context* parent);

    void setParent(Context* parent);
    Context* getParent() const { return parent; }

    kite::KTObject* get(const std::string& key) const;
    // "" unless the deciding value is an engine string.
    std::string getString(const std::string& key) const;
    // 0 unless the deciding value is an Integer.
    int getInt(const std::string& key) const;
    // 0 unless the deciding value is a Float; an Integer reads as 0.
    float getFloat(const std::string& key) const;
    // The first context of the chain, this one included, that holds the key; null when none.
    Context* getContextForKey(const std::string& key);

    void set(const std::string& key, kite::KTObject* object);
    void setString(const std::string& key, const char* text);
    void setInt(const std::string& key, int value);
    void setFloat(const std::string& key, float value);
    // Sets the value in the context of the chain that holds the key, else in this one.
    void modify(const std::string& key, kite::KTObject* object);

    static void declareModifiable(const std::string& key);
    static bool isDeclaredModifiable(const std::string& key);

    // Releases every value; the keys stay, holding null, and still hide the ancestors' keys.
    void clearValues();
    // A debugging hook that writes nothing.
    void dumpContext();

private:
    const Context* findContextForKey(const std::string& key) const;

    std::map<std::string, kite::KTObject*> values;
    Context* parent;

    static std::map<std::string, bool> contextDataModifyable;
};

} // namespace ashvale

#endif
