/*
 * Resolves names against an ordered list of search directories, and does whole-file reads, atomic
 * writes and directory upkeep. Lookups and reads go through fullPathForFilename, which walks a
 * copy of the search paths, while writes, removals and renames take the path as given. Every write
 * ends in writeBytesToFile, which fills a uniquely named temporary beside the target and renames
 * it over. removeStaleTemporaryFiles recognises those same names, so the code that builds them and
 * the code that parses them must change together. The mutex guards the two path settings only, not
 * the file operations.
 */
#include "FileUtils.h"

#include "Log.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <cerrno>
#include <chrono>
#include <csignal>

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace engine {
namespace {

// "assets" becomes "assets/", so callers can join by plain concatenation. An empty path stays
// empty: as a search path it leaves the name relative to the working directory instead of turning
// it into one under the root.
std::string withTrailingSlash(std::string path) {
    if (!path.empty() && path.back() != '/') path.push_back('/');
    return path;
}

// A temporary name no other writer, thread or process, can pick at the same time.
std::string temporaryNameFor(const std::string& fullPath) {
    static std::atomic<unsigned long> counter{0};
    std::ostringstream name;
    // The pid separates processes, the thread id separates threads, and the counter separates
    // successive writes. The order matters, as writerOfTemporaryName reads the fields by position.
    name << fullPath << ".tmp." << ::getpid() << '.' << std::this_thread::get_id() << '.' << counter.fetch_add(1);
    return name.str();
}

constexpr const char* kTemporaryMark = ".tmp.";

// The limit of 18 digits keeps std::stoll in range: the largest long long has 19 digits, so any
// accepted text converts without throwing.
bool allDigits(const std::string& text) {
    return !text.empty() && text.size() <= 18 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The writing process of a temporary name of ours ("<name>.tmp.<pid>.<thread>.<counter>"), or -1
// when the name is not one of ours.
long long writerOfTemporaryName(const std::string& name) {
    // Searches from the end, since the target's own name may contain the mark too. For
    // "save.dat.tmp.812.1401.3" the rest is "812.1401.3", with dots at 3 and 8, which gives pid
    // 812, thread "1401" and counter 3. A mark at position 0 has no target name before it and is
    // rejected.
    const std::size_t mark = name.rfind(kTemporaryMark);
    if (mark == std::string::npos || mark == 0) return -1;
    const std::string rest = name.substr(mark + std::char_traits<char>::length(kTemporaryMark));
    const std::size_t first = rest.find('.');
    const std::size_t last = rest.rfind('.');
    if (first == std::string::npos || last == first) return -1;
    const std::string pid = rest.substr(0, first);
    const std::string thread = rest.substr(first + 1, last - first - 1);
    const std::string counter = rest.substr(last + 1);
    if (!allDigits(pid) || thread.empty() || thread.find('/') != std::string::npos || !allDigits(counter)) return -1;
    return std::stoll(pid);
}

// Flushes a directory's entries (a rename within it) to the disk; best effort.
void syncDirectory(const std::string& fullPath) {
    // A bare file name has no parent path, so the working directory is opened instead.
    const fs::path directory = fs::path(fullPath).parent_path();
    const int fd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

} // namespace

FileUtils& FileUtils::getInstance() {
    static FileUtils* instance = new FileUtils; // never destroyed: workers may still use it at exit
    return *instance;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    std::lock_guard lock(m_mutex);
    m_searchPaths.clear();
    for (const auto& p : paths) m_searchPaths.push_back(withTrailingSlash(p));
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    std::lock_guard lock(m_mutex);
    auto p = withTrailingSlash(path);
    if (front) {
        m_searchPaths.insert(m_searchPaths.begin(), p);
    } else {
        m_searchPaths.push_back(p);
    }
}

// Returns a copy made under the lock, so a caller can loop over it, and touch the disk meanwhile,
// without blocking other threads.
std::vector<std::string> FileUtils::getSearchPaths() const {
    std::lock_guard lock(m_mutex);
    return m_searchPaths;
}

void FileUtils::setWritablePath(const std::string& path) {
    std::lock_guard lock(m_mutex);
    m_writablePath = withTrailingSlash(path);
}

std::string FileUtils::getWritablePath() const {
    std::lock_guard lock(m_mutex);
    return m_writablePath;
}

// An absolute name comes back without a check that it exists, so callers still have to handle a
// missing file. For a relative name the order of the search paths decides: with "/a/" before "/b/"
// and the file in both, "/a/" wins. Directories match as well, which isDirectoryExist relies on.
std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return {};
    std::error_code ec;
    if (isAbsolutePath(name)) return name;
    for (const auto& dir : getSearchPaths()) {
        std::string candidate = dir + name;
        if (fs::exists(candidate, ec)) return candidate;
    }
    return {};
}

bool FileUtils::isFileExist(const std::string& name) const {
    std::string full = fullPathForFilename(name);
    std::error_code ec;
    return !full.empty() && fs::is_regular_file(full, ec);
}

bool FileUtils::isDirectoryExist(const std::string& path) const {
    std::error_code ec;
    std::string full = isAbsolutePath(path) ? path : fullPathForFilename(path);
    return !full.empty() && fs::is_directory(full, ec);
}

// A missing absolute name passes the empty check and fails in file_size instead, which also gives
// -1.
long FileUtils::getFileSize(const std::string& name) const {
    std::string full = fullPathForFilename(name);
    std::error_code ec;
    if (full.empty()) return -1;
    auto size = fs::file_size(full, ec);
    return ec ? -1 : static_cast<long>(size);
}

// An empty file and a missing one both give an empty vector; getFileSize tells them apart with 0
// and -1.
std::vector<uint8_t> FileUtils::getDataFromFile(const std::string& name) const {
    std::string full = fullPathForFilename(name);
    if (full.empty()) return {};
    std::ifstream in(full, std::ios::binary);
    if (!in) return {};
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string FileUtils::getStringFromFile(const std::string& name) const {
    auto data = getDataFromFile(name);
    return std::string(data.begin(), data.end());
}

bool FileUtils::writeBytesToFile(const void* bytes, std::size_t length, const std::string& fullPath) const {
    if (fullPath.empty()) return false;
    std::string temporary = temporaryNameFor(fullPath);
    {
        std::FILE* f = std::fopen(temporary.c_str(), "wb");
        if (!f) {
            logWarning("FILES: cannot write " + fullPath);
            return false;
        }
        // A zero length skips fwrite, so `bytes` may be null then. In the lines below the call
        // stands before `&& ok`, so each step runs even after an earlier failure: the file is
        // always closed, and one failure is enough to fail the write.
        bool ok = length == 0 || std::fwrite(bytes, 1, length, f) == length;
        ok = (std::fflush(f) == 0) && ok;
        // On the disk before it is published: a power loss keeps the old content or the new one.
        ok = (::fsync(::fileno(f)) == 0) && ok;
        ok = (std::fclose(f) == 0) && ok;
        if (!ok) {
            std::remove(temporary.c_str());
            logWarning("FILES: short write to " + fullPath);
            return false;
        }
    }
    // The temporary lies in the target's directory, hence normally on the same file system, where
    // rename replaces an existing target in one step: a reader sees the whole old file or the
    // whole new one.
    if (std::rename(temporary.c_str(), fullPath.c_str()) != 0) {
        std::remove(temporary.c_str());
        logWarning("FILES: cannot move into place " + fullPath);
        return false;
    }
    // The new content is already in place here, so a failed directory flush does not change the
    // result.
    syncDirectory(fullPath);
    return true;
}

int FileUtils::removeStaleTemporaryFiles(const std::string& directory) const {
    std::error_code ec;
    fs::directory_iterator entries(directory, ec);
    if (ec) return 0;
    const auto now = fs::file_time_type::clock::now();
    int removed = 0;
    for (const fs::directory_entry& entry : entries) {
        std::error_code entryError;
        if (!entry.is_regular_file(entryError)) continue;
        const long long writer = writerOfTemporaryName(entry.path().filename().string());
        if (writer < 0) continue;
        // Signal 0 only asks whether the process exists. Pid 0 would address our own process group
        // and a value above 0x7FFFFFFF does not fit pid_t, so both count as gone before kill is
        // reached. Only ESRCH proves absence: a process we may not signal fails with EPERM and is
        // still running.
        const bool writerGone =
            writer == 0 || writer > 0x7FFFFFFF || (::kill(static_cast<pid_t>(writer), 0) != 0 && errno == ESRCH);
        const auto written = entry.last_write_time(entryError);
        // Age catches leftovers whose pid has since been given to another process. When the time
        // cannot be read the file does not count as old.
        const bool old = !entryError && now - written > std::chrono::hours(1);
        if (!writerGone && !old) continue;
        if (fs::remove(entry.path(), entryError)) {
            ++removed;
        } else {
            logWarning("FILES: cannot remove the stale temporary file " + entry.path().string());
        }
    }
    if (removed > 0) logInfo("FILES: removed " + std::to_string(removed) + " stale temporary files from " + directory);
    return removed;
}

bool FileUtils::writeDataToFile(const std::vector<uint8_t>& data, const std::string& fullPath) const {
    return writeBytesToFile(data.data(), data.size(), fullPath);
}

bool FileUtils::writeStringToFile(const std::string& text, const std::string& fullPath) const {
    return writeBytesToFile(text.data(), text.size(), fullPath);
}

// Judged by the outcome, so removing a file that was never there succeeds.
bool FileUtils::removeFile(const std::string& fullPath) const {
    std::error_code ec;
    fs::remove(fullPath, ec);
    return !fs::exists(fullPath, ec);
}

// An existing file at the new path is replaced without warning.
bool FileUtils::renameFile(const std::string& oldFullPath, const std::string& newFullPath) const {
    return std::rename(oldFullPath.c_str(), newFullPath.c_str()) == 0;
}

bool FileUtils::renameFile(const std::string& dir, const std::string& oldName, const std::string& newName) const {
    std::string d = withTrailingSlash(dir);
    return renameFile(d + oldName, d + newName);
}

// create_directories reports false for a directory that already exists, so the answer comes from
// looking at the path afterwards.
bool FileUtils::createDirectory(const std::string& path) const {
    std::error_code ec;
    fs::create_directories(path, ec);
    return fs::is_directory(path, ec);
}

// A path that does not exist is no error for remove_all, so it counts as success.
bool FileUtils::removeDirectory(const std::string& path) const {
    std::error_code ec;
    fs::remove_all(path, ec);
    return !ec;
}

} // namespace engine
