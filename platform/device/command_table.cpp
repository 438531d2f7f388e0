#include "platform/device/command_table.h"

#include "platform/device/context.h"

#include <charconv>
#include <cmath>

namespace device {

Arguments::Arguments(Context& context, std::string text) : context_(context), text_(std::move(text)) {
    std::size_t i = 0;
    while (i < text_.size()) {
        while (i < text_.size() && std::isspace(static_cast<unsigned char>(text_[i])))
            ++i;
        if (i == text_.size())
            break;
        const std::size_t start = i;
        while (i < text_.size() && !std::isspace(static_cast<unsigned char>(text_[i])))
            ++i;
        starts_.push_back(start);
        words_.push_back(text_.substr(start, i - start));
    }
}

const std::string& Arguments::word(std::size_t i, const char* what) const {
    if (i >= words_.size())
        context_.fail(std::string("missing ") + what);
    return words_[i];
}

double Arguments::number(std::size_t i, const char* what) const {
    const std::string& text = word(i, what);
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        context_.fail(std::string("malformed ") + what + " (not a finite decimal number)");
    return value;
}

std::int64_t Arguments::integer(std::size_t i, const char* what) const {
    const std::string& text = word(i, what);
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
    if (skip >= starts_.size())
        return {};
    std::string tail = text_.substr(starts_[skip]);
    tail.erase(tail.find_last_not_of(" \t\r") + 1);
    return tail;
}

foundation::Value Arguments::json(std::size_t skip, const char* what) const {
    const std::string text = rest(skip);
    if (text.empty())
        context_.fail(std::string("missing ") + what);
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
    if (words_.size() != n)
        context_.fail("expects " + std::to_string(n) + " argument(s), got " + std::to_string(words_.size()));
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
