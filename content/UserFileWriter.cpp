#include "content/UserFileWriter.h"

#include "content/XmlReader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Opens a new file beside the target under a name no one else uses; -1 when none could be made.
// The name is hidden and short whatever the target's is: a target whose name is as long as the
// file system allows must still be writable.
int openTemporary (const juce::File& target, juce::File& temporary)
{
    juce::Random random;
    for (int attempt = 0; attempt < 16; ++attempt)
    {
        temporary = target.getSiblingFile (".part-" + juce::String::toHexString (random.nextInt64()));
        const int fd = ::open (temporary.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Every byte handed to the file, each write's count checked: a full disk or a size limit cuts a
// write short without failing it.
bool writeAll (int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        const auto n = ::write (fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= (size_t) n;
    }
    return true;
}

// What the file on disk holds now, compared with what was meant.
bool holdsExactly (const juce::File& file, const void* data, size_t size)
{
    juce::MemoryBlock back;
    return file.getSize() == (juce::int64) size && file.loadFileAsData (back) && back.getSize() == size
           && (size == 0 || std::memcmp (back.getData(), data, size) == 0);
}

// The folder's entry for the renamed file is on disk too.
void syncFolder (const juce::File& folder)
{
    const int fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
    {
        ::fsync (fd);
        ::close (fd);
    }
}

bool writeChecked (const juce::File& target, const void* data, size_t size,
                   const juce::XmlElement* mustReadBackAs)
{
    if (target.isDirectory())
        return false;

    juce::File temporary;
    const int fd = openTemporary (target, temporary);
    if (fd < 0)
        return false;

    const bool written = writeAll (fd, static_cast<const char*> (data), size) && ::fsync (fd) == 0;
    const bool closed = ::close (fd) == 0;

    bool ok = written && closed && holdsExactly (temporary, data, size);
    if (ok && mustReadBackAs != nullptr)
    {
        const auto back = vimo::zemb::xml::readFile (temporary);
        ok = back != nullptr && back->isEquivalentTo (mustReadBackAs, false);
    }

    ok = ok && std::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
    if (! ok)
    {
        temporary.deleteFile();
        return false;
    }

    syncFolder (target.getParentDirectory());
    return true;
}
} // namespace

bool vimo::zemb::writeUserFile (const juce::File& target, const void* data, size_t size)
{
    return writeChecked (target, data, size, nullptr);
}

bool vimo::zemb::writeUserXmlFile (const juce::File& target, const juce::XmlElement& element)
{
    const auto text = element.toString();
    return writeChecked (target, text.toRawUTF8(), text.getNumBytesAsUTF8(), &element);
}
