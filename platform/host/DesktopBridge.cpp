/*
 * Stands in for a device's platform services on the desktop: it answers facts from settable fields
 * and logs what the game asks for. The fields, the sink and the record lists share m_mutex, which
 * is held only for short copies or appends. Analytics calls are stored and then printed through
 * report, while other services add a line to m_calls through record. The mutex is not recursive,
 * so read, record and report must be called without holding it.
 */
#include "DesktopBridge.h"

#include "MainThreadQueue.h"

#include <cstdio>

namespace {

// Building a std::string from a null pointer is undefined, so null arguments from the game are
// turned into empty text first.
std::string orEmpty(const char* text) {
    return text ? std::string(text) : std::string();
}

// The text handed out stays the caller's thread's until it asks for the same fact again, so a
// worker reading a fact never races with the main thread reconfiguring it.
const char* handOut(std::string value, std::string& perThread) {
    // Replaces the text from this thread's previous call, so a pointer returned earlier for the
    // same fact must not be used after this.
    perThread = std::move(value);
    return perThread.c_str();
}

} // namespace

// The qualified calls run the base class versions. Unqualified ones would reach the overrides
// here, which read fields that are not set yet.
DesktopBridge::DesktopBridge()
    : m_connectionStatus(VELDO_Bridge::getConnectionStatus()),
      m_androidVersion(VELDO_Bridge::getAndroidVersion()),
      m_country(VELDO_Bridge::getCountry()),
      m_appVersion(VELDO_Bridge::getAppVersion()),
      m_bundleIdentifier(VELDO_Bridge::getBundleIdentifier()),
      m_androidID(VELDO_Bridge::getAndroidID()),
      m_deviceName(VELDO_Bridge::getDeviceName()),
      m_deviceModel(VELDO_Bridge::getDeviceModel()),
      m_sink([](const std::string& line) {
          std::fputs((line + "\n").c_str(), stdout);
          std::fflush(stdout);
      }) {}

void DesktopBridge::setConnectionStatus(int status) {
    std::lock_guard lock(m_mutex);
    m_connectionStatus = status;
}
void DesktopBridge::setAndroidVersion(int sdkLevel) {
    std::lock_guard lock(m_mutex);
    m_androidVersion = sdkLevel;
}
void DesktopBridge::setCountry(const std::string& country) {
    std::lock_guard lock(m_mutex);
    m_country = country;
}
void DesktopBridge::setAppVersion(const std::string& version) {
    std::lock_guard lock(m_mutex);
    m_appVersion = version;
}
void DesktopBridge::setBundleIdentifier(const std::string& identifier) {
    std::lock_guard lock(m_mutex);
    m_bundleIdentifier = identifier;
}
void DesktopBridge::setAndroidID(const std::string& id) {
    std::lock_guard lock(m_mutex);
    m_androidID = id;
}
void DesktopBridge::setDeviceName(const std::string& name) {
    std::lock_guard lock(m_mutex);
    m_deviceName = name;
}
void DesktopBridge::setDeviceModel(const std::string& model) {
    std::lock_guard lock(m_mutex);
    m_deviceModel = model;
}
// Affects later reports; one that has already copied the old sink on another thread may still call
// it.
void DesktopBridge::setReportSink(ReportSink sink) {
    std::lock_guard lock(m_mutex);
    m_sink = std::move(sink);
}

std::vector<std::string> DesktopBridge::getTrackedScreens() const {
    std::lock_guard lock(m_mutex);
    return m_screens;
}
std::vector<DesktopBridge::TrackedEvent> DesktopBridge::getTrackedEvents() const {
    std::lock_guard lock(m_mutex);
    return m_events;
}
std::vector<std::string> DesktopBridge::getCalls() const {
    std::lock_guard lock(m_mutex);
    return m_calls;
}
// Clears the records only; the configured facts and the sink stay.
void DesktopBridge::clearRecords() {
    std::lock_guard lock(m_mutex);
    m_screens.clear();
    m_events.clear();
    m_calls.clear();
}

// The caller passes a member by reference without reading it, and the copy is made here under the
// lock. Passing the member by value would copy it before the lock is taken.
std::string DesktopBridge::read(const std::string& field) const {
    std::lock_guard lock(m_mutex);
    return field;
}

