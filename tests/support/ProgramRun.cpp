/*
 * Runs a child program and gathers what it writes until its output ends or a time limit passes.
 * The child gets pipes for its output, and a poll loop drains them together so that neither can
 * fill up and block it. On timeout the child is killed; either way it is then reaped and its exit
 * status recorded.
 */
#include "ProgramRun.h"

#include <algorithm>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace test {

// Added entries are appended without a duplicate check, so replacing a variable means naming it in
// both lists: unset "HOME", add "HOME=/tmp".
std::vector<std::string> environmentWith(const std::vector<std::string>& unset, const std::vector<std::string>& add) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        if (std::find(unset.begin(), unset.end(), name) == unset.end()) entries.push_back(text);
    }
    entries.insert(entries.end(), add.begin(), add.end());
    return entries;
}

ProgramRun runProgram(const std::vector<std::string>& arguments, std::chrono::seconds limit) {
    ProgramOptions options;
    options.limit = limit;
    return runProgram(arguments, options);
}

ProgramRun runProgram(const std::vector<std::string>& arguments, const ProgramOptions& options) {
    ProgramRun run;
    int outPipe[2];
    int errPipe[2] = {-1, -1};
    // Close-on-exec keeps the original pipe ends out of the child; the copies made by dup2 below
    // lose the flag and survive.
    if (::pipe2(outPipe, O_CLOEXEC) != 0) return run;
    if (options.captureErrors && ::pipe2(errPipe, O_CLOEXEC) != 0) {
        ::close(outPipe[0]);
        ::close(outPipe[1]);
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    if (options.captureErrors) posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    std::vector<char*> argv;
    // These pointers borrow the strings' storage, so the arguments must outlive the spawn call.
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    if (options.environment) {
        for (const std::string& entry : *options.environment) envp.push_back(const_cast<char*>(entry.c_str()));
        envp.push_back(nullptr);
    }
    pid_t pid = 0;
    const int spawned =
        ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), options.environment ? envp.data() : environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(outPipe[1]);
    // A write end left open here would keep read from ever reporting end of output.
    if (options.captureErrors) ::close(errPipe[1]);
    if (spawned != 0) {
        ::close(outPipe[0]);
        if (options.captureErrors) ::close(errPipe[0]);
        return run;
    }
    run.started = true;
    const auto deadline = std::chrono::steady_clock::now() + options.limit;
    pollfd wanted[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}}; // a negative fd is ignored
    std::string* sinks[2] = {&run.output, &run.errors};
    char buffer[4096];
    while (wanted[0].fd >= 0 || wanted[1].fd >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            run.timedOut = true;
            ::kill(pid, SIGKILL);
            break;
        }
        const int ready = ::poll(wanted, 2, static_cast<int>(left.count()));
        if (ready <= 0) continue; // interrupted, or the deadline check above ends it
        for (int i = 0; i < 2; ++i) {
            // A hang-up without data also sets revents, and the read below then sees the end.
            if (wanted[i].fd < 0 || wanted[i].revents == 0) continue;
            const ssize_t got = ::read(wanted[i].fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            // Read errors other than an interruption end the stream too.
            if (got <= 0) { // end of output: the program closed it
                ::close(wanted[i].fd);
                wanted[i].fd = -1;
                continue;
            }
            sinks[i]->append(buffer, static_cast<std::size_t>(got));
        }
    }
    for (const pollfd& p : wanted) {
        // After a timeout, pipes can still be open here.
        if (p.fd >= 0) ::close(p.fd);
    }
    int status = 0;
    // Reaps the child, killed or not, so no zombie remains.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Death by signal, as after a timeout, leaves exitStatus at its initial value.
    if (WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
    return run;
}

} // namespace test
