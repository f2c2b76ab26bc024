#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

/// Packaged-file search and writable-directory access. Singleton; every member is safe to call
/// from worker threads. Full paths are absolute; a relative name is looked up in the search paths.
class FileUtils {
public:
    static FileUtils& getInstance();

    // Search paths and the writable directory (set by the host).
    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path, bool front = false);
    [[nodiscard]] std::vector<std::string> getSearchPaths() const;
    void setWritablePath(const std::string& path);            ///< a "/" is appended when missing
    [[nodiscard]] std::string getWritablePath() const;        ///< always ends in "/"

    /// Absolute name → itself; otherwise the first search path holding it; "" when not found.
    [[nodiscard]] std::string fullPathForFilename(const std::string& name) const;
    [[nodiscard]] bool isFileExist(const std::string& name) const;        ///< a regular file, after resolution
    [[nodiscard]] bool isDirectoryExist(const std::string& path) const;
    [[nodiscard]] static bool isAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }
    [[nodiscard]] long getFileSize(const std::string& name) const;         ///< -1 when missing

    // Whole-file reads; empty when missing or unreadable.
    [[nodiscard]] std::vector<uint8_t> getDataFromFile(const std::string& name) const;
    [[nodiscard]] std::string getStringFromFile(const std::string& name) const;

    /// Atomic whole-file write: a temporary name unique to this writer beside the target, then rename.
    [[nodiscard]] bool writeDataToFile(const std::vector<uint8_t>& data, const std::string& fullPath) const;
    [[nodiscard]] bool writeStringToFile(const std::string& text, const std::string& fullPath) const;
    [[nodiscard]] bool writeBytesToFile(const void* bytes, std::size_t length, const std::string& fullPath) const;

    /// Atomic writes flush the file to the disk before the rename and the directory after it.
    /// A process killed mid-write leaves its temporary ("<name>.tmp.<pid>.<thread>.<n>"): this removes,
    /// from `directory` itself, those whose writing process no longer runs or that are older than an
    /// hour, and keeps every other file. For start-up; returns how many it removed.
    int removeStaleTemporaryFiles(const std::string& directory) const;
    bool removeFile(const std::string& fullPath) const;                     ///< true when it is gone
    bool renameFile(const std::string& oldFullPath, const std::string& newFullPath) const;
    bool renameFile(const std::string& dir, const std::string& oldName, const std::string& newName) const;
    bool createDirectory(const std::string& path) const;                    ///< with parents; true if it exists after
    bool removeDirectory(const std::string& path) const;                    ///< recursive

private:
    FileUtils() = default;

    mutable std::mutex m_mutex;
    std::vector<std::string> m_searchPaths;
    std::string m_writablePath = "/tmp/";
};

} // namespace engine
