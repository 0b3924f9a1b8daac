/*
 * Stores a task's two arguments as 32-bit words, whether they were given as ints or as floats. The
 * record does not note which kind it holds, so the reader must know it from the task number.
 */
#include "game/core/TaskData.h"

#include <cstring>

namespace ashvale {

namespace {

int32_t wordOf(float value)
{
    int32_t word;
    // Copies the bits instead of converting the value: 1.0f becomes 1065353216, not 1.
    std::memcpy(&word, &value, sizeof word);
    return word;
}

float floatOf(int32_t word)
{
    float value;
    std::memcpy(&value, &word, sizeof value);
    return value;
}

} // namespace

TaskData::TaskData(TaskIdentifier taskId) : TaskData(taskId, 0, 0) {}

TaskData::TaskData(TaskIdentifier taskId, int arg1, int arg2) : taskId(taskId), arg1(arg1), arg2(arg2) {}

TaskData::TaskData(TaskIdentifier taskId, float arg1, float arg2)
    : taskId(taskId), arg1(wordOf(arg1)), arg2(wordOf(arg2))
{
}

TaskData::~TaskData() = default;

float TaskData::getFloatArg1() const
{
    return floatOf(arg1);
}

float TaskData::getFloatArg2() const
{
    return floatOf(arg2);
}

} // namespace ashvale
