// The transcript on standard output: lines gathered from any thread, made printable with the folders named by
// role, and written out in order at the end of each scenario line (or sooner, once a large part has
// gathered). Thread-safe.
#pragma once

#include "platform/device/descriptor_writer.h"
#include "platform/device/folder_names.h"

#include <mutex>
#include <string>
#include <string_view>

namespace device {

class Transcript {
  public:
    // The device's one transcript, for the process's life.
    static Transcript& shared();

    // Standard output fails from the start when it is closed.
    void failIfOutputClosed();
    // Adds one line, its outside text made printable and its folders named by role. Nothing once a write
    // has failed.
    void print(const std::string& line);
    void nameFolder(std::string path, const std::string& role);
    // Writes out what has gathered, waiting for an output that cannot take more yet.
    void flush();
    // Writes text of the device's own (the usage) at once.
    void write(std::string_view text);
    // The error of the write that failed; 0 while none has.
    int lostError();

  private:
    Transcript();

    std::mutex mutex_;
    FolderNames folders_;
    std::string pending_;
    DescriptorWriter output_;
};

} // namespace device
