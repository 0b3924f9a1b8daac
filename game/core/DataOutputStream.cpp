#include "game/core/DataOutputStream.h"

#include "framework/core/Log.h"
#include "game/core/ByteOrder.h"

#include <cstring>
#include <limits>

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

DataOutputStream::DataOutputStream()
    : failed(false)
{
}

DataOutputStream::~DataOutputStream()
{
    close();
}

bool DataOutputStream::initWithFileName(const std::string& path)
{
    close();
    failed = false;
    return file.open(path) && file.getStream()->good();
}

void DataOutputStream::setKeepsBackup(bool keeps)
{
    file.setKeepsBackup(keeps);
}

void DataOutputStream::writeBytes(const void* bytes, int64_t count)
{
    std::ostream* stream = file.getStream();
    if (stream == nullptr) {
        return;
    }
    stream->write(static_cast<const char*>(bytes), count);
    if (!stream->good() && !failed) {
        failed = true;
        qvutil::logError("DataOutputStream: write failed");
    }
}

void DataOutputStream::writeInt8(int value)
{
    const int8_t byte = static_cast<int8_t>(value);
    writeBytes(&byte, 1);
}

void DataOutputStream::writeInt16(int value)
{
    const int16_t item = htonx(static_cast<int16_t>(value));
    writeBytes(&item, 2);
}

void DataOutputStream::writeInt32(int value)
{
    const int32_t item = htonx(static_cast<int32_t>(value));
    writeBytes(&item, 4);
}

void DataOutputStream::writeFloat32(float value)
{
    int32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    writeInt32(bits);
}

void DataOutputStream::writeInt64(uint64_t value)
{
    const uint64_t item = htonx(value);
    writeBytes(&item, 8);
}

void DataOutputStream::writeSizedString(const std::string& text)
{
    if (text.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        failed = true;
        qvutil::logError("DataOutputStream: a string of " + std::to_string(text.size()) +
                         " bytes does not fit its length field");
        return;
    }
    writeInt32(static_cast<int32_t>(text.size()));
    writeBytes(text.data(), static_cast<int64_t>(text.size()));
}

int DataOutputStream::getPosition()
{
    std::ostream* stream = file.getStream();
    if (stream == nullptr || failed || !stream->good()) {
        return -1;
    }
    return static_cast<int>(stream->tellp());
}

bool DataOutputStream::hasFailed() const
{
    return failed;
}

bool DataOutputStream::close()
{
    if (!file.isOpen()) {
        return !failed;
    }
    if (failed) {
        file.discard();
        return false;
    }
    if (!file.commit()) {
        failed = true;
        return false;
    }
    return true;
}

} // namespace ashvale
