#include "framework/services/expansion/ExpansionFileConnectorObjC.h"

#include "framework/services/expansion/ExpansionFileManager.h"
#include "framework/services/expansion/platform/ExpansionFileManager.h"

namespace qvinternal {

ExpansionFileConnectorObjC::ExpansionFileConnectorObjC(const std::string& moduleIdentifier,
                                                       const std::string& backendType, const std::string& platformClass)
    : ExpansionFileConnector(moduleIdentifier, backendType, platformClass,
                             PlatformData::bridge(ExpansionFileManager_configure, ExpansionFileManager_createModule,
                                                  ExpansionFileManager_initModule, ExpansionFileManager_disposeModule))
{
}

void ExpansionFileConnectorObjC::checkForExpansionFiles()
{
    ExpansionFileManager_checkForExpansionFiles(moduleIdentifier.c_str());
}

}  // namespace qvinternal
