// What an audio player view shows: idle, loading, playing, paused, or failed with the error that caused it.
// A plain value; any thread.
#pragma once

#include <string_view>
#include <system_error>

class PlayerState {
  public:
    enum class Case { failed, idle, loading, playing, paused };

    static PlayerState failed(std::error_code error) { return PlayerState(Case::failed, error); }
    static PlayerState idle() { return PlayerState(Case::idle); }
    static PlayerState loading() { return PlayerState(Case::loading); }
    static PlayerState playing() { return PlayerState(Case::playing); }
    static PlayerState paused() { return PlayerState(Case::paused); }

    Case which() const { return case_; }
    // The error a failed state carries; no error in the other cases.
    const std::error_code& error() const { return error_; }
    // The case's name as the code spells it ("idle", "failed", ...).
    std::string_view name() const;

    bool operator==(const PlayerState&) const = default;

  private:
    explicit PlayerState(Case which, std::error_code error = {}) : case_(which), error_(error) {}

    Case case_;
    std::error_code error_;
};
