#include "platform/media/file_backend.h"

#include "platform/foundation/main_queue.h"
#include "platform/foundation/regular_file.h"

#include <sndfile.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace media {

namespace {

// Whether the reader found a header that promises more bytes than the file holds: its log then carries a
// line such as "data : 24000 (should be 956)". The reader quietly shortens such a file to what is there.
bool promisesMoreThanItHolds(SNDFILE* file) {
    std::string log(8192, '\0');
    log.resize(static_cast<std::size_t>(
        sf_command(file, SFC_GET_LOG_INFO, log.data(), static_cast<int>(log.size()))));
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        long long promised = 0, held = 0;
        const auto colon = line.find(':');
        if (colon != std::string::npos &&
            std::sscanf(line.c_str() + colon + 1, " %lld (should be %lld)", &promised, &held) == 2 &&
            promised > held)
            return true;
    }
    return false;
}

} // namespace

void FileBackend::declare(const std::string& url, SourceOutcome outcome) {
    std::lock_guard lock(mutex_);
    declared_.insert_or_assign(url, outcome);
}

void FileBackend::setLatency(foundation::Duration latency) {
    std::lock_guard lock(mutex_);
    latency_ = latency;
}

void FileBackend::itemCreated(const std::shared_ptr<PlayerItem>& item) {
    const SourceOutcome outcome = outcomeFor(item->asset()->url());
    foundation::Duration latency;
    {
        std::lock_guard lock(mutex_);
        latency = latency_;
    }
    item->holdStatusChange(
        foundation::MainQueue::main().postDelayed(latency, [weak = std::weak_ptr<PlayerItem>(item), outcome] {
            auto item = weak.lock();
            if (!item)
                return;
            if (outcome.status == ItemStatus::readyToPlay)
                item->becomeReady(outcome.duration);
            else
                item->fail();
        }));
}

SourceOutcome FileBackend::outcomeFor(const foundation::URL& url) const {
    {
        std::lock_guard lock(mutex_);
        if (auto found = declared_.find(url.absoluteString()); found != declared_.end())
            return found->second;
    }
    return probe(url);
}

SourceOutcome FileBackend::probe(const foundation::URL& url) {
    if (!url.isFileURL())
        return SourceOutcome::failed();
    // Opened without blocking and refused unless the opened file is a regular one: a FIFO, a directory or a
    // device fails at once. The reader only borrows the descriptor; `source` closes it after `file`.
    const auto source = foundation::RegularFile::open(url.path());
    if (!source)
        return SourceOutcome::failed();
    SF_INFO info{};
    std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> file(sf_open_fd(source.fd(), SFM_READ, &info, SF_FALSE),
                                                     sf_close);
    if (!file || info.samplerate <= 0 || info.channels <= 0 || info.frames <= 0)
        return SourceOutcome::failed();
    // A file cut short either says so in the reader's log or keeps its header's length, so that its last
    // frame cannot be read.
    std::vector<float> frame(static_cast<std::size_t>(info.channels));
    if (promisesMoreThanItHolds(file.get()) || sf_seek(file.get(), info.frames - 1, SEEK_SET) < 0 ||
        sf_readf_float(file.get(), frame.data(), 1) != 1)
        return SourceOutcome::failed();
    return SourceOutcome::ready(Time::make(info.frames, info.samplerate));
}

} // namespace media
