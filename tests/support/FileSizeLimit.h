// Runs a piece of code in a forked child under a file-size limit, as a disk that fills part-way
// through a write: writes past the limit come up short or fail (SIGXFSZ is ignored, so the child
// lives on and sees the failure). The child's answer comes back through a pipe. The same for any
// other limit of the process, such as the number of files it may hold open.
#pragma once

#include <juce_core/juce_core.h>

#include <csignal>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vimo::test
{
// What `run` returned in a child under `value` for `resource` (RLIMIT_...), or "<child failed>"
// when it did not finish.
inline std::string underLimit (int resource, rlim_t value, const std::function<std::string()>& run)
{
    int fds[2];
    if (::pipe (fds) != 0)
        return "<child failed>";

    const pid_t pid = ::fork();
    if (pid == 0)
    {
        ::close (fds[0]);
        std::signal (SIGXFSZ, SIG_IGN);
        const rlimit limit { value, value };
        ::setrlimit (resource, &limit);
        const auto answer = run();
        const bool sent = ::write (fds[1], answer.data(), answer.size()) == (ssize_t) answer.size();
        ::_exit (sent ? 0 : 1);
    }

    ::close (fds[1]);
    std::string answer;
    char buffer[256];
    for (ssize_t n; (n = ::read (fds[0], buffer, sizeof (buffer))) > 0;)
        answer.append (buffer, (size_t) n);
    ::close (fds[0]);

    int status = 0;
    const bool finished = pid > 0 && ::waitpid (pid, &status, 0) == pid && WIFEXITED (status) && WEXITSTATUS (status) == 0;
    return finished ? answer : "<child failed>";
}

// What `run` returned in a child that may write no file past `bytes`.
inline std::string underFileSizeLimit (rlim_t bytes, const std::function<std::string()>& run)
{
    return underLimit (RLIMIT_FSIZE, bytes, run);
}

// Everything the file holds now, to compare before and after a write.
inline juce::MemoryBlock fileBytes (const juce::File& f)
{
    juce::MemoryBlock b;
    f.loadFileAsData (b);
    return b;
}

// The files in `folder` whose names start with `prefix`, e.g. temporary files left behind.
inline int countFilesStartingWith (const juce::File& folder, const juce::String& prefix)
{
    int n = 0;
    for (const auto& f : folder.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no))
        n += f.getFileName().startsWith (prefix) ? 1 : 0;
    return n;
}
} // namespace vimo::test
