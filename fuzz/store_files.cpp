// The local store's files: the first byte picks the reader (the bundle's catalogue when even, the
// journal of transactions from the writable folder when odd), the rest is the property list.
#include <cstddef>
#include <cstdint>

#include "engine/base/KTAutoreleasePool.h"
#include "engine/base/KTDictionary.h"
#include "framework/services/billing/platform/LocalStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    kite::KTDictionary* file =
        kite::KTDictionary::createWithData(reinterpret_cast<const char*>(data + 1), static_cast<unsigned int>(size - 1));
    if (file != nullptr) {
        qvplatform::LocalStore* store = qvplatform::LocalStore::sharedStore();
        if (data[0] % 2 == 0) {
            store->readCatalogue(file);
        } else {
            store->readJournal(file);
        }
    }
    kite::KTPoolManager::purgePoolManager();
    return 0;
}
