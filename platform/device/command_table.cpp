#include "platform/device/command_table.h"

#include "platform/device/context.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace device {

namespace {

bool isSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

} // namespace

Arguments::Arguments(Context& context, std::string text) : context_(context), text_(std::move(text)) {
    for (std::size_t i = 0; i < text_.size(); ++i)
        count_ += !isSpace(text_[i]) && (i == 0 || isSpace(text_[i - 1]));
}

std::size_t Arguments::start(std::size_t i) const {
    std::size_t at = 0;
    for (std::size_t word = 0;; ++word) {
        while (at < text_.size() && isSpace(text_[at]))
            ++at;
        if (word == i || at == text_.size())
            return at;
        while (at < text_.size() && !isSpace(text_[at]))
            ++at;
    }
}

void Arguments::expectWithinLimit(std::size_t size, const char* what) const {
    if (size > maxArgumentBytes)
        context_.fail(std::string(what) + " is longer than " + std::to_string(maxArgumentBytes >> 20) +
                      " MiB, the device's limit for one argument");
}

std::string Arguments::word(std::size_t i, const char* what) const {
    if (i >= count_)
        context_.fail(std::string("missing ") + what);
    const std::size_t from = start(i);
    std::size_t to = from;
    while (to < text_.size() && !isSpace(text_[to]))
        ++to;
    expectWithinLimit(to - from, what);
    return text_.substr(from, to - from);
}

double Arguments::number(std::size_t i, const char* what) const {
    const std::string text = word(i, what);
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        context_.fail(std::string("malformed ") + what + " (not a finite decimal number)");
    return value;
}

std::int64_t Arguments::integer(std::size_t i, const char* what) const {
    const std::string text = word(i, what);
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        context_.fail(std::string("malformed ") + what + " (not a 64-bit integer)");
    return value;
}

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

std::string Arguments::rest(std::size_t skip) const {
    if (skip >= count_)
        return {};
    std::string tail = text_.substr(start(skip));
    tail.erase(tail.find_last_not_of(" \t\r") + 1);
    return tail;
}

foundation::Value Arguments::json(std::size_t skip, const char* what) const {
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
    return std::move(parsed.value);
}

void Arguments::expectCount(std::size_t n) const {
    if (count_ != n)
        context_.fail("expects " + std::to_string(n) + " argument(s), got " + std::to_string(count_));
}

void CommandTable::add(const std::string& name, Command command) {
    commands_[name] = std::move(command);
}
void CommandTable::addSetting(const std::string& name, Command command) {
    settings_[name] = std::move(command);
}
void CommandTable::addStartup(Hook hook) {
    startup_.push_back(std::move(hook));
}
void CommandTable::addShutdown(Hook hook) {
    shutdown_.push_back(std::move(hook));
}

const Command* CommandTable::command(const std::string& name) const {
    auto found = commands_.find(name);
    return found == commands_.end() ? nullptr : &found->second;
}

const Command* CommandTable::setting(const std::string& name) const {
    auto found = settings_.find(name);
    return found == settings_.end() ? nullptr : &found->second;
}

} // namespace device
