#include "VELDO_BuildSettings.h"

#ifndef PIMBORA_APP_PACKAGE_ID
#error "PIMBORA_APP_PACKAGE_ID is set by the build"
#endif

const std::string& VELDO_BuildSettings::appPackageId() {
    static const std::string* value = new std::string(PIMBORA_APP_PACKAGE_ID); // never destroyed: workers
    return *value;
}