int DesktopBridge::getConnectionStatus() {
    std::lock_guard lock(m_mutex);
    return m_connectionStatus;
}
std::string DesktopBridge::getCountry() {
    return read(m_country);
}
int DesktopBridge::getAndroidVersion() {
    std::lock_guard lock(m_mutex);
    return m_androidVersion;
}
const char* DesktopBridge::getAppVersion() {
    // Each getter has its own buffer per thread, so asking for the device name leaves an app
    // version pointer valid. The buffer belongs to the function, not the object: two bridges used
    // on one thread share it.
    thread_local std::string text;
    return handOut(read(m_appVersion), text);
}
const char* DesktopBridge::getBundleIdentifier() {
    thread_local std::string text;
    return handOut(read(m_bundleIdentifier), text);
}
const char* DesktopBridge::getAndroidID() {
    thread_local std::string text;
    return handOut(read(m_androidID), text);
}
const char* DesktopBridge::getDeviceName() {
    thread_local std::string text;
    return handOut(read(m_deviceName), text);
}
const char* DesktopBridge::getDeviceModel() {
    thread_local std::string text;
    return handOut(read(m_deviceModel), text);
}

// The lock ends before report is called, since report takes the same mutex.
void DesktopBridge::trackScreen(const char* screen) {
    const std::string name = orEmpty(screen);
    {
        std::lock_guard lock(m_mutex);
        m_screens.push_back(name);
    }
    report("ANALYTICS screen: " + name);
}

void DesktopBridge::trackEvent(const char* category, const char* action, const char* label, int value) {
    TrackedEvent event{orEmpty(category), orEmpty(action), orEmpty(label), value};
    // Built before the event is moved into the list, because the move may leave its strings empty.
    const std::string line = "ANALYTICS event: " + event.category + " | " + event.action + " | " + event.label +
                             " | " + std::to_string(value);
    {
        std::lock_guard lock(m_mutex);
        m_events.push_back(std::move(event));
    }
    report(line);
}

// The address is only recorded; no browser is opened.
void DesktopBridge::openURL(const char* url) {
    record("openURL " + orEmpty(url));
}
// Records the request, then gives the base class's answer.
bool DesktopBridge::requestReview() {
    record("requestReview");
    return VELDO_Bridge::requestReview();
}
void DesktopBridge::openReviewsPage() {
    record("openReviewsPage");
}
void DesktopBridge::requestAttributionData() {
    record("requestAttributionData");
}
void DesktopBridge::setFirebaseAutoTracking(bool enabled) {
    record(std::string("setFirebaseAutoTracking ") + (enabled ? "true" : "false"));
}
void DesktopBridge::initTrackingAmplitude() {
    record("initTrackingAmplitude");
}
void DesktopBridge::initTrackingFirebase() {
    record("initTrackingFirebase");
}
void DesktopBridge::sendPendingAttributionData() {
    record("sendPendingAttributionData");
}
// Recorded as the enum's number, so tests that compare the text depend on the enumerators' values.
void DesktopBridge::impactFeedBack(enHapticFeedback strength) {
    record("impactFeedBack " + std::to_string(static_cast<int>(strength)));
}
void DesktopBridge::changeDeviceOrientation() {
    VELDO_Bridge::changeDeviceOrientation();
    record("changeDeviceOrientation");
    // The desktop turns at once; like the device's platform it reports the change afterwards, from
    // the main thread's queue (the selector read then, as the platform's report would find it).
    engine::RefPtr<DesktopBridge> keep(this);
    // The lambda holds a reference, so the bridge stays alive until the queued call has run, even
    // if everyone else has released it by then.
    engine::MainThreadQueue::shared().post([keep] { keep->getOrientationChangedSelector().call(nullptr); });
}

void DesktopBridge::record(std::string call) {
    std::lock_guard lock(m_mutex);
    m_calls.push_back(std::move(call));
}

// Copies the sink under the lock and calls the copy, so the sink can be replaced meanwhile. Calls
// from several threads may run the sink at the same time.
void DesktopBridge::report(const std::string& line) {
    ReportSink sink;
    {
        std::lock_guard lock(m_mutex);
        sink = m_sink;
    }
    // Outside the lock: a sink may ask the bridge for something.
    if (sink) sink(line);
}
