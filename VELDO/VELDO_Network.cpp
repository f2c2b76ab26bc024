#include "VELDO_Network.h"

#include "VELDO_Bridge.h"
#include "VELDO_BuildSettings.h"
#include "VELDO_WorkerThread.h"

VELDO_Network* VELDO_Network::sharedInstance() {
    static VELDO_Network* instance = new VELDO_Network; // never destroyed: workers may be downloading at exit
    return instance;
}

bool VELDO_Network::checkConnection() {
    return VELDO_Bridge::sharedBridge()->getConnectionStatus() != 0;
}

std::optional<std::string> VELDO_Network::downloadToMemory(const char* url) {
    engine::HttpRequest request;
    request.url = url ? url : "";
    request.userAgent = kUserAgent;
    request.tag = "VELDO_Network";
    // A worker's download ends at once when the worker is cancelled (leaving the process or the run).
    const engine::HttpResponse response =
        engine::HttpClient::perform(request, getSettings(), VELDO_WorkerThread::cancelFlag());
    if (response.getFailure() == engine::HttpFailure::OutOfMemory) {
        // The download fails and the app goes on; the platform still hears about it.
        VELDO_Bridge::sharedBridge()->trackEvent("Error", "VELDO_Network", "WriteMemoryCallback NULL", 0);
    }
    if (!response.isSucceed()) return std::nullopt;
    return response.getResponseData();
}

engine::RefPtr<engine::Image> VELDO_Network::loadImageFromURL(const char* url) {
    engine::RefPtr<engine::Image> image(new engine::Image);
    image->release(); // the RefPtr holds the only reference
    if (const auto body = downloadToMemory(url)) {
        // Bytes that do not decode leave the image empty, which callers test by its size.
        (void)image->initWithImageData(reinterpret_cast<const std::uint8_t*>(body->data()), body->size(),
                                       VELDO_BuildSettings::remotePictureMaxPixels());
    }
    return image;
}

std::unique_ptr<VELDO_OdsReader> VELDO_Network::loadFileODSFromURL(const char* url) {
    const auto body = downloadToMemory(url);
    if (!body) return std::make_unique<VELDO_OdsReader>(nullptr, 0);
    return std::make_unique<VELDO_OdsReader>(reinterpret_cast<const unsigned char*>(body->data()),
                                             static_cast<long>(body->size()));
}

void VELDO_Network::setSettings(const engine::HttpSettings& settings) {
    std::lock_guard lock(m_mutex);
    m_settings = settings;
}

engine::HttpSettings VELDO_Network::getSettings() const {
    std::lock_guard lock(m_mutex);
    return m_settings;
}
