/*
 * Checks that ListenerSupport keeps each listener once and in the order added, also after
 * removals. Owner reads the inherited list and returns the ids, so the tests can compare order as
 * plain numbers.
 */
#include "game/util/ListenerSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Listener {
    int id;
};

class Owner : public ostrevia::ListenerSupport<Listener>
{
public:
    std::vector<int> ids() const
    {
        std::vector<int> result;
        for (size_t i = 0; i < listeners.size(); ++i) {
            result.push_back(listeners[i]->id);
        }
        return result;
    }
};

} // namespace

TEST(ListenerSupport, AddKeepsOrderAndIgnoresDuplicates)
{
    Listener a{1}, b{2}, c{3};
    Owner owner;
    owner.addListener(&a);
    owner.addListener(&b);
    // The repeated listener keeps its first place; moving it to the end would give 2, 1, 3.
    owner.addListener(&a);
    owner.addListener(&c);
    EXPECT_EQ(owner.ids(), (std::vector<int>{1, 2, 3}));
}

TEST(ListenerSupport, RemoveKeepsTheOthersInOrder)
{
    Listener a{1}, b{2}, c{3}, absent{4};
    Owner owner;
    owner.addListener(&a);
    owner.addListener(&b);
    owner.addListener(&c);
    owner.removeListener(&absent);
    EXPECT_EQ(owner.ids(), (std::vector<int>{1, 2, 3}));
    owner.removeListener(&b);
    EXPECT_EQ(owner.ids(), (std::vector<int>{1, 3}));
    owner.removeListener(&c);
    owner.removeListener(&a);
    EXPECT_TRUE(owner.ids().empty());
    // Removing from an empty list must do no harm, and b can be added again after its removal.
    owner.removeListener(&a);
    owner.addListener(&b);
    EXPECT_EQ(owner.ids(), (std::vector<int>{2}));
}
