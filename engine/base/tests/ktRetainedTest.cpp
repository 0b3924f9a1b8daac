#include "engine/base/ktRetained.h"

#include <gtest/gtest.h>

#include "engine/base/KTObject.h"

namespace kite {
namespace test {
namespace {

// Notes, when destroyed, what the field that held it pointed at by then.
class FieldWatcher : public KTObject {
public:
    FieldWatcher(FieldWatcher** watchedField, FieldWatcher** seenAtDestruction)
        : field(watchedField), seen(seenAtDestruction)
    {
    }
    ~FieldWatcher() override { *seen = *field; }

    FieldWatcher** field;
    FieldWatcher** seen;
};

TEST(KTRetainedTest, ReleaseAndNullClearsTheFieldBeforeTheLastReferenceGoes)
{
    FieldWatcher* field = nullptr;
    FieldWatcher* seen = nullptr;
    field = new FieldWatcher(&field, &seen);
    seen = field;
    ktReleaseAndNull(field);
    EXPECT_EQ(field, nullptr);
    EXPECT_EQ(seen, nullptr);
    // An empty field stays empty.
    ktReleaseAndNull(field);
    EXPECT_EQ(field, nullptr);
}

TEST(KTRetainedTest, ReleaseAndNullLeavesOtherHoldersTheirReference)
{
    KTObject* shared = new KTObject();
    shared->retain();
    KTObject* field = shared;
    ktReleaseAndNull(field);
    EXPECT_EQ(field, nullptr);
    EXPECT_EQ(shared->retainCount(), 1u);
    shared->release();
}

} // namespace
} // namespace test
} // namespace kite
