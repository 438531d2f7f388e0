/*
 * Arguments and CommandTable together turn one scenario line into a call. A line's words after its
 * command word become an Arguments, which keeps only the text and a word count and finds the i-th
 * word by walking the text again on each request. The typed readers (number, integer, seconds,
 * json) all go through word or rest, so the per-argument size limit and the "missing" check apply
 * everywhere. CommandTable keeps commands and `platform` settings in separate maps, plus startup
 * and shutdown hooks in registration order. It also records every character used in a command
 * name, so shownName can echo a safe prefix of an unknown word.
 */
#include "platform/device/command_table.h"

#include "platform/device/context.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace device {

bool isWhiteSpace(char c) {
    return std::string_view(" \t\n\v\f\r").find(c) != std::string_view::npos;
}

std::size_t firstWordStart(std::string_view line) {
    std::size_t at = 0;
    while (at < line.size() && isWhiteSpace(line[at]))
        ++at;
    return at;
}

std::string_view wordAt(std::string_view line, std::size_t start) {
    std::size_t end = start;
    while (end < line.size() && !isWhiteSpace(line[end]))
        ++end;
    return line.substr(start, end - start);
}

// Counts word starts: a non-white character at index 0 or right after white space. For example, "
// a bc d" counts 3. This count is what word and expectCount check against, before any word is
// located.
Arguments::Arguments(Context& context, std::string text) : context_(context), text_(std::move(text)) {
    for (std::size_t i = 0; i < text_.size(); ++i)
        count_ += !isWhiteSpace(text_[i]) && (i == 0 || isWhiteSpace(text_[i - 1]));
}

// Skips leading white space, then skips i times over a word and the white space after it. The loop
// stops early at the end of the text, so a missing word yields the text's size. Each call starts
// from the beginning, so finding word i costs time linear in the text before it.
std::size_t Arguments::start(std::size_t i) const {
    const std::string_view text = text_;
    std::size_t at = firstWordStart(text);
    for (std::size_t word = 0; word < i && at < text.size(); ++word) {
        at += wordAt(text, at).size();
        at += firstWordStart(text.substr(at));
    }
    return at;
}

void Arguments::expectWithinLimit(std::size_t size, const char* what) const {
    if (size > maxArgumentBytes)
        context_.fail(std::string(what) + " is longer than " + std::to_string(maxArgumentBytes >> 20) +
                      " MiB, the device's limit for one argument");
}

// Checks i against count_ before locating the word, so start is only asked for a word that exists.
// The size check applies to that word alone, not to the whole line.
std::string Arguments::word(std::size_t i, const char* what) const {
    if (i >= count_)
        context_.fail(std::string("missing ") + what);
    const std::string_view found = wordAt(text_, start(i));
    expectWithinLimit(found.size(), what);
    return std::string(found);
}

// from_chars must consume the whole word, so "1.5x" fails, and as std::from_chars does, a leading
// '+' fails too. The isfinite test turns away "inf" and "nan", which from_chars would otherwise
// accept.
double Arguments::number(std::size_t i, const char* what) const {
    const std::string text = word(i, what);
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        context_.fail(std::string("malformed ") + what + " (not a finite decimal number)");
    return value;
}

// A value outside the 64-bit range comes back from from_chars as result_out_of_range and is
// reported as malformed. Trailing characters such as "12a" fail the end check.
std::int64_t Arguments::integer(std::size_t i, const char* what) const {
    const std::string text = word(i, what);
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        context_.fail(std::string("malformed ") + what + " (not a 64-bit integer)");
    return value;
}

// Parses through number, so the finite-decimal rules apply first. For example, "-0.5" then fails
// as negative, and anything above maxDurationSeconds fails with the limit shown truncated to whole
// seconds.
double Arguments::seconds(std::size_t i, const char* what) const {
    const double value = number(i, what);
    if (value < 0)
        context_.fail(std::string(what) + " must not be negative");
    if (value > maxDurationSeconds)
        context_.fail(std::string(what) + " goes beyond " +
                      std::to_string(static_cast<long>(maxDurationSeconds)) +
                      " seconds, the device's limit for one duration");
    return value;
}

// Returns empty when fewer than skip+1 words exist, which json reports as missing. Otherwise
// count_ > 0 guarantees a non-white character, so the trimming loop stops before index 0. Only
// trailing white space is cut; inner spacing is kept. For example, "a {\"x\": 1}  " with skip 1
// gives "{\"x\": 1}".
std::string Arguments::rest(std::size_t skip) const {
    if (skip >= count_)
        return {};
    std::size_t end = text_.size();
    while (isWhiteSpace(text_[end - 1]))
        --end; // a word stands before the end
    const std::size_t from = start(skip);
    return text_.substr(from, end - from);
}

// Takes the whole rest of the line rather than one word, so JSON containing spaces stays intact.
// Checks run in order: missing, too long, malformed, then too deeply nested.
foundation::DroppableValue Arguments::json(std::size_t skip, const char* what) const {
    const std::string text = rest(skip);
    if (text.empty())
        context_.fail(std::string("missing ") + what);
    expectWithinLimit(text.size(), what);
    auto parsed = foundation::parseJson(text);
    using Outcome = foundation::ParsedJson::Outcome;
    if (parsed.outcome == Outcome::malformed)
        context_.fail(std::string("malformed ") + what + " (not JSON)");
    if (parsed.outcome == Outcome::nestedTooDeep)
        context_.fail(std::string("malformed ") + what + " (JSON nested too deep: more than " +
                      std::to_string(foundation::maxJsonDepth) + " levels)");
    return foundation::DroppableValue(std::move(parsed.value));
}

void Arguments::expectCount(std::size_t n) const {
    if (count_ != n)
        context_.fail("expects " + std::to_string(n) + " argument(s), got " + std::to_string(count_));
}

// A repeated name replaces the earlier command, because operator[] assigns. Every character of the
// name is added to nameCharacters_, and longestName_ grows, for shownName's use.
void CommandTable::add(const std::string& name, Command command) {
    commands_[name] = std::move(command);
    for (const char c : name)
        nameCharacters_.set(static_cast<unsigned char>(c));
    longestName_ = std::max(longestName_, name.size());
}
// Setting names do not feed nameCharacters_ or longestName_, so shownName reflects command names
// only.
void CommandTable::addSetting(const std::string& name, Command command) {
    settings_[name] = std::move(command);
}
void CommandTable::addStartup(Hook hook) {
    startup_.push_back(std::move(hook));
}
void CommandTable::addShutdown(Hook hook) {
    shutdown_.push_back(std::move(hook));
}

// Returns null for an unknown name. The pointer refers into commands_ and stays valid unless that
// name is added again.
const Command* CommandTable::command(const std::string& name) const {
    auto found = commands_.find(name);
    return found == commands_.end() ? nullptr : &found->second;
}

// Copies characters while each one appears in some command name, stopping at longestName_. For
// example, with commands "tap" and "show", the word "stop!x" keeps "stop" (each of s, t, o and p
// occurs, and the length reaches 4) and becomes "stop...".
std::string CommandTable::shownName(std::string_view word) const {
    std::size_t shown = 0;
    while (shown < std::min(word.size(), longestName_) &&
           nameCharacters_.test(static_cast<unsigned char>(word[shown])))
        ++shown;
    return std::string(word.substr(0, shown)) + (shown < word.size() ? "..." : "");
}

const Command* CommandTable::setting(const std::string& name) const {
    auto found = settings_.find(name);
    return found == settings_.end() ? nullptr : &found->second;
}

} // namespace device
