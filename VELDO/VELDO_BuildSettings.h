#pragma once

#include <string>

/// Values the app must not carry built into its code, given by the build (CMake cache variables).
class VELDO_BuildSettings {
public:
    /// The application's package identifier (PIMBORA_APP_PACKAGE_ID): sent to the content server and
    /// used by the list readers to recognise entries that name this app.
    [[nodiscard]] static const std::string& appPackageId();
};
