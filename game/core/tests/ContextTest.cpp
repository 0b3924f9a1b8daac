/*
 * Checks the key-value context: lookups that climb the parent chain, typed reads and boxed writes,
 * reference counts, and the application context that Utility holds. Contexts from createWithParent
 * are left to the autorelease pool, while objects made with new are released by hand, so that
 * counts and destruction can be followed step by step. The CoreTest teardown drains the pools and
 * purges the application context, so values set on it in one test do not reach the next.
 */
#include "engine/base/KTString.h"
#include "game/core/Context.h"
#include "game/core/Float.h"
#include "game/core/Integer.h"
#include "game/core/tests/CoreTestSupport.h"

namespace ashvale {
namespace test {
namespace {

// Notes its destruction.
class Tracked : public kite::KTObject {
public:
    explicit Tracked(bool* destroyedFlag) : destroyed(destroyedFlag) {}
    ~Tracked() override { *destroyed = true; }

    // Not owned: the destructor writes through it, so the flag must outlive the object.
    bool* destroyed;
};

using ContextTest = CoreTest;

TEST_F(ContextTest, LookupsFollowTheParentChainToTheFirstHolder)
{
    Context* root = Context::createWithParent(nullptr);
    Context* middle = Context::createWithParent(root);
    Context* leaf = Context::createWithParent(middle);
    root->setInt("game.mode", 2);
    root->setInt("shared", 1);
    middle->setInt("shared", 7);

    EXPECT_EQ(leaf->getInt("game.mode"), 2);
    // The climb stops at the nearest holder: middle's 7 is met before root's 1.
    EXPECT_EQ(leaf->getInt("shared"), 7);
    EXPECT_EQ(leaf->getContextForKey("game.mode"), root);
    EXPECT_EQ(leaf->getContextForKey("shared"), middle);
    EXPECT_EQ(leaf->getContextForKey("missing"), nullptr);
    EXPECT_EQ(leaf->get("missing"), nullptr);
    EXPECT_EQ(root->getInt("shared"), 1);
}

TEST_F(ContextTest, ANullValueInAChildHidesTheParentValue)
{
    Context* parent = Context::createWithParent(nullptr);
    Context* child = Context::createWithParent(parent);
    parent->setInt("k", 5);
    // A stored null still counts as an entry, so the climb ends here and getInt answers 0 instead
    // of the parent's 5.
    child->set("k", nullptr);

    EXPECT_EQ(child->get("k"), nullptr);
    EXPECT_EQ(child->getInt("k"), 0);
    EXPECT_EQ(child->getContextForKey("k"), child);
}

TEST_F(ContextTest, ClearValuesKeepsTheKeysHidingTheAncestors)
{
    Context* parent = Context::createWithParent(nullptr);
    Context* child = Context::createWithParent(parent);
    parent->setString("k", "parent");
    bool destroyed = false;
    Tracked* value = new Tracked(&destroyed);
    child->set("k", value);
    // With the test's own reference gone the context holds the last one, so clearing the value
    // destroys it.
    value->release();

    child->clearValues();

    EXPECT_TRUE(destroyed);
    EXPECT_EQ(child->getContextForKey("k"), child);
    // The key now holds null, which reads as an empty text; had the key been removed, the answer
    // would be "parent".
    EXPECT_EQ(child->getString("k"), "");
    EXPECT_EQ(parent->getString("k"), "parent");
}

struct TypedReadCase {
    const char* name;
    std::function<kite::KTObject*()> makeValue;
    // False leaves the key unset, so that an absent key can be compared with a stored null.
    bool store;
    std::string text;
    int integer;
    float number;
};

TEST_F(ContextTest, TypedReadsAnswerOnlyForTheirOwnType)
{
    // A read of the wrong type gives that type's zero value and converts nothing: the Integer 100
    // reads as 0.0f through getFloat.
    const TypedReadCase cases[] = {
        {"engine string", [] { return kite::KTString::create("abc"); }, true, "abc", 0, 0.0f},
        {"Integer", [] { return Integer::createWithValue(100); }, true, "", 100, 0.0f},
        {"Float", [] { return Float::createWithValue(2.5f); }, true, "", 0, 2.5f},
        {"null", [] { return nullptr; }, true, "", 0, 0.0f},
        {"absent", [] { return nullptr; }, false, "", 0, 0.0f},
    };
    for (const TypedReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        Context* context = Context::createWithParent(nullptr);
        if (c.store) {
            context->set("k", c.makeValue());
        }
        EXPECT_EQ(context->getString("k"), c.text);
        EXPECT_EQ(context->getInt("k"), c.integer);
        EXPECT_EQ(context->getFloat("k"), c.number);
    }
}

TEST_F(ContextTest, SettersStoreBoxedValues)
{
    Context* context = Context::createWithParent(nullptr);
    context->setInt("i", -3);
    context->setFloat("f", 0.25f);
    context->setString("s", "movement");
    // Unlike set with a null object, a null text is boxed: the entry is an object whose text is
    // empty.
    context->setString("null text", nullptr);

    EXPECT_EQ(dynamic_cast<Integer*>(context->get("i"))->getValue(), -3);
    EXPECT_EQ(dynamic_cast<Float*>(context->get("f"))->getValue(), 0.25f);
    EXPECT_EQ(context->getString("s"), "movement");
    EXPECT_NE(context->get("null text"), nullptr);
    EXPECT_EQ(context->getString("null text"), "");
}

TEST_F(ContextTest, ModifyChangesTheHolderOrElseThisContext)
{
    Context* application = Utility::getApplicationContext();
    // The null entry is enough to make the application context the holder of this key, two levels
    // above the unit.
    application->set("active.player", nullptr);
    Context* unit = Context::createWithParent(Context::createWithParent(application));
    Integer* player = Integer::createWithValue(1);

    unit->modify("active.player", player);
    // No context in the chain holds this key, so the value lands on the unit itself and the
    // ancestors stay unchanged.
    unit->modify("unit.path", player);

    EXPECT_EQ(application->get("active.player"), player);
    EXPECT_EQ(unit->getContextForKey("active.player"), application);
    EXPECT_EQ(unit->getContextForKey("unit.path"), unit);
    EXPECT_EQ(application->get("unit.path"), nullptr);
}

TEST_F(ContextTest, SettingTheStoredObjectAgainKeepsItAlive)
{
    Context* context = Context::createWithParent(nullptr);
    bool destroyed = false;
    Tracked* value = new Tracked(&destroyed);
    context->set("k", value);
    value->release();

    // The context owns the only reference here. Releasing the old value before retaining the new
    // one would destroy the object being stored.
    context->set("k", context->get("k"));
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(value->retainCount(), 1u);

    context->set("k", Integer::createWithValue(1));
    EXPECT_TRUE(destroyed);
}

TEST_F(ContextTest, AChildKeepsItsParentAliveAndReleasesItWhenDestroyed)
{
    // Made with new, so the test owns one reference to each context; the child's reference brings
    // the parent to 2.
    Context* parent = new Context();
    parent->initWithParent(nullptr);
    Context* child = new Context();
    child->initWithParent(parent);
    EXPECT_EQ(parent->retainCount(), 2u);

    // Setting the same parent again must neither add a reference nor lose one.
    child->setParent(parent);
    EXPECT_EQ(parent->retainCount(), 2u);

    child->release();
    EXPECT_EQ(parent->retainCount(), 1u);
    parent->release();
}

TEST_F(ContextTest, DestroyingAContextReleasesItsValues)
{
    bool destroyed = false;
    Context* context = new Context();
    Tracked* value = new Tracked(&destroyed);
    context->set("k", value);
    value->release();

    context->release();
    EXPECT_TRUE(destroyed);
}

TEST_F(ContextTest, DeclaredKeysAreRememberedProcessWide)
{
    // Nothing withdraws a declaration at the end of a test, so this key is one that no other test
    // here uses.
    EXPECT_FALSE(Context::isDeclaredModifiable("test.declared"));
    Context::declareModifiable("test.declared");
    EXPECT_TRUE(Context::isDeclaredModifiable("test.declared"));
}

TEST_F(ContextTest, PurgingTheApplicationContextGivesAnEmptyOneNextTime)
{
    Context* first = Utility::getApplicationContext();
    EXPECT_EQ(Utility::getApplicationContext(), first);
    first->setInt("damage.modifier", 100);
    first->set("active.selection", nullptr);

    Utility::purgeApplicationContext();
    Context* second = Utility::getApplicationContext();

    // The contents are compared, not the addresses, because a new context may be allocated where
    // the old one was. The null entry matters too: its key would still be found if the values had
    // only been cleared.
    EXPECT_EQ(second->getContextForKey("damage.modifier"), nullptr);
    EXPECT_EQ(second->getContextForKey("active.selection"), nullptr);
    EXPECT_EQ(second->getParent(), nullptr);
}

TEST_F(ContextTest, APurgedApplicationContextKeptByAChildIsEmptied)
{
    Context* application = Utility::getApplicationContext();
    application->setInt("game.mode", 1);
    Context* child = Context::createWithParent(application);

    // The child's reference keeps the purged context alive, so the purge has to empty it as well.
    // Its keys stay with null values, which is why it is still the holder of "game.mode" below.
    Utility::purgeApplicationContext();

    EXPECT_EQ(child->getParent(), application);
    EXPECT_EQ(child->get("game.mode"), nullptr);
    EXPECT_EQ(child->getContextForKey("game.mode"), application);
}

} // namespace
} // namespace test
} // namespace ashvale
