/*
 * Declares the module "ApkExpansion" with the backend type "dummy" for PLATFORM_ALL.
 */
#include "framework/services/expansion/ExpansionFileManager.h"

namespace qvinternal {

void readExpansionFileManagerConfiguration(qvutil::ExpansionFileManager* manager)
{
    const qvutil::Framework::Platform all = qvutil::Framework::PLATFORM_ALL;
    manager->createModule("ApkExpansion", "dummy", all);
}

}  // namespace qvinternal
