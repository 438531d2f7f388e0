// The file system as the application sees it: directory listings and item attributes. The default manager
// can be replaced by a fake (tests). Listing and reading from any thread; replace it only while nothing else
// uses it.
#pragma once

#include "platform/foundation/date.h"

#include <limits.h> // NAME_MAX

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace foundation {

// Attribute keys, and all of them.
inline constexpr const char* NSFileModificationDate = "NSFileModificationDate";
inline constexpr const char* NSFileSize = "NSFileSize";
inline constexpr std::array fileAttributeKeys{NSFileModificationDate, NSFileSize};

// The most bytes a name within a directory can have.
inline constexpr std::size_t longestFileName = NAME_MAX;

using FileAttributeValue = std::variant<Date, std::uint64_t, std::string>;

// An item's attributes by key, held inline so that reading them allocates nothing. The keys are the constants
// above, each at most once.
class FileAttributes {
  public:
    using Entry = std::pair<const char*, FileAttributeValue>;
    static constexpr std::size_t capacity = fileAttributeKeys.size();

    FileAttributes() = default;
    // Throws std::invalid_argument for a key given twice or more keys than there are.
    FileAttributes(std::initializer_list<Entry> entries);

    const Entry* begin() const { return entries_.data(); }
    const Entry* end() const { return entries_.data() + size_; }
    // The entry under `key`, or end().
    const Entry* find(std::string_view key) const;

  private:
    std::array<Entry, capacity> entries_{};
    std::size_t size_ = 0;
};

// The names of a directory's entries in listing order, kept in one buffer (a listing can be long). The buffer
// goes back to its thread when the listing ends, for the next listing there to fill without allocating.
class DirectoryListing {
  public:
    class Iterator {
      public:
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        Iterator() = default;
        Iterator(const DirectoryListing* listing, std::size_t index) : listing_(listing), index_(index) {}
        std::string_view operator*() const { return (*listing_)[index_]; }
        Iterator& operator++() {
            ++index_;
            return *this;
        }
        Iterator operator++(int) { return {listing_, index_++}; }
        bool operator==(const Iterator& other) const { return index_ == other.index_; }

      private:
        const DirectoryListing* listing_ = nullptr;
        std::size_t index_ = 0;
    };

    DirectoryListing() = default;
    DirectoryListing(std::initializer_list<std::string_view> names);
    DirectoryListing(const DirectoryListing&) = default;
    DirectoryListing(DirectoryListing&&) noexcept = default;
    DirectoryListing& operator=(const DirectoryListing&) = default;
    DirectoryListing& operator=(DirectoryListing&&) noexcept = default;
    ~DirectoryListing();

    // An empty listing over the storage the last listing on this thread gave back.
    static DirectoryListing withSpareStorage();

    void append(std::string_view name);
    std::size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }
    std::string_view operator[](std::size_t i) const {
        const std::size_t start = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(names_).substr(start, ends_[i] - start);
    }
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, size()}; }

  private:
    std::string names_;
    std::vector<std::size_t> ends_;
};

struct FileError {
    int code = 0; // the errno value
    std::string description;
};

class FileManager {
  public:
    virtual ~FileManager() = default;

    static FileManager& defaultManager();
    // Puts `manager` in the default's place; nullptr brings the real file system back.
    static void setDefaultManager(std::shared_ptr<FileManager> manager);

    // The names of the directory's immediate entries in the order the file system gives them, hidden names
    // included, "." and ".." left out. Nothing, and `error` filled when given, if the directory cannot be
    // listed. A path that holds a NUL names no file (ENOENT), here and below.
    virtual std::optional<DirectoryListing> contentsOfDirectoryAtPath(const std::string& path,
                                                                      FileError* error) const;
    // The item's attributes, of the item itself when it is a symbolic link: NSFileModificationDate (a Date)
    // and NSFileSize. Nothing, and `error` filled when given, if the item cannot be read.
    virtual std::optional<FileAttributes> attributesOfItemAtPath(const std::string& path,
                                                                 FileError* error) const;
};

} // namespace foundation
