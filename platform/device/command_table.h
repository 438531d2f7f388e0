// The simulated device's scenario commands: each area of the platform registers the commands and
// `platform` settings it understands. Filled once at start; used on the main thread.
#pragma once

#include "platform/foundation/value.h"

#include <bitset>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace device {

class Context;

// The white space between the words of a line, the command word's included: the ASCII white space characters.
// Anything else, a no-break space included, belongs to a word.
bool isWhiteSpace(char c);
// Where the line's first word starts; the line's size when it is blank.
std::size_t firstWordStart(std::string_view line);
// The word that starts at `start`.
std::string_view wordAt(std::string_view line, std::size_t start);

// The words of one scenario line after its command word. Words are found when asked for, so that a line of
// millions of them holds none but its text.
class Arguments {
  public:
    Arguments(Context& context, std::string text);

    std::size_t count() const { return count_; }
    // The i-th word; a scenario error when it is missing or longer than maxArgumentBytes.
    std::string word(std::size_t i, const char* what) const;
    double number(std::size_t i, const char* what) const;
    std::int64_t integer(std::size_t i, const char* what) const;
    // A time or duration in seconds: not negative, and at most maxDurationSeconds.
    double seconds(std::size_t i, const char* what) const;
    // The text after the first `skip` words, parsed as JSON; a scenario error when it is longer than
    // maxArgumentBytes, does not parse or nests deeper than foundation::maxJsonDepth.
    foundation::DroppableValue json(std::size_t skip, const char* what) const;
    // The text after the first `skip` words.
    std::string rest(std::size_t skip) const;
    // A scenario error unless there are exactly n words.
    void expectCount(std::size_t n) const;

  private:
    // Where the i-th word starts; the text's size when there is none.
    std::size_t start(std::size_t i) const;
    // A scenario error when an argument's text passes maxArgumentBytes.
    void expectWithinLimit(std::size_t size, const char* what) const;

    Context& context_;
    std::string text_;
    std::size_t count_ = 0;
};

using Command = std::function<void(Context&, const Arguments&)>;
using Hook = std::function<void(Context&)>;

class CommandTable {
  public:
    void add(const std::string& name, Command command);
    // A `platform NAME ...` line.
    void addSetting(const std::string& name, Command command);
    // Runs once the command line has been read, before the first scenario line.
    void addStartup(Hook hook);
    // Runs after the last scenario line, while the platform still stands (drop what the area holds).
    void addShutdown(Hook hook);

    const Command* command(const std::string& name) const;
    // What an error may show of a word that names no command: its start, up to the first character that no
    // command name holds and at most as long as the longest name, with "..." when the word goes on. The rest
    // may be anything, a password behind a character that is no white space included.
    std::string shownName(std::string_view word) const;
    const Command* setting(const std::string& name) const;
    const std::vector<Hook>& startupHooks() const { return startup_; }
    const std::vector<Hook>& shutdownHooks() const { return shutdown_; }

  private:
    std::map<std::string, Command> commands_;
    std::bitset<256> nameCharacters_; // the characters that command names hold
    std::size_t longestName_ = 0;
    std::map<std::string, Command> settings_;
    std::vector<Hook> startup_;
    std::vector<Hook> shutdown_;
};

// Each area's commands, in a file of its own.
void registerDeviceCommands(CommandTable& table); // wait
void registerAppCommands(CommandTable& table);    // launch, reload, OS events
void registerAudioCommands(CommandTable& table);  // audio players, audio session, media
void registerModuleCommands(CommandTable& table); // call, constants, modules

} // namespace device
