#pragma once

#include "VELDO_OdsReader.h"

#include "HttpClient.h"
#include "Image.h"
#include "Ref.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>

/// Whether the device is online, and blocking downloads into memory for the download workers
/// (pictures, the spreadsheet of app descriptions). Each download has its own libcurl handle, so
/// workers and the main thread may download at once. A download fails, rather than delivering a
/// partial or error body, on a non-2xx status, a timeout, a body over the cap, an address that is
/// not http or https, a TLS peer that does not verify, or a cancel: a download on a worker thread
/// ends at once when its worker is cancelled (`VELDO_WorkerThread::cancelAll`). Never destroyed.
class VELDO_Network : public engine::Ref {
public:
    static constexpr const char* kUserAgent = "libcurl-agent/1.0";

    static VELDO_Network* sharedInstance();

    /// True when the platform reports a connection. Every online action asks it first.
    [[nodiscard]] bool checkConnection();

    /// The downloaded body, or nothing when the download failed. Blocks; for worker threads.
    [[nodiscard]] std::optional<std::string> downloadToMemory(const char* url);
    /// A new image of the downloaded picture, owned by the caller; 0 × 0 when the download failed or
    /// the bytes do not decode.
    [[nodiscard]] engine::RefPtr<engine::Image> loadImageFromURL(const char* url);
    /// A reader over the downloaded spreadsheet; one with no tables when the download failed.
    [[nodiscard]] std::unique_ptr<VELDO_OdsReader> loadFileODSFromURL(const char* url);

    /// Deadlines, body cap and CA bundle of the downloads (any thread).
    void setSettings(const engine::HttpSettings& settings);
    [[nodiscard]] engine::HttpSettings getSettings() const;

private:
    VELDO_Network() = default;

    mutable std::mutex m_mutex;
    engine::HttpSettings m_settings;
};
