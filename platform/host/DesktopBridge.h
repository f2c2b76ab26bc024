#pragma once

#include "VELDO_Bridge.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

/// The host's platform bridge: answers the connection status and the device facts it is configured
/// with, prints every analytics screen and event (one line each) so a run shows what the game
/// reports, and records the calls for tests. Safe to use from any thread (download workers send
/// events); texts it returns stay valid on the calling thread until that thread asks again.
/// Usage: `auto* bridge = new DesktopBridge(); bridge->setConnectionStatus(1);`
///        `VELDO_Bridge::installBridge(bridge); bridge->release();`
class DesktopBridge : public VELDO_Bridge {
public:
    struct TrackedEvent {
        std::string category;
        std::string action;
        std::string label;
        int value = 0;
        bool operator==(const TrackedEvent&) const = default;
    };
    /// Receives one line per analytics screen or event; an empty sink prints nothing.
    using ReportSink = std::function<void(const std::string& line)>;

    DesktopBridge(); ///< reports go to standard output; every fact answers the base default

    // Configuration (any thread).
    void setConnectionStatus(int status);
    void setAndroidVersion(int sdkLevel);
    void setCountry(const std::string& country);
    void setAppVersion(const std::string& version);
    void setBundleIdentifier(const std::string& identifier);
    void setAndroidID(const std::string& id);
    void setDeviceName(const std::string& name);
    void setDeviceModel(const std::string& model);
    void setReportSink(ReportSink sink);

    // What the game sent (copies, any thread).
    [[nodiscard]] std::vector<std::string> getTrackedScreens() const;
    [[nodiscard]] std::vector<TrackedEvent> getTrackedEvents() const;
    /// Other services asked for, one entry each: the name, then the arguments after blanks.
    [[nodiscard]] std::vector<std::string> getCalls() const;
    void clearRecords();

    // Services answered from the configuration.
    [[nodiscard]] int getConnectionStatus() override;
    [[nodiscard]] std::string getCountry() override;
    [[nodiscard]] int getAndroidVersion() override;
    [[nodiscard]] const char* getAppVersion() override;
    [[nodiscard]] const char* getBundleIdentifier() override;
    [[nodiscard]] const char* getAndroidID() override;
    [[nodiscard]] const char* getDeviceName() override;
    [[nodiscard]] const char* getDeviceModel() override;

    // Services reported and recorded.
    void trackScreen(const char* screen) override;
    void trackEvent(const char* category, const char* action, const char* label, int value) override;
    void openURL(const char* url) override;
    [[nodiscard]] bool requestReview() override;
    void openReviewsPage() override;
    void requestAttributionData() override;
    void setFirebaseAutoTracking(bool enabled) override;
    void initTrackingAmplitude() override;
    void initTrackingFirebase() override;
    void sendPendingAttributionData() override;
    void impactFeedBack(enHapticFeedback strength) override;
    void changeDeviceOrientation() override;

private:
    void record(std::string call);
    void report(const std::string& line);
    [[nodiscard]] std::string read(const std::string& field) const;

    mutable std::mutex m_mutex;
    int m_connectionStatus;
    int m_androidVersion;
    std::string m_country;
    std::string m_appVersion;
    std::string m_bundleIdentifier;
    std::string m_androidID;
    std::string m_deviceName;
    std::string m_deviceModel;
    ReportSink m_sink;
    std::vector<std::string> m_screens;
    std::vector<TrackedEvent> m_events;
    std::vector<std::string> m_calls;
};
