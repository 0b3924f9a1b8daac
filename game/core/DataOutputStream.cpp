/*
 * Connects a DataWriter to an atomic file: opening sets the file's stream as the write target, and
 * close() commits or discards it.
 */
#include "game/core/DataOutputStream.h"

namespace ashvale {

DataOutputStream* DataOutputStream::createWithFileName(const std::string& path)
{
    DataOutputStream* output = new DataOutputStream();
    if (!output->initWithFileName(path)) {
        delete output;
        return nullptr;
    }
    output->autorelease();
    return output;
}

DataOutputStream::DataOutputStream() = default;

DataOutputStream::~DataOutputStream()
{
    close();
}

bool DataOutputStream::initWithFileName(const std::string& path)
{
    // Finishes any earlier file first; only then is its failure cleared, so the new file starts
    // without it.
    close();
    clearFailure();
    const bool opened = file.open(path) && file.getStream()->good();
    setTarget(opened ? file.getStream() : nullptr);
    return opened;
}

void DataOutputStream::setKeepsBackup(bool keeps)
{
    file.setKeepsBackup(keeps);
}

bool DataOutputStream::close()
{
    setTarget(nullptr);
    // With no file open, close() only reports whether a failure was recorded, which is why a
    // failed commit is marked below.
    if (!file.isOpen()) {
        return !hasFailed();
    }
    if (hasFailed()) {
        file.discard();
        return false;
    }
    if (!file.commit()) {
        markFailed();
        return false;
    }
    return true;
}

} // namespace ashvale
