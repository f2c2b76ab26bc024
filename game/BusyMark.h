#pragma once

#include <cstdint>

/// The busy flag of one part of a skeleton object (the kids' intro and face, the egg's cracks): set
/// while one of its one-shot animations plays. Every setting starts a new spell with its own token;
/// a completion listener captures the token of the spell it ends and clears the mark only when that
/// spell is still the current one, so the listener of an animation that a later one has taken over
/// from (a shake overtaken by the opening) cannot end the later spell early. Track entries are not
/// kept: the runtime frees them, so a stale pointer could never tell two spells apart safely.
/// Usage: `auto token = m_busy.set(); entry->setCompleteListener([this, token](auto&) { m_busy.clearIf(token); });`
class BusyMark {
public:
    [[nodiscard]] bool isSet() const { return m_token != 0; }
    /// Starts a new spell; returns its token.
    std::uint64_t set() {
        m_token = ++m_lastToken;
        return m_token;
    }
    /// Ends the spell `token` if it is still the current one; true when it was.
    bool clearIf(std::uint64_t token) {
        if (token == 0 || m_token != token) return false;
        m_token = 0;
        return true;
    }
    /// Ends whatever spell is current.
    void clear() { m_token = 0; }

private:
    std::uint64_t m_token = 0;       // 0: not busy
    std::uint64_t m_lastToken = 0;
};
