#ifndef KITE_BASE_TESTS_RECORDINGOBJECT_H
#define KITE_BASE_TESTS_RECORDINGOBJECT_H

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/KTArray.h"
#include "engine/base/KTAutoreleasePool.h"
#include "engine/base/KTObject.h"

namespace kite {
namespace test {

// Notes its name in a shared log when destroyed; copies carry the name with a "'".
class RecordingObject : public KTObject {
public:
    RecordingObject(std::string objectName, std::vector<std::string>* destroyedLog)
        : name(std::move(objectName)), log(destroyedLog)
    {
    }
    ~RecordingObject() override { log->push_back(name); }

    KTObject* copyWithZone(KTZone*) override { return new RecordingObject(name + "'", log); }

    std::string name;
    std::vector<std::string>* log;
};

inline std::string nameOf(KTObject* object)
{
    RecordingObject* recording = dynamic_cast<RecordingObject*>(object);
    return recording != nullptr ? recording->name : "?";
}

// The names of an array's elements, joined: "A B C".
inline std::string namesOf(KTArray* array)
{
    std::string names;
    for (KTObject* object : *array) {
        names += (names.empty() ? "" : " ") + nameOf(object);
    }
    return names;
}

inline std::string joined(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : " ") + name;
    }
    return text;
}

// Every test starts and ends without autorelease pools, so what one test leaves in a pool is
// released before the next begins.
class PoolTest : public ::testing::Test {
protected:
    void SetUp() override { KTPoolManager::purgePoolManager(); }
    void TearDown() override { KTPoolManager::purgePoolManager(); }

    // A new object whose destruction lands in destroyed; the caller owns its one reference.
    RecordingObject* make(const std::string& name) { return new RecordingObject(name, &destroyed); }

    std::vector<std::string> destroyed;
};

} // namespace test
} // namespace kite

#endif
